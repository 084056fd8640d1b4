// One connected client: its module instances' state. The business module
// (TDatas) owns the registry and business connections; the report module
// (TDatasBb) runs on the same business connection. Per dataset the session
// keeps the filter of SetFilter and the current statement (the client's last
// one, or the dataset's own); cursors are the session's, any number of them on
// one dataset, each with the statement it was opened on. Everything is freed,
// and an open transaction rolled back, when the client disconnects.
//
// A session's calls run on worker threads one at a time (WorkerPool); between
// calls the event loop may look at it. Other sessions never touch it: what
// they need to know of its database goes through DatabaseUse.
#pragma once

#include "server/DatasetFields.h"
#include "server/ServerContext.h"
#include "server/SessionDatabase.h"

#include <QDateTime>
#include <QHash>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qv::server {

// A cursor a client reads in packets. A held cursor outlives its last row (the
// database cursor is gone, `cursor` is null): it names the statement its rows
// came from, for the blob fetches and saves of those rows.
struct OpenCursor {
    qint64 id = 0;
    const Provider *provider = nullptr;
    QString statement; // as the client named it, before any filter
    std::unique_ptr<sql::RunCursor> cursor;
    QList<DatasetField> fields;
    bool includeBlobs = false;
    bool held = false;
    bool endOfData = false;         // every row has been handed out
    std::optional<db::Row> pending; // read ahead, so the end is known exactly
};

// The user a Login bound the session to.
struct SessionUser {
    qint64 id = 0;
    QString code;
    QString name;
    QString groups; // gID
};

class Session {
public:
    Session(ServerContext &context, QString peer);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    ServerContext &context() { return m_context; }
    const QString &peer() const { return m_peer; }

    SessionDatabase &registry() { return m_registry; }
    SessionDatabase &business() { return m_business; }
    void releaseSnapshots()
    {
        m_registry.releaseSnapshot();
        m_business.releaseSnapshot();
    }
    SessionDatabase &databaseOf(const Provider &provider)
    {
        return provider.onRegistry() ? m_registry : m_business;
    }

    // The account set ConnectAct bound the business connection to; empty in
    // PostgreSQL mode and before ConnectAct.
    const QString &accountNo() const { return m_accountNo; }
    void setAccountNo(QString accountNo) { m_accountNo = std::move(accountNo); }

    // The peer's address alone (no port), which failed logins are counted by.
    const QString &address() const { return m_address; }
    void setAddress(QString address) { m_address = std::move(address); }

    // With [Server] RequireLogin=1 a session may do little until Login has
    // bound it to a user (LoginGate.cpp says what).
    bool loginRequired() const { return m_loginRequired; }
    void setLoginRequired(bool required) { m_loginRequired = required; }
    const std::optional<SessionUser> &user() const { return m_user; }
    void setUser(SessionUser user) { m_user = std::move(user); }

    QString filter(const Provider &provider) const { return m_filters.value(&provider); }
    void setFilter(const Provider &provider, const QString &expression);
    // The client's last statement for the dataset, or the dataset's own.
    QString currentStatement(const Provider &provider) const;
    void setCurrentStatement(const Provider &provider, const QString &statement);

    // A client that never releases its cursors is stopped here rather than
    // left to exhaust the server.
    static constexpr int kMaxCursors = 1024;
    // Takes the cursor and answers its id; cursors of the same dataset stay
    // open side by side. 0 when the session already holds kMaxCursors.
    qint64 addCursor(std::unique_ptr<OpenCursor> cursor);
    OpenCursor *cursor(qint64 id);
    // Ends the database cursor of an open: after its last row (complete), or
    // when reading failed. A held cursor stays as the name of its statement;
    // an incomplete one answers later fetches with an error.
    void finishCursor(qint64 id, bool complete = true);
    void closeCursor(qint64 id);
    void closeCursors();
    int cursorCount() const { return int(m_cursors.size()); }

    // Closes the business connection and every cursor on it (compaction); it
    // reopens on next use.
    void closeBusiness();

    // Set by the connection: true once the client has gone, checked before a
    // commit so that a batch whose client vanished is rolled back.
    std::function<bool()> peerGone;

    QDateTime lastActivity;

private:
    ServerContext &m_context;
    QString m_peer;
    SessionDatabase m_registry;
    SessionDatabase m_business;
    QString m_accountNo;
    QString m_address;
    bool m_loginRequired = false;
    std::optional<SessionUser> m_user;
    QHash<const Provider *, QString> m_filters;
    QHash<const Provider *, QString> m_statements;
    std::map<qint64, std::unique_ptr<OpenCursor>> m_cursors;
    qint64 m_nextCursor = 1;
};

} // namespace qv::server
