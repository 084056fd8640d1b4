// Stock on hand and cost prices from ledger rows the tests post themselves.
#include "ServerFixture.h"

#include "client/core/data/RequisitionCosting.h"
#include "client/core/data/StockCost.h"

using namespace qv::client;
using namespace qv::client::test;

namespace {

// Each test posts and reads its own rows under fixed item numbers in the server fixture's
// database.
class StockCostTest : public ServerFixture {
protected:
    // A test item of its own, without ledger rows from earlier tests.
    void addItem(qint64 id, double jj, int method)
    {
        // The item numbers are fixed, so rows left by an earlier run are deleted first; otherwise
        // the stock figures would count them again.
        exec(QStringLiteral("delete from HP where ID=%1").arg(id));
        exec(QStringLiteral("delete from Inv_ItemList where HPID=%1").arg(id));
        // The third argument fills HPHSFSID. The tests use 2 for items costed first in first out
        // and 1 for the rest.
        exec(QStringLiteral("insert into HP(ID,BH,PM,JJ,HPHSFSID,CKID,ZT) values (%1,'T%1','测试货品%1',%2,%3,1,0)")
                 .arg(id)
                 .arg(jj)
                 .arg(method));
    }
    // One ledger row; `when` is "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss".
    void move(qint64 item, qint64 warehouse, const char *when, const char *billType, int flag,
              double quantity, double price, const QString &billNo = QStringLiteral("T"))
    {
        // The date goes between # signs as a date literal. After the two-string call, each arg
        // fills the lowest placeholder left, so %3 to %9 are filled in order. The single price
        // fills both %7 (DJ and CBDJ), and JE is quantity times price. A Flag of 1 adds stock and
        // -1 takes it away.
        exec(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID) "
                            "values (#%1#,'%2',%3,'%4',%5,1,%6,%7,%7,%8,%9)")
                 .arg(QString::fromLatin1(when), QString::fromLatin1(billType))
                 .arg(flag)
                 .arg(billNo)
                 .arg(item)
                 .arg(quantity)
                 .arg(price)
                 .arg(quantity * price)
                 .arg(warehouse));
    }
    double stock(qint64 item, const char *date, qint64 warehouse, DataSet *ds = nullptr)
    {
        // A failure is reported through EXPECT, but the value is still returned, so the test goes
        // on and shows every wrong figure.
        const auto q = stockQty(data(), item, QString::fromLatin1(date), warehouse, ds);
        EXPECT_TRUE(q.ok()) << qPrintable(q.error);
        return q.value;
    }
    double cost(const char *method, qint64 item, const char *date, qint64 warehouse)
    {
        const auto c = costPrice(data(), QString::fromLatin1(method), item, QString::fromLatin1(date), warehouse);
        EXPECT_TRUE(c.ok()) << qPrintable(c.error);
        return c.value;
    }
    double fifo(qint64 warehouse, const char *date, const QString &billNo, double quantity, qint64 item)
    {
        const auto c = fifoIssueCost(data(), warehouse, QString::fromLatin1(date), billNo, quantity, item);
        EXPECT_TRUE(c.ok()) << qPrintable(c.error);
        return c.value;
    }
};

TEST_F(StockCostTest, StockCountsEveryMovementOfTheDayWhateverItsTime)
{
    // Warehouse 1 gets receipts of 10, 5 and 100 and an issue of 3. The first day gives 10; the
    // second gives 10 - 3 + 5 = 12, including the row just before midnight; the third gives 112.
    // Warehouse 2's 7 counts only for itself.
    addItem(9001, 1, 1);
    move(9001, 1, "2024-01-14", "CS", 1, 10, 2);
    move(9001, 1, "2024-01-15", "LL", -1, 3, 2);
    move(9001, 1, "2024-01-15 23:59:30", "TL", 1, 5, 2);
    move(9001, 1, "2024-01-16", "CS", 1, 100, 2);
    move(9001, 2, "2024-01-15 12:00:00", "CS", 1, 7, 2);

    EXPECT_EQ(stock(9001, "2024-01-14", 1), 10);
    EXPECT_EQ(stock(9001, "2024-01-15", 1), 12);
    EXPECT_EQ(stock(9001, "2024-01-15", 1, data().tmp()), 12) << "the same on the channel the caller passes";
    EXPECT_EQ(stock(9001, "2024-01-16", 1), 112);
    EXPECT_EQ(stock(9001, "2024-01-15", 2), 7);
    // A date before every row and an unknown item both answer 0 rather than an error.
    EXPECT_EQ(stock(9001, "2024-01-13", 1), 0) << "no rows read as 0";
    EXPECT_EQ(stock(424242, "2024-01-15", 1), 0);
    // A date not written year-month-day is refused.
    EXPECT_FALSE(stockQty(data(), 9001, QStringLiteral("15/01/2024"), 1).ok());
}

