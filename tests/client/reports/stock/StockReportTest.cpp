// The stock reports against the real server on a copy of the demo account
// set, with ledger movements seeded across two months and three warehouses.
// Every expected figure is computed here from the seeded movements by the
// reports' rules, never by running the reports' statements.
#include "tests/client/util/MessageBoxWatcher.h"
#include "ShellServerFixture.h"

#include "client/core/data/TData.h"
#include "client/core/forms/BillWindows.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/app/WindowTable.h"
#include "client/reports/ReportFrame.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

namespace qv::client::test {
namespace {

// The period covers one whole month. Moves are classed against these bounds by day only, so the
// time of day never decides which side a move falls on.
const QDate kFrom(2026, 2, 1);
const QDate kTo(2026, 2, 28);

// Rows written to HP. bh is the code reports show as BH, and jj is the purchase price that values
// opening stock in the summary. sx and xx are the lower and upper stock limits; the alerts test
// only expects items whose sx is above 0.
struct Item {
    int id;
    const char *bh;
    const char *pm;
    double jj;
    QVariant category; // null: the item has no category
    double sx;
    double xx;
};

// A: receipts, issues, a transfer, a stock-taking, a taxed receipt, a return
//    at the last second of the period and an issue just after it;
// B: in and out before the period (nothing to show);
// C: no category, first moved on the last day of the period after midnight;
// D: a minimum stock and no movement at all;
// E: above its maximum, in a warehouse sharing its name with another;
// F: the worked example: opening 10 at JJ 5, receipt 4 at 6, issue 3 at 5.
const QList<Item> kItems{
    {9001, "T9001", "测试笔A", 5, 901, 0, 0},    {9002, "T9002", "测试笔B", 2, 901, 0, 0},
    {9003, "T9003", "测试纸C", 3, QVariant(), 0, 0}, {9004, "T9004", "测试夹D", 1, 902, 5, 100},
    {9005, "T9005", "测试本E", 1, 902, 1, 3},    {9006, "T9006", "测试尺F", 5, 902, 0, 0},
};

// One ledger row. flag is the direction (1 in, -1 out) applied to sl, and cbdj is the cost price
// the summary uses for period amounts. A stock-taking loss keeps flag 1 with a negative sl.
struct Move {
    const char *type;
    int flag;
    int item;
    int store;
    const char *rq;
    double sl;
    double dj;
    double cbdj;
    QVariant nzk; // null on rows other than purchase and sales rows
    QVariant nsl;
    const char *djbh;
};

// Moves are listed in time order per item, and the ledger test expects the in-period moves of
// T9001 in this order. The two transfer rows share a timestamp and document number, one out of 901
// and one into 902, so they cancel in any total across warehouses.
const QList<Move> kMoves{
    {"CS", 1, 9001, 901, "2026-01-10 09:00:00", 10, 5, 5, 1, 0, "CS2026010001"},
    {"CS", 1, 9001, 901, "2026-02-05 10:00:00", 4, 6, 6, 1, 0, "CS2026020001"},
    {"LL", -1, 9001, 901, "2026-02-10 11:00:00", 3, 5, 5, {}, {}, "LL2026020001"},
    {"CS", 1, 9001, 902, "2026-02-12 08:00:00", 2, 10, 10, 0.9, 13, "CS2026020002"},
    {"CKDB", -1, 9001, 901, "2026-02-15 09:00:00", 2, 5, 5, {}, {}, "DB2026020001"},
    {"CKDB", 1, 9001, 902, "2026-02-15 09:00:00", 2, 5, 5, {}, {}, "DB2026020001"},
    {"KCPD", 1, 9001, 902, "2026-02-20 16:00:00", -1, 5, 5, {}, {}, "PD2026020001"},
    {"KCTZ", 1, 9001, 901, "2026-02-21 16:00:00", 1, 5, 5, {}, {}, "TZ2026020001"},
    {"TL", 1, 9001, 902, "2026-02-28 23:59:59", 1, 5, 5, {}, {}, "TL2026020001"},
    {"LL", -1, 9001, 901, "2026-03-01 00:00:00", 2, 5, 5, {}, {}, "LL2026030001"},
    {"CS", 1, 9002, 902, "2026-01-20 09:00:00", 5, 2, 2, 1, 0, "CS2026010002"},
    {"LL", -1, 9002, 902, "2026-01-25 09:00:00", 5, 2, 2, {}, {}, "LL2026010002"},
    {"CS", 1, 9003, 901, "2026-02-28 10:00:00", 7, 3, 3, 1, 0, "CS2026020003"},
    {"CS", 1, 9005, 903, "2026-01-05 09:00:00", 10, 1, 1, 1, 0, "CS2026010003"},
    {"CS", 1, 9006, 901, "2026-01-03 09:00:00", 10, 5, 5, 1, 0, "CS2026010004"},
    {"CS", 1, 9006, 901, "2026-02-03 09:00:00", 4, 6, 6, 1, 0, "CS2026020004"},
    {"LL", -1, 9006, 901, "2026-02-04 09:00:00", 3, 5, 5, 1, 0, "LL2026020004"},
};

QDateTime when(const Move &m)
{
    // Parses the stored text with the same layout it is written in; the predicates below compare
    // only its date part.
    return QDateTime::fromString(QString::fromLatin1(m.rq), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool beforePeriod(const Move &m)
{
    return when(m).date() < kFrom;
}

bool inPeriod(const Move &m)
{
    // A move at 23:59:59 on kTo is inside the period. The requisition at 00:00:00 the next day is
    // outside both this test and upToEnd, so only the alerts test, which counts every date, sees
    // it.
    return when(m).date() >= kFrom && when(m).date() <= kTo;
}

bool upToEnd(const Move &m)
{
    return when(m).date() <= kTo;
}

const Item &item(int id)
{
    // Linear search over six items; an unknown id falls back to the first item, and every id used
    // in kMoves is listed.
    for (const Item &i : kItems) {
        if (i.id == id)
            return i;
    }
    return kItems.first();
}

QString sqlValue(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("null") : QString::number(v.toDouble());
}

// Holds a is opening, b in, c out and d closing; the closing figures are derived rather than
// stored, so d = a + b - c always holds.
struct SummaryRow {
    double sla = 0, jea = 0, slb = 0, jeb = 0, slc = 0, jec = 0;
    double sld() const { return sla + slb - slc; }
    double jed() const { return jea + jeb - jec; }
};

// The stock summary by its rules: opening at the item's purchase price, the
// period at cost with an empty discount factor as 1 and an empty tax rate as 0.
QMap<QString, SummaryRow> expectedSummary()
{
    QMap<QString, SummaryRow> rows;
    for (const Move &m : kMoves) {
        if (!upToEnd(m))
            continue;
        SummaryRow &r = rows[QString::fromLatin1(item(m.item).bh)];
        // For the taxed receipt of T9001 into 902 this gives 2 * 10 * 0.9 * (1 + 13 / 100) =
        // 20.34. A row with null nzk and nsl counts as 2 * 5 * 1 * 1 = 10.
        const double cost = m.sl * m.cbdj * (m.nzk.isNull() ? 1.0 : m.nzk.toDouble())
                            * (1 + (m.nsl.isNull() ? 0.0 : m.nsl.toDouble()) / 100);
        // Opening stock is valued at the item's JJ, not the row's cost, and keeps its sign through
        // flag, so T9002's receipt and issue of 5 net to 0 and 0. Period rows are split by flag
        // only, so the stock-taking row lowers incoming quantity: T9001 has slb = 4 + 2 + 2 - 1 +
        // 1 + 1 = 9.
        if (beforePeriod(m)) {
            r.sla += m.sl * m.flag;
            r.jea += m.sl * item(m.item).jj * m.flag;
        } else if (m.flag == 1) {
            r.slb += m.sl;
            r.jeb += cost;
        } else {
            r.slc += m.sl;
            r.jec += cost;
        }
    }
    // Items with no opening and no period movement are dropped, as T9002 is; T9004 never enters
    // the map. What remains is T9001, T9003, T9005 and T9006.
    for (auto it = rows.begin(); it != rows.end();) {
        if (it->sla == 0 && it->slb == 0 && it->slc == 0)
            it = rows.erase(it);
        else
            ++it;
    }
    return rows;
}

class StockReportTest : public LoggedInShellTest {
protected:
    // Seeding runs once per process through the static flag. The flag stays false after a fatal
    // failure, so the next test tries again; a skipped or failed login leaves the database
    // untouched.
    void SetUp() override
    {
        LoggedInShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure() || s_seeded)
            return;
        seed();
        s_seeded = !HasFatalFailure();
    }

    void seed()
    {
        ClientSession &s = *session;
        // Clearing the whole ledger leaves only the seeded movements, so every total can be
        // computed from kMoves alone. Setting every item's SX to 0 keeps existing demo items out
        // of the alerts list.
        exec(s, QStringLiteral("delete from Inv_ItemList"));
        exec(s, QStringLiteral("update HP set SX = 0"));
        // Category 902 names 901 as its parent, which is how the category filter test expects
        // T9005 and T9006 under 901.
        exec(s, QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode) values (901, '测试类别', 0)"));
        exec(s, QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode) values (902, '测试子类', 901)"));
        // Names that could never be column aliases, and two warehouses of one name.
        exec(s, QStringLiteral("insert into CK (ID, MC) values (901, '测试仓A')"));
        exec(s, QStringLiteral("insert into CK (ID, MC) values (902, '1号-仓 (B)')"));
        // Warehouse 903 repeats 901's name, so per-warehouse columns must follow ids; the captions
        // check expects this caption twice.
        exec(s, QStringLiteral("insert into CK (ID, MC) values (903, '测试仓A')"));
        for (const Item &i : kItems) {
            // GG is built from the id and DW is fixed; HPLBID goes through sqlValue, so T9003's
            // missing category is written as null.
            exec(s, QStringLiteral("insert into HP (ID, BH, PM, GG, DW, JJ, HPLBID, SX, XX) values (%1, '%2', '%3', 'G%1', '支', "
                                   "%4, %5, %6, %7)")
                        .arg(i.id)
                        .arg(QString::fromLatin1(i.bh), QString::fromUtf8(i.pm))
                        .arg(i.jj)
                        .arg(sqlValue(i.category))
                        .arg(i.sx)
                        .arg(i.xx));
        }
        for (const Move &m : kMoves) {
            exec(s, QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, CBDJ, JE, NZK, NSL, CKID) "
                                   "values (#%1#, '%2', %3, '%4', %5, 1, %6, %7, %8, %9, %10, %11, %12)")
                        .arg(QString::fromLatin1(m.rq), QString::fromLatin1(m.type))
                        .arg(m.flag)
                        .arg(QString::fromLatin1(m.djbh))
                        .arg(m.item)
                        .arg(m.sl)
                        .arg(m.dj)
                        .arg(m.cbdj)
                        .arg(m.sl * m.dj)
                        .arg(sqlValue(m.nzk), sqlValue(m.nsl))
                        .arg(m.store));
        }
    }

