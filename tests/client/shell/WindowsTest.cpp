// The main window's window management, the desk, the alert and the shared
// queries against the real server, with windows of the test's own.
#include "ShellServerFixture.h"

#include "client/core/forms/FormWindow.h"
#include "client/core/shell/FrmAddTab.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/shell/PendingAlert.h"
#include "client/core/shell/TabStrip.h"
#include "client/app/WindowTable.h"
#include "client/core/util/DeleteGuard.h"

#include <QCheckBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QTreeWidget>

namespace qv::client::test {
namespace {

// A child window that remembers the arguments it was handed.
class ProbeWindow : public TFrmAddTab {
public:
    // Hands the session to TFrmAddTab and sets the title, which becomes the tab caption; the
    // ledger test expects "库存总帐" among the captions for this reason.
    ProbeWindow(ClientSession &session, const QString &title) : TFrmAddTab(&session) { setWindowTitle(title); }
    // Records each argument handed to a window that is already open. In
    // StockTakingAndAdjustmentShareOneWindow the list ends as {"KCPD", "KCTZ"}: the factory
    // records the first argument and this override records the second. So the main window does not
    // also call it on a freshly made window.
    void applyMenuArgument(const QString &argument) override { arguments << argument; }
    QStringList arguments;
};

// Matches the factory signature of a MenuWindow entry. The argument is the table's fourth column
// ("KCPD" or "KCTZ"), recorded here because the window is new.
QWidget *makeStockTaking(ClientSession &session, const QString &argument)
{
    auto *window = new ProbeWindow(session, QStringLiteral("盘点单"));
    window->arguments << argument;
    return window;
}

// A kit window: its title comes from the opening item; it fails to load when
// its argument says so.
class KitWindow : public FormWindow {
public:
    // All kit items build a window named TRs_SingleFrm. This includes mnuQj, whose table entry
    // names TRs_Broken.
    KitWindow() : FormWindow(QStringLiteral("TRs_SingleFrm")) {}
    // Runs once the title has been set from the opening item's table entry. A title of "坏" makes
    // it fail, and the main window shows the failure text in a box and drops the window.
    LoadResult load() override
    {
        return windowTitle() == QStringLiteral("坏")
                   ? LoadResult::failure(QStringLiteral("打开数据集出错"))
                   : LoadResult::success();
    }
};

// Ignores both session and argument; the title comes from the table, not from here.
QWidget *makeKitWindow(ClientSession &, const QString &)
{
    return new KitWindow;
}

const QList<MenuWindow> &probeTable()
{
    // Static so the returned reference stays valid for as long as the MainWindow built on it. The
    // columns are item name, how it opens, class name, title or argument, and factory. The tests
    // look windows up by the class name without its leading T: "TFrmPdWork" becomes "FrmPdWork".
    // Two items with the same class share one window. A null factory makes the item report that it
    // is not provided.
    static const QList<MenuWindow> table{
        {"mnuYgzj", OpenAs::Child, "TRs_SingleFrm", "员工证件管理", makeKitWindow},
        {"mnuYght", OpenAs::Child, "TRs_SingleFrm", "员工合同管理", makeKitWindow},
        {"mnuQj", OpenAs::Child, "TRs_Broken", "坏", makeKitWindow},
        {"mnuCgsq", OpenAs::Child, "TfrmCgsqzb", "", nullptr},
        {"mnuKcpd", OpenAs::Child, "TFrmPdWork", "KCPD", makeStockTaking},
        {"mnuKctz", OpenAs::Child, "TFrmPdWork", "KCTZ", makeStockTaking},
        {"mnuBbCkkcHz", OpenAs::Child, "TFrmRPTCkkcHz", "",
         [](ClientSession &session, const QString &) -> QWidget * {
             // Ignores the argument, so every path to this item lands on the same titled window.
             return new ProbeWindow(session, QStringLiteral("库存总帐"));
         }},
    };
    return table;
}

class WindowsTest : public ShellServerTest {
protected:
    // Builds a logged-in main window on the test table, with the desk as its first child, before
    // each test.
    void SetUp() override
    {
        ShellServerTest::SetUp();
        // The base may skip (no server) or fail fatally, and then there is no session to build on.
        if (IsSkipped() || HasFatalFailure())
            return;
        session = loggedInSession();
        main = std::make_unique<MainWindow>(*session, probeTable());
        // Keeps TearDown and explicit closes from asking for confirmation.
        main->setConfirmExit(false);
        main->resize(1200, 800);
        main->show();
        // After this, childCount is 1 and the tab strip holds "业务导航" alone; each test's counts
        // include the desk.
        main->createDesk();
    }
    // The main window holds a reference to *session, so it is destroyed first.
    void TearDown() override
    {
        main.reset();
        session.reset();
        ShellServerTest::TearDown();
    }

