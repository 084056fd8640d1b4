// The stock reports: their statements, apart so the benchmark can run them
// without a window, and the ledger report's definition.
#pragma once

#include "client/reports/ReportDefinition.h"

namespace qv::client {

QString stockSummaryStatement(ReportContext &context);      // 库存总帐
QString stockLedgerStatement(ReportContext &context);       // 库存明细帐
QString stockPerWarehouseStatement(ReportContext &context); // 分仓库存汇总表
QString stockAlertStatement(ReportContext &context);        // 库存报警明细表
QString stockTakingStatement(ReportContext &context);       // 盘点差异表

ReportDefinition stockLedgerDefinition();

// "计算成本价格": every requisition's header amount from its lines.
void recalculateRequisitionCosts(ClientSession &session, QWidget *window);

// The name of a ledger bill type ("CS" -> "采购收货"); empty for others.
QString stockBillTypeName(const QString &code);

} // namespace qv::client
