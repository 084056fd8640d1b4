// One client's TCP connection: frames in, calls dispatched, results out. Parse
// state lives here, so a frame that arrives in pieces simply resumes; the
// socket's read buffer is bounded and every length is checked against its
// limit before the body is kept. A protocol error is answered with an error
// message and closes this connection only.
//
// States: waiting for the hello, ready (serving calls), closing.
//
// Frames are read and answered here, on the event loop; each call runs on a
// worker (WorkerPool). Until it is answered no further frame of this client is
// taken, so a client's calls run one at a time in the order they came, while
// other clients' calls run beside it. A client that goes away during a call
// is finished once the call is: its reply is dropped.
#pragma once

#include "protocol/Messages.h"
#include "server/ServerContext.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace qv::server {

class Session;
class WorkerPool;

class ClientConnection : public QObject {
    Q_OBJECT
public:
    enum class State { AwaitingHello, Ready, Closing };

    ClientConnection(ServerContext &context, WorkerPool &workers, QTcpSocket *socket, QObject *parent = nullptr);
    ~ClientConnection() override;

    State state() const { return m_state; }
    // A call of this client is running on a worker.
    bool inCall() const { return m_inCall; }
    const QString &peer() const { return m_peer; }
    const QDateTime &connectedAt() const { return m_connectedAt; }
    QDateTime lastActivity() const;

    // Ends the connection (the server stops, the client was idle too long).
    void close(const QString &reason);
    // Serves what arrived while calls were held (a dialog on the server's screen).
    void resume();
    // Half-read lists of this client stop holding a snapshot of the database.
    void releaseSnapshots();

signals:
    void finished(qv::server::ClientConnection *connection);

private:
    void onReadyRead();
    void onDisconnected();
    void finish();
    void takeFrames();
    void handle(const protocol::Message &message);
    void handleHello(const protocol::Hello &hello);
    void handleCall(const protocol::Call &call);
    void callDone(const QByteArray &reply, int replyDelayMs);
    void protocolError(const QString &text);
    void onHelloTimeout();
    void send(const protocol::Message &message);
    void sendFrame(const QByteArray &frame);

    struct PeerWatch;
    struct CallSlot;

    ServerContext &m_context;
    WorkerPool &m_workers;
    QTcpSocket *m_socket;
    protocol::FrameReader m_reader;
    std::shared_ptr<Session> m_session;
    std::shared_ptr<PeerWatch> m_peerWatch; // read by the session's calls
    std::shared_ptr<CallSlot> m_slot;       // the running call's way back
    QSet<protocol::RemoteObject> m_objects;
    State m_state = State::AwaitingHello;
    QString m_peer;
    QDateTime m_connectedAt;
    QTimer m_closeTimer;
    QTimer m_helloTimer; // HelloSeconds after the connection came
    quint64 m_lastCallId = 0; // ids must grow from call to call
    bool m_finished = false;
    // A call is running on a worker; frames wait until it is answered.
    bool m_inCall = false;
    bool m_disconnectedInCall = false;
    // A reply waits on a timer (a failed login); later calls wait behind it.
    bool m_replyHeld = false;
    bool m_sawInput = false; // anything has arrived
};

} // namespace qv::server
