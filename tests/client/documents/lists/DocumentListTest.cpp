// The document lists against the real server on the demo account set: opened
// from the menu, the date range and its default, the alert's awaiting-audit
// list, the visible warehouses, the answer of 删除, opening the editor in its
// modes and every list's header query.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/rights/TGlobal.h"
#include "client/core/shell/MainWindow.h"
#include "client/app/WindowTable.h"
#include "client/core/util/DateRanges.h"
#include "client/core/views/DbGrid.h"
#include "client/core/views/DataSetModel.h"
#include "client/documents/DocumentLists.h"
#include "client/documents/PurchaseReceipt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace qv::client::test {
namespace {

// Runs the document lists against the server on the demo account set. Each test starts with CGSHZB
// emptied and the client windows registered. The fixture keeps the purchase receipt list's opener
// and TearDown restores it, because recordOpenings and some tests replace it. Tests plant rows
// with receipt or plain inserts, open lists through openList and read one column of the loaded
// rows with column. Modal windows, such as the real editor or the alert's list, are handled by
// zero-delay timers that fire inside the modal loop started by the action that opens them.
QString day(QDate date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// The values of one column of the list's rows, in list order.
QStringList column(DocumentList &list, const char *field)
{
    // Returns empty when the list has no active row set, for example when loading failed.
    QStringList values;
    DataSet *ds = list.dataSet();
    if (!ds || !ds->isActive())
        return values;
    // fetchAll comes first so that recordCount covers every row, not only those fetched so far.
    ds->fetchAll();
    const Field *f = ds->fieldByName(QString::fromLatin1(field));
    if (!f)
        return {QStringLiteral("<no field %1>").arg(QString::fromLatin1(field))};
    for (int row = 0; row < ds->recordCount(); ++row)
        values << ds->displayTextAt(row, *f);
    return values;
}

// What a test editor was asked to do.
struct OpenedEditor {
    // The request's editMode: "M", "V" or "A" in these tests.
    QString mode;
    // The row set the editor was given, compared by address with the list's own.
    DataSet *headers = nullptr;
    QString number; // DJBH of the current header when it opened
    // False for a drill-down that opens one document on its own.
    bool navigation = true;
    QString billType;
};

class DocumentListTest : public LoggedInShellTest {
protected:
    void SetUp() override
    {
        LoggedInShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests count receipts, so none may be left over from the demo data or from earlier tests.
        exec(*session, QStringLiteral("delete from CGSHZB"));
        registerClientWindows(*session);
        // Kept so that TearDown can restore it after recordOpenings or a test puts in another
        // editor.
        m_savedOpener = documentListSpec(QStringLiteral("TfrmPurInWork"))->opener;
    }
    void TearDown() override
    {
        setDocumentEditor(QStringLiteral("TfrmPurInWork"), m_savedOpener);
        LoggedInShellTest::TearDown();
    }

    void receipt(int id, QDate date, int flag = 0, double amount = 10)
    {
        // Every receipt uses warehouse 1, supplier 1 and handler 王建国. DJBH is CS followed by the
        // ID padded to ten digits, so 101 gives CS0000000101, the same string that number()
        // builds.
        exec(*session, QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, CKID, GYSID, uFlag, JE, YWY) "
                                      "values (%1, 'CS%2', '%3', 1, 1, %4, %5, '王建国')")
                           .arg(id)
                           .arg(id, 10, 10, QLatin1Char('0'))
                           .arg(day(date))
                           .arg(flag)
                           .arg(amount));
    }
    QString number(int id) const { return QStringLiteral("CS%1").arg(id, 10, 10, QLatin1Char('0')); }

    std::unique_ptr<DocumentList> openList(const QString &kind, const QString &billType = QString())
    {
        // The bill type is set before loading, because a kind such as TFrmPdWork does not load
        // without one.
        std::unique_ptr<DocumentList> list(createDocumentList(*session, kind));
        if (!billType.isEmpty())
            list->setBillType(billType);
        const LoadResult loaded = list->load();
        EXPECT_TRUE(loaded.ok) << kind.toStdString() << ": " << loaded.message.toStdString();
        return list;
    }

    // Records every opening instead of showing an editor.
    void recordOpenings(std::function<void(const DocumentOpenRequest &)> also = {})
    {
        // Replaces the purchase receipt editor for the rest of the test; TearDown puts the saved
        // opener back.
        setDocumentEditor(QStringLiteral("TfrmPurInWork"),
                          [this, also](ClientSession &, const DocumentOpenRequest &request, QWidget *) {
                              OpenedEditor seen{request.editMode, request.headers, {}, request.navigation,
                                                request.billType};
                              // The number is read from the current header, which is the document
                              // the list pointed at. An empty row set leaves it blank.
                              if (request.headers && !request.headers->isEmpty())
                                  seen.number = request.headers->fieldByName(u"DJBH")->asString();
                              opened << seen;
                              // Runs after recording, so a callback that saves a document still
                              // counts as an opening.
                              if (also)
                                  also(request);
                          });
    }

