// The statements of the analysis windows: the year analysis (amounts per key
// and month), the purchase and requisition charts, the price analysis and the
// structure analysis. Each is built as text from a source query that already
// carries the window's conditions; nothing here talks to the server.
#pragma once

#include "client/reports/ReportDefinition.h"

#include <QList>
#include <QString>

namespace qv::client {

// --- year analysis -------------------------------------------------------------

// What one year analysis sums: per key and month, the quantity and the amount
// of the source's rows of one year.
struct YearAnalysisSpec {
    QString keyCaption;    // the first column's title ("物品名称")
    QString key;           // "PM", "hpid"
    QString quantity;      // "sl"
    QString amount;        // "sl*dj"
    QString date = QStringLiteral("rq");
    // A numeric key is shown through a name: the join table, its key and the
    // column shown ("hp", "id", "pm"). Empty for a text key.
    QString joinTable{};
    QString joinKey{};
    QString displayColumn{};
    bool numericKey() const { return !joinTable.isEmpty(); }
};

// One row per key with Qty1..Qty12 and Amount1..Amount12 (empty for a month
// without rows) and AllAmount, the year's amount. The pivot is one statement:
// no work table, so two users' runs never meet and a long key is never cut.
QString yearAnalysisStatement(const QString &source, const YearAnalysisSpec &spec, int year);
// The key column, 金额|一月 .. 金额|十二月 and 金额|总金额.
QList<ReportColumn> yearAnalysisColumns(const QString &keyCaption);
// The years "年    份：" offers, this year first.
QStringList yearChoices(int thisYear, int count = 20);

// --- charts -----------------------------------------------------------------------

// One entry of "分析类型：": the key expression, the tables it needs beside
// the document's header (Z) and lines (M), and how they join.
struct ChartGroupingSql {
    QString caption; // "月份"
    QString key;
    QString tables;
    QString join;
};

// The groupings of the purchase chart (月份, 部门, 员工, 货品, 货品类别,
// 供应商); the requisition chart has the first five.
QList<ChartGroupingSql> purchaseChartGroupings();
QList<ChartGroupingSql> requisitionChartGroupings();

// The top rows of one grouping: the label column is named after the grouping
// ("月份"), the value column after the chart (`valueName`), months in their
// order, every other grouping by amount, largest first. `dateBounds` is the
// period on the lines' date (" and M.RQ >=... and M.RQ <=...").
QString chartStatement(const ChartGroupingSql &grouping, const QString &valueName, int topRows,
                       const QString &headerSource, const QString &lineTable, const QString &dateBounds);

// --- price analysis ------------------------------------------------------------------

enum class PriceAnalysis : quint8 {
    Item,        // "货品"
    ItemPartner, // "货品-供应商"
    Partner,     // "供应商"
};
QStringList priceAnalysisChoices();
PriceAnalysis priceAnalysisFromText(const QString &choice);

// Per item (and partner): the lowest price with its date, partner and
// employee, the highest likewise, the average and the latest price. Of
// several rows at the lowest (highest) price the latest one is shown.
QString priceAnalysisStatement(const QString &priceSource, PriceAnalysis kind);
QList<ReportColumn> priceAnalysisColumns(PriceAnalysis kind);

// --- structure analysis -------------------------------------------------------------

// The amount of every row of the source, discount and tax included.
QString structureTotalStatement(const QString &priceSource);
// Per item: quantity, amount and its share of `total` in percent. A total of
// 0 gives the statement without rows.
QString structureStatement(const QString &priceSource, double total);

} // namespace qv::client
