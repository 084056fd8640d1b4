// The reports of the menus "采购管理" and "领用管理" against the real server
// on the demo account set with seeded receipts, requisitions and returns:
// each report is opened from its menu item, run, and its rows and totals are
// compared with figures summed here from the seeded documents.
#include "ReportSeed.h"
#include "ShellServerFixture.h"

#include "client/core/shell/MenuWindows.h"
#include "client/app/WindowTable.h"
#include "client/reports/ReportChart.h"
#include "client/reports/ReportFrame.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace qv::client::test {
namespace {

// Rounds to cents, with halves going away from zero: 1.006 becomes 100.6, then 101, then 1.01.
double round2(double value)
{
    return std::round(value * 100) / 100;
}

// What a run must show: its row count and the sums of some columns.
struct Expected {
    // rows is the expected row count. sums pairs a column field with the expected columnSum of
    // that column, compared within 0.001.
    int rows = 0;
    QList<QPair<QString, double>> sums;
};

// One parameter of the totals test: name becomes the test's name, menuItem is opened as the main
// window would open it, and from/to are ISO dates used both for the run and for the expected
// figures.
struct ReportCase {
    const char *name;
    const char *menuItem;
    const char *from;
    const char *to;
    // Filter values set before the run: control, text, ids.
    QList<std::tuple<QString, QString, QString>> filters;
    // Receives the case's own dates so the figures are summed over exactly the period the report
    // was run for.
    std::function<Expected(const QString &from, const QString &to)> expected;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

template <typename Key>
int distinctCount(const QList<Key> &keys)
{
    // Duplicates collapse in the set: keys {"1", "2", "1"} count 2.
    return int(QSet<Key>(keys.begin(), keys.end()).size());
}

// --- figures summed from the seed ------------------------------------------------------

using ReceiptFilter = std::function<bool(const Receipt &, const ReceiptLine &)>;
using IssueFilter = std::function<bool(const Issue &, const IssueLine &)>;

// Keeps every line; used where a case applies no filter.
bool allReceipts(const Receipt &, const ReceiptLine &)
{
    return true;
}

bool allIssues(const Issue &, const IssueLine &)
{
    return true;
}

// Per-item purchase summary: one row per item, amounts before tax, tax,
// with tax.
Expected purchaseSummary(const QString &from, const QString &to, const ReceiptFilter &keep,
                         const std::function<QString(const Receipt &, const ReceiptLine &)> &key)
{
    // One key per kept line, so the expected row count is the number of distinct keys.
    QStringList keys;
    double sl = 0, net = 0, tax = 0, gross = 0;
    forReceiptLines(from, to, [&](const Receipt &r, const ReceiptLine &l) {
        if (!keep(r, l))
            return;
        keys << key(r, l);
        sl += l.sl;
        net += l.net();
        tax += l.tax();
        gross += l.gross();
    });
    // The sums are SL, JEA, JEB and JEC in that order: quantity, amount before tax, tax and amount
    // with tax. Callers read them by position, such as sums[3] for JEC, so the order must not
    // change.
    return {distinctCount(keys), {{"SL", sl}, {"JEA", net}, {"JEB", tax}, {"JEC", gross}}};
}

// The buyer and vendor summaries show amounts only.
Expected amountsOnly(Expected e)
{
    // Drops the leading SL entry, relying on SL being first.
    e.sums.removeFirst();
    return e;
}

Expected purchaseDetail(const QString &from, const QString &to)
{
    // Every line in the period is a row. Each amount is rounded to cents per line before summing,
    // and JEC is the sum of the rounded parts rather than the rounded gross: 20.00 plus 3.40 gives
    // 23.40.
    Expected e{0, {{"SL", 0}, {"JEA", 0}, {"JEB", 0}, {"JEC", 0}}};
    forReceiptLines(from, to, [&](const Receipt &, const ReceiptLine &l) {
        ++e.rows;
        e.sums[0].second += l.sl;
        e.sums[1].second += round2(l.net());
        e.sums[2].second += round2(l.tax());
        e.sums[3].second += round2(l.net()) + round2(l.tax());
    });
    return e;
}

// Requisition (or return) lines: one row per line or per key, the amount
// rounded per line where the report rounds it.
Expected issueFigures(const QList<Issue> &issues, const QString &from, const QString &to, const IssueFilter &keep,
                      const std::function<QString(const Issue &, const IssueLine &)> &key, bool roundPerLine)
{
    QStringList keys;
    double sl = 0, je = 0;
    // The issue list is passed in so the same figures serve both requisitions and returns.
    forIssueLines(issues, from, to, [&](const Issue &d, const IssueLine &l) {
        if (!keep(d, l))
            return;
        keys << key(d, l);
        sl += l.sl;
        // Per-line rounding matters when a line has a half cent: 0.5 at 1.25 adds 0.63 rounded,
        // against 0.625 unrounded.
        je += roundPerLine ? round2(l.sl * l.dj) : l.sl * l.dj;
    });
    // Rows come from the distinct keys, and the sums are SL then JE, in the order that later code
    // indexes.
    return {key ? distinctCount(keys) : int(keys.size()), {{"SL", sl}, {"JE", je}}};
}

QString lineKey(const Issue &d, const IssueLine &l)
{
    // Built from the document number, item and quantity so that distinctCount counts lines rather
    // than documents.
    return d.no + QString::number(l.item) + QString::number(l.sl);
}

Expected chartFigures(bool purchases, const QString &from, const QString &to)
{
    QStringList months;
    double value = 0;
    if (purchases)
        forReceiptLines(from, to, [&](const Receipt &r, const ReceiptLine &l) {
            // Dates are "yyyy-MM-dd" strings, so mid(5, 2) takes the month: "2026-03-15" gives
            // "03". The rows are the distinct months.
            months << r.date.mid(5, 2);
            value += l.sl * l.dj;
        });
    else
        forIssueLines(seedRequisitions(), from, to, [&](const Issue &d, const IssueLine &l) {
            months << d.date.mid(5, 2);
            value += l.sl * l.dj;
        });
    // The one sum is named after the chart's value column, which differs between the purchase
    // chart and the requisition chart.
    return {distinctCount(months), {{purchases ? "采购图形" : "物品领用图形", value}}};
}

// The whole year, to match the edtYear value "2026" that the year analyses get.
const QString kYearFrom = QStringLiteral("2026-01-01");
const QString kYearTo = QStringLiteral("2026-12-31");

Expected yearFigures(const std::function<QString(const Issue &, const IssueLine &)> &key)
{
    // The amounts are not rounded per line here; only the JE sum is kept, renamed AllAmount.
    Expected e = issueFigures(seedRequisitions(), kYearFrom, kYearTo, allIssues, key, false);
    return {e.rows, {{"AllAmount", e.sums[1].second}}};
}

const QList<ReportCase> &reportCases()
{
    using Filters = QList<std::tuple<QString, QString, QString>>;
    // Built once on the first call; ValuesIn reads it when the suite is instantiated.
    static const QList<ReportCase> cases{
        {"ItemPurchaseSummary", "mnuBbHpCgHz", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             return purchaseSummary(f, t, allReceipts, [](auto &, auto &l) { return QString::number(l.item); });
         }},
        {"ItemPurchaseSummaryOfOneVendor", "mnuBbHpCgHz", "2026-03-01", "2026-04-30",
         Filters{{"CombVendor", "佳美文具", ""}},
         [](const QString &f, const QString &t) {
             // The filter text names the vendor whose seed id is 1, so the expected figures keep
             // only that vendor's receipts.
             return purchaseSummary(f, t, [](const Receipt &r, auto &) { return r.vendor == 1; },
                                    [](auto &, auto &l) { return QString::number(l.item); });
         }},
        {"ItemPurchaseDetail", "mnuBbHpCgMx", "2026-03-01", "2026-04-30", {}, purchaseDetail},
        // The period starts after the first receipt and ends on the day of a
        // receipt made at 23:59:59.
        {"VendorDeliveryDetailCutPeriod", "mnuBbGysGhMx", "2026-03-06", "2026-03-31", {}, purchaseDetail},
        {"BuyerPurchaseSummary", "mnuBbYGCgHz", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             // One row per buyer.
             return amountsOnly(
                 purchaseSummary(f, t, allReceipts, [](const Receipt &r, auto &) { return r.buyer; }));
         }},
        {"VendorSummaryOfTwoVendors", "mnuBbGysGhHz", "2026-03-01", "2026-04-30",
         Filters{{"RzButtonEdit_GYS", "佳美文具,联创电脑", "(1,4)"}},
         [](const QString &f, const QString &t) {
             // The ids list "(1,4)" matches the two vendor ids the expected figures keep; the rows
             // are one per vendor.
             return amountsOnly(
                 purchaseSummary(f, t, [](const Receipt &r, auto &) { return r.vendor == 1 || r.vendor == 4; },
                                 [](const Receipt &r, auto &) { return QString::number(r.vendor); }));
         }},
        {"ItemRequisitionDetail", "mnuBbHpXsMx", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             return issueFigures(seedRequisitions(), f, t, allIssues, lineKey, false);
         }},
        {"ItemRequisitionDetailOfOnePerson", "mnuBbHpXsMx", "2026-03-01", "2026-04-30",
         Filters{{"RzButtonEdit_Emp", "张伟", ""}},
         [](const QString &f, const QString &t) {
             // Employee 3 is the person the Emp filter text names.
             return issueFigures(seedRequisitions(), f, t, [](const Issue &d, auto &) { return d.employee == 3; },
                                 lineKey, false);
         }},
        {"CategoryRequisitionSummary", "mnuBBMLBHZ", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             // The '|' keeps department and category apart, so two different pairs cannot join
             // into the same key.
             return issueFigures(seedRequisitions(), f, t, allIssues, [](const Issue &d, const IssueLine &l) {
                 return DemoNames::departmentName(d.employee) + u'|' + DemoNames::category(l.item);
             }, true);
         }},
        {"CategoryRequisitionSummaryOfOneCategory", "mnuBBMLBHZ", "2026-03-01", "2026-04-30",
         Filters{{"CombItemType", "纸张本册", ""}},
         [](const QString &f, const QString &t) {
             // Only lines of the filtered category count, and the rows are one per department.
             return issueFigures(
                 seedRequisitions(), f, t,
                 [](auto &, const IssueLine &l) { return DemoNames::category(l.item) == QStringLiteral("纸张本册"); },
                 [](const Issue &d, auto &) { return DemoNames::departmentName(d.employee); }, true);
         }},
        // Up to the last day of April, whose requisition was made at 23:59:59.
        {"PersonRequisitionDetailCutPeriod", "mnuBbYwyXsMx", "2026-03-15", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             return issueFigures(seedRequisitions(), f, t, allIssues, lineKey, false);
         }},
        {"PersonRequisitionSummary", "mnuBbYwyXsHz", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             return issueFigures(seedRequisitions(), f, t, allIssues, [](const Issue &d, const IssueLine &l) {
                 return QString::number(d.employee) + u'|' + QString::number(l.item);
             }, true);
         }},
        {"ReturnsDetail", "mnuBbHpTlMx", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             return issueFigures(seedReturns(), f, t, allIssues, lineKey, false);
         }},
        {"ItemYearAnalysis", "mnu_LL_Static_Month_wp", "2026-01-01", "2026-12-31", Filters{{"edtYear", "2026", ""}},
         [](const QString &, const QString &) {
             // Rows per item id over the year.
             return yearFigures([](auto &, const IssueLine &l) { return QString::number(l.item); });
         }},
        {"PersonYearAnalysis", "mnu_LL_Static_Month_ry", "2026-01-01", "2026-12-31", Filters{{"edtYear", "2026", ""}},
         [](const QString &, const QString &) {
             // Rows per handler name.
             return yearFigures([](const Issue &d, auto &) { return d.handler; });
         }},
        {"DepartmentYearAnalysis", "mnu_LL_Static_Month_bm", "2026-01-01", "2026-12-31",
         Filters{{"edtYear", "2026", ""}},
         [](const QString &, const QString &) {
             return yearFigures([](const Issue &d, auto &) { return DemoNames::departmentName(d.employee); });
         }},
        {"PurchaseYearAnalysisByVendor", "mnu_CG_Static_Month", "2026-01-01", "2026-12-31",
         Filters{{"edtYear", "2026", ""}, {"cbxContent", "供应商", ""}},
         [](const QString &f, const QString &t) {
             // Rows per vendor over the year; the gross sum, sums[3], becomes AllAmount.
             const Expected e = purchaseSummary(f, t, allReceipts, [](const Receipt &r, auto &) {
                 return QString::number(r.vendor);
             });
             return Expected{e.rows, {{"AllAmount", e.sums[3].second}}};
         }},
        {"PurchaseChart", "mnu_CG_Static_Chart", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) { return chartFigures(true, f, t); }},
        {"RequisitionChart", "mnu_LL_Static_Tu", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) { return chartFigures(false, f, t); }},
        {"PriceAnalysis", "mnu_CG_Static_Price", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             // Only the row count is checked, since prices are not summed; the row count is one
             // per item.
             Expected e = purchaseSummary(f, t, allReceipts, [](auto &, auto &l) { return QString::number(l.item); });
             e.sums.clear();
             return e;
         }},
        {"StructureAnalysis", "mnu_CG_Static_Struct", "2026-03-01", "2026-04-30", {},
         [](const QString &f, const QString &t) {
             const Expected e =
                 purchaseSummary(f, t, allReceipts, [](auto &, auto &l) { return QString::number(l.item); });
             // Rate sums to 100 because the items' shares of the whole add up to it.
             return Expected{e.rows, {{"sl_all", e.sums[0].second}, {"je", e.sums[3].second}, {"Rate", 100}}};
         }},
    };
    return cases;
}