    QList<OpenedEditor> opened;
    DocumentOpener m_savedOpener;
};

TEST_F(DocumentListTest, PurchaseReceiptListFromTheMenuFollowsTheDateRange)
{
    const QDate today = QDate::currentDate();
    // 101 falls in the default range of today, 102 only in the wider range and 103 only when there
    // is no date condition.
    receipt(101, today);
    receipt(102, today.addDays(-40));
    receipt(103, today.addYears(-2));

    MainWindow main(*session, menuWindows());
    main.setConfirmExit(false);
    // Runs the menu item as a user would; the list then lives in the main window under its form
    // name.
    main.runMenuItem(QStringLiteral("mnuCgsh"));
    auto *list = qobject_cast<DocumentList *>(main.childWindow(QStringLiteral("frmPurInWork")));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("采购入库单总表"));
    main.resize(1200, 760);
    main.show();
    QApplication::processEvents();
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(main.grab().save(folder.filePath(QStringLiteral("purchase_receipt_list_in_main_window.png"))));

    // The default range is today (option 0 of the settings).
    EXPECT_TRUE(list->dateBox()->isChecked());
    EXPECT_EQ(list->startDate()->date(), today);
    EXPECT_EQ(list->endDate()->date(), today);
    EXPECT_EQ(column(*list, "DJBH"), QStringList{number(101)});

    // A wider range, then no date condition at all.
    list->startDate()->setDate(today.addDays(-60));
    // Moving the start back sixty days takes in 102.
    ASSERT_TRUE(list->reload());
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(101), number(102)}));
    // Turning the date condition off disables the pickers and reloads, so all three receipts show.
    list->actions().trigger(u"aDateFilter"); // F2
    EXPECT_FALSE(list->dateBox()->isChecked());
    EXPECT_FALSE(list->startDate()->isEnabled());
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(101), number(102), number(103)}));

    // The footer sums the amounts of the rows shown; uFlag reads 草稿.
    EXPECT_DOUBLE_EQ(list->grid()->footerValue(QStringLiteral("JE")).toDouble(), 30.0);
    EXPECT_EQ(column(*list, "uFlag").value(0), QStringLiteral("草稿"));

    // A named period sets both pickers and reloads.
    list->actions().trigger(u"aDateFilter");
    const int lastYear = list->periodBox()->findText(QStringLiteral("上年"));
    list->periodBox()->setCurrentIndex(lastYear);
    // setCurrentIndex does not emit activated, because Qt emits that signal only for a user's
    // choice, so the test emits it as a click would.
    emit list->periodBox()->activated(lastYear);
    EXPECT_EQ(list->startDate()->date(), QDate(today.year() - 1, 1, 1));
    EXPECT_EQ(list->endDate()->date(), QDate(today.year() - 1, 12, 31));
    const QStringList lastYears = column(*list, "DJBH");
    // 102 lies in last year only when today is within the year's first forty days, so the
    // expectation follows the date.
    EXPECT_EQ(lastYears.contains(number(102)), today.addDays(-40).year() == today.year() - 1);
    EXPECT_FALSE(lastYears.contains(number(101)));
}

TEST_F(DocumentListTest, DefaultRangeEverythingRestsThePickersAndShowsEveryDocument)
{
    const QDate today = QDate::currentDate();
    receipt(111, today.addYears(-3));
    receipt(112, today);
    ListRangeSettings everything;
    // Option 4 of the range settings, written to the program folder before the list opens so the
    // list starts with it.
    everything.itemIndex = 4;
    ASSERT_TRUE(everything.save(session->programFolder()));

    auto list = openList(QStringLiteral("TfrmPurInWork"));
    EXPECT_FALSE(list->dateBox()->isChecked());
    EXPECT_FALSE(list->startDate()->isEnabled());
    EXPECT_FALSE(list->endDate()->isEnabled());
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(111), number(112)}));
    EXPECT_FALSE(list->filterText().contains(QStringLiteral("RQ")));
}

