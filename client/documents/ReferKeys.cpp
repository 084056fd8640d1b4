#include "client/documents/ReferKeys.h"

#include "client/core/forms/EnterMovesFocus.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace qv::client {

ReferKeys::ReferKeys(QAbstractItemView *view, std::function<void()> tick, std::function<void()> take)
    : QObject(view), m_view(view), m_tick(std::move(tick)), m_take(std::move(take))
{
    view->installEventFilter(this);
}

bool ReferKeys::eventFilter(QObject *watched, QEvent *event)
{
    // A cell being edited has the keys itself: its editor, not the view, sees them.
    if (watched != m_view || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && m_tick) {
        m_tick();
        return true;
    }
    if (isEnterKey(key) && m_take) {
        m_take();
        return true;
    }
    return false;
}

} // namespace qv::client
