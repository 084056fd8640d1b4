// The document editor's edges on purchase receipts: what a save refuses or
// drops, audit levels, the Enter walk of the line grid, and a header the
// server refuses, which leaves no lines behind and all of them in the dump.
#include "ReceiptFixture.h"

#include "client/core/dataset/CdsFile.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/LineGridAmounts.h"

#include <QFile>
#include <QTableView>
#include <QTest>

namespace qv::client::test {
namespace {

using EditorEdgeTest = ReceiptTest;

TEST_F(EditorEdgeTest, EmptyDocumentIsRefusedAndBlankLinesAreDropped)
{
    // boxes collects the message boxes the editor raises during this test; texts() and seen() read
    // them back after each call.
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    const QString number = receipt->header()->fieldByName(u"DJBH")->asString();

    // Fifteen blank lines are no document.
    boxes.expect();
    // The count by DJBH is taken after the refusal, so a header row written despite the empty
    // detail would show up here as 1.
    EXPECT_FALSE(receipt->save());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("单据明细为空，不能保存！")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt(), 0);

    // The refused save still strips the blank lines, so the set starts the second part with no
    // rows, and the loop below inserts rows 0 to 2 again.
    EXPECT_TRUE(receipt->lines()->isEmpty()) << "the blank lines are gone";

    // Lines 1 and 3 filled, 2 blank, and a half-entered last line without an
    // item: saved as two lines numbered 1 and 2, without a word.
    boxes.clear();
    // Three calls give rows 0, 1 and 2, and row 1 stays blank between the two filled lines.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(receipt->insertLine());
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("2"));
    enterLine(*receipt, 2, demo.itemCodes.at(1), QStringLiteral("3"), QStringLiteral("4"));
    DataSet &lines = *receipt->lines();
    // The appended fourth row has only BZ set, so it has text but no item, and the save must drop
    // it silently instead of refusing.
    ASSERT_TRUE(lines.append());
    lines.fieldByName(u"BZ")->setValue(QStringLiteral("half"));
    ASSERT_TRUE(receipt->save()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.seen().isEmpty());
    const qint64 id = receipt->header()->fieldByName(u"ID")->asInteger();
    // Ordered by HH, the stored lines must be numbered 1 and 2 although they sat in grid rows 0
    // and 2, with HPID keeping their order: itemIds 0, then 1.
    const auto stored = rows(QStringLiteral("select HH, HPID from CGSH where ZBID = ") + QString::number(id)
                             + QStringLiteral(" order by HH"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).value(0).toInt(), 1);
    EXPECT_EQ(stored.at(0).value(1).toLongLong(), demo.itemIds.at(0));
    EXPECT_EQ(stored.at(1).value(0).toInt(), 2);
    EXPECT_EQ(stored.at(1).value(1).toLongLong(), demo.itemIds.at(1));
}

TEST_F(EditorEdgeTest, MissingHeaderFieldStopsTheSave)
{
    // Each case blanks one header field that fillHeader set. CKID is cleared with 0 rather than an
    // empty string, and its message has no quotes, unlike the other two.
    const struct {
        const char *field;
        QVariant empty;
        const char *message;
    } cases[] = {
        {"YWY", QString(), "'业务员'未录入, 请继续录入!"},
        {"aGYSMC", QString(), "'供应商'未录入, 请继续录入!"},
        {"CKID", 0, "仓库未录入, 请继续录入!"},
    };
    // Every case opens its own receipt and watcher, so a box or a field value from one case cannot
    // reach the next.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        MessageBoxWatcher boxes;
        auto receipt = openNewReceipt();
        fillHeader(*receipt);
        // The field is cleared after fillHeader and before the line is entered, so this one field
        // is the only gap in an otherwise complete document.
        receipt->header()->fieldByName(QString::fromLatin1(c.field))->setValue(c.empty);
        enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("2"));
        boxes.expect();
        EXPECT_FALSE(receipt->save());
        ASSERT_EQ(boxes.seen().size(), 1);
        EXPECT_EQ(boxes.seen().first().title, QStringLiteral("录入错误"));
        EXPECT_EQ(boxes.seen().first().text, QString::fromUtf8(c.message));
        // canSave staying true shows the refusal leaves the document open for editing rather than
        // discarding it.
        EXPECT_TRUE(receipt->canSave()) << "the document stays to be completed";
        const QString number = receipt->header()->fieldByName(u"DJBH")->asString();
        EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt(), 0);
    }
}

