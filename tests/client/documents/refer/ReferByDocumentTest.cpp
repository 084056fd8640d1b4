// The reference dialog by document: which source documents and lines it
// offers, what "确定" copies into the drawing document, and the keys.
#include "ReferFixture.h"

#include "client/core/views/DbGrid.h"
#include "client/documents/ReferByDocument.h"

#include <QDateEdit>
#include <QDir>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace qv::client::test {
namespace {

// The three tables are the source header, the source lines and the drawing document's lines.
const ReferTables kRequisitionsToReceipt{QStringLiteral("CGSQZB"), QStringLiteral("CGSQ"), QStringLiteral("CGSH")};

// Collects one field of every row as text; a null value gives an empty string.
QStringList column(DataSet &ds, const QString &field)
{
    QStringList values;
    for (int row = 0; row < ds.recordCount(); ++row)
        values << valueOf(ds, row, field).toString();
    return values;
}

// Space is sent with the text " ", as a real key press would carry it; the other keys are sent
// with no text.
void press(QWidget *target, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &down);
}

// The caption follows the source header table, whatever its case, as "cgshzb" shows; CGSQZB gets
// "ReferBaseFrm".
TEST(ReferCaption, FollowsTheSourceTable)
{
    const struct {
        const char *table;
        const char *caption;
    } cases[] = {
        {"CGSHZB", "引用采购入库单"}, {"XSKDZB", "引用销售出库单"}, {"LLZB", "引用领料单"},   {"XSDDZB", "引用销售订单"},
        {"SC_CGJHZB", "引用采购计划"}, {"CGSQZB", "ReferBaseFrm"},   {"cgshzb", "引用采购入库单"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(referCaption(QString::fromLatin1(c.table)), QString::fromUtf8(c.caption)) << c.table;
}

class ReferByDocumentTest : public ReferTest {};

TEST_F(ReferByDocumentTest, OffersAuditedSourcesOfTheRangeAndCopiesTheMarkedLinesWhole)
{
    const QDateTime now = todayAt(15); // later in the day than midnight: still today
    // CQ0001 is the only requisition that is both audited and in the range, and it has two lines.
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, now, {{1, 10, 1.2}, {9, 5, 22}}});
    seed({"CGSQZB", "CGSQ", 2, "CQ0002", 0, now, {{3, 7, 1}}});                    // a draft
    seed({"CGSQZB", "CGSQ", 3, "CQ0003", 2, now, {{4, 7, 0.6}}});                  // past the first level
    seed({"CGSQZB", "CGSQ", 4, "CQ0004", 1, now.addDays(-10), {{5, 2, 2.5}}});    // before the range
    seed({"CGSQZB", "CGSQ", 5, "CQ0005", 1, now.addDays(-1), {{6, 4, 2.8}}});     // yesterday
    // A saved receipt drew 6 of the first line: 4 are left, and it is offered.
    seed({"CGSHZB", "CGSH", 11, "CS0001", 0, now, {{1, 6, 1.2, "CQ0001", 1}}});

    auto target = openLines(QStringLiteral("pCgsh"), QStringLiteral("CGSH"));
    ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, target.get());
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ReferBaseFrm"));
    // Only CQ0005 and CQ0001 pass, the older first; the draft, the level-2 one and the one ten
    // days old are left out.
    EXPECT_EQ(column(dialog.documents(), QStringLiteral("DJBH")), (QStringList{"CQ0005", "CQ0001"}));
    EXPECT_EQ(column(dialog.documents(), QStringLiteral("Sel")), (QStringList{"false", "false"}));
    // The lines of both documents are listed together, CQ0001's two before CQ0005's one, although
    // the documents are listed the other way round.
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("aBH")), (QStringList{"0001", "0009", "0006"}));
    // HaverefSL holds what was already drawn: 6 for the line CS0001 drew, and empty for lines
    // nothing drew.
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("HaverefSL")), (QStringList{"6", "", ""}));
    EXPECT_EQ(dialog.markedCount(), 0);
    // Moving among the documents moves the lines to the document's first.
    ASSERT_TRUE(dialog.documents().moveTo(0));
    // Document row 0 is CQ0005, whose only line is row 2 of the lines.
    EXPECT_EQ(dialog.lines().recNo(), 2);
    ASSERT_TRUE(dialog.documents().moveTo(1));
    EXPECT_EQ(dialog.lines().recNo(), 0);
    // "全选" ticks every document and marks every line, and clears them again.
    dialog.tickAll(true);
    // Three lines are marked: two from CQ0001 and one from CQ0005.
    EXPECT_EQ(dialog.markedCount(), 3);
    dialog.tickAll(false);
    EXPECT_EQ(dialog.markedCount(), 0);

    // Ticking marks every line of the document; ticking again clears them.
    ASSERT_TRUE(dialog.toggleDocument(0));
    // Ticking document 0 (CQ0005) marks only its line, row 2, with "√".
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("Mark")), (QStringList{"", "", "√"}));
    ASSERT_TRUE(dialog.toggleDocument(0));
    ASSERT_TRUE(dialog.toggleDocument(1));
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("Mark")), (QStringList{"√", "√", ""}));

    // Only CQ0001's two marked lines are copied, each with its source number and line number.
    const DataResult<int> taken = dialog.takeMarked();
    ASSERT_TRUE(taken.ok()) << taken.error.toStdString();
    EXPECT_EQ(taken.value, 2);
    DataSet &lines = *target;
    ASSERT_EQ(lines.recordCount(), 2);
    const struct {
        const char *code;
        qint64 item;
        double quantity; // the whole source quantity, not the 4 left
        double price;
        int sourceLine;
    } expected[] = {{"0001", 1, 10, 1.2, 1}, {"0009", 9, 5, 22, 2}};
    for (int row = 0; row < 2; ++row) {
        const auto &e = expected[row];
        EXPECT_EQ(valueOf(lines, row, "aBH").toString(), QString::fromLatin1(e.code));
        EXPECT_EQ(valueOf(lines, row, "HPID").toLongLong(), e.item);
        EXPECT_DOUBLE_EQ(valueOf(lines, row, "SL").toDouble(), e.quantity);
        EXPECT_DOUBLE_EQ(valueOf(lines, row, "DJ").toDouble(), e.price);
        EXPECT_EQ(valueOf(lines, row, "SRCNO").toString(), QStringLiteral("CQ0001"));
        EXPECT_EQ(valueOf(lines, row, "SRCSEQ").toInt(), e.sourceLine);
    }
    // After the copy, the target's cursor rests on its first row.
    EXPECT_EQ(lines.recNo(), 0);
    // What was taken leaves the list, so a second "确定" adds nothing.
    EXPECT_EQ(dialog.lines().recordCount(), 0);
    EXPECT_EQ(dialog.takeMarked().value, 0);
    EXPECT_EQ(lines.recordCount(), 2);

    // The range moved back lists the older document too.
    dialog.setDateRange(QDate::currentDate().addDays(-10), QDate::currentDate());
    // setDateRange alone does not reload; refresh() lists the documents again.
    ASSERT_TRUE(dialog.refresh());
    // CQ0004, ten days old, now falls inside the range and is listed first.
    EXPECT_EQ(column(dialog.documents(), QStringLiteral("DJBH")), (QStringList{"CQ0004", "CQ0005", "CQ0001"}));
}

