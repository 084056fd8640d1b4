/*
 * A plain connection owns its channel, and a carried one reaches the carrier's through channel().
 * Connecting, disconnecting and the connected check therefore all act on one channel. Connecting
 * loads the pinned fingerprint, opens the channel and keeps a newly seen fingerprint. BusyScope
 * brackets each wait so the busy hook fires only around the outermost one.
 */
#include "client/core/net/ServerConnection.h"

namespace qv::client {

ServerConnection::ServerConnection(protocol::RemoteObject object)
    : m_object(object)
    , m_channel(std::make_unique<protocol::Channel>())
{
}

ServerConnection::ServerConnection(ServerConnection &carrier, protocol::RemoteObject object)
    : m_object(object)
    , m_carrier(&carrier)
{
    // Registers this object with the carrier once, so the carrier's connect asks for both objects;
    // the carrier's own name and repeats are skipped.
    const QString name = objectName();
    if (name != carrier.objectName() && !carrier.m_alsoServed.contains(name))
        carrier.m_alsoServed.append(name);
}

ServerConnection::~ServerConnection() = default;

ServerConnection::BusyScope::BusyScope(ServerConnection &connection)
    : m_connection(connection)
{
    // Only the outermost scope turns the hook on; nested scopes just count. The destructor turns
    // it off when the count returns to zero.
    if (m_connection.m_busyDepth++ == 0 && m_connection.m_busy)
        m_connection.m_busy(true);
}

ServerConnection::BusyScope::~BusyScope()
{
    if (--m_connection.m_busyDepth == 0 && m_connection.m_busy)
        m_connection.m_busy(false);
}

bool ServerConnection::connectToServer()
{
    // A carried connection connects by handing its address to the carrier and connecting that,
    // then copies the carrier's error.
    if (m_carrier) {
        m_carrier->setAddress(m_address);
        const bool connected = m_carrier->connectToServer();
        m_lastError = m_carrier->lastError();
        return connected;
    }
    m_channel->close();
    BusyScope busy(*this);
    const QString key = m_address.toString();
    protocol::ChannelSecurity security;
    security.transport = protocol::Transport::TlsOrPlain;
    if (m_fingerprints.load)
        security.pinnedFingerprint = m_fingerprints.load(key).trimmed();
    m_channel->setSecurity(security);
    if (!m_channel->connectTo(m_address.host, m_address.port, QStringList{objectName()} + m_alsoServed,
                              m_connectTimeout, m_clientName)) {
        m_lastError = m_channel->lastError();
        // The channel may fail without a reason; this generic connection error keeps lastError()
        // non-empty after every failed connect.
        if (m_lastError.isEmpty())
            m_lastError = {QStringLiteral("连接服务器 %1 失败").arg(m_address.toString()),
                           QStringLiteral("connection")};
        return false;
    }
    // Trust on first use: the fingerprint of a server met for the first time
    // is kept, and from then on only that certificate is accepted.
    if (m_channel->isEncrypted() && security.pinnedFingerprint.isEmpty() && m_fingerprints.save)
        m_fingerprints.save(key, m_channel->serverFingerprint());
    m_everConnected = true;
    m_lastError = {};
    return true;
}

void ServerConnection::disconnectFromServer()
{
    channel().close();
}

bool ServerConnection::isConnected() const
{
    return channel().isConnected();
}

bool ServerConnection::checkConnected(protocol::ErrorInfo *error) const
{
    // Once connected, the channel itself answers with the reason of the loss.
    if (m_carrier ? m_carrier->m_everConnected : m_everConnected)
        return true;
    *error = {QStringLiteral("没有连接到服务器 %1").arg(m_address.toString()),
              QStringLiteral("connection")};
    return false;
}

} // namespace qv::client