TEST_F(EditorEdgeTest, UnknownItemCodeIsCleared)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    boxes.expect();
    // setCell goes through the grid model, so the unknown code gets the same check as typed text:
    // one box, then an empty aBH cell.
    setCell(*receipt, 0, QStringLiteral("aBH"), QStringLiteral("NO-SUCH-ITEM"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该货品不存在！")});
    EXPECT_TRUE(cell(*receipt->lines(), 0, QStringLiteral("aBH")).isEmpty());
}

TEST_F(EditorEdgeTest, InvoiceTypeAndDiscountReachTheLines)
{
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("10"), QStringLiteral("10"));
    DataSet &lines = *receipt->lines();
    EXPECT_DOUBLE_EQ(cell(lines, 0, QStringLiteral("NSL")).toDouble(), 0.0) << "收据 carries no tax";
    // Setting the text aFPLX must also set the numeric FPLX to 3 and push NSL 17 into the line
    // already entered. The expected cJE of 117 is that line's 10 × 10 = 100 times 1.17.
    receipt->header()->fieldByName(u"aFPLX")->setValue(QStringLiteral("增值税发票"));
    EXPECT_EQ(receipt->header()->fieldByName(u"FPLX")->asInteger(), 3);
    EXPECT_DOUBLE_EQ(cell(lines, 0, QStringLiteral("NSL")).toDouble(), 17.0);
    EXPECT_NEAR(cell(lines, 0, QStringLiteral("cJE")).toDouble(), 117.0, 1e-9);

    // 0.88 in the header: existing lines take 0.9, a new line the header's own 0.88.
    receipt->header()->fieldByName(u"NZK")->setValue(0.88);
    // applyHeaderDiscount carries the header NZK into the lines already there, which end at 0.9
    // here. A line inserted afterwards takes 0.88 and the NSL of 17 unchanged.
    receipt->applyHeaderDiscount();
    EXPECT_DOUBLE_EQ(cell(lines, 0, QStringLiteral("NZK")).toDouble(), 0.9);
    ASSERT_TRUE(receipt->insertLine());
    EXPECT_DOUBLE_EQ(cell(lines, lines.recordCount() - 1, QStringLiteral("NZK")).toDouble(), 0.88);
    EXPECT_DOUBLE_EQ(cell(lines, lines.recordCount() - 1, QStringLiteral("NSL")).toDouble(), 17.0);
}

// auditLevels is changed on the session rights before openNewReceipt, so the receipt opens under
// two levels. SetUp puts it back to 1 for the next test.
TEST_F(EditorEdgeTest, TwoAuditLevelsPostOnlyAtTheSecond)
{
    MessageBoxWatcher boxes;
    session->rights().company.auditLevels = 2;
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("2"), QStringLiteral("3"));
    ASSERT_TRUE(receipt->save());
    const QString number = receipt->header()->fieldByName(u"DJBH")->asString();
    // The document has one line, so a posting shows in this count as exactly 1.
    const QString ledger = QStringLiteral("select count(*) from Inv_ItemList where DJBH = '") + number + u'\'';
    EXPECT_EQ(receipt->auditCaption(), QStringLiteral("一审"));

    // First level: the status stays 草稿 and the caption moves to 二审 with nothing posted, yet aDel
    // and aInsert are already disabled.
    ASSERT_TRUE(receipt->audit(false));
    EXPECT_EQ(receipt->statusText(), QStringLiteral("草稿"));
    EXPECT_EQ(receipt->auditCaption(), QStringLiteral("二审"));
    EXPECT_EQ(value(ledger).toInt(), 0) << "the first level posts nothing";
    EXPECT_FALSE(receipt->actions().action(u"aDel")->isEnabled());
    EXPECT_FALSE(receipt->actions().action(u"aInsert")->isEnabled());

    // The second level posts and sets 已审核 while the caption stays 二审. A third audit call is then
    // refused with one box.
    ASSERT_TRUE(receipt->audit(false));
    EXPECT_EQ(receipt->statusText(), QStringLiteral("已审核"));
    EXPECT_EQ(receipt->auditCaption(), QStringLiteral("二审"));
    EXPECT_EQ(value(ledger).toInt(), 1);
    boxes.expect();
    EXPECT_FALSE(receipt->audit(false));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("本单据已经审核")});

    boxes.clear();
    // One box is expected and answered Yes: the confirmation unaudit asks for before it acts.
    boxes.expect(1, QMessageBox::Yes);
    // One unaudit undoes both levels together: the ledger row is gone, uFlag is 0 and the caption
    // is back at 一审.
    ASSERT_TRUE(receipt->unaudit());
    EXPECT_EQ(value(ledger).toInt(), 0);
    EXPECT_EQ(receipt->header()->fieldByName(u"uFlag")->asInteger(), 0);
    EXPECT_EQ(receipt->auditCaption(), QStringLiteral("一审"));
}