TEST_F(DocumentListTest, AlertListWithTwoAuditLevelsShowsDocumentsBelowTheLast)
{
    // Two audit levels, then reloaded into the session's company settings.
    exec(*session, QStringLiteral("update CompanyInfo set fAuditNum = 2"));
    ASSERT_TRUE(session->rights().loadCompanySettings(session->data()).ok());
    ASSERT_EQ(session->rights().company.auditLevels, 2);
    const QDate old = QDate::currentDate().addYears(-1);
    // uFlag 0, 1 and 2. With two levels, 121 and 122 are below the last level and await audit,
    // while 123 is past it.
    receipt(121, old, 0);
    receipt(122, old, 1);
    receipt(123, old, 2);

    // Through the alert's opener: a modal list, no date filter.
    QStringList shown;
    QString caption;
    // openBillList shows the list modally. The timer finds it among the visible top-level windows,
    // reads it and rejects it so the call can return.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<DocumentList *>(w); list && list->isVisible()) {
                shown = column(*list, "DJBH");
                caption = list->windowTitle();
                EXPECT_TRUE(list->awaitingAudit());
                list->reject();
            }
        }
    });
    ASSERT_TRUE(openBillList(session->billWindows(), QStringLiteral("采购入库")));
    EXPECT_EQ(caption, QStringLiteral("采购入库单总表"));
    // The year-old receipts still show because this list has no date filter.
    EXPECT_EQ(shown, (QStringList{number(121), number(122)}));

    // The status tabs of the ordinary list split the same documents.
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    // The date condition is turned off because the receipts are a year old.
    list->actions().trigger(u"aDateFilter");
    // Tab 1 holds the receipts not yet fully audited, tab 2 the audited one and tab 0 all three.
    list->statusTabs()->setCurrentIndex(1);
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(121), number(122)}));
    list->statusTabs()->setCurrentIndex(2);
    EXPECT_EQ(column(*list, "DJBH"), QStringList{number(123)});
    list->statusTabs()->setCurrentIndex(0);
    EXPECT_EQ(column(*list, "DJBH").size(), 3);
}

TEST_F(DocumentListTest, RequisitionAndReturnListsHideWarehousesTheUserMayNotSee)
{
    const QString today = day(QDate::currentDate());
    // Each table gets one row in warehouse 1 and one in warehouse 2, numbered from the table's
    // first two letters, such as LL201 and LL202.
    for (const char *table : {"LLZB", "TLZB"}) {
        const QString t = QString::fromLatin1(table);
        exec(*session, QStringLiteral("delete from %1").arg(t));
        const QString insert = QStringLiteral("insert into %1 (ID, DJBH, RQ, CKID, uFlag, JE) values (%2, '%3', '%4', %5, 0, %6)");
        exec(*session, insert.arg(t, QStringLiteral("201"), t.left(2) + QStringLiteral("201"), today, QStringLiteral("1"), QStringLiteral("5")));
        exec(*session, insert.arg(t, QStringLiteral("202"), t.left(2) + QStringLiteral("202"), today, QStringLiteral("2"), QStringLiteral("7")));
    }
    // Everything visible first, then the scope of department 3 (warehouse 1 only).
    for (const char *kind : {"TfrmStockLlWork", "TfrmStockTlWork"}) {
        auto list = openList(QString::fromLatin1(kind));
        EXPECT_EQ(column(*list, "aCKMC"), (QStringList{QStringLiteral("办公用品仓库"), QStringLiteral("耗材配件仓库")}))
            << kind;
        // Amounts 5 and 7 make 12.
        EXPECT_DOUBLE_EQ(list->grid()->footerValue(QStringLiteral("JE")).toDouble(), 12.0) << kind;
    }
    // Set on the session, so the lists opened after this line build their warehouse join from this
    // subquery.
    session->rights().warehouseSource =
        QStringLiteral(" ( select b.mc as bmmc,c.* from CK  C  left join BM B on c.bmid=b.id where BMID in (3) ) C ");
    for (const char *kind : {"TfrmStockLlWork", "TfrmStockTlWork"}) {
        auto list = openList(QString::fromLatin1(kind));
        EXPECT_EQ(column(*list, "aCKMC"), QStringList{QStringLiteral("办公用品仓库")}) << kind;
        // The same warehouse column carries a title that depends on the kind of list.
        EXPECT_EQ(list->grid()->columnTitle(QStringLiteral("aCKMC")),
                  QString::fromLatin1(kind) == QStringLiteral("TfrmStockLlWork") ? QStringLiteral("领用仓")
                                                                                : QStringLiteral("归还仓"));
    }
}