    // A report window of the kind, loaded, for the seeded period.
    std::unique_ptr<ReportFrame> open(const char *kind)
    {
        // Load must succeed before the range is set. A failed load is recorded but not fatal here,
        // so the caller's runReport message shows the error.
        std::unique_ptr<ReportFrame> frame(createReportFrame(*session, QString::fromLatin1(kind), QString()));
        EXPECT_TRUE(frame->load().ok);
        frame->setDateRange(kFrom, kTo);
        return frame;
    }

    int rowOf(ReportFrame &frame, const QString &field, const QVariant &value)
    {
        // Compares as strings so code and number cells match alike; -1 means no row, which the
        // per-warehouse test uses to check that an item is absent.
        for (int row = 0; row < frame.rowCount(); ++row) {
            if (frame.value(row, field).toString() == value.toString())
                return row;
        }
        return -1;
    }

    // Leaves a picture of the window for people to look at.
    static void screenshot(QWidget &window, const char *name)
    {
        // The window is sized, shown and given an event pass before grab, so the picture is laid
        // out; the directory comes from the QV_SCREENSHOT_DIR macro.
        window.resize(1280, 640);
        window.show();
        QApplication::processEvents();
        QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
        window.grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/%1.png").arg(QString::fromLatin1(name)));
    }

