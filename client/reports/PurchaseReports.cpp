// The purchase reports of the menu "采购管理": item summary and detail, vendor
// summary and detail, buyer summary. All read audited receipts through the
// purchase source.
//
// The source's JE is the line's amount with discount and tax (SL*DJ*NZK*
// (1+NSL/100)). The reports split it: 进货金额 is the amount before tax
// (SL*DJ*NZK), 进货税额 the tax on it and 价税合计 their sum, i.e. JE again.
// Taking the tax on JE itself would count it twice (2 at 10 with 17% would
// read 23.40 + 3.98 = 27.38 instead of 20.00 + 3.40 = 23.40).
#include "client/reports/PurchaseStatements.h"
#include "client/reports/ReportDefinition.h"

using namespace Qt::StringLiterals;

namespace qv::client {

namespace {

const QString kNet = u"SL*DJ*NZK"_s;
const QString kTax = u"SL*DJ*NZK*NSL/100"_s;

QString receipts(ReportContext &c)
{
    return c.purchaseSource(c.conditions() + c.periodBounds());
}

// 进货金额, 进货税额 and 价税合计 of the summaries.
QString summedAmounts()
{
    return u"  sum("_s + kNet + u") as JEA,  sum("_s + kTax + u") as JEB,  sum(JE) as JEC "_s;
}

QList<ReportColumn> amountColumns()
{
    return {{u"JEA"_s, u"进货金额"_s, 90, ColumnFormat::Money, ColumnSum::Sum},
            {u"JEB"_s, u"进货税额"_s, 90, ColumnFormat::Money, ColumnSum::Sum},
            {u"JEC"_s, u"价税合计"_s, 90, ColumnFormat::Money, ColumnSum::Sum}};
}

// "货品采购汇总表": per item; a row drills to the item's purchase detail.
ReportDefinition itemSummary()
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptCGHZ"_s;
    d.title = u"货品采购汇总表"_s;
    d.filters = {namedFilter(u"CombVendor"_s, u"供应商："_s),
                 namedFilter(u"CombItem"_s, u"货  品："_s),
                 namedFilter(u"CombItemType"_s, u"货品类别："_s),
                 namedFilter(u"RzButtonEdit_ItemInfor"_s, u"货品信息："_s)};
    d.statement = [](ReportContext &c) {
        return u" select TypeName,M.BH, PM, GG,DW,  sum(M.SL) as SL, "_s + summedAmounts() + u" from ("_s
               + receipts(c) + u") M "_s + u" group by TypeName,M.BH, PM,GG,DW"_s;
    };
    d.columns = {textColumn(u"TypeName"_s, u"货品类别"_s), textColumn(u"bh"_s, u"货品编号"_s),
                 textColumn(u"pm"_s, u"品名"_s, 120),
                 textColumn(u"GG"_s, u"规格"_s, 100), textColumn(u"DW"_s, u"单位"_s, 50),
                 {u"SL"_s, u"数量"_s, 70, ColumnFormat::Quantity, ColumnSum::Sum}};
    d.columns += amountColumns();
    d.drill.report = {u"TFrmRptCGMX"_s, u"货品采购明细表"_s, u"CombItem"_s, u"PM"_s, {}};
    return d;
}

// "货品采购明细表" and "供应商供货明细表": one window, two orders; a row
// opens its receipt.
ReportDefinition detail(const QString &argument, const QString &order, const QList<ReportColumn> &leading)
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptCGMX"_s;
    d.argument = argument;
    d.title = argument;
    d.filters = {namedFilter(u"RzButtonEdit_GYS"_s, u"供应商："_s),
                 namedFilter(u"CombItem"_s, u"货  品："_s),
                 namedFilter(u"CombItemType"_s, u"货品类别："_s),
                 namedFilter(u"RzButtonEdit_ItemInfor"_s, u"货品信息："_s)};
    d.statement = [order](ReportContext &c) {
        return u" select LX, ZBID,RQ,DJBH as DH,GYSMC,BH,PM,GG,SL,DJ,NSL, val(format("_s + kNet
               + u", '0.00')) as JEA,  val(format("_s + kTax + u", '0.00')) as JEB,  JEA + JEB as JEC  from ("_s
               + receipts(c) + u") M"_s + order;
    };
    d.columns = leading;
    d.columns += {textColumn(u"LX"_s, u"类型"_s), {u"RQ"_s, u"开单日期"_s, 80, ColumnFormat::Date},
                  textColumn(u"DH"_s, u"单号"_s, 100), {u"DJ"_s, u"单价"_s, 70, ColumnFormat::Price, ColumnSum::None},
                  {u"SL"_s, u"数量"_s, 70, ColumnFormat::Quantity, ColumnSum::Sum},
                  {u"NSL"_s, u"税率"_s, 50, ColumnFormat::Auto, ColumnSum::None}};
    d.columns += amountColumns();
    return d;
}