TEST_F(DocumentListTest, DeleteInTheListSaysWhyDocumentsAreDeletedInTheEditor)
{
    const QDate today = QDate::currentDate();
    // 131 is a draft; 132 has uFlag 1.
    receipt(131, today, 0);
    receipt(132, today, 1);
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    const struct {
        int row;
        const char *message;
    } cases[] = {
        {0, "没有设置主表表名，不能删除！"},
        {1, "本单据已经审核,不能删除。请反审后再删除单据"},
    };
    for (const auto &c : cases) {
        // Each row gets its own watcher, so the texts checked come from that one press.
        list->dataSet()->moveTo(c.row);
        MessageBoxWatcher boxes;
        boxes.expect();
        // The action is handled and answers with a message; it returns true even though nothing is
        // deleted.
        EXPECT_TRUE(list->actions().trigger(u"aDelete"));
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
    }
    // Nothing was deleted.
    list->reload();
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(131), number(132)}));
}

TEST_F(DocumentListTest, EditorOpensInItsModesOnTheListsHeadersAndSavedDocumentsShowAtOnce)
{
    const QDate today = QDate::currentDate();
    receipt(141, today);
    receipt(142, today);
    // The editor of mode A saves a new document into the list's headers.
    recordOpenings([this, today](const DocumentOpenRequest &request) {
        if (request.editMode != QStringLiteral("A"))
            return;
        DataSet &headers = *request.headers;
        ASSERT_TRUE(headers.append());
        headers.fieldByName(u"ID")->setValue(143);
        headers.fieldByName(u"DJBH")->setValue(number(143));
        headers.fieldByName(u"RQ")->setValue(today);
        headers.fieldByName(u"CKID")->setValue(1);
        headers.fieldByName(u"uFlag")->setValue(0);
        ASSERT_TRUE(headers.post());
        ASSERT_EQ(headers.applyUpdates(0), 0);
    });
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    list->show();
    // Row 1 is 142, the document the first three actions open.
    list->dataSet()->moveTo(1);

    EXPECT_TRUE(list->actions().trigger(u"aOpen"));
    EXPECT_TRUE(list->actions().trigger(u"aView"));
    // Enter on the grid opens the current document for changing.
    list->grid()->view()->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key event is sent straight to the view, the way a pressed Enter would arrive there.
    QApplication::sendEvent(list->grid()->view(), &enter);
    EXPECT_TRUE(list->actions().trigger(u"aNew"));

    ASSERT_EQ(opened.size(), 4);
    const QStringList modes{opened[0].mode, opened[1].mode, opened[2].mode, opened[3].mode};
    // One opening per action, in the order aOpen, aView, Enter, aNew.
    EXPECT_EQ(modes, (QStringList{"M", "V", "M", "A"}));
    for (const OpenedEditor &o : opened) {
        EXPECT_EQ(o.headers, list->dataSet());
        EXPECT_TRUE(o.navigation);
    }
    EXPECT_EQ(opened[0].number, number(142));
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(141), number(142), number(143)}));
    // The appended row also reached the server.
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select count(*) from CGSHZB")).value.toInt(), 3);

    // A list whose editor is not part of the client opens nothing.
    auto changes = openList(QStringLiteral("TfrmQtkcbdzb"));
    EXPECT_FALSE(changes->actions().action(u"aNew")->isEnabled());
    EXPECT_FALSE(changes->openDocument(QStringLiteral("A")));
}

// The real purchase receipt editor: a receipt entered and saved from 增加
// shows in the list when the editor closes; 查看 shows the current receipt
// without letting it change.
TEST_F(DocumentListTest, ReceiptSavedInTheEditorShowsInTheList)
{
    receipt(161, QDate::currentDate());
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    ASSERT_EQ(column(*list, "DJBH"), QStringList{number(161)});

    QString savedNumber;
    bool saved = false;
    MessageBoxWatcher boxes;
    // Any message the editor shows is accepted, and their texts explain a failed save.
    boxes.expectAny();
    QTimer::singleShot(0, [&] {
        // aNew opens the real editor modally, so this code runs inside that loop and finds the
        // editor as the active modal window.
        auto *editor = qobject_cast<PurchaseReceipt *>(QApplication::activeModalWidget());
        if (!editor) {
            ADD_FAILURE() << "no receipt editor";
            return;
        }
        DataSet &header = *editor->header();
        // The editor works on the list's own header set, which is why the new receipt shows in the
        // list after the editor closes.
        EXPECT_EQ(&header, list->dataSet());
        if (!header.isEditing())
            header.edit();
        header.fieldByName(u"GYSID")->setValue(2);
        header.fieldByName(u"aGYSMC")->setValue(QStringLiteral("金海纸业"));
        header.fieldByName(u"YWY")->setValue(QStringLiteral("王建国"));
        header.fieldByName(u"CKID")->setValue(1);
        DbGrid *grid = editor->grid();
        // Writes through the grid's model with EditRole, as typing in a cell does, so the grid's
        // own handling of code, quantity and price runs.
        const auto type = [grid](int row, const char *field, const char *text) {
            grid->model()->setData(grid->model()->index(row, grid->columnOf(QString::fromLatin1(field))),
                                   QString::fromLatin1(text), Qt::EditRole);
        };
        type(0, "aBH", "0001");
        type(0, "SL", "3");
        type(0, "DJ", "2");
        // The number is taken before saving, from the header the editor filled in.
        savedNumber = header.fieldByName(u"DJBH")->asString();
        saved = editor->save();
        editor->close();
    });
    ASSERT_TRUE(list->actions().trigger(u"aNew"));
    ASSERT_TRUE(saved) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(161), savedNumber}));
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select count(*) from CGSHZB where DJBH = '%1'").arg(savedNumber))
                  .value.toInt(),
              1);

    // 查看 on the first receipt: the editor shows it and cannot save.
    list->dataSet()->first();
    QString shown;
    bool viewOnly = false;
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<PurchaseReceipt *>(QApplication::activeModalWidget());
        if (!editor) {
            ADD_FAILURE() << "no receipt editor";
            return;
        }
        shown = editor->header()->fieldByName(u"DJBH")->asString();
        viewOnly = editor->isViewOnly();
        editor->close();
    });
    ASSERT_TRUE(list->actions().trigger(u"aView"));
    EXPECT_EQ(shown, number(161));
    EXPECT_TRUE(viewOnly);
}