class PurchaseReportsTest : public LoggedInShellTest {
public:
    static void SetUpTestSuite()
    {
        // The base set-up runs first; s_seeded is then reset so each suite seeds once, on its
        // first SetUp that gets this far.
        LoggedInShellTest::SetUpTestSuite();
        s_seeded = false;
    }

protected:
    void SetUp() override
    {
        LoggedInShellTest::SetUp();
        // If the base set-up skipped the test or failed fatally, nothing here runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The document openers and pickers the main window registers.
        registerClientWindows(*session);
        if (s_seeded)
            return;
        for (const QString &statement : seedStatements())
            exec(*session, statement);
        // The flag is set only when nothing has failed so far, so a failed seed is tried again in
        // the next test.
        s_seeded = !HasFailure();
    }

    void TearDown() override
    {
        // The windows are deleted first, before the base tear-down runs.
        m_windows.clear();
        LoggedInShellTest::TearDown();
    }

    // The report window of a menu item, as the main window creates it.
    ReportFrame *open(const char *menuItem)
    {
        const MenuWindow *row = findMenuWindow(menuWindows(), QString::fromLatin1(menuItem));
        if (!row || !row->factory) {
            ADD_FAILURE() << menuItem << " opens nothing";
            return nullptr;
        }
        // qobject_cast gives null when the created widget is not a ReportFrame, and that is
        // reported as a failure.
        auto *frame = qobject_cast<ReportFrame *>(row->factory(*session, row->argumentText()));
        if (!frame) {
            ADD_FAILURE() << menuItem << " does not open a report window";
            return nullptr;
        }
        // The fixture keeps the window, so the returned raw pointer stays valid until TearDown.
        m_windows.emplace_back(frame);
        const LoadResult loaded = frame->load();
        // A failed load is only an EXPECT, so the frame is still returned and the caller goes on.
        EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
        return frame;
    }

