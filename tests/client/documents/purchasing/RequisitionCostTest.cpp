// What a requisition line costs: first-in-first-out items at save, from the
// ledger's receipt layers after earlier issues; weighted-average items when
// the item is entered, from the receipts up to the header date.
#include "PurchasingFixture.h"

#include "MessageBoxWatcher.h"

#include <algorithm>

namespace qv::client::test {
namespace {

class RequisitionCostTest : public PurchasingTest {
protected:
    // The cost of issuing `quantity` on `date`, walked from scratch over the
    // ledger rows of the item: receipts oldest first become layers, every
    // earlier issue uses them up from the oldest, the issue takes what follows.
    double walkLedger(qint64 item, const QDate &date, double quantity)
    {
        const QString where = QStringLiteral(" from Inv_ItemList where HPID = ") + QString::number(item)
                              + QStringLiteral(" and CKID = ") + QString::number(demo.warehouseId)
                              + QStringLiteral(" and RQ <= #") + date.toString(Qt::ISODate) + QStringLiteral("#");
        QList<std::pair<double, double>> layers; // quantity, price
        for (const auto &row : rows(QStringLiteral("select SL, DJ") + where + QStringLiteral(" and Flag = 1 order by RQ, ID")))
            layers.append({row.value(0).toDouble(), row.value(1).toDouble()});
        double issued = value(QStringLiteral("select sum(SL)") + where + QStringLiteral(" and Flag = -1")).toDouble();
        double wanted = quantity;
        double cost = 0;
        for (auto [left, price] : layers) {
            const double used = std::min(left, issued);
            issued -= used;
            left -= used;
            const double take = std::min(left, wanted);
            cost += take * price;
            wanted -= take;
        }
        return cost / quantity;
    }
};

TEST_F(RequisitionCostTest, FifoLineIsCostedOverTheLayersLeftAfterEarlierIssues)
{
    MessageBoxWatcher boxes;
    const QDate day(2026, 1, 10);
    receive(day, demo.fifoItem, 5, 10);               // first layer
    receive(day.addDays(10), demo.fifoItem, 5, 12);   // second layer
    requisition(day.addDays(15), demo.fifoItem, 3, true); // an earlier partial issue
    receive(day.addDays(-5), demo.fifoItem, 4, 8);    // entered last, dated first
    ASSERT_EQ(value(QStringLiteral("select count(*) from Inv_ItemList where Flag = 1")).toInt(), 3);

    // 8 units on 2026-02-01: 1 left of the back-dated 4 at 8.00, 5 at 10.00, 2 at 12.00.
    const QDate issueDay(2026, 2, 1);
    const double expected = walkLedger(demo.fifoItem, issueDay, 8);
    EXPECT_DOUBLE_EQ(expected, (1 * 8.0 + 5 * 10.0 + 2 * 12.0) / 8);

    auto doc = openNew<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"));
    setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(issueDay, QTime(10, 0))},
                     {QStringLiteral("JSR"), demo.employee},
                     {QStringLiteral("CKID"), demo.warehouseId}});
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.fifoItem)));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("8")));
    ASSERT_TRUE(doc->saveRequisition()) << boxes.texts().join(u'|').toStdString();
    const qint64 id = doc->header()->fieldByName(u"ID")->asInteger();
    EXPECT_NEAR(value(QStringLiteral("select DJ from LL where ZBID = ") + QString::number(id)).toDouble(), expected, 0.005);
    EXPECT_NEAR(value(QStringLiteral("select JE from LLZB where ID = ") + QString::number(id)).toDouble(), 82.0, 0.005);

    // Audited, its ledger rows carry that cost out of stock.
    ASSERT_TRUE(doc->audit(false)) << boxes.texts().join(u'|').toStdString();
    const auto posted = rows(QStringLiteral("select Flag, SL, DJ, BillType from Inv_ItemList where DJBH = '")
                             + doc->header()->fieldByName(u"DJBH")->asString() + u'\'');
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().value(0).toInt(), -1);
    EXPECT_DOUBLE_EQ(posted.first().value(1).toDouble(), 8);
    EXPECT_NEAR(posted.first().value(2).toDouble(), expected, 0.005);
    EXPECT_TRUE(boxes.seen().isEmpty());
}

TEST_F(RequisitionCostTest, EnteredItemTakesItsPriceByCostingMethod)
{
    MessageBoxWatcher boxes;
    const QDate day(2026, 3, 10);
    receive(day.addDays(-20), demo.averageItem, 5, 10);
    receive(day.addDays(-5), demo.averageItem, 5, 14);
    receive(day.addDays(3), demo.averageItem, 5, 30); // after the header date: not counted

    auto doc = openNew<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"));
    setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(day, QTime(10, 0))},
                     {QStringLiteral("JSR"), demo.employee},
                     {QStringLiteral("CKID"), demo.warehouseId}});
    DataSet &lines = *doc->lines();
    const struct {
        qint64 item;
        double price;
    } cases[] = {
        {demo.averageItem, (5 * 10.0 + 5 * 14.0) / 10}, // the average at the header date
        {demo.plainItem, 7.5},                          // the purchase price JJ
    };
    int row = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(setCell(*doc, row, QStringLiteral("aBH"), codeOf(c.item)));
        EXPECT_NEAR(lines.valueAt(row, *lines.fieldByName(u"DJ")).toDouble(), c.price, 0.005) << "row " << row;
        ++row;
    }
    EXPECT_TRUE(boxes.seen().isEmpty());
}

} // namespace
} // namespace qv::client::test
