// Enter in a control moves the focus to the next control of the form, as clerks
// are used to when filling in forms; buttons and text areas keep Enter.
#pragma once

class QKeyEvent;
class QWidget;

namespace qv::client {

// Enter or Return without Ctrl or Alt.
bool isEnterKey(const QKeyEvent *event);
// Buttons press on Enter and text areas break the line: they keep it.
bool keepsEnter(const QWidget *widget);
// An event filter owned by the form, on every control it holds now.
void installEnterMovesFocus(QWidget *form);
// A form's own keys: Enter moves to the next control, and Esc in a window that
// lives in the main window's frame is left alone (a child window is not a
// dialog to the user and does not vanish from its frame). True when handled.
bool handleFormKey(QWidget *form, QKeyEvent *event);

} // namespace qv::client
