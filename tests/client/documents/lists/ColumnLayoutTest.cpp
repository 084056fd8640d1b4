// The column layout of a document grid: edited in the dialog 格式, stored in
// TableColumns under the document's object name, applied the next time a grid
// of that document opens, and restored to the default.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ColumnLayout.h"

#include <QDir>
#include <QPushButton>
#include <QTableView>

#include <functional>

namespace qv::client::test {
namespace {

// Checks how document grids keep a column layout on the server. The first two tests call the
// layout helpers directly: columnPositionError checks the position column, gridLayoutOf puts
// stored rows in grid order, and printHiddenFields lists the fields not printed. The fixture
// clears the TableColumns rows under kObject and puts header 701 into CGSHZB. It builds grids over
// that row with newGrid, and editInDialog drives the modal dialog of editColumnLayout from a
// zero-delay timer that fires inside the dialog's event loop. Each test then reads back what was
// stored through loadColumnLayout, storedRows or applyColumnLayout on a fresh grid.
const QString kObject = QStringLiteral("mnuLayoutProbe");

// The error takes its bound from the number of rows. Three positions allow 1 to 3, so {1, 2, 4}
// reports 3. With two rows, {5, 0} reports the bound 2 before the 0 is looked at. An empty message
// means the positions are accepted.
TEST(ColumnPositions, EveryPositionMustLieWithinTheRows)
{
    const struct {
        QList<int> positions;
        const char *message;
    } cases[] = {
        {{1, 2, 3}, ""},
        {{3, 1, 2}, ""},
        {{1, 1, 2}, ""}, // the same position twice is accepted
        {{1, 2, 4}, "序号不能大于3"},
        {{0, 1, 2}, "序号不能小于1"},
        {{2, -1}, "序号不能小于1"},
        {{5, 0}, "序号不能大于2"}, // the first wrong row decides
    };
    // The size is streamed so a failing case can be told apart from the others.
    for (const auto &c : cases)
        EXPECT_EQ(columnPositionError(c.positions), QString::fromUtf8(c.message)) << c.positions.size();
}

// Rows are sorted by their last member, the position, and equal positions keep their stored order.
// ID and BZ both hold 2 and ID is listed first, so the order becomes DJBH 1, ID 2, BZ 2, JE 3.
TEST(ColumnPositions, StoredRowsBecomeTheGridOrder)
{
    const QList<StoredColumn> stored{
        {"JE", "金额", 80, true, true, 3},
        {"DJBH", "单据号", 150, true, false, 1},
        {"ID", "编号", 40, false, true, 2},
        {"BZ", "备注", 0, true, true, 2},
    };
    const QList<ColumnLayout> layout = gridLayoutOf(stored);
    QStringList order;
    for (const ColumnLayout &c : layout)
        order << c.field;
    EXPECT_EQ(order, (QStringList{"DJBH", "ID", "BZ", "JE"}));
    // Only the first four members reach the grid layout. The fifth member of DJBH is false, which
    // is why printHiddenFields names DJBH alone.
    EXPECT_EQ(layout[0], (ColumnLayout{"DJBH", "单据号", 150, true}));
    EXPECT_FALSE(layout[1].visible);
    EXPECT_EQ(printHiddenFields(stored), QStringList{"DJBH"});
}

class ColumnLayoutTest : public LoggedInShellTest {
protected:
    void SetUp() override
    {
        LoggedInShellTest::SetUp();
        // There is nothing to clean when the base set-up skipped or failed.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Each test starts with no stored layout under kObject and with exactly one header row,
        // 701, for the grids to show. Deleting 701 before inserting it keeps the insert clear of a
        // leftover row.
        exec(*session, QStringLiteral("delete from TableColumns where TableName = '%1'").arg(kObject));
        exec(*session, QStringLiteral("delete from CGSHZB where ID = 701"));
        exec(*session, QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, JE, uFlag) values (701, 'CS701', '2026-01-05', 12.5, 0)"));
    }

