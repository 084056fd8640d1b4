// The reference dialog by item: the search, the first line ticked, the
// quantity to take, and what "添加到单据" adds.
#include "ReferFixture.h"

#include "client/core/views/DbGrid.h"
#include "client/documents/ReferByItem.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace qv::client::test {
namespace {

// Receipts (CGSHZB/CGSH) are drawn into requisition lines (LL).
const ReferTables kReceiptsToRequisition{QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("LL")};

class ReferByItemTest : public ReferTest {
protected:
    // Two receipts of copy paper (0009, 0010, quick code FYZ) and pens; the
    // second is a draft, which this dialog offers too. A requisition drew 2
    // of the first line.
    void seedReceipts()
    {
        seed({"CGSHZB", "CGSH", 1, "CS0001", 1, todayAt(9), {{9, 10, 22}, {1, 50, 1.2}}, "GYSID, CKID", "1, 1"});
        seed({"CGSHZB", "CGSH", 2, "CS0002", 0, todayAt(10), {{10, 4, 45}}, "GYSID, CKID", "1, 1"});
        seed({"LLZB", "LL", 3, "LL0001", 1, todayAt(11), {{9, 2, 22, "CS0001", 1}}, "YGID, CKID", "3, 1"});
    }
};

TEST_F(ReferByItemTest, SearchFindsOpenLinesByCodeQuickCodeOrName)
{
    seedReceipts();
    ReferByItemDialog dialog(*session, kReceiptsToRequisition, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("引用"));
    const struct {
        ItemSearch search;
        QStringList found; // DJBH:HH:rest
    } cases[] = {
        {{"", "FYZ", ""}, {"CS0001:1:8", "CS0002:1:4"}},
        {{"0009", "", ""}, {"CS0001:1:8"}},
        {{"", "", "中性"}, {"CS0001:2:50"}},
        {{"00", "FYZ", "复印纸"}, {"CS0001:1:8", "CS0002:1:4"}},
        {{"0009", "", "中性"}, {}},
    };
    // The same dialog runs every search in turn, so each search replaces what the last one found.
    for (const auto &c : cases) {
        dialog.setSearch(c.search);
        const DataResult<int> found = dialog.search();
        ASSERT_TRUE(found.ok()) << found.error.toStdString();
        QStringList rows;
        for (int row = 0; row < dialog.found().recordCount(); ++row)
            rows << QStringLiteral("%1:%2:%3").arg(valueOf(dialog.found(), row, "DJBH").toString(),
                                                   valueOf(dialog.found(), row, "HH").toString(),
                                                   valueOf(dialog.found(), row, "refSL").toString());
        EXPECT_EQ(rows, c.found) << c.search.code.toStdString() << "/" << c.search.quickCode.toStdString();
        // After each search only the first line is ticked.
        for (int row = 0; row < dialog.found().recordCount(); ++row)
            EXPECT_EQ(valueOf(dialog.found(), row, "Sel").toBool(), row == 0);
    }

    // A code of spaces counts as empty; with all three fields blank the search fails and nothing
    // is listed.
    dialog.setSearch({"  ", "", ""});
    const DataResult<int> empty = dialog.search();
    EXPECT_FALSE(empty.ok());
    EXPECT_EQ(empty.error, QStringLiteral("货品编号、助记码、品  名，不能全部为空！"));
}

TEST_F(ReferByItemTest, AddsTheTickedLinesWithTheQuantityToTakeAndStaysOpen)
{
    seedReceipts();
    auto target = openLines(QStringLiteral("pLl"), QStringLiteral("LL"));
    ReferByItemDialog dialog(*session, kReceiptsToRequisition, target.get());
    dialog.setSearch({"", "FYZ", ""});
    ASSERT_EQ(dialog.search().value, 2);
    // The clerk types the quantity to take into its cell; the other cells are not typed in.
    DataSetModel *model = dialog.grid()->model();
    const QModelIndex toTake = model->index(0, dialog.grid()->columnOf(QStringLiteral("refSL")));
    EXPECT_TRUE(model->flags(toTake) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, dialog.grid()->columnOf(QStringLiteral("SL")))) & Qt::ItemIsEditable);
    // The clerk takes 3 of the first line's 8.
    ASSERT_TRUE(model->setData(toTake, QStringLiteral("3"), Qt::EditRole));
    ASSERT_TRUE(dialog.toggleLine(1)); // both ticked, the second with its whole rest
    const DataResult<int> added = dialog.addToDocument();
    ASSERT_TRUE(added.ok()) << added.error.toStdString();
    EXPECT_EQ(added.value, 2);
    // The added lines leave the found list.
    EXPECT_EQ(dialog.found().recordCount(), 0);
    const struct {
        const char *code;
        double quantity;
        double price;
        const char *sourceNo;
    } expected[] = {{"0009", 3, 22, "CS0001"}, {"0010", 4, 45, "CS0002"}};
    ASSERT_EQ(target->recordCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(valueOf(*target, row, "aBH").toString(), QString::fromLatin1(expected[row].code));
        EXPECT_DOUBLE_EQ(valueOf(*target, row, "SL").toDouble(), expected[row].quantity);
        EXPECT_DOUBLE_EQ(valueOf(*target, row, "DJ").toDouble(), expected[row].price);
        EXPECT_EQ(valueOf(*target, row, "SRCNO").toString(), QString::fromLatin1(expected[row].sourceNo));
        EXPECT_EQ(valueOf(*target, row, "SRCSEQ").toInt(), 1);
    }

    // Saved, the requisition leaves 10 - 2 - 3 = 5 of the first receipt line;
    // the second receipt's line is drawn in full and no longer offered.
    saveLines(*target, 4, QStringLiteral("LL0002"));
    ASSERT_EQ(dialog.search().value, 1);
    EXPECT_EQ(valueOf(dialog.found(), 0, "DJBH").toString(), QStringLiteral("CS0001"));
    EXPECT_DOUBLE_EQ(valueOf(dialog.found(), 0, "HaverefSL").toDouble(), 5);
    EXPECT_DOUBLE_EQ(valueOf(dialog.found(), 0, "refSL").toDouble(), 5);

    // An unticked line, or one with nothing to take, adds nothing.
    ASSERT_TRUE(dialog.setQuantityToTake(0, 0));
    EXPECT_EQ(dialog.addToDocument().value, 0);
    EXPECT_EQ(target->recordCount(), 2);
}