    ReportFrame *run(const char *menuItem, const QString &from, const QString &to,
                     const QList<std::tuple<QString, QString, QString>> &filters = {})
    {
        ReportFrame *frame = open(menuItem);
        if (!frame)
            return nullptr;
        // The dates are set before the filters and before runReport; an unparsable string would
        // give an invalid QDate.
        frame->setDateRange(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
        for (const auto &[control, text, ids] : filters)
            frame->setFilterText(control, text, ids);
        // A failure prints the last error and the statement the frame sent, so the query can be
        // checked.
        EXPECT_TRUE(frame->runReport()) << menuItem << ": " << frame->lastError().toStdString() << "\n"
                                        << frame->lastStatement().toStdString();
        return frame;
    }

    // The row whose field holds the text.
    static int rowWith(const ReportFrame &frame, const QString &field, const QString &text)
    {
        // Returns the first row whose field text matches, or -1; callers ASSERT_GE on it.
        for (int row = 0; row < frame.rowCount(); ++row) {
            if (frame.value(row, field).toString() == text)
                return row;
        }
        return -1;
    }

    void screenshot(QWidget *window, const QString &name)
    {
        const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
        // QV_SCREENSHOT_DIR comes from the build; mkpath creates it along with any missing
        // parents.
        QDir().mkpath(folder.path());
        // processEvents lets layout and painting happen after show, before grab takes the image.
        window->resize(1100, 600);
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(folder.filePath(name + QStringLiteral(".png"))));
    }