    // Shared by every test of the fixture, so the seed outlives a single test.
    static inline bool s_seeded = false;
};

TEST_F(StockReportTest, SummaryRowsAndTotalsFollowTheMovements)
{
    auto frame = open("TFrmRPTCkkcHz");
    // On failure the message also prints the last statement, showing the SQL the report ran.
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString() << "\n" << frame->lastStatement().toStdString();
    const QMap<QString, SummaryRow> expected = expectedSummary();
    // Four rows are expected: T9002 nets to nothing and T9004 never moved.
    ASSERT_EQ(frame->rowCount(), expected.size());
    SummaryRow total;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const int row = rowOf(*frame, QStringLiteral("BH"), it.key());
        ASSERT_GE(row, 0) << it.key().toStdString();
        const std::pair<const char *, double> figures[] = {{"SLA", it->sla}, {"JEA", it->jea}, {"SLB", it->slb},
                                                           {"JEB", it->jeb}, {"SLC", it->slc}, {"JEC", it->jec},
                                                           {"SLD", it->sld()}, {"JED", it->jed()}};
        // Compared with a tolerance because amounts such as 20.34 are not exact in binary.
        for (const auto &[field, value] : figures)
            EXPECT_NEAR(frame->value(row, QString::fromLatin1(field)).toDouble(), value, 1e-6)
                << it.key().toStdString() << " " << field;
        // Only the amount columns are totalled, for the two column sums checked next.
        total.jea += it->jea;
        total.jeb += it->jeb;
        total.jec += it->jec;
    }
    EXPECT_NEAR(frame->columnSum(QStringLiteral("JEB")), total.jeb, 1e-6);
    EXPECT_NEAR(frame->columnSum(QStringLiteral("JED")), total.jea + total.jeb - total.jec, 1e-6);

