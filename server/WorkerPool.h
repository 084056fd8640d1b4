// The threads that run clients' calls. The event loop hands a call over with
// the work to do on a worker and what to do with its outcome back on the event
// loop's thread; calls of different clients run side by side, and the caller
// (ClientConnection) gives a client no second call before its first is done.
//
// Hand-over in both directions goes through this pool's own locks, so
// everything a call wrote is seen by the event loop that reads its outcome,
// and everything the event loop wrote before the call by the worker.
#pragma once

#include "server/Wakeup.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::server {

class WorkerPool : public QObject {
    Q_OBJECT
public:
    // Made on the event loop's thread, which then runs every `done`.
    explicit WorkerPool(int threads, QObject *parent = nullptr);
    // Lets the calls that are running finish, runs no queued one, and drops
    // every `done` not yet delivered.
    ~WorkerPool() override;

    int threadCount() const { return int(m_threads.size()); }

    // Runs `work` on a worker, then `done` on the event loop.
    void post(std::function<void()> work, std::function<void()> done);

    // Waits until no work is queued or running (tests, shut-down).
    void waitIdle();

private:
    struct Job {
        std::function<void()> work;
        std::function<void()> done;
    };

    void runWorker();
    void deliver();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_queue;
    int m_running = 0;
    bool m_stopping = false;

    std::mutex m_doneMutex;
    std::deque<std::function<void()>> m_done;
    Wakeup m_wakeup;

    std::vector<std::thread> m_threads;
};

} // namespace qv::server
