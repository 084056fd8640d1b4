#include "server/Server.h"

#include "server/ClientConnection.h"
#include "server/TlsSetup.h"
#include "server/WorkerPool.h"

#include "protocol/Messages.h"

#include <QSslServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <memory>

namespace qv::server {

namespace {

// A client that has not called for this long while a list of its is half read
// stops pinning a snapshot: the rest of the list moves aside and the database
// can fold its journal back in.
constexpr int kSnapshotSeconds = 30;
// Connections over MaxConnections being told so at once, and how long each may
// take to read the answer.
constexpr int kMaxRefusing = 64;
constexpr int kRefuseGraceMs = 2000;

} // namespace

Server::Server(ServerContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_workers(std::make_unique<WorkerPool>(context.config.workers))
{
    if (context.config.tls)
        m_listener = std::make_unique<QSslServer>();
    else
        m_listener = std::make_unique<QTcpServer>();
    // A TLS server hands a connection over once its handshake is done.
    connect(m_listener.get(), &QTcpServer::pendingConnectionAvailable, this, &Server::onNewConnection);
    connect(&m_sweep, &QTimer::timeout, this, &Server::sweep);
    m_sweep.start(5000);
    context.resumeClients = [this] {
        QTimer::singleShot(0, this, [this] {
            const QList<ClientConnection *> connections = m_connections;
            for (ClientConnection *connection : connections)
                connection->resume();
        });
    };
}

Server::~Server()
{
    m_context.resumeClients = nullptr;
    closeAll(QStringLiteral("服务器关闭"));
    // Calls still running finish (a save commits or rolls back) before the
    // connections and the context they use go.
    m_workers.reset();
    qDeleteAll(m_connections);
    // Refused connections still being told: their signals must not reach a
    // server that is going away.
    for (QTcpSocket *socket : findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
        socket->disconnect();
        delete socket;
    }
}

bool Server::setUpTls(QString *error)
{
    QString why;
    const auto identity = loadTlsIdentity(m_context.config, &why);
    if (!identity) {
        *error = QStringLiteral("TLS: ") + why;
        return false;
    }
    auto *server = static_cast<QSslServer *>(m_listener.get());
    server->setSslConfiguration(identity->configuration);
    // A peer that speaks plain text, or nothing, is dropped here; it never
    // becomes a connection.
    connect(server, &QSslServer::errorOccurred, this, [this](QSslSocket *socket, QAbstractSocket::SocketError) {
        m_context.events.add(QStringLiteral("%1:%2 TLS 握手失败，连接已关闭：%3")
                                 .arg(socket->peerAddress().toString())
                                 .arg(socket->peerPort())
                                 .arg(socket->errorString()));
    });
    if (identity->created)
        m_context.events.add(QStringLiteral("已生成自签名证书 %1 和私钥 %2（只有本用户可读）")
                                 .arg(QString::fromLatin1(kSelfSignedCertificate), QString::fromLatin1(kSelfSignedKey)));
    m_context.events.add(QStringLiteral("TLS 已启用，证书 SHA-256 指纹：%1").arg(identity->fingerprint));
    return true;
}

bool Server::listen(QString *error)
{
    if (m_context.config.tls && !setUpTls(error))
        return false;
    // Clients that connect while a long call runs wait in the kernel's queue;
    // a short queue would drop their first attempt and cost them a second.
    m_listener->setListenBacklogSize(256);
    m_listener->setMaxPendingConnections(256);
    if (m_listener->listen(m_context.config.address, m_context.config.port))
        return true;
    *error = QStringLiteral("cannot listen on %1:%2: %3")
                 .arg(m_context.config.address.toString())
                 .arg(m_context.config.port)
                 .arg(m_listener->errorString());
    return false;
}

void Server::closeAll(const QString &reason)
{
    m_listener->close();
    // Closing may finish a connection at once, which takes it off the list.
    const QList<ClientConnection *> connections = m_connections;
    for (ClientConnection *connection : connections)
        connection->close(reason);
}

void Server::onNewConnection()
{
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        if (m_connections.size() >= m_context.config.maxConnections) {
            refuse(socket);
            continue;
        }
        auto *connection = new ClientConnection(m_context, *m_workers, socket, this);
        connect(connection, &ClientConnection::finished, this, &Server::onFinished);
        m_connections.append(connection);
    }
}

void Server::refuse(QTcpSocket *socket)
{
    const int limit = m_context.config.maxConnections;
    if (m_refused >= kMaxRefusing) {
        // A flood: no answer, so that refusing costs nothing either.
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++m_refused;
    const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
    m_context.events.add(QStringLiteral("%1 被拒绝：已有 %2 个连接（MaxConnections）").arg(peer).arg(limit));
    socket->setParent(this);
    // Whatever the peer sends is read and dropped: closing a socket with unread
    // input resets the connection, and the peer could lose the answer below.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    auto finished = std::make_shared<bool>(false);
    const auto done = [this, socket, finished] {
        if (*finished)
            return;
        *finished = true;
        --m_refused;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, socket, done);
    QTimer::singleShot(kRefuseGraceMs, socket, done);
    socket->write(protocol::encodeMessageFrame(protocol::ProtocolError{
        QStringLiteral("服务器的连接数已满（%1 个），请稍后再试").arg(limit)}));
    socket->flush();
    // Only the sending side is closed; the peer reads the answer and closes.
    if (socket->bytesToWrite() == 0)
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    else
        socket->disconnectFromHost();
}

int Server::workerCount() const
{
    return m_workers->threadCount();
}

void Server::onFinished(ClientConnection *connection)
{
    m_connections.removeOne(connection);
    connection->deleteLater();
}

void Server::sweep()
{
    if (m_context.modalDepth > 0)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const int idleSeconds = m_context.config.idleMinutes * 60;
    const QList<ClientConnection *> connections = m_connections;
    for (ClientConnection *connection : connections) {
        // A long call is no idleness, and its session is its worker's.
        if (connection->inCall())
            continue;
        if (idleSeconds > 0 && connection->state() == ClientConnection::State::Ready
                 && connection->lastActivity().secsTo(now) >= idleSeconds)
            connection->close(QStringLiteral("空闲超过 %1 分钟").arg(m_context.config.idleMinutes));
        else if (connection->state() == ClientConnection::State::Ready
                 && connection->lastActivity().secsTo(now) >= kSnapshotSeconds)
            connection->releaseSnapshots();
    }
}

} // namespace qv::server
