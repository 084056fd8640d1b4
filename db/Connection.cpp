/*
 * Base-class plumbing that every engine inherits: error recording, the statement cache keyed by
 * SQL text, and transaction checks that run before BEGIN, COMMIT or ROLLBACK are handed to the
 * engine's runTransactionStatement. TransactionGuard ties a begin in its constructor to a rollback
 * in its destructor, which happens unless commit or rollback has already cleared m_active.
 */
#include "db/Connection.h"

namespace qv::db {

Connection::~Connection() = default;

bool Connection::fail(Phase phase, const QString &message, const QString &statement)
{
    m_error = Error{phase, message, statement};
    return false;
}

// A failed query gives nullopt and leaves the error in lastError(); a query that succeeds with no
// rows is passed to value(0, 0).
std::optional<Value> Connection::queryValue(const QString &sql)
{
    const auto result = query(sql);
    if (!result)
        return std::nullopt;
    return result->value(0, 0);
}

std::shared_ptr<Statement> Connection::prepareCached(const QString &sql)
{
    if (const auto found = m_cached.constFind(sql); found != m_cached.constEnd())
        return *found;
    std::shared_ptr<Statement> statement = prepare(sql);
    if (!statement)
        return nullptr;
    // Statements of many shapes (a program that saves ever new field sets)
    // start the cache again rather than grow it without end.
    if (m_cached.size() >= kMaxCached)
        m_cached.clear();
    m_cached.insert(sql, statement);
    return statement;
}

void Connection::dropCached(const QString &sql)
{
    m_cached.remove(sql);
}

bool Connection::beginTransaction()
{
    if (!isOpen())
        return fail(Phase::Begin, QStringLiteral("the connection is not open"));
    if (inTransaction())
        return fail(Phase::Begin, QStringLiteral("a transaction is already active"));
    return runTransactionStatement(Phase::Begin, traits().beginStatement);
}

bool Connection::commit()
{
    if (!isOpen() || !inTransaction())
        return fail(Phase::Commit, QStringLiteral("no transaction is active"));
    return runTransactionStatement(Phase::Commit, QStringLiteral("COMMIT"));
}

bool Connection::rollback()
{
    // Answers true when nothing is active, so the guard's destructor and other cleanup paths do
    // not record a failure just because the engine had already ended the transaction.
    if (!isOpen() || !inTransaction())
        return true;
    return runTransactionStatement(Phase::Rollback, QStringLiteral("ROLLBACK"));
}

// m_active takes the result of beginTransaction, so a failed begin leaves the guard inactive and
// its destructor does nothing.
TransactionGuard::TransactionGuard(Connection &connection)
    : m_connection(connection), m_active(connection.beginTransaction())
{
}

TransactionGuard::~TransactionGuard()
{
    if (m_active)
        m_connection.rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active)
        return false;
    if (!m_connection.commit()) {
        // The engine may already have ended the transaction; the destructor's
        // rollback then has nothing left to undo.
        m_active = m_connection.inTransaction();
        return false;
    }
    m_active = false;
    return true;
}

bool TransactionGuard::rollback()
{
    if (!m_active)
        return false;
    // m_active is cleared before rolling back, so a rollback that fails is not tried again by the
    // destructor.
    m_active = false;
    return m_connection.rollback();
}

} // namespace qv::db
