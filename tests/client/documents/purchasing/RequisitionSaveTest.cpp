// Saving a requisition: the employee is required, a department past its
// yearly amount is warned about (and saved all the same), and issues that
// would take stock below zero are named before anything is written.
#include "PurchasingFixture.h"

#include "MessageBoxWatcher.h"

namespace qv::client::test {
namespace {

// Builds requisitions in the editor, or writes them straight into LLZB, so the save checks have
// audited and draft amounts to count.
class RequisitionSaveTest : public PurchasingTest {
protected:
    // A requisition written straight into its table.
    void seedRequisition(qint64 id, const QString &date, int auditFlag, double amount)
    {
        // The ID also forms DJBH as "LL" followed by it; uFlag takes the audit flag and JE the
        // amount.
        exec(*session, QStringLiteral("insert into LLZB (ID, DJBH, RQ, uFlag, JE, JSR, YGID, CKID) values (%1, 'LL%1', #%2#, "
                                      "%3, %4, 'x', %5, %6)")
                           .arg(id)
                           .arg(date)
                           .arg(auditFlag)
                           .arg(amount)
                           .arg(demo.employeeId)
                           .arg(demo.warehouseId));
    }

    // Date, employee and warehouse are set, and the grid is left without lines.
    std::unique_ptr<Requisition> newRequisition(const QDate &date)
    {
        auto doc = openNew<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"));
        setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(date, QTime(10, 0))},
                         {QStringLiteral("JSR"), demo.employee},
                         {QStringLiteral("CKID"), demo.warehouseId}});
        return doc;
    }
};

TEST_F(RequisitionSaveTest, WithoutEmployeeNothingIsSaved)
{
    MessageBoxWatcher boxes;
    auto doc = newRequisition(QDate(2026, 5, 10));
    // The employee set by newRequisition is cleared again before the save.
    setHeader(*doc, {{QStringLiteral("JSR"), QString()}});
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("1")));
    // One message box is expected, and its text is checked below.
    boxes.expect();
    EXPECT_FALSE(doc->saveRequisition());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请选择领用人！")});
    // The refusal comes before any row reaches LLZB.
    EXPECT_EQ(value(QStringLiteral("select count(*) from LLZB")).toInt(), 0);
}

TEST_F(RequisitionSaveTest, QuotaWarnsOnlyWhenTheYearsAuditedAmountPassesIt)
{
    // Counted: audited this year. Not counted: a draft, and last year's.
    seedRequisition(900001, QStringLiteral("2026-01-15"), 1, 100.25);
    // Counted: 100.25 + 50.25 = 150.5, the figure in the warning; the draft and the 2025 row are
    // left out.
    seedRequisition(900002, QStringLiteral("2026-04-02"), 1, 50.25);
    seedRequisition(900003, QStringLiteral("2026-04-03"), 0, 1000);
    seedRequisition(900004, QStringLiteral("2025-12-31"), 1, 1000);
    const QString warning = QStringLiteral("已经超过部门[") + demo.department + QStringLiteral("]年定金额：150.5");
    const struct {
        double quota;
        bool warned;
    } cases[] = {
        {0, false},     // no limit
        {200, false},   // still within
        {150.5, false}, // reached, not passed
        {100, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quota);
        exec(*session, QStringLiteral("update BM set JE = ") + QString::number(c.quota) + QStringLiteral(" where ID = ")
                           + QString::number(demo.departmentId));
        // A fresh watcher for each case, so a box from one case cannot count in the next.
        MessageBoxWatcher boxes;
        if (c.warned)
            boxes.expect();
        auto doc = newRequisition(QDate(2026, 5, 10));
        // The department's name is filled in from the employee set in the header.
        EXPECT_EQ(doc->header()->fieldByName(u"aBMMC")->asString(), demo.department);
        ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
        ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("1")));
        EXPECT_TRUE(doc->saveRequisition()) << "the warning never stops the save";
        EXPECT_EQ(boxes.texts(), c.warned ? QStringList{warning} : QStringList{});
        // A case that expects no warning fails here if a box still appears.
        EXPECT_EQ(boxes.unexpectedCount(), 0);
    }
}