TEST_F(DocumentListTest, KeyboardOpensFromTheGridAndReloadsFromADatePicker)
{
    const QDate today = QDate::currentDate();
    receipt(171, today);
    receipt(172, today.addDays(-3));
    recordOpenings();
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    list->show();
    list->activateWindow();
    QApplication::processEvents();

    // F4 moves between the pickers.
    list->startDate()->setFocus();
    // aDateSet (F4) moves focus from one picker to the other and back again.
    list->actions().trigger(u"aDateSet");
    EXPECT_TRUE(list->endDate()->hasFocus());
    list->actions().trigger(u"aDateSet");
    EXPECT_TRUE(list->startDate()->hasFocus());

    // Enter in a picker takes the new date and returns to the grid; no editor opens.
    list->startDate()->setDate(today.addDays(-5));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Enter in the picker reloads the list and hands focus to the grid without opening anything.
    QApplication::sendEvent(list->startDate(), &enter);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(171), number(172)}));
    EXPECT_TRUE(list->grid()->view()->hasFocus());

    // The shortcuts from the grid: Ctrl+E opens, Ctrl+A adds, Enter opens.
    QTest::keyClick(list->grid()->view(), Qt::Key_E, Qt::ControlModifier);
    QTest::keyClick(list->grid()->view(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list->grid()->view(), Qt::Key_Return);
    QStringList modes;
    for (const OpenedEditor &o : opened)
        modes << o.mode;
    EXPECT_EQ(modes, (QStringList{"M", "A", "M"}));
    // Cleared so the toggling below is checked on its own.
    opened.clear();

    // 明细资料 only toggles its mark.
    QAction *detail = list->actions().action(u"aDetail");
    EXPECT_FALSE(detail->isChecked());
    detail->trigger();
    EXPECT_TRUE(detail->isChecked());
    detail->trigger();
    EXPECT_FALSE(detail->isChecked());
    EXPECT_TRUE(opened.isEmpty());
}

// The layout stored for the receipts shapes the line grid of the receipt the
// list opens: the stored titles and widths win over the receipt's own.
TEST_F(DocumentListTest, ReceiptOpensWithItsStoredColumnLayout)
{
    exec(*session, QStringLiteral("delete from TableColumns where TableName = 'mnuCgsh'"));
    // aPM gets position 1, shown and 222 wide; aBH gets position 2 and is hidden.
    exec(*session, QStringLiteral("insert into TableColumns (TableName, FieldName, FieldCaption, Width, IsShow, PrintIsShow, XH) "
                                  "values ('mnuCgsh', 'aPM', '物品名称', 222, 1, 1, 1)"));
    exec(*session, QStringLiteral("insert into TableColumns (TableName, FieldName, FieldCaption, Width, IsShow, PrintIsShow, XH) "
                                  "values ('mnuCgsh', 'aBH', '编号', 90, 0, 1, 2)"));
    receipt(181, QDate::currentDate());
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    QString title;
    int width = 0;
    bool codeShown = true;
    QString firstShown;
    // Values are copied out inside the modal loop and checked after it, once the layout rows have
    // been removed again.
    QTimer::singleShot(0, [&] {
        auto *editor = qobject_cast<PurchaseReceipt *>(QApplication::activeModalWidget());
        if (!editor) {
            ADD_FAILURE() << "no receipt editor";
            return;
        }
        DbGrid *grid = editor->grid();
        title = grid->columnTitle(QStringLiteral("aPM"));
        width = grid->columnWidth(QStringLiteral("aPM"));
        codeShown = grid->isColumnVisible(QStringLiteral("aBH"));
        // The first visible column in the grid's layout order.
        for (const ColumnLayout &c : grid->layout()) {
            if (c.visible) {
                firstShown = c.field;
                break;
            }
        }
        editor->close();
    });
    ASSERT_TRUE(list->actions().trigger(u"aView"));
    // Removed before the checks so a failure leaves no layout behind for later tests.
    exec(*session, QStringLiteral("delete from TableColumns where TableName = 'mnuCgsh'"));
    EXPECT_EQ(title, QStringLiteral("物品名称"));
    EXPECT_EQ(width, 222);
    EXPECT_FALSE(codeShown);
    EXPECT_EQ(firstShown, QStringLiteral("aPM"));
}