    // Tests check it for message boxes nobody expected.
    MessageBoxWatcher boxes;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    static inline bool s_seeded = false;
};

class PurchaseReportTotals : public PurchaseReportsTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(PurchaseReportTotals, RowsAndTotalsEqualTheSeededDocuments)
{
    const ReportCase &c = GetParam();
    ReportFrame *frame = run(c.menuItem, QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.filters);
    ASSERT_NE(frame, nullptr);
    const Expected expected = c.expected(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
    // Guards against a case that would pass trivially, with both the report and the expected
    // figures empty.
    ASSERT_GT(expected.rows, 0) << "the seed has data for every case";
    EXPECT_EQ(frame->rowCount(), expected.rows) << frame->lastStatement().toStdString();
    for (const auto &[field, sum] : expected.sums)
        EXPECT_NEAR(frame->columnSum(field), sum, 0.001) << field.toStdString();
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

// The test names come from each case's name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Menus, PurchaseReportTotals, ::testing::ValuesIn(reportCases()),
                         [](const ::testing::TestParamInfo<ReportCase> &info) { return info.param.name; });

// 2 at 10 with a discount factor of 1 and 17% tax: 20.00 before tax, 3.40
// tax, 23.40 in all; the tax is taken once.
TEST_F(PurchaseReportsTest, DetailSplitsAmountTaxAndTotalOnce)
{
    // March only, where the item numbered 0005 has the receipt described above.
    ReportFrame *frame = run("mnuBbHpCgMx", QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));
    ASSERT_NE(frame, nullptr);
    const int row = rowWith(*frame, QStringLiteral("BH"), QStringLiteral("0005"));
    ASSERT_GE(row, 0);
    EXPECT_NEAR(frame->value(row, QStringLiteral("JEA")).toDouble(), 20.00, 1e-9);
    EXPECT_NEAR(frame->value(row, QStringLiteral("JEB")).toDouble(), 3.40, 1e-9);
    EXPECT_NEAR(frame->value(row, QStringLiteral("JEC")).toDouble(), 23.40, 1e-9);
    EXPECT_EQ(frame->value(row, QStringLiteral("LX")).toString(), QStringLiteral("采购收货"));
}

