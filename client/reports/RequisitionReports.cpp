// The requisition reports of the menu "领用管理": who drew what, per item,
// category, person and department, the departments' share of the stock, and
// the returns. All read audited requisitions (returns: audited returns)
// through the requisition source, so the user's department scope applies.
#include "client/core/data/SqlText.h"
#include "client/reports/PurchaseStatements.h"
#include "client/reports/ReportDefinition.h"

#include <QColor>

using namespace Qt::StringLiterals;

namespace qv::client {

namespace {

ReportColumn quantity(const QString &field = u"SL"_s, ColumnSum sum = ColumnSum::Sum)
{
    return {field, u"数量"_s, 70, ColumnFormat::Quantity, sum};
}

ReportColumn price(const QString &field = u"DJ"_s)
{
    return {field, u"单价"_s, 70, ColumnFormat::Price, ColumnSum::None};
}

ReportColumn amount(const QString &title = u"金额"_s, ColumnSum sum = ColumnSum::Sum)
{
    return {u"JE"_s, title, 90, ColumnFormat::Money, sum};
}

// The requisition lines of the period with the panel's conditions
// (department scope and picker included).
QString lines(ReportContext &c, ReportContext::Variant variant = ReportContext::Variant::Receipts)
{
    return c.requisitionSource(c.conditions() + c.periodBounds(), variant);
}

ReportDefinition report(const QString &kind, const QString &title, const QList<ReportFilter> &filters)
{
    ReportDefinition d;
    d.windowKind = kind;
    d.title = title;
    d.filters = filters;
    return d;
}

const ReportFilter kEmp = namedFilter(u"RzButtonEdit_Emp"_s, u"领用人："_s);
const ReportFilter kItem = namedFilter(u"CombItem"_s, u"货  品："_s);
const ReportFilter kItemName = namedFilter(u"CombItem"_s, u"货品名称："_s);
const ReportFilter kItemType = namedFilter(u"CombItemType"_s, u"货品类别："_s);
const ReportFilter kItemInfo = namedFilter(u"RzButtonEdit_ItemInfor"_s, u"货品信息："_s);
const ReportFilter kDept = namedFilter(u"RzButtonEdit_Dept"_s, u"部  门："_s);

// "物品领用明细表": a row opens its requisition.
ReportDefinition itemDetail()
{
    ReportDefinition d =
        report(u"TFrmRptLLwply"_s, u"物品领用明细表"_s, {kEmp, kItem, kItemType, kItemInfo});
    d.statement = [](ReportContext &c) { return lines(c) + u" Order by H.BH,M.RQ,M.JSR  "_s; };
    d.columns = {textColumn(u"BH"_s, u"货品编号"_s), textColumn(u"PM"_s, u"货品名称"_s, 120), textColumn(u"GG"_s, u"规格"_s, 100),
                 textColumn(u"TypeName"_s, u"货品类别"_s), {u"RQ"_s, u"开单日期"_s, 80, ColumnFormat::Date},
                 textColumn(u"DH"_s, u"单号"_s, 100), textColumn(u"MC"_s, u"部门"_s, 100), textColumn(u"JSR"_s, u"领用人"_s),
                 price(), quantity(), amount(), textColumn(u"BZ"_s, u"备注"_s, 120)};
    return d;
}

// "物品类别领用汇总表".
ReportDefinition categorySummary()
{
    ReportDefinition d = report(u"TFrmRptLLLBhz"_s, u"物品类别领用汇总表"_s, {kDept, kItemType});
    d.statement = [](ReportContext &c) {
        return u" select MC,TypeName,sum(SL) as SL,sum(val(Format(SL*DJ, '0.00'))) as JE from ("_s + lines(c)
               + u") a"_s + u" Group by MC,TypeName"_s + u" order by MC,TypeName"_s;
    };
    d.columns = {textColumn(u"MC"_s, u"部门"_s, 100), textColumn(u"TypeName"_s, u"货品类别"_s, 100), quantity(), amount()};
    return d;
}

// "人员领用明细表": a row opens its requisition.
ReportDefinition personDetail()
{
    ReportDefinition d =
        report(u"TFrmRptLLryly"_s, u"人员领用明细表"_s, {kEmp, kItemName, kDept, kItemInfo});
    d.statement = [](ReportContext &c) { return lines(c) + u" order by MC,JSR,M.RQ"_s; };
    d.columns = {textColumn(u"MC"_s, u"部门"_s, 100), textColumn(u"JSR"_s, u"领用人"_s),
                 {u"RQ"_s, u"开单日期"_s, 80, ColumnFormat::Date}, textColumn(u"DH"_s, u"单号"_s, 100),
                 textColumn(u"TypeName"_s, u"货品类别"_s), textColumn(u"BH"_s, u"货品编号"_s),
                 textColumn(u"PM"_s, u"货品名称"_s, 120), textColumn(u"GG"_s, u"规格"_s, 100), price(u"Dj"_s),
                 quantity(u"sl"_s), amount(), textColumn(u"BZ"_s, u"备注"_s, 120)};
    return d;
}

// "人员领用汇总表".
ReportDefinition personSummary()
{
    ReportDefinition d =
        report(u"TFrmRptLLrylyHz"_s, u"人员领用汇总表"_s, {kEmp, kItemName, kDept, kItemInfo});
    d.statement = [](ReportContext &c) {
        return u" select YGBH,XM,BH,PM,sum(SL) as SL,sum(val(Format(SL*DJ, '0.00'))) as JE from ("_s + lines(c)
               + u") a"_s + u" Group by YGBH,XM,BH,PM"_s + u" order by XM"_s;
    };
    d.columns = {textColumn(u"YGBH"_s, u"员工编号"_s), textColumn(u"XM"_s, u"姓名"_s), textColumn(u"BH"_s, u"货品编号"_s),
                 textColumn(u"PM"_s, u"货品名称"_s, 120), quantity(), amount()};
    return d;
}

// "部门领用汇总表": the grand total first, then per department its subtotal
// and its lines. The grid holds its own totals, so no footer sums (they would
// count every line three times).
ReportDefinition departmentSummary()
{
    ReportDefinition d = report(u"TFrmRptLLbmhz"_s, u"部门领用汇总表"_s, {kDept, kItem});
    d.statement = [](ReportContext &c) {
        const QString s = lines(c);
        // The subtotal and total rows leave the unit price empty (Null, so the
        // column keeps its number type on every engine). The grand total sorts
        // first even before lines without a department.
        return u"select * from("_s
               + u"select 1 as flag,BMID,MC,'' as BMMC,BH,PM,GG,DW,DJ,SL,JE from ("_s + s + u") a"_s
               + u" union all "_s
               + u"select 0 as flag,BMID,MC,MC as BMMC,'','小计','','',null,sum(sl),sum(je) from ("_s + s
               + u") a group by BMID,MC"_s + u" union all "_s
               + u"select -1 as flag,0,'' as MC,'','','合计','','',null,sum(sl),sum(je) from ("_s + s + u") a"_s
               + u")a  order by iif(flag=-1,0,1),BMID,flag,bh "_s;
    };
    d.columns = {textColumn(u"BMMC"_s, u"部门"_s, 100), textColumn(u"BH"_s, u"货品编号"_s),
                 textColumn(u"PM"_s, u"货品名称"_s, 120), textColumn(u"GG"_s, u"规格"_s, 100),
                 textColumn(u"DW"_s, u"单位"_s, 50),
                 quantity(u"SL"_s, ColumnSum::None), price(), amount(u"金额"_s, ColumnSum::None)};
    d.rowColor = [](const ReportRow &row) {
        return row.value(u"flag"_s).toInt() == 1 ? QColor() : QColor(Qt::blue);
    };
    d.drill.none = true;
    return d;
}

// "部门领用金额占库存比": each department's requisitions against themselves
// plus the stock value at the end of the period.
ReportDefinition departmentShare()
{
    ReportDefinition d = report(u"TFrmRptLLbmRate"_s, u"部门领用金额占库存比"_s, {kDept, kItemType});
    d.statement = [](ReportContext &c) {
        QList<QVariantHash> rows;
        if (!c.query(u" select sum(flag*sl*dj) as amount From Inv_ItemList M where 1=1"_s + c.upperBound(),
                     rows)) {
            c.fail(c.lastError());
            return QString();
        }
        const QVariant stock = rows.isEmpty() || rows.first().isEmpty() ? QVariant()
                                                                        : rows.first().constBegin().value();
        // Without stock value there is nothing to compare with: no rows.
        const bool none = stock.isNull() || stock.toDouble() == 0;
        // The share reads "12.5%": the grid has no percent format of its own.
        // A stock value below zero could make the divisor 0: no share then.
        const QString divisor = u"(JE+"_s + (none ? u"0"_s : sqlNumber(stock.toDouble())) + u")"_s;
        return u" select MC,JE,iif("_s + divisor + u"=0,'',format(JE*100/"_s + divisor
               + u",'0.0') & '%') as Rate from ("_s + u" select MC,sum(val(Format(SL * DJ, '0.00'))) as JE"_s
               + u" from ("_s
               + lines(c) + u") a"_s + u" Group by MC) b"_s + (none ? u" where 1=0"_s : QString());
    };
    d.columns = {textColumn(u"MC"_s, u"部门"_s, 100), amount(u"领用金额"_s),
                 textColumn(u"Rate"_s, u"领用金额占库存比"_s, 110)};
    return d;
}

// "物品归还明细帐表": the returns; a row opens its return.
ReportDefinition returnsDetail()
{
    ReportDefinition d = report(u"TFrmRptLLwpgh"_s, u"物品归还明细表"_s, {kEmp, kItem});
    d.statement = [](ReportContext &c) { return lines(c, ReportContext::Variant::Returns); };
    d.columns = {textColumn(u"BH"_s, u"货品编号"_s), textColumn(u"PM"_s, u"货品名称"_s, 120), textColumn(u"GG"_s, u"规格"_s, 100),
                 textColumn(u"TypeName"_s, u"货品类别"_s), {u"RQ"_s, u"开单日期"_s, 80, ColumnFormat::Date},
                 textColumn(u"DH"_s, u"单号"_s, 100), textColumn(u"MC"_s, u"部门"_s, 100), textColumn(u"JSR"_s, u"领用人"_s),
                 price(), quantity(), amount()};
    return d;
}

} // namespace

QList<ReportDefinition> requisitionReportDefinitions()
{
    return {itemDetail(),      categorySummary(), personDetail(),    personSummary(),
            departmentSummary(), departmentShare(), returnsDetail()};
}

} // namespace qv::client