QList<ReportColumn> itemColumns()
{
    return {textColumn(u"BH"_s, u"货品编号"_s), textColumn(u"PM"_s, u"品名"_s, 120), textColumn(u"GG"_s, u"规格"_s, 100)};
}

ReportDefinition itemDetail()
{
    return detail(u"货品采购明细表"_s, u" order by BH,RQ"_s, itemColumns() << textColumn(u"GYSMC"_s, u"供应商名称"_s, 120));
}

ReportDefinition vendorDetail()
{
    return detail(u"供应商供货明细表"_s, u" order by GYSMC,RQ,BH"_s,
                  QList<ReportColumn>{textColumn(u"GYSMC"_s, u"供应商名称"_s, 120)} + itemColumns());
}

// "采购员采购汇总表": per buyer. Its rows name no vendor and the detail has no
// buyer filter, so a row drills nowhere.
ReportDefinition buyerSummary()
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptCGYGHZ"_s;
    d.title = u"采购员采购汇总表"_s;
    d.filters = {namedFilter(u"RzButtonEdit_GYS"_s, u"供应商："_s), namedFilter(u"RzButtonEdit_Emp"_s, u"采购员："_s)};
    d.statement = [](ReportContext &c) {
        return u" select YWY, "_s + summedAmounts() + u"from ("_s + receipts(c) + u") M "_s + u" group by YWY"_s
               + u" order by YWY"_s;
    };
    d.columns = {textColumn(u"YWY"_s, u"采购员"_s, 100)};
    d.columns += amountColumns();
    d.drill.none = true;
    return d;
}

// "供应商供货汇总表": per vendor; a row drills to the vendor's detail.
ReportDefinition vendorSummary()
{
    ReportDefinition d;
    d.windowKind = u"TFrmRptCGVentderHZ"_s;
    d.title = u"供应商供货汇总表"_s;
    d.filters = {namedFilter(u"RzButtonEdit_GYS"_s, u"供应商："_s), namedFilter(u"CombItem"_s, u"货  品："_s)};
    d.statement = [](ReportContext &c) {
        return u" select GYSID,GYSBH,GYSMC, "_s + summedAmounts() + u"from ("_s + receipts(c) + u") M "_s
               + u" group by GYSID,GYSBH,GYSMC"_s + u" order by GYSBH"_s;
    };
    d.columns = {textColumn(u"GYSBH"_s, u"供应商编号"_s), textColumn(u"GYSMC"_s, u"供应商名称"_s, 140)};
    d.columns += amountColumns();
    d.drill.report = {u"TFrmRptCGMX"_s, u"供应商供货明细表"_s, u"RzButtonEdit_GYS"_s, {},
                      [](const ReportRow &row) {
                          const QVariant id = row.value(u"GYSID"_s);
                          if (id.isNull())
                              return QString();
                          return QString::number(id.toLongLong()) + u'|' + row.value(u"GYSMC"_s).toString();
                      }};
    return d;
}

} // namespace

QList<ReportDefinition> purchaseReportDefinitions()
{
    return {itemSummary(), itemDetail(), vendorDetail(), buyerSummary(), vendorSummary()};
}

} // namespace qv::client