TEST_F(DocumentListTest, DrillDownOpensOneReceiptEditableWithoutNavigation)
{
    // 151 is a year old and outside the open list's range of today, which holds 152 and 153.
    receipt(151, QDate::currentDate().addYears(-1));
    receipt(152, QDate::currentDate());
    receipt(153, QDate::currentDate());
    recordOpenings();
    // A list of the same kind is open meanwhile.
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    list->show();
    list->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(column(*list, "DJBH").size(), 2);

    // openBill fetches document 151 alone: one header row, mode M and no navigation, even though a
    // list of the same kind is open.
    EXPECT_EQ(openBill(session->billWindows(), QStringLiteral("采购入库"), 151), OpenBillOutcome::Opened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].mode, QStringLiteral("M"));
    EXPECT_FALSE(opened[0].navigation);
    EXPECT_EQ(opened[0].number, number(151));
    EXPECT_EQ(opened[0].headers->recordCount(), 1);

    // Back in the list, it shows its own headers again.
    QEvent activated(QEvent::ActivationChange);
    // The activation change is sent directly, as switching back to the window would send it.
    QApplication::sendEvent(list.get(), &activated);
    EXPECT_EQ(column(*list, "DJBH"), (QStringList{number(152), number(153)}));

    // A document that is gone meanwhile is not opened.
    exec(*session, QStringLiteral("delete from CGSHZB where ID = 151"));
    MessageBoxWatcher boxes;
    boxes.expect();
    // The document is looked up again and no row is found, so the message shows and no opening is
    // recorded.
    openBill(session->billWindows(), QStringLiteral("采购入库"), 151);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("不能打开此单据。")});
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DocumentListTest, StockTakingListsServeTheirSubTypeOnly)
{
    const QString today = day(QDate::currentDate());
    // One header of each sub-type in the same table, told apart by BillType.
    exec(*session, QStringLiteral("delete from KCPDZB"));
    exec(*session, QStringLiteral("insert into KCPDZB (ID, DJBH, RQ, CKID, BillType, uFlag) values (301, 'PD301', '%1', 1, 'KCPD', 0)").arg(today));
    exec(*session, QStringLiteral("insert into KCPDZB (ID, DJBH, RQ, CKID, BillType, uFlag) values (302, 'PD302', '%1', 1, 'KCTZ', 0)").arg(today));
    const struct {
        const char *type;
        const char *caption;
        const char *number;
    } cases[] = {
        {"KCPD", "库存盘点单总表", "PD301"},
        {"KCTZ", "库存调整单总表", "PD302"},
    };
    // Each type gives its own caption and only its own rows.
    for (const auto &c : cases) {
        auto list = openList(QStringLiteral("TFrmPdWork"), QString::fromLatin1(c.type));
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(column(*list, "DJBH"), QStringList{QString::fromLatin1(c.number)});
    }
    // Reopened from the other menu item, the open window switches its type,
    // and what it opens is of that type.
    QStringList types;
    const DocumentOpener saved = documentListSpec(QStringLiteral("TFrmPdWork"))->opener;
    // Records the bill type that each opening carries.
    setDocumentEditor(QStringLiteral("TFrmPdWork"), [&types](ClientSession &, const DocumentOpenRequest &request, QWidget *) {
        types << request.billType;
    });
    auto list = openList(QStringLiteral("TFrmPdWork"), QStringLiteral("KCPD"));
    // Switching an open list's type changes its caption, its rows and the type its openings pass
    // on.
    list->setBillType(QStringLiteral("KCTZ"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("库存调整单总表"));
    EXPECT_EQ(column(*list, "DJBH"), QStringList{QStringLiteral("PD302")});
    EXPECT_TRUE(list->actions().trigger(u"aNew"));
    setDocumentEditor(QStringLiteral("TFrmPdWork"), saved);
    EXPECT_EQ(types, QStringList{QStringLiteral("KCTZ")});
    // Without a type the list does not load.
    std::unique_ptr<DocumentList> untyped(createDocumentList(*session, QStringLiteral("TFrmPdWork")));
    // load reports failure when no bill type was set.
    EXPECT_FALSE(untyped->load().ok);
}

TEST_F(DocumentListTest, StockTakingAndAdjustmentKeepTheirOwnRights)
{
    exec(*session, QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 78"));
    // Group 78 may insert in the stocktaking object mnuKcpd but may only print in the adjustment
    // object mnuKctz.
    exec(*session, QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, FuncItems) "
                                  "values ('QV', 78, '9902', 'mnuKcpd', 'Insert,Delete,Print')"));
    exec(*session, QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, FuncItems) "
                                  "values ('QV', 78, '9903', 'mnuKctz', 'Print')"));
    TGlobal &global = session->global();
    global.userCode = QStringLiteral("U78");
    global.groupList = QStringLiteral("(78)");
    // The session user becomes U78 of group 78 before any list opens, so rights are read for that
    // group.
    global.shareUserWithRights();
    const DocumentOpener saved = documentListSpec(QStringLiteral("TFrmPdWork"))->opener;
    // A no-op editor, because only the enabled state of aNew is under test.
    setDocumentEditor(QStringLiteral("TFrmPdWork"), [](ClientSession &, const DocumentOpenRequest &, QWidget *) {});

    auto list = openList(QStringLiteral("TFrmPdWork"), QStringLiteral("KCPD"));
    EXPECT_TRUE(list->actions().action(u"aNew")->isEnabled());
    list->setBillType(QStringLiteral("KCTZ"));
    // The right follows the type: switching to KCTZ disables aNew, and switching back to KCPD
    // enables it.
    EXPECT_FALSE(list->actions().action(u"aNew")->isEnabled());
    list->setBillType(QStringLiteral("KCPD"));
    EXPECT_TRUE(list->actions().action(u"aNew")->isEnabled());

    setDocumentEditor(QStringLiteral("TFrmPdWork"), saved);
    // The rights rows are removed so later tests run with the demo rights.
    exec(*session, QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 78"));
}

