// First-in-first-out costing over receipt layers, and the rounding of prices.
#include "client/core/data/FifoCost.h"

#include <QRandomGenerator>

#include <iomanip>

#include <gtest/gtest.h>

using namespace qv::client;

namespace {

// One worked walk: the receipt layers oldest first as quantity and unit price, the quantity
// earlier issues already took, the quantity of this issue, and the unit cost it should get.
struct FifoCase {
    const char *what;
    QList<ReceiptLayer> layers;
    double issued;
    double quantity;
    double cost;
};

// Lets gtest name a failing parameter by its description instead of printing the struct's bytes.
void PrintTo(const FifoCase &c, std::ostream *os)
{
    *os << c.what;
}

class FifoWalk : public ::testing::TestWithParam<FifoCase> {};

TEST_P(FifoWalk, CostsTheIssueOverWhatEarlierIssuesLeft)
{
    const FifoCase &c = GetParam();
    // A tolerance rather than equality, because the average is a double quotient of double sums.
    EXPECT_NEAR(fifoUnitCost(c.layers, c.issued, c.quantity), c.cost, 1e-9) << c.what;
}

const QList<ReceiptLayer> kTwoLayers{{10, 2.00}, {10, 3.00}};

// The walk skips the earlier issues from the oldest layer on, then takes the issue from what is
// left. Units beyond the last layer stay out of the average, so issuing 30 after 5 costs (5 x 2 +
// 10 x 3) / 15 = 2.667. An issue that finds nothing left costs 0.
INSTANTIATE_TEST_SUITE_P(
    Layers, FifoWalk,
    ::testing::Values(
        FifoCase{"earlier issues 5: half of each layer", kTwoLayers, 5, 10, 2.50},
        FifoCase{"earlier issues 20 use up every layer", kTwoLayers, 20, 10, 0},
        FifoCase{"nothing issued yet, the first layer covers it", kTwoLayers, 0, 10, 2.00},
        FifoCase{"inside one layer after the skip", kTwoLayers, 12, 5, 3.00},
        FifoCase{"earlier issues end exactly at a layer's end", kTwoLayers, 10, 4, 3.00},
        FifoCase{"the issue runs past the last layer: average of what is covered", kTwoLayers, 5, 30,
                 (5 * 2.0 + 10 * 3.0) / 15},
        FifoCase{"three layers drawn whole", {{2, 1.0}, {3, 2.0}, {5, 4.0}}, 0, 10,
                 (2 * 1.0 + 3 * 2.0 + 5 * 4.0) / 10},
        FifoCase{"drawing ends inside the third layer", {{2, 1.0}, {3, 2.0}, {5, 4.0}}, 1, 6,
                 (1 * 1.0 + 3 * 2.0 + 2 * 4.0) / 6},
        // Decimal quantities: the sum of the issues, as a double, lands a hair
        // below the layers' total (6.8999999999999995); every layer is still used up.
        FifoCase{"decimal layers used up by issues summed as doubles",
                 {{2.9, 4.99}, {1.4, 7.22}, {2.5, 8.85}, {0.1, 8.12}}, 2.9 + 1.4 + 2.5 + 0.1, 0.9, 0},
        FifoCase{"decimal layers used up while skipping: 0.3 - 0.1 leaves no sliver of 0.2",
                 {{0.1, 1.0}, {0.2, 2.0}}, 0.3, 1, 0},
        FifoCase{"a decimal issue drawn to the exact end of two layers",
                 {{0.1, 1.0}, {0.2, 4.0}, {5, 9.0}}, 0, 0.1 + 0.2, (0.1 * 1.0 + 0.2 * 4.0) / 0.3}));

// In binary, 2.675 and 1.005 are stored just below their decimal halves, yet they must round up.
// Noise on either side of 7.745 must also give 7.75, while 1.004999 shows that the tolerance does
// not reach a real digit.
TEST(FifoCost, RoundingIsHalfAwayFromZeroOnTheDecimalValue)
{
    EXPECT_DOUBLE_EQ(roundTo2(2.675), 2.68);
    EXPECT_DOUBLE_EQ(roundTo2(1.005), 1.01);
    EXPECT_DOUBLE_EQ(roundTo2(2.5), 2.5);
    EXPECT_DOUBLE_EQ(roundTo2(1.0 / 3), 0.33);
    EXPECT_DOUBLE_EQ(roundTo2(-1.005), -1.01);
    EXPECT_DOUBLE_EQ(roundTo2(0), 0);
    EXPECT_DOUBLE_EQ(roundTo2(7.7449999999999912), 7.75) << "7.745 with noise from the walk";
    EXPECT_DOUBLE_EQ(roundTo2(7.7450000000000037), 7.75);
    EXPECT_DOUBLE_EQ(roundTo2(1.004999), 1.0);
}

} // namespace

