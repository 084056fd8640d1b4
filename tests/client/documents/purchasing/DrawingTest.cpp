// Documents drawing lines from others in the real editors: a requisition from
// a purchase receipt raises and lowers the receipt row's RefSL with its audit,
// a return from a requisition posts "TL" rows, and the dialogs offer only
// what is left to draw.
#include "PurchasingFixture.h"

#include "MessageBoxWatcher.h"

#include "client/documents/ReferByDocument.h"
#include "client/documents/ReferByItem.h"
#include "client/documents/RequisitionReturn.h"

namespace qv::client::test {
namespace {

class DrawingTest : public PurchasingTest {
protected:
    // Scans the rows in order and returns the first whose cell text equals the given text exactly,
    // or -1 when none matches or the data set is empty; callers assert the result is not negative
    // before using it.
    static int rowWith(DataSet &ds, const QString &field, const QString &text)
    {
        for (int row = 0; row < ds.recordCount(); ++row)
            if (cell(ds, row, field) == text)
                return row;
        return -1;
    }
    // Reads the stock row's RefSL for one document number and line (HH); the number is placed
    // inside quotes in the SQL text.
    double refSL(const QString &number, int line)
    {
        return value(QStringLiteral("select RefSL from Inv_ItemList where DJBH = '") + number
                     + QStringLiteral("' and HH = ") + QString::number(line))
            .toDouble();
    }
    // Opens a blank return over the "Tlzb" and "Tl" data sets and fills in the date (at 11:00),
    // employee and warehouse, so a drawing dialog has a header to write against.
    std::unique_ptr<RequisitionReturn> newReturn(const QDate &date)
    {
        auto doc = openNew<RequisitionReturn>(QStringLiteral("Tlzb"), QStringLiteral("Tl"));
        setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(date, QTime(11, 0))},
                         {QStringLiteral("JSR"), demo.employee},
                         {QStringLiteral("CKID"), demo.warehouseId}});
        return doc;
    }
};

TEST_F(DrawingTest, RequisitionDrawnFromReceiptRaisesAndLowersItsRefSL)
{
    MessageBoxWatcher boxes;
    const QDate today = QDate::currentDate();
    // Two receipts of different items, 10 of the FIFO item and 6 of the plain one: the dialog
    // should list both, and the unchosen receipt's RefSL is the control that must stay 0.
    const QString chosen = receive(today, demo.fifoItem, 10, 5);
    const QString other = receive(today, demo.plainItem, 6, 7.5);

    auto doc = openNew<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"));
    setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(today, QTime(12, 0))},
                     {QStringLiteral("JSR"), demo.employee},
                     {QStringLiteral("CKID"), demo.warehouseId}});
    {
        // The dialog's three names give the source header table, the source line table and the
        // target kind; drawn lines go into doc->lines().
        ReferByDocumentDialog dialog(*session, {QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("LL")},
                                     doc->lines(), doc.get());
        ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
        ASSERT_EQ(dialog.documents().recordCount(), 2);
        const int row = rowWith(dialog.documents(), QStringLiteral("DJBH"), chosen);
        ASSERT_GE(row, 0);
        // Only the chosen receipt is ticked, so takeMarked reports one document taken.
        ASSERT_TRUE(dialog.toggleDocument(row));
        const auto taken = dialog.takeMarked();
        ASSERT_TRUE(taken.ok()) << taken.error.toStdString();
        EXPECT_EQ(taken.value, 1);
    }
    // The line follows the new document's blank lines; only the ticked receipt's line is copied.
    DataSet &lines = *doc->lines();
    QStringList codes;
    for (int row = 0; row < lines.recordCount(); ++row)
        if (!cell(lines, row, QStringLiteral("aBH")).isEmpty())
            codes << cell(lines, row, QStringLiteral("aBH"));
    EXPECT_EQ(codes, QStringList{codeOf(demo.fifoItem)});
    // SRCNO holds the receipt number and SRCSEQ its line, which is how the audit later finds the
    // receipt row to update.
    const int drawnRow = rowWith(lines, QStringLiteral("SRCNO"), chosen);
    ASSERT_GE(drawnRow, 0);
    EXPECT_EQ(cell(lines, drawnRow, QStringLiteral("aBH")), codeOf(demo.fifoItem));
    EXPECT_EQ(cell(lines, drawnRow, QStringLiteral("SL")).toDouble(), 10);
    EXPECT_EQ(cell(lines, drawnRow, QStringLiteral("SRCSEQ")).toInt(), 1);
    // Drawing 4 of the 10 makes the RefSL checks tell the saved quantity apart from the full
    // receipt line.
    ASSERT_TRUE(setCell(*doc, drawnRow, QStringLiteral("SL"), QStringLiteral("4")));
    ASSERT_TRUE(doc->saveRequisition()) << boxes.texts().join(u'|').toStdString();
    const qint64 id = doc->header()->fieldByName(u"ID")->asInteger();
    EXPECT_EQ(rows(QStringLiteral("select SRCNO, SRCSEQ, SL from LL where ZBID = ") + QString::number(id)),
              (QList<QVariantList>{{chosen, 1, 4.0}}));

    // Saving alone leaves RefSL at 0; only the audit adds the drawn 4, and only to the chosen
    // receipt.
    EXPECT_DOUBLE_EQ(refSL(chosen, 1), 0);
    ASSERT_TRUE(doc->audit(false)) << boxes.texts().join(u'|').toStdString();
    EXPECT_DOUBLE_EQ(refSL(chosen, 1), 4);
    EXPECT_DOUBLE_EQ(refSL(other, 1), 0);
    // Unaudit asks for confirmation; answering Yes to any box lets it go through, and RefSL falls
    // back to 0.
    boxes.expectAny(QMessageBox::Yes);
    ASSERT_TRUE(doc->unaudit());
    EXPECT_DOUBLE_EQ(refSL(chosen, 1), 0);

    // The saved line of 4 leaves 6 to draw: the receipt is still offered.
    ReferByDocumentDialog again(*session, {QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), QStringLiteral("LL")},
                                doc->lines(), doc.get());
    ASSERT_TRUE(again.load());
    const int line = rowWith(again.lines(), QStringLiteral("DJBH"), chosen);
    ASSERT_GE(line, 0);
    // HaverefSL is still 4 although RefSL is back to 0, so the dialog counts the saved line
    // itself, not the audited stock field.
    EXPECT_DOUBLE_EQ(again.lines().valueAt(line, *again.lines().fieldByName(u"HaverefSL")).toDouble(), 4);
}