// Every list's header query runs on the demo account set and finds its row
// through its joins.
TEST_F(DocumentListTest, EveryListQueryRuns)
{
    const QString today = day(QDate::currentDate());
    const struct {
        const char *kind;
        const char *billType;
        const char *insert; // a header the list shows
        const char *nameField;
        const char *name;
    } cases[] = {
        {"TfrmCgsqzb", "", "insert into CGSQZB (ID, DJBH, RQ, YGID, uFlag) values (401, 'SQ401', '%1', 2, 0)", "aYGMC", "李秀英"},
        {"TfrmPurInWork", "", "insert into CGSHZB (ID, DJBH, RQ, CKID, GYSID, SFKFSID, ZHID, FPLX, uFlag) values (402, 'CS402', '%1', 1, 2, 1, 2, 3, 0)", "aZHMC", "工商银行基本户"},
        {"TfrmCgddzb", "", "insert into CGDDZB (ID, DJBH, RQ, GYSID, ZT, uFlag) values (403, 'DD403', '%1', 3, 1, 0)", "aGYSMC", "顺洁清洁"},
        {"TfrmStockLlWork", "", "insert into LLZB (ID, DJBH, RQ, CKID, YGID, uFlag) values (404, 'LL404', '%1', 2, 1, 0)", "aBMMC", nullptr},
        {"TfrmStockTlWork", "", "insert into TLZB (ID, DJBH, RQ, CKID, uFlag) values (405, 'TL405', '%1', 2, 0)", "aCKMC", "耗材配件仓库"},
        {"TFrmPdWork", "KCCS", "insert into KCPDZB (ID, DJBH, RQ, CKID, BillType, uFlag) values (406, 'PD406', '%1', 1, 'KCCS', 0)", "aCKMC", "办公用品仓库"},
        {"TfrmStockdbWork", "SCLL", "insert into CKDBZB (ID, DJBH, RQ, DCCID, DRCID, DBtype, uFlag) values (407, 'DB407', '%1', 1, 2, 'SCLL', 0)", "aDRCMC", "耗材配件仓库"},
        {"TfrmQtkcbdzb", "", "insert into QTKCBDZB (ID, DJBH, RQ, CKID, QTKCBDLXID, uFlag) values (408, 'QB408', '%1', 1, 5, 0)", "aTH", "需要"},
        {"TfrmXsddzb", "", "insert into XSDDZB (ID, DJBH, RQ, KHID, ZT, uFlag) values (409, 'XD409', '%1', 2, 0, 0)", "aKHMC", "明远科技"},
        {"TfrmSalOuntWork", "", "insert into XSKDZB (ID, DJBH, RQ, KHID, CKID, SFKFSID, ZHID, XSLX, FPLX, uFlag) values (410, 'XS410', '%1', 3, 1, 2, 1, 2, 1, 0)", "aXSLX", "挂帐"},
        {"TfrmPurOutWork", "", "insert into CGTHZB (ID, DJBH, RQ, GYSID, CKID, THLX, uFlag) values (411, 'CT411', '%1', 4, 2, 1, 0)", "aTHLX", "供应商退现款"},
        {"TfrmSalInWork", "", "insert into XSTHZB (ID, DJBH, RQ, KHID, CKID, THLX, uFlag) values (412, 'XT412', '%1', 4, 1, 2, 0)", "aTHLX", "退款转入客户预收款"},
        {"TfrmProductInWork", "", "insert into CPJCZB (ID, DJBH, RQ, CKID, uFlag) values (413, 'CP413', '%1', 2, 0)", "aCKMC", "耗材配件仓库"},
    };
    // One case per registered list, so a list added without a case fails here.
    ASSERT_EQ(std::size(cases), std::size_t(documentListSpecs().size()));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString sql = QString::fromUtf8(c.insert).arg(today);
        // The third word of the insert is its table, for example CGSQZB in the first case, and
        // that table is emptied first.
        const QString table = sql.section(QLatin1Char(' '), 2, 2);
        exec(*session, QStringLiteral("delete from ") + table);
        exec(*session, sql);
        auto list = openList(QString::fromLatin1(c.kind), QString::fromLatin1(c.billType));
        // On failure the query is printed to show what it joined.
        ASSERT_EQ(list->dataSet()->recordCount(), 1) << list->headerQuery().toStdString();
        // The name field shows that the join found its row; the LLZB case checks no name.
        if (c.name) {
            EXPECT_EQ(column(*list, c.nameField), QStringList{QString::fromUtf8(c.name)});
        }
        // With the date condition off and the awaiting-audit filter on, too.
        list->actions().trigger(u"aDateFilter");
        EXPECT_EQ(list->dataSet()->recordCount(), 1) << list->headerQuery().toStdString();
        // uFlag 0 counts as awaiting audit, so the row stays.
        list->setAwaitingAudit(true);
        EXPECT_EQ(list->dataSet()->recordCount(), 1) << list->headerQuery().toStdString();
    }
}

