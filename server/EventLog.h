// Messages about the server itself, apart from the statement log: start and
// stop, clients coming and going, protocol errors, why a database could not be
// opened. The window shows them under "其他消息"; headless they go to stderr.
//
// Lines come from any thread (calls run on workers); the listener hears of
// them on the thread the log was made on, in order.
#pragma once

#include "server/Wakeup.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <mutex>

namespace qv::server {

class EventLog {
public:
    static constexpr int kMaxLines = 500;

    EventLog();

    void add(const QString &message);

    QStringList lines() const; // oldest first
    // Called with each new line (already stamped with the time).
    void setListener(std::function<void(const QString &)> listener);

private:
    void deliver();

    mutable std::mutex m_mutex;
    QStringList m_lines;
    std::deque<QString> m_undelivered;
    Wakeup m_wakeup;
    std::function<void(const QString &)> m_listener;
    std::mutex m_listening; // held while the listener runs
};

} // namespace qv::server