// Many items in one statement give what one statement per item gives, for a
// short list (named in the statement) and a long one (the whole warehouse read
// and filtered), items without movements included.
TEST_F(StockCostTest, StockOfManyItemsMatchesTheFigureOfEachItem)
{
    // Item 9011 has 10 in, 4 out late on the query day and 50 in the next day, giving 6. Item 9012
    // goes in and out to 0, and 9013 and 424242 have no rows.
    for (qint64 item : {9011, 9012, 9013})
        addItem(item, 1, 1);
    move(9011, 1, "2024-02-01", "CS", 1, 10, 2);
    move(9011, 1, "2024-02-03 18:00:00", "LL", -1, 4, 2);
    move(9011, 1, "2024-02-04", "CS", 1, 50, 2);
    move(9011, 2, "2024-02-01", "CS", 1, 9, 2);
    move(9012, 1, "2024-02-02", "CS", 1, 2.5, 2);
    move(9012, 1, "2024-02-02", "LL", -1, 2.5, 2);

    QList<qint64> shortList{9011, 9012, 9013, 424242};
    QList<qint64> longList = shortList;
    // Padding with unused numbers until the list is longer than kStockListLimit moves the lookup
    // onto the path that reads the whole warehouse and filters.
    for (qint64 item = 500000; longList.size() <= kStockListLimit; ++item)
        longList.append(item);
    for (const QList<qint64> &items : {shortList, longList}) {
        const auto many = stockQtyOfItems(data(), items, QStringLiteral("2024-02-03"), 1);
        ASSERT_TRUE(many.ok()) << qPrintable(many.error);
        EXPECT_EQ(many.value.size(), items.size());
        for (qint64 item : shortList)
            EXPECT_EQ(many.value.value(item, -1), stock(item, "2024-02-03", 1)) << item << " of " << items.size();
        EXPECT_EQ(many.value.value(9011), 6);
        // The last item of either list has no rows, yet both paths must still give it an entry of
        // 0.
        EXPECT_EQ(many.value.value(items.last(), -1), 0);
    }
    // An empty list answers an empty map, and a date written day first fails.
    EXPECT_TRUE(stockQtyOfItems(data(), {}, QStringLiteral("2024-02-03"), 1).value.isEmpty());
    EXPECT_FALSE(stockQtyOfItems(data(), shortList, QStringLiteral("3.2.2024"), 1).ok());
}

TEST_F(StockCostTest, WeightedAverageOfReceiptsFallsBackToThePurchasePrice)
{
    addItem(9002, 7.5, 1);
    EXPECT_EQ(cost("YDJQPJ", 9002, "2024-01-12", 1), 7.5) << "no receipt: JJ";
    // The weighted average of warehouse 1's receipts up to the end of the date: 10 at 2 and 30 at
    // 3 give 110 / 40 = 2.75. The issue at 9 and warehouse 2's receipt at 100 stay out, and a date
    // before every receipt falls back to JJ, 7.5.
    move(9002, 1, "2024-01-10", "CS", 1, 10, 2);
    move(9002, 1, "2024-01-12 18:00:00", "CS", 1, 30, 3);
    move(9002, 1, "2024-01-11", "LL", -1, 20, 9);
    move(9002, 2, "2024-01-11", "CS", 1, 50, 100);
    EXPECT_EQ(cost("YDJQPJ", 9002, "2024-01-12", 1), 2.75) << "issues and other warehouses do not count";
    EXPECT_EQ(cost("YDJQPJ", 9002, "2024-01-11", 1), 2);
    EXPECT_EQ(cost("YDJQPJ", 9002, "2024-01-09", 1), 7.5);
    // An empty date answers 0, not JJ.
    EXPECT_EQ(cost("YDJQPJ", 9002, "", 1), 0);
    move(9002, 1, "2024-01-13", "CS", 1, 3, 1.001);
    EXPECT_EQ(cost("YDJQPJ", 9002, "2024-01-13", 1), 2.63) << "(20 + 90 + 3.003) / 43 = 2.628, rounded";
}