TEST_F(DrawingTest, ReturnDrawnFromRequisitionPostsIntoStock)
{
    MessageBoxWatcher boxes;
    const QDate today = QDate::currentDate();
    // Stock is received the day before so today's requisition of 6 has something to issue; the
    // returned ID is turned into the requisition number that the return's SRCNO must carry.
    receive(today.addDays(-1), demo.plainItem, 10, 7.5);
    const qint64 drawnId = requisition(today, demo.plainItem, 6, true);
    const QString drawn = value(QStringLiteral("select DJBH from LLZB where ID = ") + QString::number(drawnId)).toString();

    auto ret = newReturn(today);
    {
        ReferByItemDialog dialog(*session, {QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL")},
                                 ret->lines(), ret.get());
        // Only the item code is given and the two other criteria are left empty; the single
        // requisition line is the one match.
        dialog.setSearch({codeOf(demo.plainItem), {}, {}});
        const auto found = dialog.search();
        ASSERT_TRUE(found.ok()) << found.error.toStdString();
        ASSERT_EQ(found.value, 1);
        // Returns 2 of the 6 requisitioned, which leaves 6 - 2 = 4 for later dialogs.
        ASSERT_TRUE(dialog.setQuantityToTake(0, 2));
        const auto added = dialog.addToDocument();
        ASSERT_TRUE(added.ok()) << added.error.toStdString();
        EXPECT_EQ(added.value, 1);
    }
    DataSet &lines = *ret->lines();
    const int row = rowWith(lines, QStringLiteral("SRCNO"), drawn);
    ASSERT_GE(row, 0);
    EXPECT_EQ(cell(lines, row, QStringLiteral("SL")).toDouble(), 2);
    // The price 7.5 travels from the receipt through the requisition into the return line.
    EXPECT_DOUBLE_EQ(cell(lines, row, QStringLiteral("DJ")).toDouble(), 7.5);
    EXPECT_EQ(cell(lines, row, QStringLiteral("SRCSEQ")).toInt(), 1);
    ASSERT_TRUE(ret->save()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(ret->audit(false)) << boxes.texts().join(u'|').toStdString();
    const QString number = ret->header()->fieldByName(u"DJBH")->asString();
    EXPECT_TRUE(number.startsWith(u"TL")) << number.toStdString();
    const auto posted = rows(QStringLiteral("select BillType, Flag, SL, DJ, HPID from Inv_ItemList where DJBH = '") + number
                             + u'\'');
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().value(0).toString(), QStringLiteral("TL"));
    // Flag 1 posts the return into stock, the opposite sign of a purchase return's -1.
    EXPECT_EQ(posted.first().value(1).toInt(), 1);
    EXPECT_DOUBLE_EQ(posted.first().value(2).toDouble(), 2);
    EXPECT_DOUBLE_EQ(posted.first().value(3).toDouble(), 7.5);
    EXPECT_EQ(posted.first().value(4).toLongLong(), demo.plainItem);

    // Later dialogs offer the rest of the requisition line; all of it drawn, nothing.
    ReferByItemDialog later(*session, {QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("TL")},
                            ret->lines(), ret.get());
    later.setSearch({codeOf(demo.plainItem), {}, {}});
    ASSERT_TRUE(later.search().ok());
    ASSERT_EQ(later.found().recordCount(), 1);
    EXPECT_DOUBLE_EQ(later.found().valueAt(0, *later.found().fieldByName(u"refSL")).toDouble(), 4);
    // Raising the saved return to all 6 leaves nothing to draw, so the search either fails or
    // finds no rows and the found set is emptied.
    exec(*session, QStringLiteral("update TL set SL = 6"));
    const auto none = later.search();
    EXPECT_TRUE(!none.ok() || none.value == 0);
    EXPECT_EQ(later.found().recordCount(), 0);
}

} // namespace
} // namespace qv::client::test