    // A grid of four columns over a header row, as a document shows its lines.
    std::unique_ptr<DbGrid> newGrid()
    {
        // The row set is fetched once and shared by every grid the test builds, so each later grid
        // shows the same row as the first.
        if (!m_rows) {
            m_rows = session->data().createDataSet(QStringLiteral("Probe"), QStringLiteral("pTmp"));
            EXPECT_TRUE(session->data().runSql(m_rows.get(),
                                               QStringLiteral("select ID, DJBH, RQ, JE from CGSHZB where ID = 701"), true));
        }
        auto grid = std::make_unique<DbGrid>();
        grid->setDataSet(m_rows.get());
        // Four titled columns with DJBH 110 wide: the default state that a stored layout overrides
        // and that restore returns to.
        grid->setColumns({"ID", "DJBH", "RQ", "JE"});
        const char *titles[] = {"编号", "单号", "日期", "金额"};
        int i = 0;
        for (const char *field : {"ID", "DJBH", "RQ", "JE"})
            grid->setColumnTitle(QString::fromLatin1(field), QString::fromUtf8(titles[i++]));
        grid->setColumnWidth(QStringLiteral("DJBH"), 110);
        return grid;
    }

    // Runs `work` on the open layout dialog's rows, then presses `button`.
    bool editInDialog(DbGrid &grid, const std::function<void(DataSet &)> &work, const char *button,
                      const QString &screenshot = QString())
    {
        // editColumnLayout runs the dialog modally and does not return until it closes. The work
        // is therefore queued on a zero timer, which fires inside the dialog's event loop.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            // A missing modal window, or one with another title, fails the test and is closed so
            // that editColumnLayout can return.
            if (!dialog || dialog->windowTitle() != QStringLiteral("格式")) {
                ADD_FAILURE() << "no layout dialog";
                if (dialog)
                    dialog->close();
                return;
            }
            auto *rows = dialog->findChild<DbGrid *>(QStringLiteral("gridColumns"));
            ASSERT_NE(rows, nullptr);
            work(*rows->dataSet());
            if (!screenshot.isEmpty()) {
                const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
                folder.mkpath(QStringLiteral("."));
                EXPECT_TRUE(dialog->grab().save(folder.filePath(screenshot)));
            }
            // A dialog that refuses its rows stays open after the button is pressed. Cancel then
            // closes it, so the call returns false and nothing is stored.
            dialog->findChild<QPushButton *>(QString::fromLatin1(button))->click();
            if (dialog->isVisible()) // refused: leave without saving
                dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        // In these tests the result is true when the rows were stored or restored and false when
        // they were refused.
        return editColumnLayout(*session, kObject, grid, nullptr);
    }

    // Finds the dialog row of a field by FieldName, edits one of its columns and posts it. Any
    // failed step stops the test.
    static void setRow(DataSet &rows, const QString &field, const char *column, const QVariant &value)
    {
        ASSERT_TRUE(rows.locate(QStringLiteral("FieldName"), {field}));
        ASSERT_TRUE(rows.edit());
        rows.fieldByName(QString::fromLatin1(column))->setValue(value);
        ASSERT_TRUE(rows.post());
    }

    // Counts the server rows directly, so the tests see exactly what is stored under kObject.
    int storedRows()
    {
        return session->data()
            .queryValue(QStringLiteral("select count(*) from TableColumns where TableName = '%1'").arg(kObject))
            .value.toInt();
    }

    std::unique_ptr<DataSet> m_rows;
};

TEST_F(ColumnLayoutTest, EditedLayoutIsStoredAndAppliedOnTheNextOpening)
{
    auto grid = newGrid();
    // With RQ hidden before the dialog opens, the dialog lists three rows and stores three.
    grid->setColumnVisible(QStringLiteral("RQ"), false); // hidden columns get no row
    MessageBoxWatcher boxes;
    boxes.expect();
    QStringList captions;
    const bool saved = editInDialog(*grid, [&](DataSet &rows) {
        rows.fetchAll();
        for (int r = 0; r < rows.recordCount(); ++r)
            captions << rows.displayTextAt(r, *rows.fieldByName(u"FieldCaption"));
        setRow(rows, QStringLiteral("DJBH"), "FieldCaption", QStringLiteral("单据号"));
        setRow(rows, QStringLiteral("DJBH"), "Width", 150);
        setRow(rows, QStringLiteral("ID"), "IsShow", false);
        // After these edits JE holds position 1, ID holds 3 and DJBH keeps the position the dialog
        // gave it. That is why the stored order below is JE, DJBH, ID.
        setRow(rows, QStringLiteral("ID"), "XH", 3);
        setRow(rows, QStringLiteral("JE"), "XH", 1);
        setRow(rows, QStringLiteral("JE"), "PrintIsShow", false);
    }, "btnOk", QStringLiteral("column_layout_dialog.png"));
    EXPECT_TRUE(saved);
    EXPECT_EQ(captions, (QStringList{"编号", "单号", "金额"}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("格式设置成功，请关闭单据重新打开！")});
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("格式设置成功"));

