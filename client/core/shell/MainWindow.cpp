/*
 * Builds and runs the main window. It lays out the MDI area with the tab strip below it, builds
 * the menus from the menu specs, adds the toolbar and status bar, then loads the user's rights and
 * applies them to every action. A menu action opens a window from the MenuWindow table when its
 * name is listed there, and otherwise runs a built-in command. Child windows are kept one per kind
 * and found again by object name. The default child geometry is computed into the session's
 * connection card and recomputed on resize. Closing the window goes through the exit dialog, an
 * optional server backup, the desk's save, and disconnection.
 */
#include "client/core/shell/MainWindow.h"

#include "client/core/forms/FormWindow.h"
#include "client/core/rights/ApplyRights.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/ExitDialog.h"
#include "client/core/shell/FrmAddTab.h"
#include "client/core/shell/Icons.h"
#include "client/core/shell/MainMenu.h"
#include "client/core/shell/NavigationDesk.h"
#include "client/core/shell/Product.h"
#include "client/core/shell/SplashWindow.h"
#include "client/core/shell/TabStrip.h"
#include "client/core/shell/WaitMessage.h"
#include "common/Paths.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace qv::client {

// Linear search that returns the first row with that menu name. The pointer points into the
// caller's table, which must outlive its use.
const MenuWindow *findMenuWindow(const QList<MenuWindow> &table, const QString &menuName)
{
    for (const MenuWindow &row : table) {
        if (menuName == QLatin1String(row.menuName))
            return &row;
    }
    return nullptr;
}

QString childWindowName(const QString &windowKind)
{
    // For example, "TfrmStock" gives "frmStock", while a kind without a leading 'T' is kept as it
    // is. The result is the object name used to find an open child window again.
    return windowKind.startsWith(QLatin1Char('T')) ? windowKind.mid(1) : windowKind;
}