    screenshot(*frame, "stock-summary");

    // The worked example, as printed figures.
    const int f = rowOf(*frame, QStringLiteral("BH"), QStringLiteral("T9006"));
    ASSERT_GE(f, 0);
    // Exact comparisons hold because every figure is whole: 10 * 5 = 50 opening, 4 * 6 = 24 in, 3
    // * 5 = 15 out, 10 + 4 - 3 = 11 and 50 + 24 - 15 = 59 closing.
    EXPECT_EQ(frame->value(f, QStringLiteral("SLA")).toDouble(), 10);
    EXPECT_EQ(frame->value(f, QStringLiteral("JEA")).toDouble(), 50);
    EXPECT_EQ(frame->value(f, QStringLiteral("JEB")).toDouble(), 24);
    EXPECT_EQ(frame->value(f, QStringLiteral("JEC")).toDouble(), 15);
    EXPECT_EQ(frame->value(f, QStringLiteral("SLD")).toDouble(), 11);
    EXPECT_EQ(frame->value(f, QStringLiteral("JED")).toDouble(), 59);
    // Issues without a discount factor keep their amount.
    const int a = rowOf(*frame, QStringLiteral("BH"), QStringLiteral("T9001"));
    // T9001's out amount is 15 for the requisition plus 10 for the transfer out, both from rows
    // with null discount and tax.
    EXPECT_GT(frame->value(a, QStringLiteral("JEC")).toDouble(), 0);
}

TEST_F(StockReportTest, SummaryFiltersByCategoryWithItsDirectSubCategories)
{
    auto frame = open("TFrmRPTCkkcHz");
    // The filter takes the name given to category 901. T9002 also belongs to 901 but has no
    // summary row, and T9003 has no category.
    frame->setFilterText(QStringLiteral("CombItemType"), QStringLiteral("测试类别"));
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    QStringList codes;
    for (int row = 0; row < frame->rowCount(); ++row)
        codes << frame->value(row, QStringLiteral("BH")).toString();
    // The expected list is in code order, so the report must order rows by BH.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("T9001"), QStringLiteral("T9005"), QStringLiteral("T9006")}));

    // The category is reset before the warehouse is picked, so the two filters do not combine.
    frame->setFilterText(QStringLiteral("CombItemType"), QStringLiteral("所有"));
    frame->setFilterText(QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("1号-仓 (B)"), QStringLiteral("(902)"));
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    // Only T9001 has stock in 902. T9002's movements there both lie before the period and net to
    // zero, so that item is dropped.
    ASSERT_EQ(frame->rowCount(), 1);
    // In warehouse 902: +2 taxed receipt, +2 transfer, -1 stock-taking, +1 return.
    EXPECT_EQ(frame->value(0, QStringLiteral("SLD")).toDouble(), 4);
}

