/*
 * Builds the desktop face of the server on top of a ServerContext, showing what it does without
 * steering it. The constructor registers the shell as the context's link prompt, as a
 * statement-log listener that only raises a flag, and as the events listener that appends lines to
 * the window; the destructor undoes all three. A 250 ms timer copies the whole log text into the
 * window only when that flag was raised. askForLink walks the user from a yes/no question through
 * the link dialog to a saved and re-read configuration.
 */
#include "server/desktop/DesktopShell.h"

#include "common/IniFile.h"
#include "server/desktop/LinkConfigDialog.h"
#include "server/desktop/MainWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QSystemTrayIcon>

namespace qv::server {

std::unique_ptr<QApplication> createDesktopApplication(int &argc, char **argv)
{
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("澜石进销存服务器"));
    // Closing or hiding windows never ends the program on its own; quitting is left to explicit
    // quit calls such as the window's closed signal or the tray action.
    QApplication::setQuitOnLastWindowClosed(false);
    return app;
}

DesktopShell::DesktopShell(ServerContext &context, QObject *parent)
    : QObject(parent), m_context(context), m_window(std::make_unique<MainWindow>())
{
    context.linkPrompt = this;
    // One listener among others (a log file may follow the log as well).
    m_logListener = context.statementLog.addListener([this](const QString &) { m_logChanged = true; }, false);
    context.events.setListener([this](const QString &line) { m_window->appendMessage(line); });
    connect(m_window.get(), &MainWindow::clearLogRequested, this, [this] { m_context.statementLog.clear(); });
    connect(m_window.get(), &MainWindow::closed, qApp, &QCoreApplication::quit);
    // exchange(false) reads and clears the flag in one step, so a statement logged while text() is
    // being copied raises it again and is shown on the next tick.
    connect(&m_refresh, &QTimer::timeout, this, [this] {
        if (!m_logChanged.exchange(false))
            return;
        m_window->setLogText(m_context.statementLog.text());
    });
    // At most four window updates a second, however many statements are logged in between.
    m_refresh.start(250);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        // A tray icon needs an image, so the standard computer icon stands in when the application
        // has no window icon.
        const QIcon icon = QApplication::windowIcon().isNull()
                               ? QApplication::style()->standardIcon(QStyle::SP_ComputerIcon)
                               : QApplication::windowIcon();
        m_tray = new QSystemTrayIcon(icon, this);
        m_tray->setToolTip(QStringLiteral("澜石服务器"));
        m_menu.addAction(QStringLiteral("关闭服务器"), qApp, &QCoreApplication::quit);
        m_tray->setContextMenu(&m_menu);
        m_tray->show();
    } else {
        // Without a tray the window is the only way to end the server.
        m_window->showMinimized();
    }
}

DesktopShell::~DesktopShell()
{
    // The context may outlive the shell, so each hook that reaches this object is removed before
    // it is destroyed.
    m_context.linkPrompt = nullptr;
    m_context.statementLog.removeListener(m_logListener);
    m_context.events.setListener({});
}

// Returns nothing when the user declines, cancels the dialog or the settings cannot be saved;
// otherwise the settings read back from the ini file, not the dialog's own values.
std::optional<LinkSettings> DesktopShell::askForLink(const LinkSettings &failed, const QString &)
{
    const ModalPause pause(m_context);
    QMessageBox question(QMessageBox::Question, QStringLiteral("询问"),
                         QStringLiteral("无法连接到数据库服务器, 是否进行数据连接配置? "),
                         QMessageBox::Yes | QMessageBox::No);
    // Pressing Enter declines.
    question.setDefaultButton(QMessageBox::No);
    question.setWindowFlag(Qt::WindowStaysOnTopHint);
    if (question.exec() != QMessageBox::Yes)
        return std::nullopt;
    LinkConfigDialog dialog(failed);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const LinkSettings chosen = dialog.settings();
    common::IniFile ini(m_context.config.iniPath());
    if (!saveLinkSettings(ini, chosen))
        return std::nullopt;
    QMessageBox::information(nullptr, QStringLiteral("信息"),
                             QStringLiteral("连接配置完成, 如果没有出现登录对话框, 请重新启动本系统!"));
    // A fresh IniFile reads what saveLinkSettings actually wrote.
    common::IniFile saved(m_context.config.iniPath());
    return readLinkSettings(saved);
}

} // namespace qv::server