QString statusDateText(const QDate &date)
{
    static const char *const names[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // QDate::dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so subtracting 1 indexes the seven
    // names.
    return date.toString(QStringLiteral("yyyy年MM月dd日 ")) + QString::fromUtf8(names[date.dayOfWeek() - 1]);
}

MainWindow::MainWindow(ClientSession &session, const QList<MenuWindow> &windows, QWidget *parent)
    : QMainWindow(parent), m_session(session), m_windows(windows), m_wait(std::make_unique<WaitMessage>(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(session.card().productTitle);
    setWindowIcon(icon(QStringLiteral("app")));
    // The window registers itself first, so host() already works for anything built during
    // construction.
    session.setMainWindow(this);

    // The centre must exist before the rights are applied. The menus and toolbar are built before
    // applyRights() so it has every action to adjust.
    buildCentre();
    // A failing rights query leaves the lists empty: every guarded item is
    // then disabled for that user.
    TGlobal &global = session.global();
    session.rights().loadRights(session.data(), global.userCode, global.groupList,
                                QStringLiteral("Sys_FuncTree_office"));
    buildMenus();
    buildToolBar();
    buildStatusBar();
    applyRights();
}

MainWindow::~MainWindow()
{
    // The desk is allowed to close before the MDI area, and the desk inside it, are destroyed.
    if (m_desk)
        m_desk->allowClose();
    // The session's pointer is cleared only if it still points here, so a newer main window is
    // left in place.
    if (m_session.mainWindow() == this)
        m_session.setMainWindow(nullptr);
}

// --- building ------------------------------------------------------------------

void MainWindow::buildCentre()
{
    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_mdi = new QMdiArea(centre);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // A newly activated child keeps its own size even when another child is maximised.
    m_mdi->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    const QString picture = common::joinPath(m_session.programFolder(), u"client.jpg");
    if (QFileInfo::exists(picture))
        m_mdi->setBackground(QBrush(QPixmap(picture)));
    else
        m_mdi->setBackground(QColor(0x8c, 0xa6, 0xcc));
    // The filter catches the viewport's resizes; see eventFilter().
    m_mdi->viewport()->installEventFilter(this);
    layout->addWidget(m_mdi, 1);
    m_tabs = new TabStrip(centre);
    m_tabs->addTab(NavigationDesk::caption() + QStringLiteral("   "));
    // Tab 0 belongs to the desk and is permanent.
    m_tabs->setPermanent(0);
    layout->addWidget(m_tabs);
    setCentralWidget(centre);

    connect(m_mdi, &QMdiArea::subWindowActivated, this, &MainWindow::subWindowActivated);
    connect(m_tabs, &TabStrip::captionSelected, this, &MainWindow::selectCaption);
    connect(m_tabs, &TabStrip::closeRequested, this, &MainWindow::closeCaption);
}

void MainWindow::buildMenus()
{
    const bool super = m_session.isSuperUser();
    for (const MenuSpec &spec : mainMenus()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(spec.title));
        menu->setObjectName(QString::fromLatin1(spec.name));
        QHash<QString, QMenu *> submenus;
        for (const MenuEntry &entry : spec.entries) {
            const QString name = QString::fromLatin1(entry.name);
            const QString caption = QString::fromUtf8(entry.caption);
            const QString parentName = QString::fromLatin1(entry.parent);
            // Submenus are registered as their entries are met, so a parent must come before its
            // children in the spec. An unknown parent falls back to the top menu.
            QMenu *target = parentName.isEmpty() ? menu : submenus.value(parentName, menu);
            // An entry becomes a submenu when any entry in the same spec names it as parent. Such
            // an entry gets no handler and no icon.
            const bool hasChildren = std::any_of(spec.entries.cbegin(), spec.entries.cend(), [&](const MenuEntry &e) {
                return name == QLatin1String(e.parent);
            });
            if (entry.separatorBefore)
                target->addSeparator();
            QAction *action = nullptr;
            if (hasChildren) {
                QMenu *submenu = target->addMenu(caption);
                submenus.insert(name, submenu);
                action = submenu->menuAction();
            } else {
                action = target->addAction(caption);
                // The MenuWindow table is looked up when the action fires. A listed name always
                // opens its window, even if it also matches a built-in command.
                connect(action, &QAction::triggered, this, [this, name] {
                    if (findMenuWindow(m_windows, name))
                        runRow(*findMenuWindow(m_windows, name));
                    else
                        runCommand(name);
                });
            }
            action->setObjectName(name);
            const QString glyph = iconForMenuItem(name);
            // Icons named "register" are not applied.
            if (!hasChildren && glyph != QStringLiteral("register"))
                action->setIcon(icon(glyph));
            if (entry.visibility == MenuVisibility::Hidden)
                action->setVisible(false);
            // SuperUserOnly entries are visible only to the super-user who is logged in now.
            if (entry.visibility == MenuVisibility::SuperUserOnly)
                action->setVisible(super);
            m_actions.insert(name, action);
            m_menuItems << action;
        }
    }
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("工具栏"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(32, 32));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButtonSpec &spec : toolButtons()) {
        QAction *action = m_toolBar->addAction(icon(QString::fromLatin1(spec.icon)), QString::fromUtf8(spec.caption));
        action->setObjectName(QString::fromLatin1(spec.name));
        const QString runs = QString::fromLatin1(spec.runs);
        // Each tool button runs its menu item by name, so it follows that item's enabled state and
        // does nothing when the item is missing, disabled or a submenu.
        connect(action, &QAction::triggered, this, [this, runs] { runMenuItem(runs); });
        m_toolActions << action;
        // A separator goes before the exit button.
        if (action->objectName() == QLatin1String(MainCommand::ToolExit))
            m_toolBar->insertSeparator(action);
    }
}

