/*
 * Gives the client's windows their shared base: each one keeps the session it was opened with,
 * reaches the main window through that session, and sends key presses to the form key handler
 * first.
 */
#include "client/core/shell/FrmQvBase.h"

#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/forms/EnterMovesFocus.h"

#include <QKeyEvent>
#include <QMdiSubWindow>

namespace qv::client {

TFrmQvBase::TFrmQvBase(ClientSession *session, QWidget *parent) : QDialog(parent), m_session(session) {}

TFrmQvBase::~TFrmQvBase() = default;

WindowHost *TFrmQvBase::host() const
{
    // Null when the window has no session, or before the session has a main window and after it
    // has dropped it.
    return m_session ? m_session->mainWindow() : nullptr;
}

void TFrmQvBase::applyMenuArgument(const QString &) {}

bool TFrmQvBase::isChildWindow() const
{
    // The main window puts child windows into a QMdiSubWindow frame, so that frame is their parent
    // widget.
    return qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
}

void TFrmQvBase::keyPressEvent(QKeyEvent *event)
{
    // Only keys the form handler leaves alone reach QDialog, whose own handling would close the
    // window on Escape or press the default button on Enter.
    if (!handleFormKey(this, event))
        QDialog::keyPressEvent(event);
}

} // namespace qv::client