TEST_F(DocumentListTest, OtherStockChangeTypesNarrowTheList)
{
    const QString today = day(QDate::currentDate());
    exec(*session, QStringLiteral("delete from QTKCBDZB"));
    exec(*session, QStringLiteral("insert into QTKCBDZB (ID, DJBH, RQ, CKID, QTKCBDLXID, uFlag) values (501, 'QB501', '%1', 1, 1, 0)").arg(today));
    exec(*session, QStringLiteral("insert into QTKCBDZB (ID, DJBH, RQ, CKID, QTKCBDLXID, uFlag) values (502, 'QB502', '%1', 1, 4, 0)").arg(today));
    auto list = openList(QStringLiteral("TfrmQtkcbdzb"));
    // In this file, only the other stock change list is checked for a type box.
    QComboBox *types = list->changeTypeBox();
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->itemText(0), QStringLiteral("全部"));
    // 全部 comes first, followed by six types.
    EXPECT_EQ(types->count(), 7);
    EXPECT_EQ(column(*list, "DJBH").size(), 2);
    const int loss = types->findText(QStringLiteral("报损出库"));
    types->setCurrentIndex(loss);
    // Emitted by hand, since setCurrentIndex alone does not emit activated.
    emit types->activated(loss);
    // Only QB502, of type 4, remains.
    EXPECT_EQ(column(*list, "DJBH"), QStringList{QStringLiteral("QB502")});
    EXPECT_EQ(column(*list, "aCRLX"), QStringList{QStringLiteral("出库类")});
}

TEST_F(DocumentListTest, ScreenshotOfThePurchaseReceiptList)
{
    const QDate today = QDate::currentDate();
    // A draft and an audited receipt, with distinct amounts for the footer sum.
    receipt(601, today, 0, 1280.5);
    receipt(602, today, 1, 356);
    auto list = openList(QStringLiteral("TfrmPurInWork"));
    list->resize(1000, 500);
    list->show();
    QApplication::processEvents();
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(list->grab().save(folder.filePath(QStringLiteral("purchase_receipt_list.png"))));
}

} // namespace
} // namespace qv::client::test
