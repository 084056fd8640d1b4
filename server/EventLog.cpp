/*
 * Stamps each message with the local time, keeps the newest kMaxLines lines and queues each one
 * for a single listener. add may be called from any thread, but the listener runs only on the
 * wakeup object's thread. m_mutex guards the lines, the queue and the listener. m_listening is
 * held while the queue drains.
 */
#include "server/EventLog.h"

#include <QDateTime>
#include <QThread>

namespace qv::server {

EventLog::EventLog() : m_wakeup([this] { deliver(); }) {}

void EventLog::add(const QString &message)
{
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + message;
    {
        std::lock_guard lock(m_mutex);
        m_lines.append(line);
        if (m_lines.size() > kMaxLines)
            m_lines.removeFirst();
        m_undelivered.push_back(line);
    }
    // On the wakeup's thread the line is delivered at once; from any other thread the wakeup is
    // signalled so that the listener still runs on its own thread.
    if (QThread::currentThread() == m_wakeup.thread())
        deliver();
    else
        m_wakeup.wake();
}

QStringList EventLog::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void EventLog::setListener(std::function<void(const QString &)> listener)
{
    std::lock_guard listening(m_listening);
    std::lock_guard lock(m_mutex);
    m_listener = std::move(listener);
    // Lines from before are in lines(); the listener hears of new ones only.
    m_undelivered.clear();
}

void EventLog::deliver()
{
    // Lines are handed over in order even when a listener adds one itself.
    std::unique_lock listening(m_listening, std::try_to_lock);
    // If another drain is running, including one re-entered through a listener's own add, that
    // loop will reach this line, so this call returns.
    if (!listening.owns_lock())
        return;
    for (;;) {
        QString line;
        std::function<void(const QString &)> listener;
        {
            std::lock_guard lock(m_mutex);
            if (m_undelivered.empty())
                return;
            line = std::move(m_undelivered.front());
            m_undelivered.pop_front();
            // The listener is copied so it runs without m_mutex held; an add from inside it would
            // otherwise block on that mutex.
            listener = m_listener;
        }
        if (listener)
            listener(line);
    }
}

} // namespace qv::server
