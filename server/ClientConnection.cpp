#include "server/ClientConnection.h"

#include "server/Operations.h"
#include "server/Session.h"
#include "server/WorkerPool.h"

#include <QTcpSocket>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace qv::server {

namespace {

// Bytes taken from the socket at a time; the socket holds no more than this.
constexpr qint64 kReadChunk = 256 * 1024;
// How long a closing connection may take to send its last message.
constexpr int kCloseGraceMs = 5000;

// A message as it goes out. Replies are held to the server's own frame limit
// ([Server] MaxFrameMB); a client whose limit is smaller reads large results
// in packets.
QByteArray encodeFrame(const protocol::Message &message, const protocol::FrameLimits &limits)
{
    QString error;
    QByteArray frame = protocol::encodeMessageFrame(message, limits, &error);
    if (!frame.isEmpty())
        return frame;
    const auto *result = std::get_if<protocol::Result>(&message);
    if (!result)
        return frame;
    return protocol::encodeMessageFrame(protocol::Result::failure(
        result->id, protocol::ErrorInfo(QStringLiteral("结果太大，无法发送：%1；请分批读取").arg(error),
                                        QStringLiteral("server"))));
}

// The first bytes of a TLS handshake record; as a frame length they would be
// a frame of some 369 MB.
bool looksLikeTls(const QByteArray &chunk)
{
    return chunk.size() >= 2 && quint8(chunk[0]) == 0x16 && quint8(chunk[1]) == 0x03;
}

} // namespace

// Whether the peer has closed its end, asked by a call running on a worker
// (before it commits a save). The socket belongs to the event loop, so the
// worker peeks at a descriptor of its own for the same connection.
struct ClientConnection::PeerWatch {
    int descriptor = -1;
    std::atomic<bool> gone{false};

    explicit PeerWatch(qintptr socketDescriptor)
        : descriptor(socketDescriptor >= 0 ? ::fcntl(int(socketDescriptor), F_DUPFD_CLOEXEC, 0) : -1)
    {
    }
    ~PeerWatch()
    {
        if (descriptor >= 0)
            ::close(descriptor);
    }
    bool hasClosed() const
    {
        if (gone.load())
            return true;
        if (descriptor < 0)
            return false;
        // A peer that has closed its end reads as end of stream; data still
        // queued before it hides the end, which only delays noticing.
        char byte = 0;
        return ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }
};

// The way back from a call on a worker: its outcome, and the connection to
// give it to (cleared when the connection goes first).
struct ClientConnection::CallSlot {
    ClientConnection *connection = nullptr; // the event loop's alone
    std::mutex mutex;
    QByteArray reply; // the encoded result message
    int replyDelayMs = 0;
};

ClientConnection::ClientConnection(ServerContext &context, WorkerPool &workers, QTcpSocket *socket, QObject *parent)
    : QObject(parent), m_context(context), m_workers(workers), m_socket(socket), m_reader(context.config.limits),
      m_connectedAt(QDateTime::currentDateTime())
{
    m_peerWatch = std::make_shared<PeerWatch>(socket->socketDescriptor());
    m_slot = std::make_shared<CallSlot>();
    m_slot->connection = this;
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kReadChunk);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    m_reader.limitFirstFrame(kHelloFrameLimit);
    m_closeTimer.setSingleShot(true);
    connect(&m_closeTimer, &QTimer::timeout, m_socket, &QTcpSocket::abort);
    m_helloTimer.setSingleShot(true);
    // A coarse timer may fire 5% late, 1.5 s of the default 30.
    m_helloTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_helloTimer, &QTimer::timeout, this, &ClientConnection::onHelloTimeout);
    m_helloTimer.start(context.config.helloSeconds * 1000);
    connect(m_socket, &QTcpSocket::readyRead, this, &ClientConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &ClientConnection::onDisconnected);
}

ClientConnection::~ClientConnection()
{
    // A call still running (the server stops) finishes without us.
    m_slot->connection = nullptr;
    m_peerWatch->gone = true;
    // The session goes first: its cursors and connections (an open transaction
    // is rolled back) before the socket; a call still running holds it until
    // it ends.
    m_session.reset();
}

void ClientConnection::releaseSnapshots()
{
    // Between calls only: during one the session belongs to its worker.
    if (m_session && !m_inCall)
        m_session->releaseSnapshots();
}

QDateTime ClientConnection::lastActivity() const
{
    return m_session ? m_session->lastActivity : m_connectedAt;
}

