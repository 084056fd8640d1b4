/*
 * Moves the focus on Enter in two ways: an event filter on a form's controls, and handleFormKey
 * for keys that reach the form itself. Both skip buttons and text areas and walk the tab order
 * through focusNext.
 */
#include "client/core/forms/EnterMovesFocus.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace qv::client {

bool isEnterKey(const QKeyEvent *event)
{
    // Shift is not tested, so Shift+Enter counts as Enter too.
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool keepsEnter(const QWidget *widget)
{
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget);
}

namespace {

// The next control in the tab order that takes the focus.
void focusNext(QWidget *from)
{
    // The walk stops when it comes back round to the start, so with no other eligible control the
    // focus stays put; controls with a focus proxy are passed over.
    QWidget *next = from->nextInFocusChain();
    while (next && next != from) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(from->window()) && next->isEnabled()
            && !next->focusProxy())
            break;
        next = next->nextInFocusChain();
    }
    if (next && next != from)
        next->setFocus(Qt::TabFocusReason);
}

class EnterFilter : public QObject {
public:
    explicit EnterFilter(QWidget *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        // Keys in another top-level window, such as a control's popup, are left to that window.
        if (!isEnterKey(key) || !widget || keepsEnter(widget) || widget->window() != m_form->window())
            return false;
        if (!m_form->isAncestorOf(widget))
            return false;
        focusNext(widget);
        // Returning true consumes the key, so the control itself never sees Enter.
        return true;
    }

private:
    QWidget *m_form;
};

} // namespace

bool handleFormKey(QWidget *form, QKeyEvent *event)
{
    if (isEnterKey(event)) {
        QWidget *focus = form->focusWidget();
        if (focus && !keepsEnter(focus)) {
            focusNext(focus);
            event->accept();
            return true;
        }
    }
    if (event->key() == Qt::Key_Escape && qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        // Ignoring the event and returning true keeps QDialog from rejecting on Esc, and lets the
        // key go on to the parent.
        event->ignore();
        return true;
    }
    return false;
}

void installEnterMovesFocus(QWidget *form)
{
    if (!form)
        return;
    auto *filter = new EnterFilter(form);
    // Only controls that exist now get the filter; it is parented to the form and is deleted with
    // it.
    const auto children = form->findChildren<QWidget *>();
    for (QWidget *child : children)
        child->installEventFilter(filter);
}

} // namespace qv::client