    // A child widget's parent is its QMdiSubWindow; qobject_cast gives null for a widget outside
    // the MDI area.
    QMdiSubWindow *frameOf(QWidget *window) { return qobject_cast<QMdiSubWindow *>(window->parentWidget()); }

    std::unique_ptr<ClientSession> session;
    std::unique_ptr<MainWindow> main;
};

TEST_F(WindowsTest, OneWindowPerKindBroughtToTheFrontFromMenuToolBarAndDesk)
{
    main->runMenuItem(QStringLiteral("mnuBbCkkcHz"));
    QWidget *ledger = main->childWindow(QStringLiteral("FrmRPTCkkcHz"));
    ASSERT_NE(ledger, nullptr);
    EXPECT_EQ(main->tabStrip()->captions(), (QStringList{"业务导航", "库存总帐"}));

    // The tool button "库存查询" and the desk picture open the same window.
    for (QAction *tool : main->toolActions()) {
        // The tool action's name carries a trailing 1, yet it opens the same window as the menu
        // item.
        if (tool->objectName() == QLatin1String("mnuBbCkkcHz1"))
            tool->trigger();
    }
    main->desk()->showPage(2);
    main->desk()->picture(QStringLiteral("mnuBbCkkcHz"))->click();
    // Still two children: neither the tool button nor the desk picture made a second ledger.
    EXPECT_EQ(main->childCount(), 2); // the desk and the one ledger
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), frameOf(ledger));

    // The default place of a child window.
    const TNetCardInfo &card = session->card();
    EXPECT_EQ(frameOf(ledger)->geometry(), QRect(card.childLeft, 0, card.childWidth, card.childHeight));
    // For example, a client width of 1040 gives 1040 − 1040 / 8 = 1040 − 130 = 910.
    EXPECT_EQ(card.childWidth, card.mainClientWidth - card.mainClientWidth / 8);

    // Selecting the desk's tab brings the desk forward; closing the ledger takes its tab.
    emit main->tabStrip()->captionSelected(QStringLiteral("业务导航"));
    EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), main->desk());
    frameOf(ledger)->close();
    // Runs pending events so the close has taken effect before the tabs are read.
    QApplication::processEvents();
    EXPECT_EQ(main->tabStrip()->captions(), QStringList{QStringLiteral("业务导航")});
    EXPECT_EQ(main->childWindow(QStringLiteral("FrmRPTCkkcHz")), nullptr);
}

TEST_F(WindowsTest, StockTakingAndAdjustmentShareOneWindow)
{
    main->runMenuItem(QStringLiteral("mnuKcpd"));
    main->runMenuItem(QStringLiteral("mnuKctz"));
    auto *window = dynamic_cast<ProbeWindow *>(main->childWindow(QStringLiteral("FrmPdWork")));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->arguments, (QStringList{"KCPD", "KCTZ"}));
    // The desk plus one window shared by both items.
    EXPECT_EQ(main->childCount(), 2);
}

