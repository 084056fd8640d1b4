// The item picker against the real server: the stock of the current item
// per warehouse counts every movement of the server's day, whatever its time,
// and nothing later; chosen items become document lines; items out of use
// are not offered.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/ItemPicker.h"
#include "client/masterdata/ItemPictures.h"
#include "client/masterdata/MasterData.h"

#include <QBuffer>
#include <QDate>
#include <QTemporaryDir>

namespace qv::client::test {
namespace {

class ItemPickerTest : public LoggedInShellTest {
protected:
    // Maps each stock row's warehouse name (mc) to its quantity (qty), so the test compares the
    // whole table at once.
    QMap<QString, double> stockOf(ItemPicker &picker)
    {
        QMap<QString, double> stock;
        DataSet &ds = picker.stock();
        for (int r = 0; r < ds.recordCount(); ++r)
            stock.insert(ds.valueAt(r, *ds.fieldByName(u"mc")).toString(), ds.valueAt(r, *ds.fieldByName(u"qty")).toDouble());
        return stock;
    }

};

TEST_F(ItemPickerTest, StockCountsTheWholeServerDayPerWarehouse)
{
    // The server's date, not the client clock, decides what counts as today.
    const auto todayText = session->data().serverDate();
    ASSERT_TRUE(todayText.ok()) << todayText.error.toStdString();
    const QDate today = QDate::fromString(todayText.value, Qt::ISODate);
    // Builds a #-delimited date-time literal, offset in days from the server's date. For example,
    // day(-1, "09:00:00") gives yesterday at nine.
    const auto day = [&](int offset, const char *time) {
        return QStringLiteral("#%1 %2#").arg(today.addDays(offset).toString(Qt::ISODate), QString::fromLatin1(time));
    };
    // Flag 1 adds stock and -1 removes it. Warehouse 1 holds 10 − 3 = 7, with tomorrow's 100 left
    // out; warehouse 2 holds 4, though it was entered at 23:59.
    const struct {
        QString when;
        int flag;
        double qty;
        int warehouse;
    } moves[] = {
        {day(-1, "09:00:00"), 1, 10, 1}, // yesterday's receipt
        {day(0, "10:30:00"), -1, 3, 1},  // today's issue, with its time
        {day(0, "23:59:00"), 1, 4, 2},   // late today, the other warehouse
        {day(1, "08:00:00"), 1, 100, 1}, // tomorrow: not yet stock
    };
    int n = 0;
    for (const auto &m : moves) {
        // All four rows are for item 7. Their document numbers TEST1 to TEST4 let the delete at
        // the end find them by prefix.
        exec(*session, QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, SL, CKID) "
                                      "values (%1, 'CS', %2, 'TEST%3', 7, %4, %5)")
                           .arg(m.when)
                           .arg(m.flag)
                           .arg(++n)
                           .arg(m.qty)
                           .arg(m.warehouse));
    }
    ItemPicker picker(*session);
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.search(QStringLiteral("0007")));
    ASSERT_EQ(picker.items().recordCount(), 1);
    // showStock() fills the per-warehouse table for the current item, the one the search found.
    ASSERT_TRUE(picker.showStock());
    const QMap<QString, double> expected{{QStringLiteral("办公用品仓库"), 7}, {QStringLiteral("耗材配件仓库"), 4}};
    EXPECT_EQ(stockOf(picker), expected);
    exec(*session, QStringLiteral("delete from Inv_ItemList where DJBH like 'TEST%'"));
}