void MainWindow::buildStatusBar()
{
    const TNetCardInfo &card = m_session.card();
    const QStringList texts{QStringLiteral("帐套：") + card.accountName, m_session.global().userName,
                            statusDateText(QDate::currentDate()), productNotice()};
    // The first three panels have fixed widths; the fourth is at least 50 wide and takes the
    // remaining space through its stretch factor of 1.
    const int widths[] = {180, 100, 200, 50};
    for (int i = 0; i < texts.size(); ++i) {
        auto *panel = new QLabel(texts.at(i), this);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(widths[i]);
        if (i < 3)
            panel->setMaximumWidth(widths[i]);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
        m_panels << panel;
    }
}

QLabel *MainWindow::statusPanel(int index) const
{
    return m_panels.value(index);
}

void MainWindow::applyRights()
{
    QList<NamedAction> actions;
    // Every action's state is copied into a list, applyToMainWindow() decides the enabled flags,
    // and the results are written back by name.
    for (QAction *action : std::as_const(m_menuItems))
        actions << NamedAction{action->objectName(), ActionKind::MenuItem, action->isEnabled(), action->isVisible(), false};
    for (QAction *action : std::as_const(m_toolActions))
        actions << NamedAction{action->objectName(), ActionKind::ToolButton, action->isEnabled(), action->isVisible(), false};
    applyToMainWindow(m_session.rights(), actions);
    for (const NamedAction &named : std::as_const(actions)) {
        QAction *action = m_actions.value(named.name);
        // m_actions holds only menu actions, so tool buttons are found by a scan of m_toolActions.
        // If several share a name, the last match wins.
        if (!action) {
            for (QAction *tool : std::as_const(m_toolActions)) {
                if (tool->objectName() == named.name)
                    action = tool;
            }
        }
        if (action)
            action->setEnabled(named.enabled);
    }
    // Two items exist for the super-user alone.
    const bool super = m_session.isSuperUser();
    // These two items are shown or hidden after the rights have run, so their visibility always
    // follows the super-user test.
    for (const char *name : {"Tool_UpLoad", "mnuInitData"}) {
        if (QAction *action = m_actions.value(QString::fromLatin1(name)))
            action->setVisible(super);
    }
}

// --- the menu's work -------------------------------------------------------------

void MainWindow::runMenuItem(const QString &name)
{
    QAction *action = m_actions.value(name);
    // Unknown names, disabled actions and submenu actions are skipped, so running an item by name
    // obeys the rights.
    if (!action || !action->isEnabled() || action->menu())
        return;
    action->trigger();
}

void MainWindow::runRow(const MenuWindow &row)
{
    if (!row.factory) {
        // The window is not part of the client yet: say so rather than do nothing.
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kNotProvidedMessage));
        return;
    }
    const QString argument = row.argumentText();
    switch (row.openAs) {
    case OpenAs::Child:
        // The lambda holds row and argument by reference; this works because openChild() calls it
        // before returning.
        openChild(row.kind(), [this, &row, &argument] { return row.factory(m_session, argument); }, argument);
        break;
    case OpenAs::Modal: {
        // The unique_ptr owns the modal window and deletes it when this case ends.
        std::unique_ptr<QWidget> window(row.factory(m_session, argument));
        if (auto *form = qobject_cast<FormWindow *>(window.get())) {
            form->setHost(this);
            form->setBillType(argument);
            if (!openWindow(form, this)) {
                (void)window.release(); // freed by openWindow
                break;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(window.get())) {
            // Re-parented with the Dialog flag so the window stays a separate top-level window
            // owned by the main window, then run modally.
            dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
            dialog->exec();
        }
        break;
    }
    case OpenAs::Command:
        // A command row is run for its effect; anything the factory returns is not used.
        row.factory(m_session, argument);
        break;
    }
}

void MainWindow::runCommand(const QString &name)
{
    // A name that matches no command does nothing.
    if (name == QLatin1String(MainCommand::Exit))
        close();
    else if (name == QLatin1String(MainCommand::Cascade))
        cascadeChildren();
    else if (name == QLatin1String(MainCommand::Tile))
        tileChildren();
    else if (name == QLatin1String(MainCommand::MinimizeAll))
        minimizeChildren();
    else if (name == QLatin1String(MainCommand::CloseAll))
        closeChildren();
    else if (name == QLatin1String(MainCommand::Help))
        showHelp();
    else if (name == QLatin1String(MainCommand::About))
        showAbout();
}