TEST_F(StockReportTest, PerWarehouseColumnsAreBuiltPerRun)
{
    auto frame = open("TFrmRptKCZZ_FCHZ");
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString() << "\n" << frame->lastStatement().toStdString();
    // Quantities per item and warehouse up to the end of the period; the requisition after the
    // period is left out.
    QMap<QString, QMap<int, double>> expected;
    for (const Move &m : kMoves) {
        if (upToEnd(m))
            expected[QString::fromLatin1(item(m.item).bh)][m.store] += m.sl * m.flag;
    }
    int listed = 0;
    double all = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        double sum = 0;
        for (double q : *it)
            sum += q;
        const int row = rowOf(*frame, QStringLiteral("BH"), it.key());
        // An item whose warehouses sum to zero, here T9002, must not be listed at all.
        if (sum == 0) {
            EXPECT_EQ(row, -1) << it.key().toStdString();
            continue;
        }
        ++listed;
        all += sum;
        ASSERT_GE(row, 0) << it.key().toStdString();
        EXPECT_DOUBLE_EQ(frame->value(row, QStringLiteral("AllQty")).toDouble(), sum);
        for (auto q = it->cbegin(); q != it->cend(); ++q)
            EXPECT_DOUBLE_EQ(frame->value(row, QStringLiteral("s%1").arg(q.key())).toDouble(), q.value())
                << it.key().toStdString() << " in " << q.key();
    }
    EXPECT_EQ(frame->rowCount(), listed);
    EXPECT_DOUBLE_EQ(frame->columnSum(QStringLiteral("AllQty")), all);
    QStringList captions;
    for (const ReportColumn &c : frame->columns())
        captions << c.title;
    EXPECT_TRUE(captions.contains(QStringLiteral("仓库|1号-仓 (B)")));
    // Warehouses 901 and 903 share a name, so two columns with that caption are expected, one per
    // warehouse id.
    EXPECT_EQ(captions.count(QStringLiteral("仓库|测试仓A")), 2);
    screenshot(*frame, "stock-per-warehouse");
}

TEST_F(StockReportTest, AlertsListItemsOutsideTheirLimitsIncludingThoseNeverMoved)
{
    auto frame = open("TFrmRPTCkkcBj");
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    QMap<QString, double> stock;
    for (const Move &m : kMoves)
        stock[QString::fromLatin1(item(m.item).bh)] += m.sl * m.flag; // every date, every warehouse
    QStringList expected;
    for (const Item &i : kItems) {
        const double q = stock.value(QString::fromLatin1(i.bh));
        // Only items with a lower limit above 0 are candidates. T9004 with 0 against a minimum of
        // 5 and T9005 with 10 above its maximum of 3 qualify, in kItems order.
        if (i.sx > 0 && (q > i.xx || q < i.sx))
            expected << QString::fromLatin1(i.bh);
    }
    QStringList listed;
    for (int row = 0; row < frame->rowCount(); ++row)
        listed << frame->value(row, QStringLiteral("BH")).toString();
    EXPECT_EQ(listed, expected);
    const int d = rowOf(*frame, QStringLiteral("BH"), QStringLiteral("T9004"));
    ASSERT_GE(d, 0);
    // T9004 has no ledger rows at all, yet it is expected in the list with quantity 0.
    EXPECT_EQ(frame->value(d, QStringLiteral("Qty")).toDouble(), 0);
}

TEST_F(StockReportTest, StockTakingListsOnlyStockTakingRows)
{
    auto frame = open("TFrmRptPdDif");
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    // Only the single KCPD row qualifies. Its JE is the stored sl * dj, -1 * 5, and its warehouse
    // name is the one that belongs to 902 alone.
    ASSERT_EQ(frame->rowCount(), 1);
    EXPECT_EQ(frame->value(0, QStringLiteral("BH")).toString(), QStringLiteral("T9001"));
    EXPECT_EQ(frame->value(0, QStringLiteral("SL")).toDouble(), -1);
    EXPECT_EQ(frame->value(0, QStringLiteral("JE")).toDouble(), -5);
    EXPECT_EQ(frame->value(0, QStringLiteral("CKMC")).toString(), QStringLiteral("1号-仓 (B)"));
}