// The lowest and highest price with their vendors, the average and the
// latest price; per vendor each vendor's own.
TEST_F(PurchaseReportsTest, PriceAnalysisPerItemAndPerVendor)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    // The cbxContent value picks grouping by item.
    ReportFrame *frame = run("mnu_CG_Static_Price", from, to, {{"cbxContent", "货品", ""}});
    ASSERT_NE(frame, nullptr);
    int row = rowWith(*frame, QStringLiteral("BH"), QStringLiteral("0001"));
    ASSERT_GE(row, 0);
    const auto at = [&](const char *field) { return frame->value(row, QString::fromLatin1(field)); };
    // dj is the lowest price, with its vendor in KHGYS; dj2 is the highest, with KHGYS2. The
    // average is (1.2 + 1.1 + 1.3) / 3 = 1.2, and dj_new is the latest price.
    EXPECT_DOUBLE_EQ(at("dj").toDouble(), 1.1);
    EXPECT_EQ(at("KHGYS").toString(), QStringLiteral("佳美文具"));
    EXPECT_DOUBLE_EQ(at("dj2").toDouble(), 1.3);
    EXPECT_EQ(at("KHGYS2").toString(), QStringLiteral("联创电脑"));
    EXPECT_NEAR(at("dj_avg").toDouble(), (1.2 + 1.1 + 1.3) / 3, 1e-9);
    EXPECT_DOUBLE_EQ(at("dj_new").toDouble(), 1.3);

    // Switching cbxContent to item-vendor reruns the same frame, giving one row per distinct
    // vendor|item pair in the period.
    frame->setFilterText(QStringLiteral("cbxContent"), QStringLiteral("货品-供应商"));
    ASSERT_TRUE(frame->runReport()) << frame->lastError().toStdString();
    QStringList pairs;
    forReceiptLines(from, to, [&](const Receipt &r, const ReceiptLine &l) {
        pairs << QString::number(r.vendor) + u'|' + QString::number(l.item);
    });
    EXPECT_EQ(frame->rowCount(), distinctCount(pairs));
    // 佳美文具 sold 中性笔 at 1.2 and 1.1: its own lowest, highest and average.
    for (row = 0; row < frame->rowCount(); ++row) {
        if (at("BH").toString() == QStringLiteral("0001") && at("KHGYS").toString() == QStringLiteral("佳美文具"))
            break;
    }
    // Fails if the loop ran off the end without finding the pair.
    ASSERT_LT(row, frame->rowCount());
    EXPECT_DOUBLE_EQ(at("dj").toDouble(), 1.1);
    EXPECT_DOUBLE_EQ(at("dj2").toDouble(), 1.2);
    // The average of 1.1 and 1.2 is 1.15.
    EXPECT_NEAR(at("dj_avg").toDouble(), 1.15, 1e-9);
    // The partner column stands fifth.
    ASSERT_GT(frame->columns().size(), 4);
    EXPECT_EQ(frame->columns().at(4).field, QStringLiteral("KHGYS"));
}

// The grand total first, then per department its subtotal before its lines;
// the requisition of an employee without a known department is listed with
// an empty department.
TEST_F(PurchaseReportsTest, DepartmentSummaryOrdersTotalSubtotalsAndLines)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    ReportFrame *frame = run("mnuBBMHZ", from, to);
    ASSERT_NE(frame, nullptr);
    // Expected counts: one row per line, one per distinct department name, plus one grand-total
    // row, so 10 lines in 3 departments make 14 rows.
    const Expected lines = issueFigures(seedRequisitions(), from, to, allIssues, lineKey, false);
    const Expected departments = issueFigures(seedRequisitions(), from, to, allIssues, [](const Issue &d, auto &) {
        return DemoNames::departmentName(d.employee);
    }, false);
    ASSERT_EQ(frame->rowCount(), lines.rows + departments.rows + 1);
    EXPECT_EQ(frame->value(0, QStringLiteral("PM")).toString(), QStringLiteral("合计"));
    EXPECT_NEAR(frame->value(0, QStringLiteral("JE")).toDouble(), lines.sums[1].second, 0.001);
    EXPECT_NEAR(frame->value(0, QStringLiteral("SL")).toDouble(), lines.sums[0].second, 0.001);
    double subtotals = 0;
    QVariant department;
    // A flag of 0 marks a subtotal and sets the current department. Each flag-1 line after it must
    // carry the same BMID, and the subtotals must add up to the grand total.
    for (int row = 1; row < frame->rowCount(); ++row) {
        const int flag = frame->value(row, QStringLiteral("flag")).toInt();
        if (flag == 0) {
            EXPECT_EQ(frame->value(row, QStringLiteral("PM")).toString(), QStringLiteral("小计"));
            subtotals += frame->value(row, QStringLiteral("JE")).toDouble();
            department = frame->value(row, QStringLiteral("BMID"));
        } else {
            EXPECT_EQ(flag, 1);
            EXPECT_EQ(frame->value(row, QStringLiteral("BMID")), department) << "row " << row;
        }
    }
    EXPECT_NEAR(subtotals, lines.sums[1].second, 0.001);
    EXPECT_GE(rowWith(*frame, QStringLiteral("BH"), QStringLiteral("0012")), 0) << "the employee of no department";
    screenshot(frame, QStringLiteral("department-requisitions"));
}