    // Stored as rows of TableColumns under the object name.
    const auto stored = loadColumnLayout(session->data(), kObject);
    ASSERT_TRUE(stored.ok()) << stored.error.toStdString();
    ASSERT_EQ(stored.value.size(), 3);
    EXPECT_EQ(stored.value[0].field, QStringLiteral("JE"));
    EXPECT_FALSE(stored.value[0].printShow);
    EXPECT_EQ(stored.value[1].caption, QStringLiteral("单据号"));
    EXPECT_EQ(stored.value[1].width, 150);
    EXPECT_EQ(stored.value[2].field, QStringLiteral("ID"));
    EXPECT_FALSE(stored.value[2].show);

    // The next opening shows it: titles, width, hidden column and order.
    auto next = newGrid();
    applyColumnLayout(session->data(), kObject, *next);
    EXPECT_EQ(next->columnTitle(QStringLiteral("DJBH")), QStringLiteral("单据号"));
    EXPECT_EQ(next->columnWidth(QStringLiteral("DJBH")), 150);
    EXPECT_FALSE(next->isColumnVisible(QStringLiteral("ID")));
    // RQ has no stored row, so it stays visible and goes after the stored columns, as the order
    // below shows.
    EXPECT_TRUE(next->isColumnVisible(QStringLiteral("RQ")));
    QStringList order;
    for (const ColumnLayout &c : next->layout())
        order << c.field;
    EXPECT_EQ(order, (QStringList{"JE", "DJBH", "ID", "RQ"}));

    // Opened again, the dialog edits the stored rows rather than new ones.
    boxes.expect();
    editInDialog(*next, [&](DataSet &rows) { setRow(rows, QStringLiteral("JE"), "Width", 99); }, "btnOk");
    // Still three rows after the second edit, so saving updated the stored rows instead of adding
    // more.
    EXPECT_EQ(storedRows(), 3);
    auto third = newGrid();
    applyColumnLayout(session->data(), kObject, *third);
    EXPECT_EQ(third->columnWidth(QStringLiteral("JE")), 99);
}

TEST_F(ColumnLayoutTest, PositionOutsideTheRowsIsRefusedAndNothingIsStored)
{
    auto grid = newGrid();
    MessageBoxWatcher boxes;
    boxes.expect();
    // This grid shows all four columns, so position 5 is one above the bound of 4.
    const bool saved = editInDialog(*grid, [&](DataSet &rows) { setRow(rows, QStringLiteral("RQ"), "XH", 5); },
                                    "btnOk");
    EXPECT_FALSE(saved);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("序号不能大于4")});
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("格式设置失败"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(storedRows(), 0);
}

TEST_F(ColumnLayoutTest, RestoreRemovesTheStoredLayout)
{
    // A stored row that hides DJBH and renames it, applied before the dialog opens.
    exec(*session, QStringLiteral("insert into TableColumns (TableName, FieldName, FieldCaption, Width, IsShow, PrintIsShow, XH) "
                                  "values ('%1', 'DJBH', '号', 60, 0, 1, 1)").arg(kObject));
    auto grid = newGrid();
    applyColumnLayout(session->data(), kObject, *grid);
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("DJBH")));

    MessageBoxWatcher boxes;
    // Two boxes are expected: the confirmation, answered Yes, and the notice once the rows are
    // removed.
    boxes.expect(2, QMessageBox::Yes);
    EXPECT_TRUE(editInDialog(*grid, [](DataSet &) {}, "btnRestore"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("确定要恢复到默认的格式吗？"),
                                          QStringLiteral("已恢复到默认格式，请关闭单据重新打开！")}));
    EXPECT_EQ(storedRows(), 0);
    // Without a stored layout a grid keeps its own.
    auto fresh = newGrid();
    applyColumnLayout(session->data(), kObject, *fresh);
    EXPECT_TRUE(fresh->isColumnVisible(QStringLiteral("DJBH")));
    // The grid shows its own title from newGrid, not the stored 号.
    EXPECT_EQ(fresh->columnTitle(QStringLiteral("DJBH")), QStringLiteral("单号"));
}

} // namespace
} // namespace qv::client::test
