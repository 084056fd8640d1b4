#include "server/Wakeup.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace qv::server {

Wakeup::Wakeup(std::function<void()> callback, QObject *parent)
    : QObject(parent), m_callback(std::move(callback)), m_descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_descriptor >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &Wakeup::onActivated);
    }
}

Wakeup::~Wakeup()
{
    m_notifier.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void Wakeup::wake()
{
    if (m_pending.exchange(true))
        return; // a wake-up is on its way and has not started yet
    const std::uint64_t one = 1;
    if (m_descriptor < 0 || ::write(m_descriptor, &one, sizeof one) != sizeof one) {
        // No descriptor (out of them at start): a posted call instead.
        QMetaObject::invokeMethod(this, &Wakeup::onActivated, Qt::QueuedConnection);
    }
}

void Wakeup::onActivated()
{
    std::uint64_t count = 0;
    if (m_descriptor >= 0)
        [[maybe_unused]] const auto n = ::read(m_descriptor, &count, sizeof count);
    // Cleared before the callback looks for work: a wake() after this point
    // brings another round.
    m_pending.store(false);
    m_callback();
}

} // namespace qv::server
