// The department's annual requisition amount (BM.JE, 0 = no limit) against
// what its staff have drawn on audited requisitions this year and this month.
// A requisition whose department is already past its amount is saved all the
// same; the clerk is warned. The printed requisition shows both figures.
#pragma once

#include "client/core/data/DataResult.h"

#include <QDate>
#include <QString>

class QWidget;

namespace qv::client {

class DataSet;
class TData;

struct RequisitionQuota {
    double quota = 0;         // BM.JE to the cent; 0: no limit
    double usedThisYear = 0;  // audited requisitions of the department in the year, to the cent
    double usedThisMonth = 0; // the same within the month

    bool exceeded() const { return quota != 0 && quota < usedThisYear; }
};

// The amounts of the department for the year and month of `date`. A
// requisition counts once audited, at any audit level, by the department of
// its employee (YGID). A department ID of 0 (an employee without one) has no
// quota and nothing used.
DataResult<RequisitionQuota> readRequisitionQuota(TData &data, qint64 departmentId, QDate date);

// The statement of the used amount: the year, and with month > 0 that month.
QString usedAmountSql(qint64 departmentId, int year, int month = 0);

// "已经超过部门[行政部]年定金额：30500.5".
QString quotaWarningText(const QString &departmentName, const RequisitionQuota &quota);
// The remark line of the printed requisition: "备注： 部门年度已领用金额：" +
// year + "元，本月已领用金额：" + month + "元".
QString quotaRemarkText(const RequisitionQuota &quota);

// Before a requisition is saved: reads BMID, aBMMC and RQ of the header and
// warns when the department is past its amount. Answers the figures read, or
// the failure of the reading, which the caller may ignore: the warning never
// stops a save.
DataResult<RequisitionQuota> warnRequisitionQuota(QWidget *parent, TData &data, const DataSet &header);

} // namespace qv::client
