/*
 * Menu entry functions that share one signature, taking the session and a text they ignore.
 * Entries that open a window of their own, or only run an action, answer nullptr.
 */
#include "client/core/shell/ShellWindows.h"

#include "client/core/shell/AccountSetManager.h"
#include "client/core/shell/CalendarDialog.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/shell/PendingAlert.h"
#include "client/core/shell/SelfUpdate.h"

namespace qv::client {

QWidget *createAccountManager(ClientSession &session, const QString &)
{
    return new AccountSetManager(session, session.mainWindow());
}

QWidget *showPendingFromMenu(ClientSession &session, const QString &)
{
    // Runs the alert in menu mode (atStart false), so every permitted kind is listed. The window
    // that showPending answers is not passed on.
    showPending(session, QStringLiteral("audit_office"), false);
    return nullptr;
}

QWidget *createCalendar(ClientSession &session, const QString &)
{
    return new CalendarDialog(session.mainWindow());
}

QWidget *uploadClientVersion(ClientSession &session, const QString &)
{
    SelfUpdate::uploadWithDialog(session, session.mainWindow());
    return nullptr;
}

} // namespace qv::client
