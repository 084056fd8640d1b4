// One connection of the client to the application server, bound to one remote
// object: the business module (`cn`, "ZurI.datas") or the report module
// (`CnBb`, "ZurI.DatasBb"). The report module runs on the business module's
// connection: CnBb is made over cn (the carrier), so both objects live in one
// server session and the report datasets see the account set ConnectAct bound.
//
// Every call blocks until the server answers, as the client always has; while it
// waits the busy hook is on, so the window system can show a busy cursor (this
// library has no widgets; the GUI installs the hook). No call waits without a
// limit: a server that goes away answers at once with an error whose text says
// the connection was lost, and a server that stops answering runs into the
// call's time limit. The error comes back in the call's result; the window
// decides how to show it. After a loss every later call fails the same way
// until connectToServer() succeeds again.
#pragma once

#include "client/core/net/ServerAddress.h"

#include "protocol/Channel.h"

#include <functional>
#include <memory>

namespace qv::client {

// Where the fingerprints of TLS servers seen before are kept between runs
// (the client's SysConfig.ini), keyed by "host:port". A server's first
// fingerprint is taken and saved; a different one later is refused.
struct FingerprintStore {
    std::function<QString(const QString &hostPort)> load;
    std::function<void(const QString &hostPort, const QString &fingerprint)> save;
};

class ServerConnection {
public:
    // Called with true when a call starts waiting and false when the last
    // waiting call returns (calls made from inside a hook nest). The hook must
    // not process events: the user could otherwise change the data a call is
    // saving while it waits.
    using BusyHook = std::function<void(bool busy)>;

    // Time limits in milliseconds.
    static constexpr int kDefaultConnectTimeout = 10'000;
    // Ordinary calls: long enough to wait behind another client's large report
    // on the single-threaded server, short enough that a server that vanished
    // without closing the connection is reported within two minutes.
    static constexpr int kDefaultCallTimeout = 120'000;
    // Backups and compactions of a large account set.
    static constexpr int kLongCallTimeout = 1'800'000;

    explicit ServerConnection(protocol::RemoteObject object);
    // Calls `object` over the carrier's TCP connection and server session. The
    // carrier asks for the object when it connects; connecting and
    // disconnecting either one acts on the carrier. Create it before the
    // carrier connects; the carrier must outlive it.
    ServerConnection(ServerConnection &carrier, protocol::RemoteObject object);
    ~ServerConnection();
    ServerConnection(const ServerConnection &) = delete;
    ServerConnection &operator=(const ServerConnection &) = delete;

    protocol::RemoteObject object() const { return m_object; }
    QString objectName() const { return protocol::remoteObjectName(m_object); }

    const ServerAddress &address() const { return m_address; }
    void setAddress(const ServerAddress &address) { m_address = address; }
    void setClientName(const QString &name) { m_clientName = name; }
    void setConnectTimeout(int ms) { m_connectTimeout = ms; }
    int callTimeout() const { return m_callTimeout; }
    void setCallTimeout(int ms) { m_callTimeout = ms; }
    void setBusyHook(BusyHook hook) { m_busy = std::move(hook); }
    // Without a store TLS servers are still reached, but nothing is pinned.
    void setFingerprintStore(FingerprintStore store) { m_fingerprints = std::move(store); }
    // Whether the connection is encrypted, and the server's fingerprint then.
    bool isEncrypted() const { return channel().isEncrypted(); }
    QString serverFingerprint() const { return channel().serverFingerprint(); }

    // Disconnects, then connects to address() and greets the server. False with
    // lastError() when the server cannot be reached or refuses the object.
    bool connectToServer();
    void disconnectFromServer();
    bool isConnected() const;
    // The server's answer to the hello of the last connect.
    const protocol::HelloReply &serverHello() const { return channel().serverHello(); }
    // Why the last connect or call failed; empty after a success.
    const protocol::ErrorInfo &lastError() const { return m_lastError; }

    // Sends one call and waits for its result (timeoutMs < 0: callTimeout()).
    template <typename Args>
    protocol::Outcome<typename Args::Reply> request(const Args &args, int timeoutMs = -1)
    {
        protocol::Outcome<typename Args::Reply> outcome;
        if (!checkConnected(&outcome.error))
            return remember(std::move(outcome));
        BusyScope busy(*this);
        outcome = channel().request(m_object, args, timeoutMs < 0 ? m_callTimeout : timeoutMs);
        return remember(std::move(outcome));
    }

    // Expires when this connection object is destroyed, for holders that may
    // outlive it (a dataset's source releasing its cursor).
    std::weak_ptr<const void> lifetime() const { return m_lifetime; }

    // The id of the last call sent on the TCP connection (by either object on
    // it); it grows by one per call.
    quint64 lastRequestId() const { return channel().lastRequestId(); }

private:
    class BusyScope {
    public:
        explicit BusyScope(ServerConnection &connection);
        ~BusyScope();
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        ServerConnection &m_connection;
    };

    bool checkConnected(protocol::ErrorInfo *error) const;
    protocol::Channel &channel() const { return m_carrier ? *m_carrier->m_channel : *m_channel; }
    template <typename Outcome>
    Outcome remember(Outcome outcome)
    {
        m_lastError = outcome.error;
        return outcome;
    }

    protocol::RemoteObject m_object;
    ServerConnection *m_carrier = nullptr; // set when calls go over another connection
    QStringList m_alsoServed;              // objects of the connections carried over this one
    ServerAddress m_address;
    QString m_clientName;
    int m_connectTimeout = kDefaultConnectTimeout;
    int m_callTimeout = kDefaultCallTimeout;
    BusyHook m_busy;
    FingerprintStore m_fingerprints;
    int m_busyDepth = 0;
    bool m_everConnected = false;
    std::unique_ptr<protocol::Channel> m_channel;
    protocol::ErrorInfo m_lastError;
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

} // namespace qv::client
