/*
 * Keeps one client's state between its calls. The registry database is bound at construction when
 * the registry file exists. The business database gets the statement log and the session's
 * DatabaseUse identity. Filters and current statements are keyed by Provider address. Cursors live
 * in a map under ids counted up from 1, so 0 can mean refused.
 */
#include "server/Session.h"

#include <QFileInfo>

namespace qv::server {

Session::Session(ServerContext &context, QString peer)
    : m_context(context), m_peer(std::move(peer)),
      m_registry(context.translators, schema::Database::Registry, nullptr, context.config.busyTimeoutMs),
      m_business(context.translators, schema::Database::Business, &context.statementLog,
                 context.config.busyTimeoutMs, {&context.databaseUse, this, m_peer})
{
    lastActivity = QDateTime::currentDateTime();
    const QString registryPath = context.paths.registryDatabase();
    // When the registry file is missing, the registry stays undescribed and its later open reports
    // the error. The canonical path is the key passed on for the translator.
    if (QFileInfo::exists(registryPath))
        m_registry.describe(db::ConnectionDescriptor::sqlite(registryPath),
                            QFileInfo(registryPath).canonicalFilePath());
}

Session::~Session()
{
    // The database cursors are closed while the connections they were opened on are still open.
    closeCursors();
    m_business.close();
    m_registry.close();
}

void Session::setFilter(const Provider &provider, const QString &expression)
{
    // A blank or whitespace-only expression clears the dataset's filter instead of storing it.
    if (expression.trimmed().isEmpty())
        m_filters.remove(&provider);
    else
        m_filters.insert(&provider, expression);
}

QString Session::currentStatement(const Provider &provider) const
{
    return m_statements.value(&provider, provider.dataset->statement);
}

void Session::setCurrentStatement(const Provider &provider, const QString &statement)
{
    m_statements.insert(&provider, statement);
}

qint64 Session::addCursor(std::unique_ptr<OpenCursor> cursor)
{
    // At 1024 open cursors this returns 0. Ids are never reused: after closing id 5, the next id
    // is still m_nextCursor.
    if (m_cursors.size() >= size_t(kMaxCursors))
        return 0;
    const qint64 id = m_nextCursor++;
    cursor->id = id;
    m_cursors.emplace(id, std::move(cursor));
    return id;
}

OpenCursor *Session::cursor(qint64 id)
{
    const auto it = m_cursors.find(id);
    return it == m_cursors.end() ? nullptr : it->second.get();
}

void Session::finishCursor(qint64 id, bool complete)
{
    const auto it = m_cursors.find(id);
    if (it == m_cursors.end())
        return;
    // A cursor that is not held is removed outright. A held one keeps its provider, statement and
    // fields, with endOfData false if reading stopped early.
    if (!it->second->held) {
        closeCursor(id);
        return;
    }
    OpenCursor &open = *it->second;
    if (open.cursor)
        open.cursor->close();
    open.cursor.reset();
    // A read-ahead row that was never handed out is dropped with the cursor.
    open.pending.reset();
    open.endOfData = complete;
}

void Session::closeCursor(qint64 id)
{
    const auto it = m_cursors.find(id);
    if (it == m_cursors.end())
        return;
    if (it->second->cursor)
        it->second->cursor->close();
    m_cursors.erase(it);
}

void Session::closeCursors()
{
    for (auto &entry : m_cursors) {
        if (entry.second->cursor)
            entry.second->cursor->close();
    }
    m_cursors.clear();
}

void Session::closeBusiness()
{
    // A held cursor keeps naming its statement; only the rows it had not
    // handed out yet are lost (a later Fetch says so).
    for (auto it = m_cursors.begin(); it != m_cursors.end();) {
        OpenCursor &open = *it->second;
        // Registry cursors are left alone because only the business connection closes here.
        if (open.provider->onRegistry()) {
            ++it;
            continue;
        }
        if (open.cursor)
            open.cursor->close();
        if (open.held) {
            open.cursor.reset();
            open.pending.reset();
            ++it;
        } else {
            // erase returns the following element, which keeps the loop valid while removing
            // entries.
            it = m_cursors.erase(it);
        }
    }
    m_business.close();
}

} // namespace qv::server
