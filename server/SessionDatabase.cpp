/*
 * Holds one lazily opened connection to the registry or the business database. describe sets what
 * to open and reports the binding to DatabaseUse; open creates the connection, runner and
 * translator on first need. openCursor, run and translate go through open, and the first two also
 * pass the statement log's admit check. Failures become ErrorInfo with a category: translate,
 * guard or database. SQLite lock messages are replaced by the busy text.
 */
#include "server/SessionDatabase.h"

#include "sql/SqliteFunctions.h"

#include <mutex>

namespace qv::server {

namespace {

// SQLite's words for a lock that did not come free in time.
bool isBusy(const QString &engineMessage)
{
    // The check matches on the engine's message text only.
    return engineMessage.contains(QLatin1String("database is locked"))
           || engineMessage.contains(QLatin1String("database table is locked"));
}

// Sessions opening at once would each find the library missing and replace
// the same functions side by side, which PostgreSQL refuses ("tuple
// concurrently updated"): one looks at a time.
bool installFunctions(db::Connection &connection, db::Error *error)
{
    // This is one static mutex for every session and thread, so PostgreSQL function installation
    // happens strictly one connection at a time.
    static std::mutex installing;
    std::lock_guard lock(installing);
    return sql::installPostgresFunctions(connection, error);
}

} // namespace

QString busyText(const QString &engineMessage)
{
    return QStringLiteral("数据库正忙：其他客户端正在写入，等候超时，本次操作没有执行，请稍后再试（%1）").arg(engineMessage);
}

protocol::ErrorInfo toErrorInfo(const sql::RunError &error)
{
    // Translation errors keep the line and column from the translation result for the client.
    if (error.stage == sql::RunError::Stage::Translate) {
        return protocol::ErrorInfo(error.text(), QStringLiteral("translate"), error.translation.line,
                                   error.translation.column);
    }
    if (error.stage == sql::RunError::Stage::Refused)
        return protocol::ErrorInfo(error.text(), QStringLiteral("guard"));
    const QString text = error.text();
    // The busy text wraps the original engine message, so "database is locked" still appears
    // inside it.
    return protocol::ErrorInfo(isBusy(text) ? busyText(text) : text, QStringLiteral("database"));
}

protocol::ErrorInfo databaseError(const db::Error &error)
{
    // The bare message is preferred, with text() as the fallback when it is empty.
    const QString text = error.message.isEmpty() ? error.text() : error.message;
    return protocol::ErrorInfo(isBusy(text) ? busyText(text) : text, QStringLiteral("database"));
}

SessionDatabase::SessionDatabase(TranslatorPool &translators, schema::Database kind, StatementLog *log,
                                 int busyTimeoutMs, DatabaseUser user)
    : m_translators(translators), m_kind(kind), m_log(log), m_busyTimeoutMs(busyTimeoutMs), m_user(std::move(user))
{
}

SessionDatabase::~SessionDatabase()
{
    // close runs first, so DatabaseUse hears closed before forget.
    close();
    if (m_user.use)
        m_user.use->forget(m_user.session);
}

void SessionDatabase::describe(db::ConnectionDescriptor descriptor, QString key)
{
    // Any open connection is closed, so the next open uses the new descriptor.
    close();
    m_descriptor = std::move(descriptor);
    m_key = std::move(key);
    if (m_user.use)
        m_user.use->bind(m_user.session, m_user.peer, m_key);
}

void SessionDatabase::forget()
{
    close();
    m_descriptor = db::ConnectionDescriptor();
    m_key.clear();
    if (m_user.use)
        m_user.use->forget(m_user.session);
}

QString SessionDatabase::filePath() const
{
    // The result is empty for PostgreSQL, whose descriptor names no file.
    return m_descriptor.engine == db::Engine::Sqlite ? m_descriptor.path : QString();
}

sql::SqlRunner *SessionDatabase::open(protocol::ErrorInfo *error)
{
    // The connection is reused until close; describe and forget both close it.
    if (m_runner)
        return m_runner.get();
    if (!isDescribed()) {
        *error = protocol::ErrorInfo(m_kind == schema::Database::Registry
                                         ? QStringLiteral("帐套注册库不存在")
                                         : QStringLiteral("没有连接帐套：请先调用 ConnectAct"),
                                     QStringLiteral("database"));
        return nullptr;
    }
    db::ConnectionDescriptor descriptor = m_descriptor;
    // The busy timeout is set on a copy; m_descriptor itself stays as described.
    descriptor.busyTimeoutMs = m_busyTimeoutMs;
    if (descriptor.engine == db::Engine::Sqlite)
        descriptor.registerFunctions = [](sqlite3 *handle, QString *message) {
            return sql::installSqliteFunctions(handle, message);
        };
    db::Error openError;
    auto connection = db::openConnection(descriptor, &openError);
    // A failed installation discards the connection, and openError from the install is reported.
    if (connection && descriptor.engine == db::Engine::Postgres && !installFunctions(*connection, &openError))
        connection.reset();
    if (!connection) {
        *error = databaseError(openError);
        return nullptr;
    }
    // Compaction or deletion may have taken the database meanwhile.
    if (m_user.use && !m_user.use->opened(m_user.session)) {
        connection->close();
        *error = protocol::ErrorInfo(QStringLiteral("帐套数据库正在压缩或删除，请稍后再试"), QStringLiteral("database"));
        return nullptr;
    }
    // The translator comes from the pool by key and kind, and is kept until close.
    m_translator = m_translators.get(m_key, m_kind, *connection);
    m_runner = std::make_unique<sql::SqlRunner>(std::move(connection), m_translator->translator());
    // A client reaches its own account set (or the registry) and no other file
    // the server could open: another account set, the template, anything else.
    m_runner->setOtherDatabasesAllowed(false);
    return m_runner.get();
}

void SessionDatabase::close()
{
    if (!m_runner)
        return;
    // The connection closes before the runner and translator are dropped. DatabaseUse is told
    // last.
    m_runner->connection().close();
    m_runner.reset();
    m_translator.reset();
    if (m_user.use)
        m_user.use->closed(m_user.session);
}

bool SessionDatabase::admit(const QString &statement, protocol::ErrorInfo *error)
{
    // Without a log, as for the registry, every statement is admitted.
    if (!m_log || m_log->admit(statement))
        return true;
    *error = protocol::ErrorInfo(QStringLiteral("Not Execute: 更新语句没有 SET 子句，已拒绝执行"),
                                 QStringLiteral("guard"));
    return false;
}

std::unique_ptr<sql::RunCursor> SessionDatabase::openCursor(const QString &statement, protocol::ErrorInfo *error)
{
    if (!admit(statement, error))
        return nullptr;
    sql::SqlRunner *runner = open(error);
    if (!runner)
        return nullptr;
    sql::RunError runError;
    // Catching up first lets the translator know tables other sessions have published.
    m_translator->catchUp();
    auto cursor = runner->openCursor(statement, &runError);
    if (!cursor)
        *error = toErrorInfo(runError);
    return cursor;
}

std::optional<sql::RunResult> SessionDatabase::run(const QString &statement, protocol::ErrorInfo *error,
                                                   qint64 *rowsAffected)
{
    if (!admit(statement, error))
        return std::nullopt;
    sql::SqlRunner *runner = open(error);
    if (!runner)
        return std::nullopt;
    sql::RunError runError;
    m_translator->catchUp();
    auto result = runner->run(statement, &runError, rowsAffected);
    // A CREATE TABLE translated here becomes known to the other sessions.
    m_translator->publish();
    if (!result)
        *error = toErrorInfo(runError);
    return result;
}

std::optional<sql::TranslateResult> SessionDatabase::translate(const QString &statement, protocol::ErrorInfo *error)
{
    // translate only translates and runs nothing, so it skips admit.
    sql::SqlRunner *runner = open(error);
    if (!runner)
        return std::nullopt;
    sql::RunError runError;
    m_translator->catchUp();
    auto result = runner->translate(statement, &runError);
    if (!result)
        *error = toErrorInfo(runError);
    return result;
}

} // namespace qv::server