TEST_F(ItemPickerTest, ChosenItemsBecomeDocumentLines)
{
    DataSet lines;
    // The document lines receive the chosen item's code in aBH.
    ASSERT_TRUE(lines.createDataSet({{QStringLiteral("aBH"), FieldType::Text, 20, {}}}));
    ItemPicker picker(*session);
    picker.setTarget(&lines);
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.search(QStringLiteral("000")));
    ASSERT_GE(picker.items().recordCount(), 3);
    // Two items one after the other, the picker staying open.
    ASSERT_TRUE(picker.items().moveTo(0));
    EXPECT_TRUE(picker.addToDocument());
    ASSERT_TRUE(picker.items().moveTo(2));
    EXPECT_TRUE(picker.addToDocument());
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.valueAt(0, *lines.fieldByName(u"aBH")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(lines.valueAt(1, *lines.fieldByName(u"aBH")).toString(), QStringLiteral("0003"));
    // Every listed item, and the cursor comes back.
    const int listed = picker.items().recordCount();
    // addAllToDocument() appends one line per listed item and returns that count. Afterwards the
    // cursor is back on row 2, where it stood before.
    EXPECT_EQ(picker.addAllToDocument(), listed);
    EXPECT_EQ(lines.recordCount(), 2 + listed);
    EXPECT_EQ(picker.items().recNo(), 2);
}

TEST_F(ItemPickerTest, ItemsOutOfUseAreNotOffered)
{
    // Item 6 is marked out of use. Neither the search nor the full list from
    // openCategory(QString()) may show it, and it is marked back in use at the end.
    exec(*session, QStringLiteral("update HP set ZT = 1 where ID = 6"));
    ItemPicker picker(*session);
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.search(QStringLiteral("0006")));
    EXPECT_EQ(picker.items().recordCount(), 0);
    ASSERT_TRUE(picker.openCategory(QString()));
    EXPECT_FALSE(picker.items().locate(QStringLiteral("ID"), {6}));
    exec(*session, QStringLiteral("update HP set ZT = 0 where ID = 6"));
}

TEST_F(ItemPickerTest, ResultModeHandsTheItemBack)
{
    ItemPicker picker(*session);
    // In result mode, choose() keeps the chosen item for the caller instead of adding a document
    // line.
    picker.setResultMode(true);
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.search(QStringLiteral("0001")));
    ASSERT_TRUE(picker.choose());
    EXPECT_TRUE(picker.isChosen());
    EXPECT_EQ(picker.chosenCode(), QStringLiteral("0001"));
    // The chosen text joins the fields with |, starting with ID, code and name.
    EXPECT_TRUE(picker.chosenText().startsWith(QStringLiteral("1|0001|中性笔|"))) << picker.chosenText().toStdString();
}

QByteArray imageBytes(const char *format)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

TEST_F(ItemPickerTest, AnItemKeepsOnePictureShownWhenItIsABitmapOrJpeg)
{
    const ItemPicture bitmap{imageBytes("BMP"), QStringLiteral(".bmp")};
    ASSERT_TRUE(storeItemPicture(*session, 3, bitmap));
    // A second store for item 3 replaces the first, leaving one row in hp_pict.
    ASSERT_TRUE(storeItemPicture(*session, 3, bitmap)); // replaces, never adds
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select count(*) from hp_pict where ygid=3")).value.toInt(), 1);
    ItemPicture read;
    ASSERT_TRUE(loadItemPicture(*session, 3, read));
    EXPECT_EQ(read.bytes, bitmap.bytes);
    EXPECT_EQ(read.extension, QStringLiteral(".bmp"));
    // The stored bitmap decodes back to its 4 by 3 size.
    EXPECT_EQ(shownImage(read).size(), QSize(4, 3));

    // A .jpeg file is kept but, as ever, not shown.
    EXPECT_TRUE(shownImage({imageBytes("JPEG"), QStringLiteral(".jpeg")}).isNull());
    EXPECT_FALSE(shownImage({imageBytes("JPEG"), QStringLiteral(".jpg")}).isNull());

    // After removal, loading still succeeds but yields no bytes.
    ASSERT_TRUE(removeItemPicture(*session, 3));
    ASSERT_TRUE(loadItemPicture(*session, 3, read));
    EXPECT_TRUE(read.bytes.isEmpty());

    // A file that is no picture is refused before anything is stored.
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("note.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    EXPECT_TRUE(pictureFromFile(text.fileName()).bytes.isEmpty());
}

} // namespace
} // namespace qv::client::test
