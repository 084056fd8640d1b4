#include "server/WorkerPool.h"

#include <algorithm>

namespace qv::server {

WorkerPool::WorkerPool(int threads, QObject *parent) : QObject(parent), m_wakeup([this] { deliver(); })
{
    const int count = std::max(1, threads);
    m_threads.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        m_threads.emplace_back([this] { runWorker(); });
}

WorkerPool::~WorkerPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
    // The outcomes nobody will read; what they hold (a session) goes here.
    std::lock_guard lock(m_doneMutex);
    m_done.clear();
}

void WorkerPool::post(std::function<void()> work, std::function<void()> done)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(work), std::move(done)});
    }
    m_wake.notify_one();
}

void WorkerPool::waitIdle()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void WorkerPool::runWorker()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_running;
        }
        job.work();
        // What the work captured (a session among it) is let go here, before
        // the event loop may drop its own hold.
        job.work = nullptr;
        {
            std::lock_guard lock(m_doneMutex);
            m_done.push_back(std::move(job.done));
        }
        // One wake-up of the event loop serves every outcome that arrives
        // before it runs.
        m_wakeup.wake();
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_idle.notify_all();
    }
}

void WorkerPool::deliver()
{
    std::deque<std::function<void()>> done;
    {
        std::lock_guard lock(m_doneMutex);
        done.swap(m_done);
    }
    for (std::function<void()> &d : done)
        d();
}

} // namespace qv::server
