/*
 * Turns failed logins per address into a growing reply delay, holding the table under one mutex
 * and pruning it when a new address would exceed the limit.
 */
#include "server/LoginThrottle.h"

#include <algorithm>

namespace qv::server {

int LoginThrottle::failed(const QString &address, const QDateTime &now)
{
    std::lock_guard lock(m_mutex);
    // Only a new address arriving at a full table triggers pruning; a known address is updated in
    // place.
    if (m_failures.size() >= kMaxAddresses && !m_failures.contains(address))
        forgetStale(now);
    Failures &entry = m_failures[address];
    // A failure after more than kForgetSeconds of quiet counts as the first one again.
    if (entry.last.isValid() && entry.last.secsTo(now) > kForgetSeconds)
        entry.count = 0;
    entry.last = now;
    entry.count = std::min(entry.count + 1, 32);
    qint64 delay = kFirstDelayMs;
    // Doubles once per failure after the first: count 3 gives 2000 ms, and count 7 reaches 32000,
    // which is clamped to 30000.
    for (int i = 1; i < entry.count && delay < kMaxDelayMs; ++i)
        delay *= 2;
    return int(std::min<qint64>(delay, kMaxDelayMs));
}

void LoginThrottle::forgetStale(const QDateTime &now)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        if (it->last.secsTo(now) > kForgetSeconds)
            it = m_failures.erase(it);
        else
            ++it;
    }
    // Still full: a flood of addresses; the oldest half goes.
    if (m_failures.size() >= kMaxAddresses) {
        QList<QDateTime> times;
        for (const Failures &f : std::as_const(m_failures))
            times.append(f.last);
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        const QDateTime median = times[times.size() / 2];
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            if (it->last <= median)
                it = m_failures.erase(it);
            else
                ++it;
        }
    }
}

} // namespace qv::server