TEST_F(RequisitionSaveTest, PrintedRemarkShowsTheDepartmentsYearAndMonth)
{
    MessageBoxWatcher boxes;
    seedRequisition(900001, QStringLiteral("2026-01-15"), 1, 100.25);
    // Year: 100.25 + 50.25 = 150.5; month of May: 50.25 only; the 1000 draft counts in neither.
    seedRequisition(900002, QStringLiteral("2026-05-02"), 1, 50.25);
    seedRequisition(900003, QStringLiteral("2026-05-03"), 0, 1000);
    auto doc = newRequisition(QDate(2026, 5, 10));
    EXPECT_EQ(doc->printOptions().footerLines.value(0),
              QStringLiteral("备注： 部门年度已领用金额：150.5元，本月已领用金额：50.25元"));
    // The unsaved document is cancelled before it is destroyed.
    doc->cancelChanges(false);
    doc.reset();
    // In 2027 no requisition is seeded, so both amounts print as 0.
    auto empty = newRequisition(QDate(2027, 5, 10));
    EXPECT_EQ(empty->printOptions().footerLines.value(0), QStringLiteral("备注： 部门年度已领用金额：0元，本月已领用金额：0元"));
    empty->cancelChanges(false);
}

TEST_F(RequisitionSaveTest, NegativeStockWarningNamesExactlyTheShortLines)
{
    // The fixture allows negative stock; this test turns the check on.
    session->rights().company.noNegativeStock = true;
    MessageBoxWatcher boxes;
    const QDate day(2026, 6, 1);
    receive(day.addDays(-3), demo.plainItem, 3, 7.5);
    receive(day.addDays(-3), demo.averageItem, 5, 10);
    receive(day.addDays(-3), demo.fifoItem, 2, 9);
    // Stock on the day: plain 3 (the receipt of 10 comes later), averaged 5, first-in-first-out 2.
    receive(day.addDays(2), demo.plainItem, 10, 7.5); // later than the header date: not there yet

    auto doc = newRequisition(day);
    const struct {
        qint64 item;
        const char *quantity;
    } lines[] = {{demo.plainItem, "5"}, {demo.averageItem, "2"}, {demo.fifoItem, "2"}};
    int row = 0;
    for (const auto &line : lines) {
        ASSERT_TRUE(setCell(*doc, row, QStringLiteral("aBH"), codeOf(line.item)));
        ASSERT_TRUE(setCell(*doc, row, QStringLiteral("SL"), QString::fromLatin1(line.quantity)));
        ++row;
    }
    // Meanwhile another client audits a requisition of 4 of the 5 averaged units.
    auto other = loggedInSession();
    other->rights().company.auditLevels = 1;
    other->rights().company.numberOnFirstSave = false;
    // 5 - 4 leaves 1 averaged unit, fewer than the 2 asked; the first-in-first-out line asks
    // exactly the 2 in stock and is not named.
    requisition(day, demo.averageItem, 4, true, other.get());

    // Answering No to the warning leaves the requisition unsaved.
    boxes.expect(1, QMessageBox::No);
    EXPECT_FALSE(doc->saveRequisition());
    ASSERT_EQ(boxes.texts().size(), 1);
    const QStringList said = boxes.texts().first().split(u'\n');
    const QStringList shortLines = said.filter(QStringLiteral("序号："));
    ASSERT_EQ(shortLines.size(), 2) << boxes.texts().first().toStdString();
    EXPECT_TRUE(shortLines.at(0).startsWith(QStringLiteral("序号：1|编号：") + codeOf(demo.plainItem)));
    EXPECT_TRUE(shortLines.at(0).endsWith(QStringLiteral("(库存数为：3)")));
    EXPECT_TRUE(shortLines.at(1).startsWith(QStringLiteral("序号：2|编号：") + codeOf(demo.averageItem)));
    EXPECT_TRUE(shortLines.at(1).endsWith(QStringLiteral("(库存数为：1)")));
    // No line with quantity 5 was written.
    EXPECT_EQ(value(QStringLiteral("select count(*) from LL where SL = 5")).toInt(), 0);

    boxes.clear();
    // The same warning answered Yes saves the requisition despite the short lines.
    boxes.expect(1, QMessageBox::Yes);
    EXPECT_TRUE(doc->saveRequisition());
    EXPECT_EQ(value(QStringLiteral("select count(*) from LL where SL = 5")).toInt(), 1);
}

} // namespace
} // namespace qv::client::test