TEST_F(StockReportTest, LedgerShowsOpeningMovementsRunningBalanceAndClosing)
{
    auto frame = open("TFrmRPTCkMx");
    frame->setFilterText(QStringLiteral("RzButtonEdit_ItemNO"), QStringLiteral("T9001"));
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString() << "\n" << frame->lastStatement().toStdString();

    // Opening value uses cbdj here, unlike the summary's JJ; for T9001 both are 5, giving 10 and
    // 50.
    QList<Move> period;
    double opening = 0, openingValue = 0;
    for (const Move &m : kMoves) {
        if (m.item != 9001)
            continue;
        if (beforePeriod(m)) {
            opening += m.sl * m.flag;
            openingValue += m.sl * m.cbdj * m.flag;
        } else if (inPeriod(m)) {
            period << m;
        }
    }
    // One header row, one opening row, the eight in-period moves and one closing row: 11.
    ASSERT_EQ(frame->rowCount(), 1 + 1 + period.size() + 1);
    EXPECT_EQ(frame->value(0, QStringLiteral("BHPM")).toString(), QStringLiteral("T9001_测试笔A"));
    EXPECT_EQ(frame->value(1, QStringLiteral("ZBID_BH")).toString(), QStringLiteral("期初结存"));
    EXPECT_DOUBLE_EQ(frame->value(1, QStringLiteral("SLA")).toDouble(), opening);
    EXPECT_DOUBLE_EQ(frame->value(1, QStringLiteral("JEA")).toDouble(), openingValue);
    for (int i = 0; i < period.size(); ++i) {
        const int row = 2 + i;
        const Move &m = period[i];
        double balance = 0;
        // The balance counts every move of the item up to the end of the row's day, across all
        // warehouses. Both transfer rows on that day therefore show 13 (10 + 4 - 3 + 2 - 2 + 2),
        // not an intermediate 11.
        for (const Move &o : kMoves) {
            if (o.item == 9001 && when(o).date() <= when(m).date())
                balance += o.sl * o.flag; // the whole day of the row, every warehouse
        }
        EXPECT_EQ(frame->value(row, QStringLiteral("ZBID_BH")).toString(), QString::fromLatin1(m.djbh)) << row;
        // Incoming rows show in SLB and outgoing rows in SLC; the stock-taking row is incoming
        // with -1.
        EXPECT_DOUBLE_EQ(frame->value(row, m.flag == 1 ? QStringLiteral("SLB") : QStringLiteral("SLC")).toDouble(), m.sl);
        EXPECT_DOUBLE_EQ(frame->value(row, QStringLiteral("SLD")).toDouble(), balance) << m.djbh;
    }
    const int last = frame->rowCount() - 1;
    EXPECT_EQ(frame->value(last, QStringLiteral("ZBID_BH")).toString(), QStringLiteral("期末结存"));
    // The closing balance is 10 + 4 - 3 + 2 - 2 + 2 - 1 + 1 + 1 = 14.
    double closing = opening;
    for (const Move &m : period)
        closing += m.sl * m.flag;
    EXPECT_DOUBLE_EQ(frame->value(last, QStringLiteral("SLD")).toDouble(), closing);

    screenshot(*frame, "stock-ledger");

    // An item without a category, first moved on the last day after midnight,
    // keeps its header row.
    frame->setFilterText(QStringLiteral("RzButtonEdit_ItemNO"), QStringLiteral("T9003"));
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    // The receipt comes right after the header, so no opening row is expected for an item with
    // nothing before the period.
    ASSERT_EQ(frame->rowCount(), 3);
    EXPECT_EQ(frame->value(0, QStringLiteral("BHPM")).toString(), QStringLiteral("T9003_测试纸C"));
    EXPECT_EQ(frame->value(1, QStringLiteral("ZBID_BH")).toString(), QStringLiteral("CS2026020003"));

    // Only movements: no header, opening or closing rows.
    frame->setChecked(QStringLiteral("chkOnlyMoved"), true);
    frame->setFilterText(QStringLiteral("RzButtonEdit_ItemNO"), QStringLiteral("T9001"));
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    // The item filter is set again after ticking the box; the result is eight rows, one per
    // in-period move.
    EXPECT_EQ(frame->rowCount(), period.size());
}