TEST_F(StockCostTest, LastPurchasePriceIgnoresWarehouseAndDate)
{
    addItem(9005, 4, 1);
    EXPECT_EQ(cost("LASTCGJJ", 9005, "2024-01-01", 1), 0) << "no purchase receipt";
    // LASTCGJJ takes the newest CS receipt anywhere: the 3.456 in warehouse 2, dated after the
    // query date, rounded to 3.46. The later TL receipt at 8 is not taken, and an unknown method
    // name answers 0.
    move(9005, 1, "2024-01-10", "CS", 1, 1, 2.5);
    move(9005, 2, "2024-02-01", "CS", 1, 1, 3.456);
    move(9005, 1, "2024-03-01", "TL", 1, 1, 8);
    EXPECT_EQ(cost("LASTCGJJ", 9005, "2024-01-01", 1), 3.46);
    EXPECT_EQ(cost("JUSTANAME", 9005, "2024-01-01", 1), 0);
}

TEST_F(StockCostTest, FirstInFirstOutFollowsTheLedger)
{
    addItem(9003, 9.99, 2);
    // Warehouse 1 gets layers of 10 at 2.00 and 10 at 3.00 and an issue of 5 before the query
    // date. The later receipt and the other warehouse's issue must stay out.
    move(9003, 1, "2024-01-01", "CS", 1, 10, 2.00, QStringLiteral("CS2024010001"));
    move(9003, 1, "2024-01-02", "CS", 1, 10, 3.00, QStringLiteral("CS2024010002"));
    move(9003, 1, "2024-01-03", "LL", -1, 5, 2.00, QStringLiteral("LL2024010001"));
    move(9003, 1, "2024-01-20", "CS", 1, 100, 50.00, QStringLiteral("CS2024010003")); // after the date
    move(9003, 2, "2024-01-03", "LL", -1, 7, 2.00, QStringLiteral("LL2024010009"));  // another warehouse

    EXPECT_EQ(fifo(1, "2024-01-04", {}, 10, 9003), 2.50) << "(5 x 2.00 + 5 x 3.00) / 10";

    // A further issue of 15 makes 20 issued, which uses up every layer. Asking with this issue's
    // own document number counts only earlier numbers, so only the first issue of 5 is skipped.
    move(9003, 1, "2024-01-03 15:00:00", "XS", -1, 15, 2.00, QStringLiteral("LL2024010002"));
    EXPECT_EQ(fifo(1, "2024-01-04", {}, 10, 9003), 0) << "20 issued earlier use up both layers";
    EXPECT_EQ(fifo(1, "2024-01-04", QStringLiteral("LL2024010002"), 10, 9003), 2.50)
        << "with a document number only earlier numbers count";

    addItem(9004, 1.234, 2);
    EXPECT_DOUBLE_EQ(fifo(1, "2024-01-04", {}, 10, 9004), 1.234) << "no layer: JJ, not rounded";
}

// Seventy receipts, four a day, so the first window of 64 layers ends in the
// middle of a day: layer i has quantity i + 1, so a layer read twice shows.
class FifoLongHistoryTest : public StockCostTest {
protected:
    static constexpr qint64 kItem = 9006;
    // The layers hold 1 to 70 units, 2485 in all, at prices cycling from 1.0 to 4.0 in steps of
    // 0.5.
    static constexpr int kLayers = 70;