void MainWindow::showHelp()
{
    const QString file = common::joinPath(m_session.programFolder(), u"help.chm");
    // Help opens only when help.chm exists in the program folder; otherwise nothing happens.
    if (QFileInfo::exists(file))
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

void MainWindow::showAbout()
{
    SplashWindow about(m_session.programFolder(), this);
    about.setClosesOnClick(true);
    about.exec();
}

// --- child windows ------------------------------------------------------------------

QWidget *MainWindow::childWindow(const QString &name) const
{
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow *window : windows) {
        // Matches on the object name that openChild() gave the window.
        if (window->widget() && window->widget()->objectName() == name)
            return window->widget();
    }
    return nullptr;
}

int MainWindow::childCount() const
{
    return int(m_mdi->subWindowList().size());
}

QList<QWidget *> MainWindow::childWindows() const
{
    QList<QWidget *> list;
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (window->widget())
            list << window->widget();
    }
    return list;
}

QWidget *MainWindow::openChild(const QString &windowKind, const std::function<QWidget *()> &create,
                               const QString &argument)
{
    const QString name = childWindowName(windowKind);
    // An open window of the same kind is reused. It receives the new menu argument, when one is
    // given, and is restored, shown and activated.
    if (QWidget *open = childWindow(name)) {
        if (auto *base = qobject_cast<TFrmQvBase *>(open); base && !argument.isEmpty())
            base->applyMenuArgument(argument);
        if (auto *form = qobject_cast<FormWindow *>(open); form && !argument.isEmpty())
            form->setBillType(argument);
        auto *frame = qobject_cast<QMdiSubWindow *>(open->parentWidget());
        if (frame->isMinimized())
            frame->showNormal();
        frame->show();
        open->show();
        m_mdi->setActiveSubWindow(frame);
        frame->raise();
        return open;
    }
    // A new window is refused once the area holds kMaxChildren frames; the desk's frame counts
    // too.
    if (childCount() >= kMaxChildren) {
        QMessageBox::information(this, windowTitle(), QString::fromUtf8(kTooManyWindowsMessage));
        return nullptr;
    }
    // An empty factory or a null result opens nothing.
    QWidget *window = create ? create() : nullptr;
    if (!window)
        return nullptr;
    // A kit window loads its data now; a failure is shown and the window goes.
    if (auto *form = qobject_cast<FormWindow *>(window)) {
        form->setHost(this);
        if (!argument.isEmpty())
            form->setBillType(argument);
        // When openWindow fails it frees the form itself, so only null is returned here.
        if (!openWindow(form, this))
            return nullptr;
    }
    // This name is how childWindow() finds the window the next time the same kind is opened.
    window->setObjectName(name);
    // Both the window and its frame delete themselves on close, so a closed child really goes and
    // the next open builds it fresh.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *frame = m_mdi->addSubWindow(window, Qt::SubWindow | Qt::WindowSystemMenuHint
                                                           | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->setWindowIcon(icon(QStringLiteral("app")));
    // A window that closes itself takes its frame with it.
    connect(window, &QObject::destroyed, frame, [frame] { frame->deleteLater(); });
    // The window is also recorded in the session's globals under the same name.
    m_session.global().registerWindow(name, window);
    frame->show();
    window->show();
    m_mdi->setActiveSubWindow(frame);
    return window;
}

NavigationDesk *MainWindow::createDesk()
{
    // Only one desk is ever made; later calls return it.
    if (m_desk)
        return m_desk;
    auto *desk = new NavigationDesk(m_session);
    // The desk's frame has no border and fitDesk() sizes it to the whole viewport, so it acts as
    // the background page.
    m_deskWindow = m_mdi->addSubWindow(desk, Qt::SubWindow | Qt::FramelessWindowHint);
    m_desk = desk;
    m_session.global().registerWindow(desk->objectName(), desk);
    fitDesk();
    m_deskWindow->show();
    m_mdi->setActiveSubWindow(m_deskWindow);
    return desk;
}

