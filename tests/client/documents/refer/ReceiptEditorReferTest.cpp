// A purchase receipt in its real editor draws the lines of an audited
// purchase requisition through the reference dialog: the editor's item
// look-up fills each line, the saved lines name their source, and what they
// drew is no longer offered.
#include "ReferFixture.h"

#include "client/documents/PurchaseReceipt.h"
#include "client/documents/ReferByDocument.h"

namespace qv::client::test {
namespace {

class ReceiptEditorReferTest : public ReferTest {};

TEST_F(ReceiptEditorReferTest, DrawnLinesAreSavedWithTheirSourceAndNoLongerOffered)
{
    // One audit level is set, and the requisition below is seeded at level 1.
    session->rights().company.auditLevels = 1;
    session->rights().company.numberOnFirstSave = false;
    // Requisition CQ0001 has two lines: item 1, 10 at 1.5, and item 28, 2 at 399.
    seed({"CGSQZB", "CGSQ", 1, "CQ0001", 1, todayAt(9), {{1, 10, 1.5}, {28, 2, 399}}});

    TData &tdata = data();
    DataSet *headers = tdata.dataSet(u"Cgshzb");
    // The condition matches no header, so the editor starts on an empty set rather than an
    // existing receipt.
    ASSERT_TRUE(tdata.runSql(headers, PurchaseReceipt::headerQuery(QStringLiteral(" where Z.ID = -1")), true))
        << tdata.lastError().toStdString();
    PurchaseReceipt receipt(*session);
    // The edit mode is set before load().
    receipt.settings().editMode = QStringLiteral("A");
    receipt.setDataSets(headers, tdata.dataSet(u"Cgsh"));
    const LoadResult loaded = receipt.load();
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    DataSet &header = *receipt.header();
    // The header may already be editing after load(), so edit() is called only when it is not.
    if (!header.isEditing()) {
        ASSERT_TRUE(header.edit());
    }
    // Supplier 1, with its name read from GYS, a clerk and warehouse 1 are filled in before any
    // line is drawn.
    header.fieldByName(u"GYSID")->setValue(1);
    header.fieldByName(u"aGYSMC")->setValue(tdata.queryValue(QStringLiteral("select MC from GYS where ID = 1")).value);
    header.fieldByName(u"YWY")->setValue(QStringLiteral("赵磊"));
    header.fieldByName(u"CKID")->setValue(1);

    // The watcher collects the texts of any message boxes; a failed save reports them, joined by
    // '|'.
    MessageBoxWatcher boxes;
    {
        // The dialog lives only in this block, so it is destroyed before the receipt is saved; its
        // target is the editor's own line set.
        ReferByDocumentDialog dialog(*session, {QStringLiteral("CGSQZB"), QStringLiteral("CGSQ"), QStringLiteral("CGSH")},
                                     receipt.lines(), &receipt);
        ASSERT_TRUE(dialog.load()) << dialog.lastError().toStdString();
        ASSERT_EQ(dialog.documents().recordCount(), 1);
        ASSERT_TRUE(dialog.toggleDocument(0));
        // takeMarked() returns how many lines were copied: the two lines of the one ticked
        // requisition.
        const DataResult<int> taken = dialog.takeMarked();
        ASSERT_TRUE(taken.ok()) << taken.error.toStdString();
        EXPECT_EQ(taken.value, 2);
    }
    ASSERT_TRUE(receipt.save()) << boxes.texts().join(u'|').toStdString();
    const qint64 id = header.fieldByName(u"ID")->asInteger();
    // HP is joined to read back the item name, and HH orders the rows to match the expected list.
    const auto saved = tdata.selectRows(QStringLiteral("select HPID, SL, DJ, SRCNO, SRCSEQ, aPM from CGSH M left join "
                                                       "(select ID, PM as aPM from HP) H on M.HPID=H.ID where ZBID = ")
                                        + QString::number(id) + QStringLiteral(" order by HH"));
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    ASSERT_EQ(saved.value.size(), 2) << "the editor's blank lines are not saved";
    // Each expected row reads: item, quantity, price, source number, source line and item name.
    const QVariantList expected[] = {{1, 10, 1.5, QStringLiteral("CQ0001"), 1, QStringLiteral("中性笔")},
                                     {28, 2, 399, QStringLiteral("CQ0001"), 2, QStringLiteral("硒鼓")}};
    for (int row = 0; row < 2; ++row) {
        const QVariantList &got = saved.value.at(row);
        EXPECT_EQ(got.value(0).toLongLong(), expected[row].value(0).toLongLong());
        EXPECT_DOUBLE_EQ(got.value(1).toDouble(), expected[row].value(1).toDouble());
        EXPECT_DOUBLE_EQ(got.value(2).toDouble(), expected[row].value(2).toDouble()) << "the source's price, not the item's";
        EXPECT_EQ(got.value(3).toString(), expected[row].value(3).toString());
        EXPECT_EQ(got.value(4).toInt(), expected[row].value(4).toInt());
        EXPECT_EQ(got.value(5).toString(), expected[row].value(5).toString());
    }

    // A fresh dialog with no target lists only what is left; both lines were drawn in full, so
    // neither the requisition nor any line remains.
    ReferByDocumentDialog again(*session, {QStringLiteral("CGSQZB"), QStringLiteral("CGSQ"), QStringLiteral("CGSH")}, nullptr);
    ASSERT_TRUE(again.load()) << again.lastError().toStdString();
    EXPECT_EQ(again.documents().recordCount(), 0);
    EXPECT_EQ(again.lines().recordCount(), 0);
}

} // namespace
} // namespace qv::client::test