TEST_F(EditorEdgeTest, EnterWalksTheLinesAndNeverStopsInTheLastColumn)
{
    auto receipt = openNewReceipt();
    DbGrid *grid = receipt->grid();
    // RECID and HH are hidden first, so Enter has no stop in them and neither appears in the
    // expected order.
    grid->setColumnVisible(QStringLiteral("RECID"), false);
    grid->setColumnVisible(QStringLiteral("HH"), false);
    QTableView *view = grid->view();
    receipt->show();
    view->setFocus();
    DataSet &lines = *receipt->lines();
    const int last = lines.recordCount() - 1;
    const int lastColumn = grid->columnOf(QStringLiteral("BZ"));
    const int code = grid->columnOf(QStringLiteral("aBH"));
    // Both the data set's current record and the view's index are put on the next-to-last row in
    // aBH, so the two agree when the walk starts.
    ASSERT_TRUE(lines.moveTo(last - 1));
    view->setCurrentIndex(grid->model()->index(last - 1, code));

    // From aBH, each Enter goes to SL, DJ, SHDH, QGDH, NZK and NSL, then wraps to aBH of the next
    // row. Round 0 ends on row last. Round 1 starts on the last row and wraps onto a row that
    // Enter itself appends, so the ending row is last + round.
    const QStringList expected{"SL", "DJ", "SHDH", "QGDH", "NZK", "NSL", "aBH"};
    for (int round = 0; round < 2; ++round) {
        for (const QString &field : expected) {
            QTest::keyClick(view, Qt::Key_Return);
            ASSERT_NE(view->currentIndex().column(), lastColumn);
            EXPECT_EQ(view->currentIndex().column(), grid->columnOf(field)) << field.toStdString() << " round " << round;
        }
        EXPECT_EQ(view->currentIndex().row(), last + round) << "past the last column comes the next line";
    }
    EXPECT_EQ(lines.recordCount(), DocumentEditor::kBlankLines + 1) << "Enter on the last line appends one";
    receipt->hide();
}

TEST_F(EditorEdgeTest, HeaderRefusedByTheServerLeavesNoLinesAndDumpsThem)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    // Three lines with the first three demo items, whose HPIDs the dump must list in this order.
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("2"));
    enterLine(*receipt, 1, demo.itemCodes.at(1), QStringLiteral("3"), QStringLiteral("4"));
    enterLine(*receipt, 2, demo.itemCodes.at(2), QStringLiteral("5"), QStringLiteral("6"));
    const QString number = receipt->header()->fieldByName(u"DJBH")->asString();
    const qint64 id = receipt->header()->fieldByName(u"ID")->asInteger();

    // Another clerk's receipt takes the same number and key meanwhile.
    exec(*session, QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, uFlag) values (")
                       + QString::number(id) + QStringLiteral(", '") + number + QStringLiteral("', #2020-01-01#, ")
                       + QString::number(demo.supplierId) + QStringLiteral(", ") + QString::number(demo.warehouseId)
                       + QStringLiteral(", 0)"));
    // The dump file is removed before the save, so the file read afterwards can only have been
    // written by this refused save.
    QFile::remove(receipt->cdsPath());
    boxes.expect();
    // The row just inserted holds this receipt's ID and DJBH, so the server refuses the header
    // insert.
    EXPECT_FALSE(receipt->save());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("主表保存失败！")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSH where ZBID = ") + QString::number(id)).toInt(), 0)
        << "no line of the refused document is on the server";

    QString error;
    const auto dump = CdsFile::read(receipt->cdsPath(), &error);
    ASSERT_TRUE(dump) << error.toStdString();
    int hp = -1;
    // The HPID column is found by name, ignoring case. If several fields match, the last one wins;
    // if none match, hp stays -1 and the ASSERT stops the test.
    for (int i = 0; i < dump->fields.size(); ++i)
        if (dump->fields.at(i).name.compare(u"HPID", Qt::CaseInsensitive) == 0)
            hp = i;
    ASSERT_GE(hp, 0);
    QList<qint64> items;
    // Rows marked Deleted are skipped. The rest must be exactly the three entered lines in order,
    // so any blank line survives in the dump only as a deleted row.
    for (const CdsRow &row : dump->rows)
        if (row.status != CdsRow::Status::Deleted)
            items << row.values.value(hp).toLongLong();
    EXPECT_EQ(items, (QList<qint64>{demo.itemIds.at(0), demo.itemIds.at(1), demo.itemIds.at(2)}));

    // The dump loads back into the lines.
    ASSERT_TRUE(receipt->loadLinesLocally());
    EXPECT_EQ(receipt->lines()->recordCount(), 3);
    // The conflicting header row is removed at the end; the receipt itself never reached the
    // server.
    exec(*session, QStringLiteral("delete from CGSHZB where ID = ") + QString::number(id));
}

TEST(LedgerAmounts, DigitsAndSeparators)
{
    const struct {
        double amount;
        const char *digits;
    } amounts[] = {{1234.56, "123456"}, {0.05, "5"}, {-20, "2000"}, {0, ""}, {0.005, "1"}, {10.1, "1010"}};
    for (const auto &a : amounts)
        EXPECT_EQ(LedgerAmountDelegate::digitsOf(a.amount), QString::fromLatin1(a.digits)) << a.amount;
    // Cents parted in red; yuan in threes in green.
    const QList<QColor> left{Qt::lightGray, Qt::red, Qt::lightGray, Qt::lightGray, Qt::darkGreen,
                             Qt::lightGray, Qt::lightGray, Qt::darkGreen};
    // Positions count from 1 and read left at position - 1, so position 2 is red, positions 5 and
    // 8 dark green, and all others light gray.
    for (int position = 1; position <= left.size(); ++position)
        EXPECT_EQ(LedgerAmountDelegate::separatorLeftOf(position), left.at(position - 1)) << position;
}

} // namespace
} // namespace qv::client::test
