// The listening side: accepts connections up to [Server] MaxConnections, gives
// each its ClientConnection, refuses the excess with an error message, and
// sweeps connections that have been idle too long.
// Sockets and frames are served on this event loop; the calls run on a pool of
// [Server] Workers threads, different clients' calls side by side.
#pragma once

#include "server/ServerContext.h"

#include <QObject>
#include <QTcpServer>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace qv::server {

class ClientConnection;
class WorkerPool;

class Server : public QObject {
    Q_OBJECT
public:
    explicit Server(ServerContext &context, QObject *parent = nullptr);
    ~Server() override;

    bool listen(QString *error);
    quint16 port() const { return m_listener->serverPort(); }
    int connectionCount() const { return int(m_connections.size()); }
    int workerCount() const;

    // Drops every client: their sessions close their connections, rolling back
    // anything unfinished.
    void closeAll(const QString &reason);

private:
    void onNewConnection();
    void onFinished(ClientConnection *connection);
    // A connection over [Server] MaxConnections: told why, then closed.
    void refuse(QTcpSocket *socket);
    void sweep();
    bool setUpTls(QString *error);

    ServerContext &m_context;
    std::unique_ptr<WorkerPool> m_workers;
    std::unique_ptr<QTcpServer> m_listener; // a QSslServer with [Server] Tls=1
    QList<ClientConnection *> m_connections;
    QTimer m_sweep;
    int m_refused = 0; // refused connections still being told
};

} // namespace qv::server
