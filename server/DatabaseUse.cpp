/*
 * Keeps, under one mutex, a Use record per session (peer, database key, open flag) and the set of
 * keys claimed for compaction or deletion. bind, forget, opened and closed follow a session's
 * business connection. The two claim methods read those records and, when nothing stands in the
 * way, add the key to m_claimed, where opened refuses it until release takes it out.
 */
#include "server/DatabaseUse.h"

namespace qv::server {

namespace {

const QString kMaintenanceRuns = QStringLiteral("另一个压缩或删除");

} // namespace

void DatabaseUse::bind(const void *session, const QString &peer, const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (key.isEmpty()) {
        m_uses.remove(session);
        return;
    }
    Use &use = m_uses[session];
    use.peer = peer;
    use.key = key;
    use.open = false;
}

void DatabaseUse::forget(const void *session)
{
    std::lock_guard lock(m_mutex);
    m_uses.remove(session);
}

bool DatabaseUse::opened(const void *session)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_uses.find(session);
    // A session that was never bound has nothing to clash with, so its open is allowed.
    if (it == m_uses.end())
        return true;
    if (m_claimed.contains(it->key))
        return false;
    it->open = true;
    return true;
}

void DatabaseUse::closed(const void *session)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_uses.find(session);
    if (it != m_uses.end())
        it->open = false;
}

std::optional<QString> DatabaseUse::claimForCompaction(const void *session, const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_claimed.contains(key))
        return kMaintenanceRuns;
    for (auto it = m_uses.cbegin(); it != m_uses.cend(); ++it) {
        // The asking session's own open connection does not block compaction; deletion below
        // counts every bound session, open or not.
        if (it.key() != session && it->open && it->key == key)
            return it->peer;
    }
    m_claimed.insert(key);
    return std::nullopt;
}

std::optional<QString> DatabaseUse::claimForDeletion(const QString &key)
{
    std::lock_guard lock(m_mutex);
    if (m_claimed.contains(key))
        return kMaintenanceRuns;
    for (const Use &use : std::as_const(m_uses)) {
        if (use.key == key)
            return use.peer;
    }
    m_claimed.insert(key);
    return std::nullopt;
}

void DatabaseUse::release(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_claimed.remove(key);
}

} // namespace qv::server