// Same as the helper in the by-document test: Space carries the text " " as a real key press
// would.
void press(QWidget *target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &down);
}

TEST_F(ReferByItemTest, EnterSearchesSpaceTicksAndEnterAdds)
{
    seedReceipts();
    auto target = openLines(QStringLiteral("pLl"), QStringLiteral("LL"));
    ReferByItemDialog dialog(*session, kReceiptsToRequisition, target.get());
    MessageBoxWatcher boxes;
    boxes.expect();
    // Return in an empty search box shows the error in a message box instead of searching.
    press(dialog.searchBox(0), Qt::Key_Return);
    EXPECT_EQ(boxes.texts(), QStringList{"货品编号、助记码、品  名，不能全部为空！"});

    // A lower-case quick code finds the same two FYZ lines.
    dialog.searchBox(1)->setText(QStringLiteral("fyz"));
    press(dialog.searchBox(1), Qt::Key_Return);
    ASSERT_EQ(dialog.found().recordCount(), 2);
    QTableView *view = dialog.grid()->view();
    // Row 0 is ticked by the search; Space ticks row 1 as well, so Enter adds both, and CS0002's
    // line lands second.
    ASSERT_TRUE(dialog.found().moveTo(1));
    press(view, Qt::Key_Space);
    press(view, Qt::Key_Enter);
    ASSERT_EQ(target->recordCount(), 2);
    EXPECT_EQ(valueOf(*target, 1, "SRCNO").toString(), QStringLiteral("CS0002"));
    EXPECT_EQ(dialog.found().recordCount(), 0);
}

// The shot shows the two FYZ lines found, with the first ticked.
TEST_F(ReferByItemTest, Screenshot)
{
    seedReceipts();
    ReferByItemDialog dialog(*session, kReceiptsToRequisition, nullptr);
    dialog.setSearch({"", "FYZ", ""});
    ASSERT_TRUE(dialog.search().ok());
    dialog.show();
    QApplication::processEvents();
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(dialog.grab().save(folder.filePath(QStringLiteral("refer_by_item.png"))));
}

} // namespace
} // namespace qv::client::test
