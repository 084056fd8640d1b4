// The department's annual requisition amount: what counts as used, when the
// clerk is warned, and the figures of the warning and of the printed remark.
#include "ReferFixture.h"

#include "client/documents/RequisitionQuota.h"

namespace qv::client::test {
namespace {

// The demo's 行政部 (department 3, 30000 a year) with its staff 2, 3 and 4;
// 信息技术部 (department 9) has employee 11.
class RequisitionQuotaTest : public ReferTest {
protected:
    void requisition(qint64 id, qint64 employee, int auditLevel, QDate date, double amount)
    {
        seed({"LLZB", "LL", id, QStringLiteral("LL%1").arg(id, 4, 10, QChar(u'0')), auditLevel, QDateTime(date, QTime(10, 0)),
              {{1, 1, amount}}, "YGID, CKID", QString::number(employee) + QStringLiteral(", 1")});
    }
    // A requisition header of the department, dated today, as the editor holds it.
    void openHeader(DataSet &header, qint64 department, const QString &name)
    {
        ASSERT_TRUE(header.createDataSet({{QStringLiteral("BMID"), FieldType::Integer, 0, {}},
                                          {QStringLiteral("aBMMC"), FieldType::Text, 50, {}},
                                          {QStringLiteral("RQ"), FieldType::DateTime, 0, {}}}));
        ASSERT_TRUE(header.append());
        header.fieldByName(u"BMID")->setValue(department);
        header.fieldByName(u"aBMMC")->setValue(name);
        header.fieldByName(u"RQ")->setValue(QDateTime(QDate::currentDate(), QTime(8, 30)));
    }
    QDate today = QDate::currentDate();
    QDate otherMonth = QDate(today.year(), today.month() == 1 ? 2 : 1, 5);
};

TEST_F(RequisitionQuotaTest, OnlyAuditedRequisitionsOfTheDepartmentInTheYearCount)
{
    requisition(1, 3, 1, today, 200);                // this month
    requisition(2, 4, 2, otherMonth, 100.256);       // past two audit levels, still counted
    requisition(3, 2, 0, today, 50000);              // a draft
    requisition(4, 3, 1, today.addYears(-1), 50000); // last year
    requisition(5, 11, 1, today, 50000);             // another department
    const DataResult<RequisitionQuota> quota = readRequisitionQuota(data(), 3, today);
    ASSERT_TRUE(quota.ok()) << quota.error.toStdString();
    EXPECT_DOUBLE_EQ(quota.value.quota, 30000);
    EXPECT_DOUBLE_EQ(quota.value.usedThisYear, 300.26);
    EXPECT_DOUBLE_EQ(quota.value.usedThisMonth, 200);
    EXPECT_FALSE(quota.value.exceeded());
    EXPECT_EQ(quotaRemarkText(quota.value), QStringLiteral("备注： 部门年度已领用金额：300.26元，本月已领用金额：200元"));

    // Nothing drawn prints as 0; an employee without a department has no quota.
    const DataResult<RequisitionQuota> none = readRequisitionQuota(data(), 4, today);
    ASSERT_TRUE(none.ok()) << none.error.toStdString();
    EXPECT_EQ(quotaRemarkText(none.value), QStringLiteral("备注： 部门年度已领用金额：0元，本月已领用金额：0元"));
    const DataResult<RequisitionQuota> noDepartment = readRequisitionQuota(data(), 0, today);
    ASSERT_TRUE(noDepartment.ok());
    EXPECT_FALSE(noDepartment.value.exceeded());
}

TEST_F(RequisitionQuotaTest, TheClerkIsWarnedOnlyPastANonZeroAmount)
{
    const struct {
        const char *label;
        double used;
        double yearly; // BM.JE
        const char *warning;
    } cases[] = {
        {"past the amount", 30500.5, 30000, "已经超过部门[行政部]年定金额：30500.5"},
        {"exactly the amount", 30000, 30000, nullptr},
        {"no limit", 30500.5, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        exec(*session, QStringLiteral("delete from LLZB"));
        exec(*session, QStringLiteral("update BM set JE = ") + QString::number(c.yearly) + QStringLiteral(" where ID = 3"));
        requisition(1, 3, 1, today, c.used - 500);
        requisition(2, 2, 1, otherMonth, 500);
        DataSet header;
        openHeader(header, 3, QStringLiteral("行政部"));
        MessageBoxWatcher boxes;
        if (c.warning)
            boxes.expect();
        const DataResult<RequisitionQuota> quota = warnRequisitionQuota(nullptr, data(), header);
        ASSERT_TRUE(quota.ok()) << quota.error.toStdString();
        EXPECT_DOUBLE_EQ(quota.value.usedThisYear, c.used);
        EXPECT_EQ(boxes.texts(), c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList());
        EXPECT_EQ(boxes.unexpectedCount(), 0);
    }
    exec(*session, QStringLiteral("update BM set JE = 30000 where ID = 3"));
}

} // namespace
} // namespace qv::client::test