// Each department's requisitions against themselves plus the stock value at
// the end of the period.
TEST_F(PurchaseReportsTest, DepartmentShareOfStock)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-03-31");
    ReportFrame *frame = run("mnuBBRate", from, to);
    ASSERT_NE(frame, nullptr);
    // The stock value up to the last day of the period, taken from the seed.
    const double stock = stockValueUpTo(to);
    QHash<QString, double> perDepartment;
    forIssueLines(seedRequisitions(), from, to, [&](const Issue &d, const IssueLine &l) {
        // Amounts are rounded per line and summed per department name.
        perDepartment[DemoNames::departmentName(d.employee)] += round2(l.sl * l.dj);
    });
    ASSERT_EQ(frame->rowCount(), perDepartment.size());
    for (int row = 0; row < frame->rowCount(); ++row) {
        const QString name = frame->value(row, QStringLiteral("MC")).toString();
        ASSERT_TRUE(perDepartment.contains(name)) << name.toStdString();
        const double je = perDepartment.value(name);
        EXPECT_NEAR(frame->value(row, QStringLiteral("JE")).toDouble(), je, 0.001);
        // Rate is text with one decimal and '%': JE 50 against stock 150 gives 50 * 100 / 200,
        // shown as "25.0%".
        EXPECT_EQ(frame->value(row, QStringLiteral("Rate")).toString(),
                  QString::number(je * 100 / (je + stock), 'f', 1) + u'%');
    }
}

// The department picker's condition (the department and those below it)
// keeps only their requisitions in every report that offers it.
TEST_F(PurchaseReportsTest, DepartmentConditionKeepsItsDepartments)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    // 销售部 (6) with 销售一部 (7) and 销售二部 (8) below it.
    const QString condition = QStringLiteral(" and C.ID in (6,7,8)");
    // The expected figures count only employees of department 7 against a condition for 6, 7 and
    // 8. The test therefore holds only while no requisition in the period falls in 6 or 8.
    const Expected sales = issueFigures(seedRequisitions(), from, to,
                                        [](const Issue &d, auto &) { return DemoNames::department(d.employee) == 7; },
                                        lineKey, true);
    ASSERT_GT(sales.rows, 0);
    for (const char *menuItem : {"mnuBBMLBHZ", "mnuBbYwyXsMx", "mnuBbYwyXsHz", "mnuBBMHZ", "mnuBBRate"}) {
        SCOPED_TRACE(menuItem);
        ReportFrame *frame = open(menuItem);
        ASSERT_NE(frame, nullptr);
        frame->setDateRange(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
        frame->setDepartmentCondition(condition);
        ASSERT_TRUE(frame->runReport()) << frame->lastError().toStdString();
        ASSERT_GT(frame->rowCount(), 0);
        // The department summary carries its total in its first row.
        const double total = QByteArray(menuItem) == "mnuBBMHZ" ? frame->value(0, QStringLiteral("JE")).toDouble()
                                                                 : frame->columnSum(QStringLiteral("JE"));
        EXPECT_NEAR(total, sales.sums[1].second, 0.001);
    }
}

// A key with rows in March and April: the other months stay empty and the
// year's amount is the two months' sum.
TEST_F(PurchaseReportsTest, YearAnalysisSpreadsAmountsOverMonths)
{
    ReportFrame *frame = run("mnu_LL_Static_Month_ry", kYearFrom, kYearTo, {{"edtYear", "2026", ""}});
    ASSERT_NE(frame, nullptr);
    const int row = rowWith(*frame, QStringLiteral("keyid"), QStringLiteral("张伟"));
    ASSERT_GE(row, 0);
    double march = 0, april = 0;
    forIssueLines(seedRequisitions(), kYearFrom, kYearTo, [&](const Issue &d, const IssueLine &l) {
        // A date outside March adds to april. This matches only while this handler's requisitions
        // fall in March and April.
        if (d.handler == QStringLiteral("张伟"))
            (d.date.startsWith(QStringLiteral("2026-03")) ? march : april) += l.sl * l.dj;
    });
    EXPECT_NEAR(frame->value(row, QStringLiteral("Amount3")).toDouble(), march, 0.001);
    EXPECT_NEAR(frame->value(row, QStringLiteral("Amount4")).toDouble(), april, 0.001);
    EXPECT_NEAR(frame->value(row, QStringLiteral("AllAmount")).toDouble(), march + april, 0.001);
    // Months without requisitions must be null, not zero.
    for (int month : {1, 2, 5, 12})
        EXPECT_TRUE(frame->value(row, QStringLiteral("Amount%1").arg(month)).isNull()) << month;

    // A year without documents: an empty grid.
    frame->setFilterText(QStringLiteral("edtYear"), QStringLiteral("2025"));
    ASSERT_TRUE(frame->runReport()) << frame->lastError().toStdString();
    EXPECT_EQ(frame->rowCount(), 0);
}