TEST_F(StockReportTest, DrillsFromSummaryToLedgerAndFromLedgerToTheDocument)
{
    auto summary = open("TFrmRPTCkkcHz");
    ASSERT_TRUE(summary->runReport(false)) << summary->lastError().toStdString();
    const int row = rowOf(*summary, QStringLiteral("BH"), QStringLiteral("T9001"));
    ASSERT_GE(row, 0);
    QWidget *opened = nullptr;
    // The out-parameter receives the opened window, and the test takes ownership of it as a
    // ReportFrame.
    ASSERT_EQ(summary->drillRow(row, &opened), ReportFrame::DrillOutcome::Report);
    std::unique_ptr<ReportFrame> ledger(qobject_cast<ReportFrame *>(opened));
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->kind(), QStringLiteral("TFrmRPTCkMx"));
    EXPECT_EQ(ledger->filterText(QStringLiteral("RzButtonEdit_ItemNO")), QStringLiteral("T9001"));
    EXPECT_EQ(ledger->dateFrom(), kFrom);
    // More than three rows means at least one movement besides header, opening and closing. The
    // loop checks that every row, those included, carries the item's code.
    ASSERT_GT(ledger->rowCount(), 3);
    for (int r = 0; r < ledger->rowCount(); ++r)
        EXPECT_EQ(ledger->value(r, QStringLiteral("BH")).toString(), QStringLiteral("T9001"));

    // A movement row opens its document; header and opening rows do nothing.
    const int receipt = rowOf(*ledger, QStringLiteral("ZBID_BH"), QStringLiteral("CS2026020001"));
    ASSERT_GE(receipt, 0);
    EXPECT_EQ(ledger->drillRow(0), ReportFrame::DrillOutcome::Nothing);
    EXPECT_EQ(ledger->drillRow(1), ReportFrame::DrillOutcome::Nothing);
    // With no bill window registered for the purchase receipt form, the drill is not available.
    // After a callback is registered, the drill reports Document and hands over the request.
    EXPECT_EQ(ledger->drillRow(receipt), ReportFrame::DrillOutcome::NotAvailable);
    BillRequest asked;
    session->billWindows().addBillWindow(QStringLiteral("TfrmPurIn"),
                                         [&asked](const BillRequest &request, QWidget *) { asked = request; });
    EXPECT_EQ(ledger->drillRow(receipt), ReportFrame::DrillOutcome::Document);
    // The expected id equals the digits of the document number CS2026020001.
    EXPECT_EQ(asked.id, 2026020001);
    ASSERT_TRUE(asked.type);
    EXPECT_EQ(QString::fromLatin1(asked.type->code), QStringLiteral("CS"));
    EXPECT_EQ(asked.name, QStringLiteral("采购收货"));
    ledger->close();
    (void)ledger.release(); // closed windows free themselves
}

TEST_F(StockReportTest, CostRecalculationSetsRequisitionTotalsFromTheirLines)
{
    // Rows with these ids are deleted first, so the inserts below start clean whatever ran before.
    exec(*session, QStringLiteral("delete from LL where ZBID in (9801, 9802)"));
    exec(*session, QStringLiteral("delete from LLZB where ID in (9801, 9802)"));
    // Header 9801 starts at 0 and 9802 at a stale 99. Recalculation must set both from their
    // lines: 3 * 5 + 2 * 1.25 = 17.5 and 4 * 2.5 = 10.
    exec(*session, QStringLiteral("insert into LLZB (ID, DJBH, RQ, JE, uFlag) values (9801, 'LL2026029801', #2026-02-10#, 0, 1)"));
    exec(*session, QStringLiteral("insert into LLZB (ID, DJBH, RQ, JE, uFlag) values (9802, 'LL2026029802', #2026-02-11#, 99, 1)"));
    exec(*session, QStringLiteral("insert into LL (ZBID, HH, DJBH, HPID, SL, DJ) values (9801, 1, 'LL2026029801', 9001, 3, 5)"));
    exec(*session, QStringLiteral("insert into LL (ZBID, HH, DJBH, HPID, SL, DJ) values (9801, 2, 'LL2026029801', 9006, 2, 1.25)"));
    exec(*session, QStringLiteral("insert into LL (ZBID, HH, DJBH, HPID, SL, DJ) values (9802, 1, 'LL2026029802', 9001, 4, 2.5)"));
    auto frame = open("TFrmRPTCkkcHz");
    // The summary definition carries exactly one extra button, and its action is run directly with
    // the session and the frame.
    ASSERT_EQ(frame->definition()->buttons.size(), 1);
    EXPECT_EQ(frame->definition()->buttons[0].caption, QStringLiteral("计算成本价格"));
    MessageBoxWatcher boxes;
    // The watcher expects one message box and collects its text for the check below.
    boxes.expect();
    frame->definition()->buttons[0].run(*session, frame.get());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("重新计算成本成功！")});
    const auto totals = session->data().selectRows(QStringLiteral("select ID, JE from LLZB where ID in (9801, 9802) order by ID"));
    ASSERT_TRUE(totals.ok()) << totals.error.toStdString();
    ASSERT_EQ(totals.value.size(), 2);
    EXPECT_DOUBLE_EQ(totals.value[0].value(1).toDouble(), 3 * 5 + 2 * 1.25);
    EXPECT_DOUBLE_EQ(totals.value[1].value(1).toDouble(), 10);
}