TEST_F(ReferByDocumentTest, SavedLinesReduceWhatIsOfferedUntilNothingIsLeft)
{
    const QDateTime now = todayAt(9);
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, now, {{1, 10, 1.2}, {2, 3, 0.5}}});
    // Each call opens a fresh dialog with no target; it returns the document numbers, and each
    // line as "HH:HaverefSL".
    auto offered = [&] {
        ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, nullptr);
        EXPECT_TRUE(dialog.load()) << dialog.lastError().toStdString();
        QStringList lines;
        for (int row = 0; row < dialog.lines().recordCount(); ++row)
            lines << valueOf(dialog.lines(), row, "HH").toString() + u':'
                         + valueOf(dialog.lines(), row, "HaverefSL").toString();
        return QStringList{column(dialog.documents(), QStringLiteral("DJBH")).join(u','), lines.join(u',')};
    };
    // Both lines are offered, and neither has anything drawn yet.
    EXPECT_EQ(offered(), (QStringList{"CQ0001", "1:,2:"}));

    // A receipt takes line 2 through the dialog and is saved: line 2 is gone.
    auto receipt = openLines(QStringLiteral("pCgsh"), QStringLiteral("CGSH"));
    {
        ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, receipt.get());
        ASSERT_TRUE(dialog.load());
        ASSERT_TRUE(dialog.toggleDocument(0));
        ASSERT_EQ(dialog.takeMarked().value, 2);
        ASSERT_TRUE(receipt->moveTo(0));
        ASSERT_TRUE(receipt->remove()); // the clerk keeps only line 2
    }
    // The remaining line is saved as receipt 11, CS0001.
    saveLines(*receipt, 11, QStringLiteral("CS0001"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from CGSH where SRCNO='CQ0001' and SRCSEQ=2 and SL=3")), 1);
    EXPECT_EQ(offered(), (QStringList{"CQ0001", "1:"}));

    // 6 of line 1 received: still offered with 6 drawn; 4 more and nothing is left.
    seed({"CGSHZB", "CGSH", 12, "CS0002", 0, now, {{1, 6, 1.2, "CQ0001", 1}}});
    EXPECT_EQ(offered(), (QStringList{"CQ0001", "1:6"}));
    seed({"CGSHZB", "CGSH", 13, "CS0003", 0, now, {{1, 4, 1.2, "CQ0001", 1}}});
    // With all 10 drawn, the requisition has no open line and drops out of the list.
    EXPECT_EQ(offered(), (QStringList{"", ""}));
}

TEST_F(ReferByDocumentTest, ALineLeftOpenIsOfferedWhenAnotherWasDrawnBeyondItsQuantity)
{
    // The document's total is drawn (15 of 10 + 5), yet line 2 has all of its 5 left.
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, todayAt(9), {{1, 10, 1.2}, {2, 5, 0.5}}});
    seed({"CGSHZB", "CGSH", 11, "CS0001", 0, todayAt(9), {{1, 10, 1.2, "CQ0001", 1}, {1, 5, 1.2, "CQ0001", 1}}});
    ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, nullptr);
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    EXPECT_EQ(column(dialog.documents(), QStringLiteral("DJBH")), QStringList{"CQ0001"});
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("HH")), QStringList{"2"});
}

