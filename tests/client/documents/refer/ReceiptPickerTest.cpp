// The receipt picker of the purchase return: which receipts it lists, the
// lines a choice copies, and the supplier the return takes afterwards.
#include "ReferFixture.h"

#include "client/documents/ReceiptPicker.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace qv::client::test {
namespace {

// Adds one seeding step and two supplier look-ups to the shared fixture.
class ReceiptPickerTest : public ReferTest {
protected:
    // Suppliers 1 and 2 of the demo; the return is dated today.
    void seedReceipts()
    {
        // CS0001 is supplier 1's receipt of today, with two lines; the trailing pair names extra
        // header columns and their values.
        seed({"CGSHZB", "CGSH", 1, "CS0001", 1, todayAt(16), {{9, 10, 22}, {28, 2, 380}}, "GYSID, CKID", "1, 1"});
        // CS0002 is thirty days old, so it sits on the edge of the range.
        seed({"CGSHZB", "CGSH", 2, "CS0002", 1, todayAt(9).addDays(-30), {{1, 5, 1.2}}, "GYSID, CKID", "1, 1"});
        // CS0003 is thirty-one days old, one day past the range.
        seed({"CGSHZB", "CGSH", 3, "CS0003", 1, todayAt(9).addDays(-31), {{2, 5, 0.5}}, "GYSID, CKID", "1, 1"});
        // CS0004 belongs to supplier 2, so a filter on supplier 1 leaves it out.
        seed({"CGSHZB", "CGSH", 4, "CS0004", 1, todayAt(9), {{3, 1, 1}}, "GYSID, CKID", "2, 1"});
        // Both lines of receipt 1 get NSL 17; the copies are later checked to carry it over.
        exec(*session, QStringLiteral("update CGSH set NSL = 17 where ZBID = 1"));
    }
    // Names and codes are read from GYS rather than written into the tests.
    QString supplierName(int id)
    {
        return data().queryValue(QStringLiteral("select MC from GYS where ID = ") + QString::number(id)).value.toString();
    }
    QString supplierCode(int id)
    {
        return data().queryValue(QStringLiteral("select BH from GYS where ID = ") + QString::number(id)).value.toString();
    }
};

TEST_F(ReceiptPickerTest, ListsTheSuppliersReceiptsOfThirtyDaysAndCopiesAllLinesOfTheChosen)
{
    seedReceipts();
    auto target = openLines(QStringLiteral("pCgth"), QStringLiteral("CGTH"));
    ReceiptPicker picker(*session, target.get());
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("选择收货单"));
    // The filter takes the supplier's name and the return's date; the list is the thirty days up
    // to that date.
    picker.setFilter(supplierName(1), QDate::currentDate());
    ASSERT_TRUE(picker.load()) << picker.lastError().toStdString();
    QStringList listed;
    for (int row = 0; row < picker.receipts().recordCount(); ++row)
        listed << valueOf(picker.receipts(), row, "DJBH").toString();
    // The older receipt comes first; CS0003 and CS0004 are left out.
    EXPECT_EQ(listed, (QStringList{"CS0002", "CS0001"}));
    // Down in the search box moves through the receipts; the lines shown follow.
    EXPECT_EQ(picker.lines().recordCount(), 1);
    // Down arrives at the search box, not the grid, yet it moves the receipts from row 0 to row 1,
    // and the lines switch from CS0002's one line to CS0001's two.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(picker.searchBox(), &down);
    EXPECT_EQ(picker.receipts().recNo(), 1);
    EXPECT_EQ(picker.lines().recordCount(), 2);

