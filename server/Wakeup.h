// Wakes the thread that made it from any other thread: the callback runs on
// the maker's event loop, once for any number of wake() calls made before it
// runs. Built on an eventfd rather than a posted event, so that nothing
// allocated by one thread is freed by another behind the back of the lock
// that hands data over (which keeps ThreadSanitizer able to follow it).
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <functional>
#include <memory>

namespace qv::server {

class Wakeup : public QObject {
    Q_OBJECT
public:
    explicit Wakeup(std::function<void()> callback, QObject *parent = nullptr);
    ~Wakeup() override;

    // Safe from any thread.
    void wake();

private:
    void onActivated();

    std::function<void()> m_callback;
    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::atomic<bool> m_pending{false};
};

} // namespace qv::server
