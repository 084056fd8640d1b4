// Slows down password guessing: every failed login from an address makes the
// next answer to that address wait longer (0.5 s, 1 s, 2 s, ... up to 30 s); a
// successful login from it starts again at nothing. Only the failing peer's
// reply is deferred (a timer on its connection), so no other client waits.
// Logins of different clients run on different threads: the table is locked.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <mutex>

namespace qv::server {

class LoginThrottle {
public:
    static constexpr int kFirstDelayMs = 500;
    static constexpr int kMaxDelayMs = 30'000;
    // An address that has not failed for this long starts again.
    static constexpr int kForgetSeconds = 15 * 60;
    // Addresses remembered at most; the stalest go first beyond it.
    static constexpr int kMaxAddresses = 4096;

    // Counts a failure and answers how long its reply waits, in milliseconds.
    int failed(const QString &address, const QDateTime &now = QDateTime::currentDateTime());
    void succeeded(const QString &address)
    {
        std::lock_guard lock(m_mutex);
        m_failures.remove(address);
    }
    int failures(const QString &address) const
    {
        std::lock_guard lock(m_mutex);
        return m_failures.value(address).count;
    }
    int addressCount() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_failures.size());
    }

private:
    struct Failures {
        int count = 0;
        QDateTime last;
    };
    void forgetStale(const QDateTime &now);

    mutable std::mutex m_mutex;
    QHash<QString, Failures> m_failures;
};

} // namespace qv::server