    void SetUp() override
    {
        StockCostTest::SetUp();
        addItem(kItem, 1, 2);
        for (int i = 0; i < kLayers; ++i) {
            const QByteArray day = QDate(2024, 1, 1).addDays(i / 4).toString(u"yyyy-MM-dd").toLatin1();
            // Every fifth receipt is posted as KCPD rather than CS. The expected figures use all
            // 70, so both kinds count as layers.
            move(kItem, 1, day.constData(), i % 5 == 0 ? "KCPD" : "CS", 1, i + 1, 1 + (i % 7) * 0.5);
            // Mirrors the ledger oldest first for fifoUnitCost, which gives the expected answers.
            oldestFirst.append({double(i + 1), 1 + (i % 7) * 0.5});
        }
    }
    qint64 lastLayerId()
    {
        // The fourth column of the first row of the totals statement is taken as the newest
        // layer's id, which the reader test passes to FifoLayerReader.
        const auto sql = fifoTotalsSql(1, kDate, QString(), kItem);
        const auto rows = data().selectRows(sql.value);
        EXPECT_TRUE(rows.ok()) << qPrintable(rows.error);
        return qint64(rows.value.value(0).value(3).toDouble());
    }

    // Later than every receipt, so all 70 layers lie before it.
    static inline const QString kDate = QStringLiteral("2024-02-29");
    QList<ReceiptLayer> oldestFirst;
};

TEST_F(FifoLongHistoryTest, AnIssueReachingPastTheFirstWindowCostsAsTheWholeWalk)
{
    // Issued 15 ends exactly at the fifth layer; 10.5 stops inside it. What
    // is left then lies in more than the newest 64 layers.
    for (const double issued : {0.0, 10.5, 15.0, 484.5})
        for (const double quantity : {5.0, 2200.0, 2600.25}) {
            // Removes the previous combination's issue, so each case starts from the 70 receipts
            // alone.
            exec(QStringLiteral("delete from Inv_ItemList where HPID=%1 and BillType='LL'").arg(kItem));
            if (issued > 0)
                move(kItem, 1, "2024-02-01", "LL", -1, issued, 1);
            // The newest 64 layers hold 2464 units, so 2200 and 2600.25 must reach past them, and
            // 2600.25 is more than all 2485 received.
            EXPECT_EQ(fifo(1, "2024-02-29", {}, quantity, kItem), roundTo2(fifoUnitCost(oldestFirst, issued, quantity)))
                << "issued " << issued << ", quantity " << quantity;
        }
}

TEST_F(FifoLongHistoryTest, ReceiptsPostedBetweenTwoReadsAreNeitherReadNorShiftTheRest)
{
    FifoLayerReader reader(data(), 1, kDate, kItem, lastLayerId());
    QList<double> read;
    ReceiptLayer layer;
    // Stopping at exactly 64 layers ends on the first window's last layer without asking for a
    // second window.
    while (read.size() < 64 && reader.next(layer))
        read << layer.quantity;
    ASSERT_EQ(reader.windowsRead(), 1);

    // Another clerk posts a receipt of today and one dated back among the layers.
    move(kItem, 1, "2024-02-20", "CS", 1, 1000, 9);
    // Quantities of 1000 and 2000 would stand out in the read list if the reader picked either
    // receipt up.
    move(kItem, 1, "2024-01-02", "CS", 1, 2000, 9);
    while (reader.next(layer))
        read << layer.quantity;
    EXPECT_TRUE(reader.error().isEmpty()) << qPrintable(reader.error());
    EXPECT_EQ(reader.windowsRead(), 2);

    QList<double> expected;
    for (int i = kLayers; i >= 1; --i)
        expected << i;
    EXPECT_EQ(read, expected) << "every layer of the first read once, newest first, nothing else";
}