    // chooseCurrent() copies every line of the current receipt and returns the count, 2.
    const DataResult<int> added = picker.chooseCurrent();
    ASSERT_TRUE(added.ok()) << added.error.toStdString();
    EXPECT_EQ(added.value, 2);
    ASSERT_EQ(target->recordCount(), 2);
    const struct {
        const char *code;
        double quantity;
        double price;
    } expected[] = {{"0009", 10, 22}, {"0028", 2, 380}};
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(valueOf(*target, row, "aBH").toString(), QString::fromLatin1(expected[row].code));
        EXPECT_DOUBLE_EQ(valueOf(*target, row, "SL").toDouble(), expected[row].quantity);
        EXPECT_DOUBLE_EQ(valueOf(*target, row, "DJ").toDouble(), expected[row].price);
        // Each copy keeps the receipt's NSL and gets no SRCNO, so it is not recorded as drawn from
        // the receipt.
        EXPECT_DOUBLE_EQ(valueOf(*target, row, "NSL").toDouble(), 17);
        EXPECT_TRUE(valueOf(*target, row, "SRCNO").toString().isEmpty());
    }
    // Choosing a receipt also records its supplier's code.
    EXPECT_EQ(picker.chosenSupplierCode(), supplierCode(1));
}

TEST_F(ReceiptPickerTest, TheReturnNeedsASupplierAndTakesTheChosenReceiptsSupplier)
{
    seedReceipts();
    // A header is built by hand with only the four fields the return touches; GYSID starts null.
    DataSet header;
    ASSERT_TRUE(header.createDataSet({{QStringLiteral("GYSID"), FieldType::Integer, 0, {}},
                                      {QStringLiteral("aGYSBH"), FieldType::Text, 20, {}},
                                      {QStringLiteral("aGYSMC"), FieldType::Text, 50, {}},
                                      {QStringLiteral("RQ"), FieldType::DateTime, 0, {}}}));
    ASSERT_TRUE(header.append());
    header.fieldByName(u"RQ")->setValue(QDateTime::currentDateTime());
    auto lines = openLines(QStringLiteral("pCgth"), QStringLiteral("CGTH"));

    MessageBoxWatcher boxes;
    boxes.expect();
    // With no supplier, the call returns false after one reminder box, and the picker is not
    // shown.
    EXPECT_FALSE(referReceiptToReturn(*session, header, *lines, nullptr));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen().first().title, QStringLiteral("提醒你"));
    EXPECT_EQ(boxes.seen().first().text, QStringLiteral("请先录入供应商资料。"));

    // Supplier 2's return, its name left out of the filter by the clerk: the
    // picker is told to take supplier 1's receipt, then closed.
    header.fieldByName(u"GYSID")->setValue(2);
    header.fieldByName(u"aGYSBH")->setValue(supplierCode(2));
    // A zero timer fires only once the picker's modal loop is running, so the lambda finds it as
    // the active modal widget and picks CS0001; referReceiptToReturn returns only after reject()
    // closes it.
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<ReceiptPicker *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(picker->receipts().locate(QStringLiteral("DJBH"), {QStringLiteral("CS0001")}));
        EXPECT_EQ(picker->chooseCurrent().value, 2);
        picker->reject();
    });
    EXPECT_TRUE(referReceiptToReturn(*session, header, *lines, nullptr));
    EXPECT_EQ(lines->recordCount(), 2);
    // Although the header named supplier 2, it ends up with the chosen receipt's supplier: code,
    // ID and name.
    EXPECT_EQ(header.fieldByName(u"aGYSBH")->asString(), supplierCode(1));
    EXPECT_EQ(header.fieldByName(u"GYSID")->asInteger(), 1);
    EXPECT_EQ(header.fieldByName(u"aGYSMC")->asString(), supplierName(1));
}

// The picker is shown and drawn, then grabbed into the screenshot folder; mkpath creates the
// folder if it is missing.
TEST_F(ReceiptPickerTest, Screenshot)
{
    seedReceipts();
    ReceiptPicker picker(*session, nullptr);
    picker.setFilter(supplierName(1), QDate::currentDate());
    ASSERT_TRUE(picker.load()) << picker.lastError().toStdString();
    picker.show();
    QApplication::processEvents();
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    EXPECT_TRUE(picker.grab().save(folder.filePath(QStringLiteral("receipt_picker.png"))));
}

} // namespace
} // namespace qv::client::test
