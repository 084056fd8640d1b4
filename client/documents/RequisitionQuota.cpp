/*
 * Reads a department's annual amount and what its audited requisitions have used this year and
 * this month, and builds the warning and remark texts from those figures. readRequisitionQuota
 * runs three single-value queries through amountOf: one reads BM.JE and two are built by
 * usedAmountSql. warnRequisitionQuota takes the department, name and date from the header dataset
 * and calls readRequisitionQuota. It shows a message box only when the read succeeded and
 * exceeded() holds.
 */
#include "client/documents/RequisitionQuota.h"

#include "client/core/data/FifoCost.h"
#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"

#include <QMessageBox>

namespace qv::client {
namespace {

// Runs a query that answers one value and rounds the value to two decimals with roundTo2; a failed
// query passes its error on unchanged.
DataResult<double> amountOf(TData &data, const QString &sql)
{
    const DataResult<QVariant> value = data.queryValue(sql);
    if (!value)
        return DataResult<double>::failure(value.error);
    return DataResult<double>::success(roundTo2(value.value.toDouble())); // no row, or null: 0
}

} // namespace

// Joins requisition headers (LLZB) through their employee (YG) to that employee's department (BM),
// so a requisition counts for the department its employee belongs to. Example: department 7 with
// month 3 adds " and Month(a.rq)=3" to the year filter, while month 0 keeps the whole year.
QString usedAmountSql(qint64 departmentId, int year, int month)
{
    // Counted from the first audit level on: with two levels a requisition
    // that passed both still counts.
    QString sql = QStringLiteral(" select sum(a.je) as JE from LLZB a,YG b,BM c  where a.uflag >= 1 and a.YGID = b.ID "
                                 "and b.BMID=c.ID and c.id=")
                  + QString::number(departmentId) + QStringLiteral(" and Year(a.rq)=") + QString::number(year);
    if (month > 0)
        sql += QStringLiteral(" and Month(a.rq)=") + QString::number(month);
    return sql;
}

DataResult<RequisitionQuota> readRequisitionQuota(TData &data, qint64 departmentId, QDate date)
{
    RequisitionQuota quota;
    // Department 0 answers all-zero figures as a success before the date is even checked, so a
    // header without a department never fails here.
    if (departmentId == 0)
        return DataResult<RequisitionQuota>::success(quota);
    if (!date.isValid())
        return DataResult<RequisitionQuota>::failure(QStringLiteral("单据日期无效"));
    // All three queries run even when an earlier one fails; the loop below then reports the first
    // failure in the order limit, year, month.
    const DataResult<double> limit = amountOf(data, QStringLiteral(" select  JE from BM where id=") + QString::number(departmentId));
    const DataResult<double> year = amountOf(data, usedAmountSql(departmentId, date.year()));
    const DataResult<double> month = amountOf(data, usedAmountSql(departmentId, date.year(), date.month()));
    for (const DataResult<double> *r : {&limit, &year, &month}) {
        if (!*r)
            return DataResult<RequisitionQuota>::failure(r->error);
    }
    quota.quota = limit.value;
    quota.usedThisYear = year.value;
    quota.usedThisMonth = month.value;
    return DataResult<RequisitionQuota>::success(quota);
}

QString quotaWarningText(const QString &departmentName, const RequisitionQuota &quota)
{
    return QStringLiteral("已经超过部门[") + departmentName + QStringLiteral("]年定金额：") + sqlNumber(quota.usedThisYear);
}

QString quotaRemarkText(const RequisitionQuota &quota)
{
    return QStringLiteral("备注： 部门年度已领用金额：") + sqlNumber(quota.usedThisYear) + QStringLiteral("元，本月已领用金额：")
           + sqlNumber(quota.usedThisMonth) + QStringLiteral("元");
}

// A missing name field is no error, and the warning then shows an empty department name. A failed
// read shows no message and is returned as it is.
DataResult<RequisitionQuota> warnRequisitionQuota(QWidget *parent, TData &data, const DataSet &header)
{
    const Field *department = header.fieldByName(u"BMID");
    const Field *name = header.fieldByName(u"aBMMC");
    const Field *date = header.fieldByName(u"RQ");
    if (!department || !date)
        return DataResult<RequisitionQuota>::failure(QStringLiteral("领用单没有部门或日期"));
    const DataResult<RequisitionQuota> quota =
        readRequisitionQuota(data, department->asInteger(), date->asDateTime().date());
    // Example: a quota of 30000 with 30500.5 used this year warns, while a quota of 0 never does.
    if (quota && quota.value.exceeded())
        QMessageBox::warning(parent, QStringLiteral("提示"), quotaWarningText(name ? name->asString() : QString(), quota.value));
    return quota;
}

} // namespace qv::client