// The loop opens kMaxChildren − 1 windows; with the desk that makes 31, the count checked below.
TEST_F(WindowsTest, ThirtyOneWindowsAtMost)
{
    MessageBoxWatcher boxes;
    // The desk is one of the 31.
    for (int i = 1; i < MainWindow::kMaxChildren; ++i) {
        QWidget *opened = main->openChild(QStringLiteral("TKind%1").arg(i), [this, i] {
            return new ProbeWindow(*session, QStringLiteral("窗口%1").arg(i));
        });
        ASSERT_NE(opened, nullptr) << i;
    }
    EXPECT_EQ(main->childCount(), 31);
    boxes.expect();
    // A new kind beyond the limit is refused with one box and yields nullptr.
    EXPECT_EQ(main->openChild(QStringLiteral("TKindMore"), [this] { return new ProbeWindow(*session, "多"); }), nullptr);
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("打开太多的窗体，请关掉不必要的窗体！"));
    // An open kind is still brought forward.
    EXPECT_NE(main->openChild(QStringLiteral("TKind3"), nullptr), nullptr);
    // One tab per child, the desk's included.
    EXPECT_EQ(main->tabStrip()->count(), 31);

    // "全部关闭" leaves the desk.
    main->closeChildren();
    QApplication::processEvents();
    EXPECT_EQ(main->childCount(), 1);
    EXPECT_EQ(main->childWindows().first(), main->desk());
    EXPECT_EQ(main->tabStrip()->captions(), QStringList{QStringLiteral("业务导航")});
    // The desk cannot be closed by the user.
    main->desk()->close();
    EXPECT_EQ(main->childCount(), 1);
}

TEST_F(WindowsTest, WindowMenuKeepsTheDeskInPlace)
{
    for (int i = 0; i < 3; ++i)
        main->openChild(QStringLiteral("TKind%1").arg(i), [this, i] { return new ProbeWindow(*session, QString::number(i)); });
    // The desk's geometry is taken before the window-menu actions, then compared after all three
    // have run.
    const QRect desk = frameOf(main->desk())->geometry();
    main->cascadeChildren();
    main->tileChildren();
    main->minimizeChildren();
    EXPECT_EQ(frameOf(main->desk())->geometry(), desk);
    EXPECT_FALSE(frameOf(main->desk())->isMinimized());
    for (QWidget *window : main->childWindows()) {
        if (window != main->desk()) {
            EXPECT_TRUE(frameOf(window)->isMinimized());
        }
    }
}

// An unknown name, and a disabled action reached by menu or desk picture, both leave only the
// desk.
TEST_F(WindowsTest, UnknownOrDisabledItemsDoNothing)
{
    main->runMenuItem(QStringLiteral("mnuNoSuchThing"));
    main->menuAction(QStringLiteral("mnuBbCkkcHz"))->setEnabled(false);
    main->runMenuItem(QStringLiteral("mnuBbCkkcHz"));
    main->desk()->picture(QStringLiteral("mnuBbCkkcHz"))->click();
    EXPECT_EQ(main->childCount(), 1);
}