// The item analysis names the items through their numeric key.
TEST_F(PurchaseReportsTest, ItemYearAnalysisShowsItemNames)
{
    ReportFrame *frame = run("mnu_LL_Static_Month_wp", kYearFrom, kYearTo, {{"edtYear", "2026", ""}});
    ASSERT_NE(frame, nullptr);
    // keyid holds the item's name, looked up from item id 28, and its year total is 380.
    const int row = rowWith(*frame, QStringLiteral("keyid"), DemoNames::item(28));
    ASSERT_GE(row, 0);
    EXPECT_NEAR(frame->value(row, QStringLiteral("AllAmount")).toDouble(), 380, 0.001);
}

// Every row of a detail names its document: the bill type in LX and the
// header's ID in ZBID, which the double-click opens.
TEST_F(PurchaseReportsTest, DetailRowsNameTheirDocuments)
{
    // Maps each seeded document number to its header id.
    QHash<QString, int> receipts, requisitions, returns;
    for (const Receipt &r : seedReceipts())
        receipts.insert(r.no, r.id);
    for (const Issue &d : seedRequisitions())
        requisitions.insert(d.no, d.id);
    for (const Issue &d : seedReturns())
        returns.insert(d.no, d.id);
    struct Detail {
        const char *menuItem;
        QString type;
        // A reference member; the three maps above outlive the list.
        const QHash<QString, int> &ids;
    };
    const QList<Detail> details{{"mnuBbHpCgMx", QStringLiteral("采购收货"), receipts},
                                {"mnuBbGysGhMx", QStringLiteral("采购收货"), receipts},
                                {"mnuBbHpXsMx", QStringLiteral("领料"), requisitions},
                                {"mnuBbYwyXsMx", QStringLiteral("领料"), requisitions},
                                {"mnuBbHpTlMx", QStringLiteral("退料"), returns}};
    for (const Detail &detail : details) {
        SCOPED_TRACE(detail.menuItem);
        ReportFrame *frame = run(detail.menuItem, QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"));
        ASSERT_NE(frame, nullptr);
        ASSERT_GT(frame->rowCount(), 0);
        EXPECT_TRUE(frame->windowTitle().contains(QStringLiteral("明细")));
        for (int row = 0; row < frame->rowCount(); ++row) {
            EXPECT_EQ(frame->value(row, QStringLiteral("LX")).toString(), detail.type);
            const QString number = frame->value(row, QStringLiteral("DH")).toString();
            // A number missing from the seed gives -1, which cannot equal a real ZBID.
            EXPECT_EQ(frame->value(row, QStringLiteral("ZBID")).toInt(), detail.ids.value(number, -1))
                << number.toStdString();
        }
    }
}

// A double-click on a detail row opens its receipt; a summary without
// "明细" in its title opens nothing.
TEST_F(PurchaseReportsTest, DetailRowOpensItsReceipt)
{
    // The closer shuts the dialog the drill opens and counts how many it closed.
    DialogCloser closer;
    ReportFrame *detail = run("mnuBbHpCgMx", QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"));
    ASSERT_NE(detail, nullptr);
    ASSERT_GT(detail->rowCount(), 0);
    EXPECT_EQ(detail->drillRow(0), ReportFrame::DrillOutcome::Document);
    EXPECT_EQ(closer.closed(), 1) << "the receipt was shown";
    ReportFrame *summary = run("mnuBbYGCgHz", QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"));
    ASSERT_NE(summary, nullptr);
    ASSERT_GT(summary->rowCount(), 0);
    EXPECT_EQ(summary->drillRow(0), ReportFrame::DrillOutcome::Nothing);
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

// Summaries drill to their detail with the row's item or vendor preset.
TEST_F(PurchaseReportsTest, SummariesDrillToTheirDetail)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    struct Drill {
        const char *menuItem;
        const char *field;
        QString text;
        QString title;
        std::function<bool(const Receipt &, const ReceiptLine &)> keep;
    };
    const QList<Drill> drills{
        {"mnuBbHpCgHz", "BH", QStringLiteral("0001"), QStringLiteral("货品采购明细表"),
         [](auto &, const ReceiptLine &l) { return l.item == 1; }},
        {"mnuBbGysGhHz", "GYSMC", QStringLiteral("联创电脑"), QStringLiteral("供应商供货明细表"),
         [](const Receipt &r, auto &) { return r.vendor == 4; }},
    };
    for (const Drill &drill : drills) {
        SCOPED_TRACE(drill.menuItem);
        ReportFrame *frame = run(drill.menuItem, from, to);
        ASSERT_NE(frame, nullptr);
        const int row = rowWith(*frame, QString::fromLatin1(drill.field), drill.text);
        ASSERT_GE(row, 0);
        QWidget *opened = nullptr;
        ASSERT_EQ(frame->drillRow(row, &opened), ReportFrame::DrillOutcome::Report);
        auto *detail = qobject_cast<ReportFrame *>(opened);
        ASSERT_NE(detail, nullptr);
        // A detail with no parent is handed to the fixture, so it is deleted at TearDown; one with
        // a parent is deleted by that parent.
        if (!detail->parent())
            m_windows.emplace_back(detail);
        EXPECT_EQ(detail->windowTitle(), drill.title);
        int lines = 0;
        // The bool adds 1 for each kept line, so lines counts the detail's expected rows.
        forReceiptLines(from, to, [&](const Receipt &r, const ReceiptLine &l) { lines += drill.keep(r, l); });
        EXPECT_EQ(detail->rowCount(), lines) << detail->lastStatement().toStdString();
    }
}

// Per item the N largest amounts, largest first, drawn as N bars; per month
// the months in their order.
TEST_F(PurchaseReportsTest, ChartShowsTheLargestGroups)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    // If run fails and gives null, qobject_cast also gives null and the ASSERT stops the test.
    auto *chart = qobject_cast<ReportChart *>(run("mnu_CG_Static_Chart", from, to));
    ASSERT_NE(chart, nullptr);
    // By default the rows are months, in their order.
    EXPECT_EQ(chart->value(0, QStringLiteral("月份")).toString(), QStringLiteral("03月"));
    EXPECT_EQ(chart->value(1, QStringLiteral("月份")).toString(), QStringLiteral("04月"));

    QHash<QString, double> perItem;
    forReceiptLines(from, to, [&](const Receipt &, const ReceiptLine &l) {
        perItem[DemoNames::item(l.item)] += l.sl * l.dj;
    });
    QList<double> amounts = perItem.values();
    // Largest first, to compare with the chart's rows by rank.
    std::sort(amounts.begin(), amounts.end(), std::greater<>());
    // The top-row limit is set before the rerun.
    chart->setTopRows(2);
    chart->setGroupingIndex(3); // 货品
    ASSERT_TRUE(chart->runReport()) << chart->lastError().toStdString();
    ASSERT_EQ(chart->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QString item = chart->value(row, QStringLiteral("货品")).toString();
        EXPECT_NEAR(chart->value(row, QStringLiteral("采购图形")).toDouble(), perItem.value(item), 0.001);
        // Each row must match both its own item's total and the amount at its rank, which proves
        // the two largest come first.
        EXPECT_NEAR(chart->value(row, QStringLiteral("采购图形")).toDouble(), amounts.at(row), 0.001);
    }
    EXPECT_EQ(chart->seriesPoints(), 2);
}

// No purchase matches: the structure analysis shows nothing and says nothing.
TEST_F(PurchaseReportsTest, StructureAnalysisWithoutPurchasesIsEmpty)
{
    // An item name that matches no purchase.
    ReportFrame *frame = run("mnu_CG_Static_Struct", QStringLiteral("2026-03-01"), QStringLiteral("2026-04-30"),
                             {{"CombItem", "没有这个货品", ""}});
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->rowCount(), 0);
    // Unlike unexpectedCount, seen() also counts expected boxes, so no message at all may appear.
    EXPECT_TRUE(boxes.seen().isEmpty());
}

TEST_F(PurchaseReportsTest, Screenshots)
{
    const QString from = QStringLiteral("2026-03-01");
    const QString to = QStringLiteral("2026-04-30");
    // A null result has already been recorded as a failure by run, so the screenshot is just
    // skipped.
    if (ReportFrame *frame = run("mnuBbHpCgHz", from, to))
        screenshot(frame, QStringLiteral("item-purchase-summary"));
    if (ReportFrame *frame = run("mnu_CG_Static_Price", from, to))
        screenshot(frame, QStringLiteral("purchase-prices"));
    if (ReportFrame *frame = run("mnu_LL_Static_Tu", from, to))
        screenshot(frame, QStringLiteral("requisition-chart"));
    if (ReportFrame *frame = run("mnu_LL_Static_Month_ry", kYearFrom, kYearTo, {{"edtYear", "2026", ""}}))
        screenshot(frame, QStringLiteral("person-year-analysis"));
}

} // namespace
} // namespace qv::client::test
