/*
 * Runs the start-up in a fixed order: splash, server address, account set, login, main window and
 * then the pending alert. m_step records the stage reached. Refusing any dialog ends run with
 * false before a main window exists. The main window stays in m_main until takeMainWindow moves it
 * out.
 */
#include "client/core/shell/StartUp.h"

#include "client/core/shell/AccountSetChooser.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/LoginDialog.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/shell/PendingAlert.h"
#include "client/core/shell/ServerAddressDialog.h"
#include "client/core/shell/SplashWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv::client {

StartUp::StartUp(ClientSession &session, const QList<MenuWindow> &windows, StartUpOptions options)
    : m_session(session), m_windows(windows), m_options(options)
{
}

StartUp::~StartUp() = default;

std::unique_ptr<MainWindow> StartUp::takeMainWindow()
{
    return std::move(m_main);
}

// The m_beforeDialog hook, when set, sees each dialog just before its modal loop starts.
int StartUp::exec(QDialog &dialog)
{
    if (m_beforeDialog)
        m_beforeDialog(&dialog);
    return dialog.exec();
}

bool StartUp::run()
{
    m_step = Step::Splash;
    SplashWindow splash(m_session.programFolder());
    splash.showFor(m_options.splashMs);

    m_step = Step::ServerAddress;
    {
        ServerAddressDialog address(m_session);
        if (exec(address) != QDialog::Accepted)
            return false;
    }

    m_step = Step::AccountSet;
    {
        AccountSetChooser chooser(m_session);
        if (!chooser.shouldShow())
            return false;
        // updateTaken means a self-update was installed and started, so this client must not go
        // on.
        if (exec(chooser) != QDialog::Accepted || chooser.updateTaken())
            return false;
    }

    m_step = Step::Login;
    {
        LoginDialog login(m_session);
        if (!login.shouldShow())
            return false;
        if (!login.prepare())
            return false;
        if (exec(login) != QDialog::Accepted)
            return false;
    }

    m_step = Step::MainWindow;
    // The splash covers the building of the main window and its desk, and is hidden afterwards.
    splash.show();
    splash.repaint();
    m_main = std::make_unique<MainWindow>(m_session, m_windows);
    if (m_options.showMaximized) {
        // Without a window manager "maximized" means nothing: fill the screen.
        if (QScreen *screen = QGuiApplication::primaryScreen())
            m_main->setGeometry(screen->availableGeometry());
        m_main->showMaximized();
    }
    else
        m_main->show();
    m_main->createDesk();
    splash.hide();

    // The start-up alert comes after the main window is visible; it can decide to show nothing.
    showPending(m_session, QStringLiteral("audit_office"), true);
    // From here on the application goes by the product's title: the task bar
    // and message boxes without a title of their own show it.
    QGuiApplication::setApplicationDisplayName(m_session.card().productTitle);
    m_step = Step::Done;
    return true;
}

} // namespace qv::client