TEST_F(StockCostTest, RequisitionLinesAreRecostedEachOnItsOwn)
{
    // Item 9003 has layers of 10 at 2.00 and 10 at 3.00 with 5 issued. Item 9002 has HPHSFSID 1.
    addItem(9003, 9.99, 2);
    addItem(9002, 7.5, 1);
    move(9003, 1, "2024-01-01", "CS", 1, 10, 2.00);
    move(9003, 1, "2024-01-02", "CS", 1, 10, 3.00);
    move(9003, 1, "2024-01-03", "LL", -1, 5, 2.00);

    DataSet header(QStringLiteral("Llzb"));
    ASSERT_TRUE(header.createDataSet({{QStringLiteral("CKID"), FieldType::Integer, 0, {}},
                                      {QStringLiteral("RQ"), FieldType::Date, 0, {}}}));
    ASSERT_TRUE(header.append());
    header.fieldByName(u"CKID")->setValue(1);
    header.fieldByName(u"RQ")->setValue(QDateTime(QDate(2024, 1, 4), QTime(0, 0)));
    ASSERT_TRUE(header.post());

    DataSet lines(QStringLiteral("Ll"));
    ASSERT_TRUE(lines.createDataSet({{QStringLiteral("HPID"), FieldType::Integer, 0, {}},
                                     {QStringLiteral("HPHSFSID"), FieldType::Integer, 0, {}},
                                     {QStringLiteral("SL"), FieldType::Double, 0, {}},
                                     {QStringLiteral("DJ"), FieldType::Double, 0, {}}}));
    // Values go in by position: HPID, HPHSFSID, SL and DJ, as created above. The second FIFO line
    // of 5 costs 2.00 because it skips only the 5 already in the ledger, not the first line's 10.
    // The count of 2 is the lines repriced.
    const QList<QVariantList> rows = {{9003, 2, 10.0, 0.0}, {9002, 1, 4.0, 99.0}, {9003, 2, 5.0, 0.0}};
    for (const QVariantList &row : rows) {
        ASSERT_TRUE(lines.append());
        for (int i = 0; i < row.size(); ++i)
            lines.field(i)->setValue(row[i]);
        ASSERT_TRUE(lines.post());
    }
    const auto recosted = recostRequisitionLines(data(), header, lines);
    ASSERT_TRUE(recosted.ok()) << qPrintable(recosted.error);
    EXPECT_EQ(recosted.value, 2);
    QList<double> prices;
    for (bool more = lines.first(); more && !lines.eof(); more = lines.next())
        prices << lines.fieldByName(u"DJ")->asDouble();
    EXPECT_EQ(prices, (QList<double>{2.50, 99.0, 2.00}))
        << "the weighted-average line keeps its price; the second FIFO line does not see the first";
}

TEST_F(StockCostTest, RequisitionAmountsAreRewrittenFromTheirLines)
{
    exec(QStringLiteral("delete from LLZB"));
    exec(QStringLiteral("delete from LL"));
    // The first header's lines, 2 x 3 and 1 x 4.5, make its JE 10.5. The second header starts at 5
    // and gets 4 x 0.25 = 1.0, so both count as updated.
    exec(QStringLiteral("insert into LLZB(ID,DJBH,RQ,JE,uFlag) values (2024019001,'LL2024019001',#2024-01-05#,0,0)"));
    exec(QStringLiteral("insert into LLZB(ID,DJBH,RQ,JE,uFlag) values (2024019002,'LL2024019002',#2024-01-05#,5,0)"));
    exec(QStringLiteral("insert into LL(RECID,ZBID,HH,DJBH,HPID,SL,DJ) values ('r1',2024019001,1,'LL2024019001',1,2,3)"));
    exec(QStringLiteral("insert into LL(RECID,ZBID,HH,DJBH,HPID,SL,DJ) values ('r2',2024019001,2,'LL2024019001',2,1,4.5)"));
    exec(QStringLiteral("insert into LL(RECID,ZBID,HH,DJBH,HPID,SL,DJ) values ('r3',2024019002,1,'LL2024019002',2,4,0.25)"));
    const auto updated = recalcRequisitionAmounts(data(), *data().tmp());
    ASSERT_TRUE(updated.ok()) << qPrintable(updated.error);
    EXPECT_EQ(updated.value, 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select JE from LLZB where ID=2024019001")).toDouble(), 10.5);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select JE from LLZB where ID=2024019002")).toDouble(), 1.0);
}

} // namespace