void MainWindow::addRecentReport(const QString &reportName)
{
    if (m_desk)
        m_desk->addRecentReport(reportName);
}

void MainWindow::fitDesk()
{
    if (m_deskWindow)
        m_deskWindow->setGeometry(m_mdi->viewport()->rect());
}

// --- tabs and geometry -------------------------------------------------------------

void MainWindow::setTab(int mode, const QString &caption)
{
    // Mode 1 shows or adds the caption and mode -1 removes it. Any other mode is ignored.
    if (mode == 1)
        m_tabs->showCaption(caption);
    else if (mode == -1)
        m_tabs->removeCaption(caption);
}

QMdiSubWindow *MainWindow::subWindowOf(const QString &caption) const
{
    // Captions are compared after trimming because the desk's tab text has trailing spaces.
    const QString wanted = caption.trimmed();
    const auto windows = m_mdi->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (window->widget() && window->widget()->windowTitle().trimmed() == wanted)
            return window;
    }
    return nullptr;
}

void MainWindow::selectCaption(const QString &caption)
{
    QMdiSubWindow *window = subWindowOf(caption);
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    if (!window->isVisible())
        window->show();
    window->widget()->show();
    window->update();
    m_mdi->setActiveSubWindow(window);
    window->raise();
}

void MainWindow::closeCaption(const QString &caption)
{
    // The desk cannot be closed from its tab.
    if (QMdiSubWindow *window = subWindowOf(caption); window && window != m_deskWindow)
        window->close();
}

void MainWindow::subWindowActivated(QMdiSubWindow *window)
{
    if (!window || !window->widget())
        return;
    // Activating the desk selects the desk's tab. A TFrmAddTab child selects its own tab through
    // activated(). Other windows leave the tabs alone.
    if (window == m_deskWindow)
        m_tabs->showCaption(NavigationDesk::caption());
    else if (auto *child = qobject_cast<TFrmAddTab *>(window->widget()))
        child->activated();
}

void MainWindow::computeGeometry()
{
    TNetCardInfo &card = m_session.card();
    card.mainClientHeight = m_mdi->height();
    card.mainClientWidth = m_mdi->width();
    card.titleOverhead = frameGeometry().height() - m_mdi->height();
    // For example, an MDI area of 800 × 700 inside a main window 1000 wide gives a child of 700 ×
    // 600 (800 − 100, 700 − 100), with childLeft 500 − 350 = 150 and top 0.
    card.childHeight = card.mainClientHeight - card.mainClientHeight / 7;
    card.childWidth = card.mainClientWidth - card.mainClientWidth / 8;
    card.childLeft = width() / 2 - card.childWidth / 2;
    card.childTop = 0;
}

void MainWindow::applyDefaultGeometry(QWidget *window)
{
    if (!window)
        return;
    const TNetCardInfo &card = m_session.card();
    // The geometry is computed on demand if no resize or show has filled it in yet.
    if (card.childWidth <= 0 || card.childHeight <= 0)
        computeGeometry();
    // An MDI child is placed within the area. Any other window gets screen coordinates: the same
    // offsets from the main window's corner, pushed down by titleOverhead.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        frame->setGeometry(card.childLeft, card.childTop, card.childWidth, card.childHeight);
        return;
    }
    const QPoint origin = geometry().topLeft();
    window->setGeometry(origin.x() + card.childLeft, origin.y() + card.titleOverhead, card.childWidth,
                        card.childHeight);
}

// --- the window menu --------------------------------------------------------------

