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
    return m_session ? m_session->mainWindow() : nullptr;
}

void TFrmQvBase::applyMenuArgument(const QString &) {}

bool TFrmQvBase::isChildWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
}

void TFrmQvBase::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        QWidget *focus = focusWidget();
        if (focus && !keepsEnter(focus)) {
            focusNextChild();
            event->accept();
            return;
        }
    }
    // A child window is not a dialog to the user: Esc does not make it vanish
    // from its frame.
    if (event->key() == Qt::Key_Escape && isChildWindow()) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qv::client
