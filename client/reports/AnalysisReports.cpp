// The analysis windows of the purchase and requisition menus: the year
// analyses (TFrm_Static_Month), the two charts (TFrmRptModal_Tu), the price
// analysis (TFrmRptStatic_Price) and the structure analysis
// (TFrmStatic_Structure).
#include "client/reports/AnalysisStatements.h"
#include "client/reports/PurchaseStatements.h"
#include "client/reports/ReportDefinition.h"

#include <QDate>

using namespace Qt::StringLiterals;

namespace qv::client {

namespace {

const QString kYear = u"edtYear"_s;
const QString kContent = u"cbxContent"_s; // "分析内容："

// The year choices are built from the current year each time a window is set up.
ReportFilter yearFilter()
{
    return choiceFilter(kYear, u"年    份："_s, yearChoices(QDate::currentDate().year()));
}

// Text that is not an integer, such as an empty box, falls back to the current year, so a
// statement always gets a year.
int chosenYear(ReportContext &c)
{
    bool ok = false;
    const int year = c.text(kYear).trimmed().toInt(&ok);
    return ok ? year : QDate::currentDate().year();
}

// Only records whose uFlag equals the session's audit levels pass; for example, table CGSHZB with
// 2 levels gives "(select * from CGSHZB WHERE uFlag=2)".
QString audited(const QString &table, ReportContext &c)
{
    return u"(select * from "_s + table + u" WHERE uFlag="_s + QString::number(c.auditLevels()) + u")"_s;
}

// --- year analyses -------------------------------------------------------------------

ReportDefinition yearAnalysis(const QString &argument)
{
    // Shared base for every year analysis: no date range, only the year filter, and no drill-down.
    ReportDefinition d;
    d.windowKind = u"TFrm_Static_Month"_s;
    d.argument = argument;
    d.dates = ReportDates::None;
    d.filters = {yearFilter()};
    d.drill.none = true;
    return d;
}

// "年采购量分析": by item, vendor or buyer, amounts with discount and tax.
ReportDefinition purchaseYearAnalysis()
{
    ReportDefinition d = yearAnalysis(u"年采购量分析"_s);
    d.filters.append(choiceFilter(kContent, u"分析内容："_s, {u"货品"_s, u"供应商"_s, u"业务员"_s}));
    d.columns = yearAnalysisColumns(u"货品"_s);
    d.statement = [](ReportContext &c) {
        // The amount multiplies quantity, price, discount and tax: sl 10, dj 5, nzk 0.9 and nsl 13
        // give 10*5*0.9*1.13 = 50.85.
        YearAnalysisSpec spec{c.text(kContent), u"PM"_s, u"sl"_s, u"sl*dj*nzk*(1+nsl/100)"_s};
        // Any other content, an empty box included, keeps the item key PM and resets the caption,
        // so the columns match the key.
        if (spec.keyCaption == u"供应商"_s)
            spec.key = u"GYSMC"_s;
        else if (spec.keyCaption == u"业务员"_s)
            spec.key = u"YWY"_s;
        else
            spec.keyCaption = u"货品"_s;
        // The columns are rebuilt on each run because the key caption can change between runs.
        c.setColumns(yearAnalysisColumns(spec.keyCaption));
        return yearAnalysisStatement(u"("_s + c.purchaseSource({}) + u")"_s, spec, chosenYear(c));
    };
    return d;
}

// The three requisition analyses: one key each, amounts at the issue price.
ReportDefinition requisitionYearAnalysis(const QString &argument, const YearAnalysisSpec &spec)
{
    ReportDefinition d = yearAnalysis(argument);
    d.columns = yearAnalysisColumns(spec.keyCaption);
    // The spec is captured by value, so each of the three windows keeps its own key and amount
    // expression.
    d.statement = [spec](ReportContext &c) {
        return yearAnalysisStatement(u"("_s + c.requisitionSource({}) + u")"_s, spec, chosenYear(c));
    };
    return d;
}

// --- charts ----------------------------------------------------------------------------

ReportDefinition chart(const QString &argument, const QList<ChartGroupingSql> &groupings, const QString &header,
                       const QString &lines)
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptModal_Tu"_s;
    d.argument = argument;
    // Only the caption gets the suffix; for 采购图形 the window reads 采购图形分析 while the money column
    // stays 采购图形.
    d.title = argument + u"分析"_s; // the caption; the value column keeps the argument's name
    d.window = ReportWindowKind::Chart;
    for (const ChartGroupingSql &g : groupings)
        d.chart.groupings.append({g.caption, g.caption, g.caption, argument, argument});
    // The starting columns use the first grouping, so at least one grouping must be passed.
    d.columns = {{groupings.first().caption, groupings.first().caption, 100, ColumnFormat::Text, ColumnSum::None},
                 {argument, argument, 100, ColumnFormat::Money, ColumnSum::Sum}};
    d.drill.none = true;
    d.statement = [groupings, header, lines, argument](ReportContext &c) {
        // The chosen grouping is clamped to a valid index: with three groupings, 5 becomes 2 and
        // -1 becomes 0.
        const ChartGroupingSql &g = groupings.at(qBound(0, c.grouping(), int(groupings.size()) - 1));
        c.setColumns({{g.caption, g.caption, 100, ColumnFormat::Text, ColumnSum::None},
                      {argument, argument, 100, ColumnFormat::Money, ColumnSum::Sum}});
        // Only the header table is filtered by audit level; the line table is passed as is, and
        // the period bounds apply to month field M.
        return chartStatement(g, argument, c.topRows(), audited(header, c), lines, c.periodBounds(u"M"_s));
    };
    return d;
}

// --- price and structure ------------------------------------------------------------------

QString purchasePrices(ReportContext &c)
{
    // The user's conditions and the period bounds both apply to the CS price source.
    return c.priceSource(u"CS"_s, c.conditions() + c.periodBounds());
}

ReportDefinition priceAnalysis()
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptStatic_Price"_s;
    d.argument = u"采购价格分析"_s;
    d.filters = {namedFilter(u"CombItem"_s, u"货  品："_s),
                 namedFilter(u"RzButtonEdit_ItemInfor"_s, u"货品信息："_s),
                 choiceFilter(kContent, u"分析内容："_s, priceAnalysisChoices())};
    d.columns = priceAnalysisColumns(PriceAnalysis::Item);
    d.drill.none = true;
    d.statement = [](ReportContext &c) {
        // Text that names no known analysis still maps to a kind through priceAnalysisFromText,
        // and the columns are reset to match it before the statement is built.
        const PriceAnalysis kind = priceAnalysisFromText(c.text(kContent));
        c.setColumns(priceAnalysisColumns(kind));
        return priceAnalysisStatement(purchasePrices(c), kind);
    };
    return d;
}