void MainWindow::cascadeChildren()
{
    int step = 0;
    const auto windows = m_mdi->subWindowList(QMdiArea::StackingOrder);
    // Every child except the desk gets two thirds of the area's size, each offset 26 pixels
    // further down and right in stacking order.
    const QSize size(m_mdi->width() * 2 / 3, m_mdi->height() * 2 / 3);
    for (QMdiSubWindow *window : windows) {
        if (window == m_deskWindow)
            continue;
        window->showNormal();
        window->setGeometry(QRect(QPoint(step, step), size));
        window->raise();
        step += 26;
    }
}

void MainWindow::tileChildren()
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        if (window != m_deskWindow)
            windows << window;
    }
    if (windows.isEmpty())
        return;
    // For example, 5 windows give 3 columns (ceil of √5) and (5 + 2) / 3 = 2 rows. Window 4 lands
    // in column 1 of row 1, and the last row's spare cell stays empty.
    const int columns = int(std::ceil(std::sqrt(double(windows.size()))));
    const int rows = int((windows.size() + columns - 1) / columns);
    const int w = m_mdi->width() / columns;
    const int h = m_mdi->height() / rows;
    for (int i = 0; i < windows.size(); ++i) {
        windows[i]->showNormal();
        windows[i]->setGeometry((i % columns) * w, (i / columns) * h, w, h);
        windows[i]->raise();
    }
}

void MainWindow::minimizeChildren()
{
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        if (window != m_deskWindow)
            window->showMinimized();
    }
}

void MainWindow::closeChildren()
{
    for (QMdiSubWindow *window : m_mdi->subWindowList()) {
        if (window != m_deskWindow)
            window->close();
    }
}

// --- events ---------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // When the viewport resizes, the desk is stretched to the new size and the default child
    // geometry is recomputed.
    if (watched == m_mdi->viewport() && event->type() == QEvent::Resize) {
        fitDesk();
        computeGeometry();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    computeGeometry();
    // The price kind is read only on the first show. Later shows only recompute the geometry.
    if (!m_priceKindRead) {
        m_priceKindRead = true;
        readDefaultPriceKind();
    }
}

void MainWindow::readDefaultPriceKind()
{
    const QVariant id = m_session.queries().queryValue(QStringLiteral("select Top 1 ID from SJZL order by XH"));
    // With no SJZL row, the result is invalid and the default price kind becomes 0.
    m_session.card().defaultPriceKind = id.isValid() ? id.toLongLong() : 0;
}

ExitDialog *MainWindow::exitDialog()
{
    // Made on first use and kept for the life of the main window.
    if (!m_exit)
        m_exit = new ExitDialog(this);
    return m_exit;
}

bool MainWindow::handleExitChoice(int choice)
{
    // Exit leaves at once and Cancel stays. Backup runs the server backup behind a wait message
    // and allows the exit only when it succeeds. A failed backup shows the error and returns
    // false, so the caller asks again.
    if (choice == ExitDialog::Exit)
        return true;
    if (choice != ExitDialog::BackupAndExit)
        return false;
    m_wait->showWait(QStringLiteral("正在备份数据，请稍候..."));
    const DataResult<qint64> backup = m_session.data().backupData(m_session.card().accountNo);
    m_wait->hideWait();
    if (!backup) {
        QMessageBox::critical(this, windowTitle(), backup.error);
        return false;
    }
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (m_confirmExit) {
        // The dialog is asked again until the user cancels, exits directly, or a backup succeeds.
        for (;;) {
            const ExitDialog::Choice choice = exitDialog()->ask();
            if (choice == ExitDialog::Cancel) {
                event->ignore();
                return;
            }
            if (handleExitChoice(choice))
                break;
        }
    }
    // The desk is allowed to close and saves its recent list before the connection goes.
    if (m_desk) {
        m_desk->allowClose();
        m_desk->saveRecent();
    }
    m_session.data().disconnectFromServer();
    event->accept();
    // The event loop ends here as well, so the program stops even if other top-level windows are
    // still open.
    QCoreApplication::quit();
}

} // namespace qv::client