void ClientConnection::close(const QString &reason)
{
    if (m_state == State::Closing)
        return;
    m_context.events.add(QStringLiteral("%1 断开：%2").arg(m_peer, reason));
    m_state = State::Closing;
    m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_closeTimer.start(kCloseGraceMs);
}

void ClientConnection::onHelloTimeout()
{
    if (m_state != State::AwaitingHello)
        return;
    // While a dialog holds every client, a hello may be waiting unread.
    if (m_context.modalDepth > 0) {
        m_helloTimer.start(1000);
        return;
    }
    const int seconds = m_context.config.helloSeconds;
    send(protocol::ProtocolError{QStringLiteral("%1 秒内没有收到 hello，连接已关闭").arg(seconds)});
    close(QStringLiteral("%1 秒内没有 hello").arg(seconds));
}

void ClientConnection::resume()
{
    if (!m_finished)
        onReadyRead();
}

void ClientConnection::onReadyRead()
{
    if (m_finished || m_inCall || m_replyHeld || m_context.modalDepth > 0)
        return;
    // Frames read before the last call began come first.
    takeFrames();
    while (!m_inCall && !m_replyHeld && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(kReadChunk);
        if (m_state == State::Closing)
            continue; // nothing more is read from a broken stream
        if (!m_sawInput && looksLikeTls(chunk)) {
            // A client trying TLS first; it comes back in plain text.
            m_context.events.add(QStringLiteral("%1 以 TLS 连接，本服务器没有启用 TLS（[Server] Tls=0）").arg(m_peer));
            m_state = State::Closing;
            m_socket->abort();
            return;
        }
        m_sawInput = true;
        if (!m_reader.feed(chunk)) {
            protocolError(m_reader.error());
            continue;
        }
        takeFrames();
    }
}

void ClientConnection::takeFrames()
{
    while (m_state != State::Closing && !m_replyHeld && !m_inCall) {
        QCborValue value;
        const auto status = m_reader.next(&value);
        if (status == protocol::FrameReader::Status::NeedMore)
            return;
        if (status == protocol::FrameReader::Status::Error) {
            protocolError(m_reader.error());
            return;
        }
        QString error;
        const auto message = protocol::decodeMessage(value, &error);
        if (!message) {
            protocolError(error);
            return;
        }
        handle(*message);
    }
}

void ClientConnection::onDisconnected()
{
    m_peerWatch->gone = true;
    if (m_inCall) {
        m_disconnectedInCall = true;
        return;
    }
    finish();
}

void ClientConnection::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_state != State::Closing) {
        if (!m_reader.finish())
            m_context.events.add(QStringLiteral("%1 在一帧中间断开：%2").arg(m_peer, m_reader.error()));
        m_context.events.add(QStringLiteral("%1 已断开").arg(m_peer));
    }
    m_state = State::Closing;
    m_closeTimer.stop();
    m_session.reset();
    emit finished(this);
}

void ClientConnection::handle(const protocol::Message &message)
{
    if (const auto *hello = std::get_if<protocol::Hello>(&message))
        return handleHello(*hello);
    if (const auto *call = std::get_if<protocol::Call>(&message))
        return handleCall(*call);
    if (const auto *error = std::get_if<protocol::ProtocolError>(&message)) {
        close(QStringLiteral("客户端报告协议错误：%1").arg(error->text));
        return;
    }
    protocolError(QStringLiteral("a client does not send %1 messages")
                      .arg(std::holds_alternative<protocol::Result>(message) ? QStringLiteral("result")
                                                                              : QStringLiteral("hello-reply")));
}

void ClientConnection::handleHello(const protocol::Hello &hello)
{
    if (m_state != State::AwaitingHello)
        return protocolError(QStringLiteral("hello: the connection has already said hello"));
    if (hello.version < protocol::kOldestProtocolVersion || hello.version > protocol::kProtocolVersion) {
        return protocolError(QStringLiteral("hello: protocol version %1 is not spoken here (server: %2)")
                                 .arg(hello.version)
                                 .arg(protocol::kProtocolVersion));
    }
    const bool requireLogin = m_context.config.requireLogin;
    // A version-1 client reads every user's password to check a login itself;
    // where the server checks logins, it must be replaced.
    if (hello.version < 2 && requireLogin) {
        return protocolError(QStringLiteral("此服务器要求登录，请使用新版本的客户端（协议版本 %1）")
                                 .arg(protocol::kProtocolVersion));
    }
    protocol::HelloReply reply;
    reply.version = hello.version;
    if (hello.version >= 2)
        reply.loginRequired = requireLogin;
    reply.server = QStringLiteral("QvServer");
    for (const QString &name : hello.objects) {
        const auto object = protocol::remoteObjectFromName(name);
        if (object && !m_objects.contains(*object)) {
            m_objects.insert(*object);
            reply.objects.append(protocol::remoteObjectName(*object));
        }
    }
    const QString who = hello.client.isEmpty() ? m_peer : QStringLiteral("%1 (%2)").arg(m_peer, hello.client);
    m_session = std::make_shared<Session>(m_context, who);
    m_session->peerGone = [watch = m_peerWatch] { return watch->hasClosed(); };
    m_session->setAddress(m_socket->peerAddress().toString());
    m_session->setLoginRequired(requireLogin);
    if (requireLogin)
        m_reader.capFrames(kBeforeLoginFrameLimit);
    m_state = State::Ready;
    m_helloTimer.stop();
    m_context.events.add(QStringLiteral("%1 已连接：%2").arg(who, reply.objects.join(QStringLiteral(", "))));
    send(reply);
}