namespace {

// The figures fifoUnitCostFromNewest starts from: the issued quantity, zero then summed into
// received from every layer, and the layer count.
FifoTotals totalsOf(const QList<ReceiptLayer> &layers, double issued)
{
    FifoTotals totals{issued, 0, layers.size()};
    for (const ReceiptLayer &l : layers)
        totals.received += l.quantity;
    return totals;
}

// Reads the layers newest first and counts how many were asked for.
struct NewestFirst {
    const QList<ReceiptLayer> &layers;
    qsizetype read = 0;
    // Hands out layers from the last to the first and counts each one in read. It answers false
    // once all are out; it is passed through std::ref so the calls advance this object and the
    // test can check read.
    bool operator()(ReceiptLayer &layer)
    {
        if (read >= layers.size())
            return false;
        layer = layers[layers.size() - 1 - read++];
        return true;
    }
};

// The walk in exact arithmetic, quantities in hundredths: the average price of
// the units the issue covers after the earlier issues, 0 when it covers none.
double exactCost(const QList<std::pair<qint64, double>> &layers, qint64 issued, qint64 quantity)
{
    // Skips the earlier issues from the oldest layer on, then takes the issue from what each layer
    // has left, all in integer hundredths so no skip leaves a sliver. Example: layers of 1000 at
    // 2.00 and 1000 at 3.00, issued 500, quantity 1000: 500 are taken at 2.00 and 500 at 3.00, a
    // cost of 25 over 10 units, so 2.50.
    qint64 toSkip = issued;
    qint64 toTake = quantity;
    qint64 covered = 0;
    double cost = 0;
    for (const auto &[size, price] : layers) {
        const qint64 skipped = std::min(size, toSkip);
        toSkip -= skipped;
        const qint64 taken = std::min(size - skipped, toTake);
        toTake -= taken;
        covered += taken;
        cost += price * double(taken) / 100;
    }
    // Units the layers cannot cover stay out of the divisor.
    return covered == 0 ? 0 : cost / (double(covered) / 100);
}

// The quantity already issued as the server sums it: the issues are separate
// ledger rows with decimal quantities, added up as doubles.
double summedAsIssues(QRandomGenerator &random, qint64 hundredths)
{
    // Splits the quantity into random parts of 0.01 to 4.99 and adds them as doubles, so the sum
    // carries the noise of many rows rather than being the exact decimal.
    double sum = 0;
    while (hundredths > 0) {
        const qint64 part = std::min<qint64>(hundredths, random.bounded(1, 500));
        sum += double(part) / 100;
        hundredths -= part;
    }
    return sum;
}

TEST(FifoCost, TheWholeWalkAndReadingFromTheNewestFollowExactArithmetic)
{
    // A fixed seed makes every round reproducible from the round number in a failure message.
    QRandomGenerator random(4711);
    for (int round = 0; round < 4000; ++round) {
        QList<std::pair<qint64, double>> exactLayers; // hundredths, price
        QList<ReceiptLayer> layers;
        // Zero to eleven layers, so a walk over no layers is covered too.
        const int count = random.bounded(12);
        const int decimals = round % 3; // whole units, tenths or hundredths
        const qint64 step = decimals == 0 ? 100 : decimals == 1 ? 10 : 1;
        qint64 received = 0;
        // Running totals from 0 to everything received: the points where the earlier issues end
        // exactly at a layer's end. The odd rounds may instead issue up to 19 steps past what was
        // received.
        QList<qint64> boundaries{0};
        for (int i = 0; i < count; ++i) {
            const qint64 size = step * random.bounded(1, decimals == 0 ? 40 : 400);
            const double price = random.bounded(100, 900) / 100.0;
            exactLayers.append({size, price});
            layers.append({double(size) / 100, price});
            received += size;
            boundaries << received;
        }
        // Half the rounds end the earlier issues exactly at a layer's end.
        const qint64 issued = round % 2 == 0 ? boundaries[random.bounded(int(boundaries.size()))]
                                             : step * random.bounded(0, int(received / step) + 20);
        const qint64 quantity = step * random.bounded(1, decimals == 0 ? 60 : 300);
        const double issuedSum = summedAsIssues(random, issued);

        NewestFirst next{layers};
        // Both walks are held to the exact figure only after roundTo2, so double noise below a
        // cent passes but a wrong layer does not.
        const double expected = roundTo2(exactCost(exactLayers, issued, quantity));
        const double whole = fifoUnitCost(layers, issuedSum, double(quantity) / 100);
        const double fromNewest = fifoUnitCostFromNewest(totalsOf(layers, issuedSum), double(quantity) / 100,
                                                         std::ref(next));
        EXPECT_DOUBLE_EQ(roundTo2(whole), expected)
            << "whole walk, round " << round << ", " << count << " layers, issued " << std::setprecision(17)
            << issuedSum << ", quantity " << quantity / 100.0 << ", answer " << whole;
        EXPECT_DOUBLE_EQ(roundTo2(fromNewest), expected)
            << "from the newest, round " << round << ", " << count << " layers, issued " << std::setprecision(17)
            << issuedSum << ", quantity " << quantity / 100.0 << ", answer " << fromNewest;
    }
}

TEST(FifoCost, ALongHistoryIsReadOnlyAsFarBackAsTheIssueReaches)
{
    QList<ReceiptLayer> layers;
    for (int i = 0; i < 25000; ++i)
        layers.append({10, 1.0 + (i % 7)});
    // 249 900 of 250 000 received were issued: 100 are left in the ten newest layers.
    NewestFirst next{layers};
    // 25 000 layers of 10 make 250 000 received. After 249 900 issued, 100 remain in the ten
    // newest layers, and the issue of 30 comes from the oldest of those, so reading from the
    // newest must reach ten layers back.
    const double cost = fifoUnitCostFromNewest(totalsOf(layers, 249900), 30, std::ref(next));
    EXPECT_DOUBLE_EQ(cost, fifoUnitCost(layers, 249900, 30));
    // The bound leaves room for a few reads past the ten needed, far below the 25 000 layers.
    EXPECT_LE(next.read, 13);
}

} // namespace