TEST_F(StockReportTest, TheMenuOpensTheSummaryAndItsDrillOpensTheLedgerInTheMainWindow)
{
    // Window classes are registered before the main window is built, so the menu item can create
    // the summary.
    registerClientWindows(*session);
    MainWindow main(*session, menuWindows());
    main.setConfirmExit(false);
    main.runMenuItem(QStringLiteral("mnuBbCkkcHz"));
    auto *summary = qobject_cast<ReportFrame *>(main.childWindow(QStringLiteral("FrmRPTCkkcHz")));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->windowTitle(), QStringLiteral("库存总帐"));
    summary->setDateRange(kFrom, kTo);
    ASSERT_TRUE(summary->runReport(false)) << summary->lastError().toStdString();
    const int row = rowOf(*summary, QStringLiteral("BH"), QStringLiteral("T9006"));
    ASSERT_GE(row, 0);
    // The drill opens the ledger as a child of the main window, found by its name and expected to
    // hold only T9006 rows.
    ASSERT_EQ(summary->drillRow(row), ReportFrame::DrillOutcome::Report);
    auto *ledger = qobject_cast<ReportFrame *>(main.childWindow(QStringLiteral("FrmRPTCkMx")));
    ASSERT_NE(ledger, nullptr);
    ASSERT_GT(ledger->rowCount(), 0);
    for (int r = 0; r < ledger->rowCount(); ++r)
        EXPECT_EQ(ledger->value(r, QStringLiteral("BH")).toString(), QStringLiteral("T9006"));
    main.resize(1280, 760);
    main.show();
    QApplication::processEvents();
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    main.grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/stock-ledger-in-main-window.png"));
}

TEST_F(StockReportTest, ExportedWorkbookAndPrintedPdfHoldTheReport)
{
    auto frame = open("TFrmRPTCkkcHz");
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    QTemporaryDir dir;
    // A name with another extension gets the type's own.
    ASSERT_TRUE(frame->exportTo(dir.filePath(QStringLiteral("stock.xls")), 0)) << frame->lastError().toStdString();
    // The type's extension is appended to the given name, giving stock.xls.xlsx.
    const QString book = dir.filePath(QStringLiteral("stock.xls.xlsx"));
    ASSERT_TRUE(QFile::exists(book));
    QProcess python;
    // Debian's own interpreter, which has the reader installed.
    python.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "for r in ws.iter_rows(values_only=True): print('\\t'.join('' if v is None else str(v).replace('\\n', ' ') for v in r))"),
                  book});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // At least one header line plus one line per report row is required; any further lines are not
    // checked.
    ASSERT_GE(lines.size(), frame->rowCount() + 1) << python.readAllStandardError().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("货品编号\t品名"))) << lines[0].toStdString();
    for (int row = 0; row < frame->rowCount(); ++row) {
        const QStringList cells = lines[row + 1].split(u'\t');
        EXPECT_EQ(cells.value(0), frame->value(row, QStringLiteral("BH")).toString());
        EXPECT_EQ(cells.value(1), frame->value(row, QStringLiteral("PM")).toString());
        // Cells 0, 1 and 11 are checked against BH, PM and the closing quantity SLD.
        EXPECT_NEAR(cells.value(11).toDouble(), frame->value(row, QStringLiteral("SLD")).toDouble(), 1e-9);
    }

    const QString pdf = dir.filePath(QStringLiteral("stock.pdf"));
    ASSERT_TRUE(frame->printToPdf(pdf)) << frame->lastError().toStdString();
    QProcess text;
    // pdftotext with -layout writes to standard output ('-') and keeps printed lines intact for
    // the substring checks below.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    // The title, the date range line, the first row's code and both footer captions must appear in
    // the printed text.
    EXPECT_TRUE(printed.contains(QStringLiteral("库存总帐")));
    EXPECT_TRUE(printed.contains(QStringLiteral("日期: 2026-02-01 至 2026-02-28")));
    EXPECT_TRUE(printed.contains(frame->value(0, QStringLiteral("BH")).toString()));
    EXPECT_TRUE(printed.contains(QStringLiteral("制单: ")));
    EXPECT_TRUE(printed.contains(QStringLiteral("打印日期：")));
}

} // namespace
} // namespace qv::client::test