void ClientConnection::handleCall(const protocol::Call &call)
{
    if (m_state != State::Ready)
        return protocolError(QStringLiteral("call: no hello before the first call"));
    if (!m_objects.contains(call.object)) {
        return protocolError(QStringLiteral("call.object: %1 was not asked for in the hello")
                                 .arg(protocol::remoteObjectName(call.object)));
    }
    // Ids only grow, so a result can never be taken for another call's.
    if (call.id <= m_lastCallId) {
        return protocolError(QStringLiteral("call.id: %1 is not greater than the previous call's id %2")
                                 .arg(call.id)
                                 .arg(m_lastCallId));
    }
    m_lastCallId = call.id;
    m_session->lastActivity = QDateTime::currentDateTime();
    m_inCall = true;
    const quint64 id = call.id;
    // The outcome goes through the slot's lock, so everything the call wrote
    // into the session is seen here afterwards.
    m_workers.post(
        [slot = m_slot, session = m_session, object = call.object, arguments = call.arguments, id,
         limits = m_context.config.limits] {
            CallResult result;
            try {
                result = dispatch(*session, object, arguments);
            } catch (const std::exception &e) {
                result = failure(QStringLiteral("服务器内部错误：%1").arg(QString::fromLocal8Bit(e.what())),
                                 QStringLiteral("server"));
            }
            // Encoded here too: a long list costs the event loop nothing.
            QByteArray reply = encodeFrame(result.failed() ? protocol::Result::failure(id, result.error)
                                                           : protocol::Result::success(id, result.reply),
                                           limits);
            std::lock_guard lock(slot->mutex);
            slot->reply = std::move(reply);
            slot->replyDelayMs = result.replyDelayMs;
        },
        [slot = m_slot] {
            if (!slot->connection)
                return;
            QByteArray reply;
            int delayMs = 0;
            {
                std::lock_guard lock(slot->mutex);
                reply = std::move(slot->reply);
                delayMs = slot->replyDelayMs;
            }
            slot->connection->callDone(reply, delayMs);
        });
}

void ClientConnection::callDone(const QByteArray &reply, int replyDelayMs)
{
    m_inCall = false;
    if (m_session->loginRequired() && m_session->user())
        m_reader.capFrames(0);
    if (m_disconnectedInCall) {
        // The call has finished (or rolled back what it wrote); nobody reads
        // its reply.
        finish();
        return;
    }
    m_session->lastActivity = QDateTime::currentDateTime();
    if (replyDelayMs <= 0) {
        sendFrame(reply);
        onReadyRead();
        return;
    }
    // The answer waits on a timer, and so does this client's next call; every
    // other client goes on being served meanwhile.
    m_replyHeld = true;
    // Precise: a coarse timer may fire 5% early, and the delay is a promise.
    QTimer::singleShot(replyDelayMs, Qt::PreciseTimer, this, [this, reply] {
        m_replyHeld = false;
        if (m_finished || m_state == State::Closing)
            return;
        sendFrame(reply);
        onReadyRead();
    });
}

void ClientConnection::protocolError(const QString &text)
{
    if (m_state == State::Closing)
        return;
    m_context.events.add(QStringLiteral("%1 协议错误：%2").arg(m_peer, text));
    send(protocol::ProtocolError{text});
    close(QStringLiteral("协议错误"));
}

void ClientConnection::send(const protocol::Message &message)
{
    sendFrame(encodeFrame(message, m_context.config.limits));
}

void ClientConnection::sendFrame(const QByteArray &frame)
{
    if (frame.isEmpty())
        return;
    m_socket->write(frame);
    // Out now rather than on the next turn of the event loop (two turns over
    // TLS): a reply waits for nothing else.
    m_socket->flush();
}

} // namespace qv::server