TEST_F(ReferByDocumentTest, SpaceTicksAndEnterTakesTheReturnsOfARequisition)
{
    // Returns draw from requisitions: the same dialog on LLZB/LL into TL.
    seed({"LLZB", "LL", 1, "LL0001", 1, todayAt(10), {{11, 2, 4.5}}, "YGID, CKID", "3, 1"});
    seed({"LLZB", "LL", 2, "LL0002", 1, todayAt(11), {{12, 1, 2.5}}, "YGID, CKID", "3, 1"});
    // Return lines (TL) draw from the requisition tables LLZB/LL.
    auto target = openLines(QStringLiteral("pTl"), QStringLiteral("TL"));
    ReferByDocumentDialog dialog(*session, {QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL")},
                                 target.get());
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("引用领料单"));
    QTableView *view = dialog.documentGrid()->view();
    // Row 1 is LL0002, the later of the two, on the same day.
    ASSERT_TRUE(dialog.documents().moveTo(1));
    // Space on the grid ticks the current document, which marks its one line, row 1 of the lines.
    press(view, Qt::Key_Space);
    EXPECT_EQ(column(dialog.lines(), QStringLiteral("Mark")), (QStringList{"", "√"}));
    // Return on the grid takes the marked line into the return.
    press(view, Qt::Key_Return);
    ASSERT_EQ(target->recordCount(), 1);
    EXPECT_EQ(valueOf(*target, 0, "aBH").toString(), QStringLiteral("0012"));
    EXPECT_EQ(valueOf(*target, 0, "SRCNO").toString(), QStringLiteral("LL0002"));
    EXPECT_EQ(valueOf(*target, 0, "SRCSEQ").toInt(), 1);

    // Enter in a date box lists the range again: an older requisition appears.
    seed({"LLZB", "LL", 3, "LL0003", 1, todayAt(10).addDays(-5), {{13, 4, 0.3}}, "YGID, CKID", "3, 1"});
    // The first QDateEdit found is taken as the start of the range.
    auto *from = dialog.findChild<QDateEdit *>();
    ASSERT_NE(from, nullptr);
    from->setDate(QDate::currentDate().addDays(-5));
    // LL0003, five days old, is listed first; LL0001, already taken from, stays listed.
    press(from, Qt::Key_Return);
    EXPECT_EQ(column(dialog.documents(), QStringLiteral("DJBH")), (QStringList{"LL0003", "LL0001", "LL0002"}));
}