TEST_F(WindowsTest, KitWindowsTakeTheOpeningItemsTitleAndMissingOnesSaySo)
{
    MessageBoxWatcher boxes;
    main->runMenuItem(QStringLiteral("mnuYgzj"));
    QWidget *records = main->childWindow(QStringLiteral("Rs_SingleFrm"));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->windowTitle(), QStringLiteral("员工证件管理")) << "the item 员工证照管理 opens 员工证件管理";
    EXPECT_EQ(main->tabStrip()->captions(), (QStringList{"业务导航", "员工证件管理"}));

    // The same kind from another item: one window, retitled, its tab renamed.
    main->runMenuItem(QStringLiteral("mnuYght"));
    EXPECT_EQ(main->childWindow(QStringLiteral("Rs_SingleFrm")), records);
    EXPECT_EQ(records->windowTitle(), QStringLiteral("员工合同管理"));
    EXPECT_EQ(main->tabStrip()->captions(), (QStringList{"业务导航", "员工合同管理"}));

    // A window that cannot load says why and leaves nothing behind.
    boxes.expect();
    main->runMenuItem(QStringLiteral("mnuQj"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打开数据集出错")});
    EXPECT_EQ(main->childWindow(QStringLiteral("Rs_Broken")), nullptr);
    // Still the desk plus the kit window; the failed window left nothing behind.
    EXPECT_EQ(main->childCount(), 2);

    // An item whose window is not part of the client yet says so.
    boxes.clear();
    boxes.expect();
    main->runMenuItem(QStringLiteral("mnuCgsq"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该功能尚未提供")});

    // Closing the window itself, not its frame, also drops the tab, checked here without running
    // events.
    records->close();
    EXPECT_EQ(main->tabStrip()->captions(), QStringList{QStringLiteral("业务导航")});
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_F(WindowsTest, RecentReportsAreLookedUpAndKept)
{
    // Only names found as a menu window's title and no longer than 16 bytes are kept. Each is
    // stored with its item name.
    NavigationDesk *desk = main->desk();
    main->addRecentReport(QStringLiteral("库存总帐"));
    main->addRecentReport(QStringLiteral("没有这个报表"));
    main->addRecentReport(QStringLiteral("物品类别领用汇总表")); // longer than 16 bytes
    ASSERT_EQ(desk->recentReports().entries().size(), 1);
    EXPECT_EQ(desk->recentReports().entries()[0], (RecentReport{QStringLiteral("库存总帐"), QStringLiteral("mnuBbCkkcHz")}));
    EXPECT_EQ(desk->recentTree()->topLevelItemCount(), 1);

    // A double click runs the stored item.
    desk->runRecent(0);
    EXPECT_NE(main->childWindow(QStringLiteral("FrmRPTCkkcHz")), nullptr);

    // Writes Tree_Function.txt into the test folder; loading it back must give the same entries.
    ASSERT_TRUE(desk->saveRecent());
    RecentReports saved;
    ASSERT_TRUE(saved.load(m_folder->filePath(QStringLiteral("Tree_Function.txt"))));
    EXPECT_EQ(saved.entries(), desk->recentReports().entries());
    desk->clearRecent();
    EXPECT_EQ(desk->recentTree()->topLevelItemCount(), 0);
}

TEST_F(WindowsTest, AlertAtStartShowsOnlyWaitingKindsTheUserMayOpen)
{
    // Deleting first lets a rerun insert ID 9901 after an earlier run stopped before its cleanup.
    exec(*session, QStringLiteral("delete from LLZB where ID = 9901"));
    exec(*session, QStringLiteral("insert into LLZB (ID, DJBH, RQ, uFlag) values (9901, 'LL2024019901', #2024-01-05#, 0)"));

    // Nothing at start when the user switched the alert off.
    session->settings().setShowPendingAtStart(false);
    // The third argument true means at start, which honours the setting; false (the menu path)
    // ignores it.
    EXPECT_EQ(showPending(*session, QStringLiteral("audit_office"), true), nullptr);

    // A clerk granted only 物品领用 sees that row alone.
    session->settings().setShowPendingAtStart(true);
    session->global().userCode = QStringLiteral("CLERK");
    // Called after every change of userCode in this test, before the rights are set or the alert
    // is shown.
    session->global().shareUserWithRights();
    session->rights().allowedFunctionNames = {QStringLiteral("物品领用")};
    PendingAlert *alert = showPending(*session, QStringLiteral("audit_office"), true);
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->counts()->recordCount(), 1);
    EXPECT_EQ(alert->counts()->fieldByName(u"sType")->asString(), QStringLiteral("物品领用"));
    EXPECT_EQ(alert->counts()->fieldByName(u"Qty")->asInteger(), 1);
    EXPECT_TRUE(main->tabStrip()->captions().contains(QStringLiteral("系统提示")));

    // "查看" opens the list window of the kind.
    QStringList lists;
    // Records the bill type handed to the list window; for 物品领用 it is empty, as checked just
    // below.
    session->billWindows().addListWindow(QStringLiteral("TfrmStockLlWork"),
                                         [&lists](const QString &billType, QWidget *) { lists << billType; });
    alert->viewCurrent();
    EXPECT_EQ(lists, QStringList{QString()});

    // The check box goes back to SysConfig.ini when the window closes.
    alert->showAtStart()->setChecked(false);
    // Closing the frame is what writes the check box back to the settings and removes the tab.
    qobject_cast<QMdiSubWindow *>(alert->parentWidget())->close();
    QApplication::processEvents();
    EXPECT_FALSE(session->settings().showPendingAtStart());
    EXPECT_FALSE(main->tabStrip()->captions().contains(QStringLiteral("系统提示")));

    // Without drafts of a permitted kind nothing opens at start.
    session->settings().setShowPendingAtStart(true);
    session->rights().allowedFunctionNames = {QStringLiteral("费用开支")};
    // 费用开支 has no waiting rows, so at start nothing opens.
    EXPECT_EQ(showPending(*session, QStringLiteral("audit_office"), true), nullptr);

    // From the menu every permitted kind shows, with 0 where nothing waits.
    session->global().userCode = QStringLiteral("SYS");
    session->global().shareUserWithRights();
    alert = showPending(*session, QStringLiteral("audit_office"), false);
    ASSERT_NE(alert, nullptr);
    // From the menu every kind permitted to SYS shows, including those with 0 waiting.
    EXPECT_EQ(alert->counts()->recordCount(), 8);
    exec(*session, QStringLiteral("delete from LLZB where ID = 9901"));

    MessageBoxWatcher boxes;
    boxes.expect();
    // An alert kind other than audit_office is refused with a box and yields nullptr.
    EXPECT_EQ(showPending(*session, QStringLiteral("audit_other"), false), nullptr);
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("提醒类型不正确！"));
}

TEST_F(WindowsTest, DeleteGuardFindsLineTableReferences)
{
    // An existing item ID; with the demo data it is referenced nowhere, as the check at 541
    // expects.
    const qint64 item = session->queries().queryValue(QStringLiteral("select min(ID) from HP")).toLongLong();
    ASSERT_GT(item, 0);
    MessageBoxWatcher boxes;
    // Every guard statement runs on the server as written.
    for (const char *table : {"HP", "HPLB", "CUST", "DQ", "CK", "PUR", "ITEMTYPE", "DEPT", "YHZ", "QTKCBDLX"}) {
        // Built for each guarded table with the key "1", only to prove that the server accepts the
        // statement.
        const auto sql = deleteGuardQuery(QString::fromLatin1(table), QStringLiteral("1"));
        ASSERT_TRUE(sql);
        DataSet *query = session->data().getPoolQuery();
        EXPECT_TRUE(session->data().runSql(query, *sql, true)) << table << ": " << session->data().lastError().toStdString();
        // Closed before the next loop pass takes another pool query.
        query->close();
    }
    EXPECT_FALSE(deleteGuard(session->queries(), QStringLiteral("HP"), QString::number(item)));

    // An item used only in a line table is still found.
    exec(*session, QStringLiteral("delete from CGSH where RECID = 'guard'"));
    // The line row references the item only through HPID, so the guard must look in line tables
    // too.
    exec(*session, QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ) values ('guard', 99999, 1, %1, 1, 1)")
                       .arg(item));
    boxes.expect();
    EXPECT_TRUE(deleteGuard(session->queries(), QStringLiteral("HP"), QString::number(item)));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("该数据已被引用,不能删除！"));
    exec(*session, QStringLiteral("delete from CGSH where RECID = 'guard'"));
}

} // namespace
} // namespace qv::client::test