ReportDefinition structureAnalysis()
{
    ReportDefinition d;
    d.windowKind = u"TFrmStatic_Structure"_s;
    d.argument = u"采购结构分析"_s;
    d.filters = {namedFilter(u"CombItem"_s, u"货  品："_s), namedFilter(u"RzButtonEdit_ItemInfor"_s, u"货品信息："_s)};
    d.columns = {{u"BH"_s, u"货品编号"_s, 80, ColumnFormat::Text},
                 {u"PM"_s, u"货品名称"_s, 120, ColumnFormat::Text},
                 {u"GG"_s, u"规格"_s, 100, ColumnFormat::Text},
                 {u"DW"_s, u"单位"_s, 50, ColumnFormat::Text},
                 {u"sl_all"_s, u"数量"_s, 70, ColumnFormat::Quantity, ColumnSum::Sum},
                 {u"je"_s, u"金额"_s, 90, ColumnFormat::Money, ColumnSum::Sum},
                 {u"Rate"_s, u"占分析货品比率"_s, 90, ColumnFormat::Price, ColumnSum::None}};
    d.drill.none = true;
    // Two queries run: the first gives the overall total, and the second uses it to work out each
    // item's Rate.
    d.statement = [](ReportContext &c) {
        const QString prices = purchasePrices(c);
        QList<QVariantHash> rows;
        // A failed total query reports the error and returns an empty statement, so nothing
        // further runs.
        if (!c.query(structureTotalStatement(prices), rows)) {
            c.fail(c.lastError());
            return QString();
        }
        double total = 0;
        // The total is the first value of the first row; no rows leaves it at 0.
        if (!rows.isEmpty() && !rows.first().isEmpty())
            total = rows.first().constBegin().value().toDouble();
        return structureStatement(prices, total);
    };
    return d;
}

} // namespace

QList<ReportDefinition> analysisReportDefinitions()
{
    // Eight definitions: one purchase and three requisition year analyses, two charts, then the
    // price and structure analyses.
    return {
        purchaseYearAnalysis(),
        requisitionYearAnalysis(u"物品月领用分析"_s,
                                {u"物品名称"_s, u"hpid"_s, u"sl"_s, u"sl*dj"_s, u"rq"_s, u"hp"_s, u"id"_s, u"pm"_s}),
        requisitionYearAnalysis(u"人员月领用分析"_s, {u"员工名称"_s, u"JSR"_s, u"sl"_s, u"sl*dj"_s}),
        requisitionYearAnalysis(u"部门月领用分析"_s, {u"部门"_s, u"mc"_s, u"sl"_s, u"sl*dj"_s}),
        chart(u"采购图形"_s, purchaseChartGroupings(), u"CGSHZB"_s, u"CGSH"_s),
        chart(u"物品领用图形"_s, requisitionChartGroupings(), u"LLZB"_s, u"LL"_s),
        priceAnalysis(),
        structureAnalysis(),
    };
}

} // namespace qv::client