TEST_F(ReferByDocumentTest, ALineWhoseItemIsGoneIsRefusedAndTheListKept)
{
    // Item 999 is not in the item table.
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, todayAt(9), {{1, 10, 1.2}, {999, 3, 5}}});
    auto target = openLines(QStringLiteral("pCgsh"), QStringLiteral("CGSH"));
    ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, target.get());
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    ASSERT_TRUE(dialog.toggleDocument(0));
    const DataResult<int> taken = dialog.takeMarked();
    // The error names the document and line whose item is missing.
    EXPECT_EQ(taken.error, QStringLiteral("单据CQ0001第2行的货品已不存在"));
    // The line copied before the refusal stays in the target, the target is left out of edit mode,
    // and both marks are kept.
    ASSERT_EQ(target->recordCount(), 1);
    EXPECT_EQ(valueOf(*target, 0, "aBH").toString(), QStringLiteral("0001"));
    EXPECT_FALSE(target->isEditing());
    EXPECT_EQ(dialog.markedCount(), 2);
}

TEST_F(ReferByDocumentTest, OneClickOnTheBoxTicksTheDocumentOnce)
{
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, todayAt(9), {{1, 10, 1.2}}});
    ReferByDocumentDialog dialog(*session, kRequisitionsToReceipt, nullptr);
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    dialog.show();
    QApplication::processEvents();
    QTableView *view = dialog.documentGrid()->view();
    // Sel is the tick-box column of the document grid.
    const QModelIndex box = view->model()->index(0, dialog.documentGrid()->columnOf(QStringLiteral("Sel")));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(box).center());
    // A single click ticks the box once; the document is ticked and its one line marked.
    EXPECT_TRUE(valueOf(dialog.documents(), 0, "Sel").toBool());
    EXPECT_EQ(dialog.markedCount(), 1);
    // A click elsewhere on the row only moves there.
    const QModelIndex number = view->model()->index(0, dialog.documentGrid()->columnOf(QStringLiteral("DJBH")));
    // A click on the DJBH cell leaves the count at 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(number).center());
    EXPECT_EQ(dialog.markedCount(), 1);
}

TEST_F(ReferByDocumentTest, Screenshot)
{
    // Two receipts for requisitions, from different suppliers.
    seed({"CGSHZB", "CGSH", 1, "CS0001", 1, todayAt(9), {{9, 20, 22}, {28, 2, 380}, {41, 5, 25}}, "GYSID, CKID", "1, 1"});
    seed({"CGSHZB", "CGSH", 2, "CS0002", 1, todayAt(14), {{1, 100, 1.2}}, "GYSID, CKID", "2, 1"});
    // LL0001 draws 4 of CS0001's first line, so the shot shows a quantity already drawn.
    seed({"LLZB", "LL", 3, "LL0001", 1, todayAt(15), {{9, 4, 22, "CS0001", 1}}, "YGID, CKID", "3, 1"});
    auto target = openLines(QStringLiteral("pLl"), QStringLiteral("LL"));
    ReferByDocumentDialog dialog(*session, {QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("LL")},
                                 target.get());
    ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
    // Ticking the first document before the shot shows marked lines.
    ASSERT_TRUE(dialog.toggleDocument(0));
    dialog.show();
    QApplication::processEvents();
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(dialog.grab().save(folder.filePath(QStringLiteral("refer_by_document.png"))));
}

} // namespace
} // namespace qv::client::test
