// The reports of the menu "库存管理", read from the inventory ledger: the stock
// summary, the stock ledger, the stock per warehouse, the stock alerts and the
// stock-taking differences.
#include "client/reports/StockReports.h"

#include "client/core/data/RequisitionCosting.h"
#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/shell/ClientSession.h"

#include <QMessageBox>

namespace qv::client {

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Ledger rows other than purchase and sales rows carry no discount factor and
// tax rate; they count as 1 and 0, so those rows keep their amounts.
const QString kCostAmount = s("SL * CBDJ*iif(isnull(NZK),1,NZK)*(1+iif(isnull(NSL),0,NSL)/100)");

QList<ReportFilter> stockFilters()
{
    return {{s("CombItemType"), s("货品类别：")},
            {s("CombItem"), s("货品名称：")},
            {s("RzButtonEdit_Stock"), s("仓  库：")},
            {s("RzButtonEdit_ItemNO"), s("货品编号：")},
            {s("RzButtonEdit_ItemInfor"), s("货品信息：")}};
}

QString dateLiteral(QDate date)
{
    return u'#' + date.toString(s("yyyy-MM-dd")) + u'#';
}

} // namespace

// The ledger rows of the conditions, as the FROM and WHERE of a statement on
// alias M. The item, category and warehouse are joined only when a condition
// reads them: over a large ledger the joins cost more than the sums.
QString ledgerRows(const QString &conditions)
{
    if (conditions.trimmed().isEmpty())
        return s(" from Inv_ItemList M where 1=1 ");
    return s(" from ((Inv_ItemList  M left join  HP H on M.HPID=H.ID) left join Pub_ItemType L on  H.HPLBID=L.ItemType)"
             " left join CK C on M.CKID=C.ID  where 1=1 ")
           + conditions;
}

QString stockSummaryStatement(ReportContext &c)
{
    // Summed per item over the ledger alone, then joined with the item: the
    // opening amount is the opening quantity at the item's purchase price.
    const QString d = dateLiteral(c.dateFrom());
    const auto before = [&d](const QString &value) { return s("iif(M.RQ < %1, %2, 0)").arg(d, value); };
    const auto during = [&d](int flag, const QString &value) {
        return s("iif(M.Flag = %1 and M.RQ >= %2, %3, 0)").arg(QString::number(flag), d, value);
    };
    const QString sums = s(" select M.HPID as XID, sum(") + before(s("M.SL * M.Flag")) + s(") as QCJCSL, sum(")
                         + during(1, s("M.SL")) + s(") as BQSRSL, sum(") + during(1, kCostAmount) + s(") as BQSRJE, sum(")
                         + during(-1, s("M.SL")) + s(") as BQFCSL, sum(") + during(-1, kCostAmount) + s(") as BQFCJE")
                         + ledgerRows(c.conditions()) + c.upperBound() + s(" group by M.HPID");
    const auto zero = [](const QString &name, const QString &as) {
        return s("iif(isnull(J.%1), 0, J.%1) as %2").arg(name, as);
    };
    const QString opening = s("X.SLA * iif(isnull(H.JJ), 0, H.JJ)");
    return s(" select H.BH, H.PM, H.GG, H.DW, L.TypeName, X.SLA, ") + opening
           + s(" as JEA, X.SLB, X.JEB, X.SLC, X.JEC, X.SLA + X.SLB - X.SLC as SLD, ") + opening
           + s(" + X.JEB - X.JEC as JED from ((select J.XID, ") + zero(s("QCJCSL"), s("SLA")) + u','
           + zero(s("BQSRSL"), s("SLB")) + u',' + zero(s("BQSRJE"), s("JEB")) + u',' + zero(s("BQFCSL"), s("SLC")) + u','
           + zero(s("BQFCJE"), s("JEC")) + s(" from (") + sums
           + s(") J) X left join HP H on X.XID = H.ID) left join Pub_ItemType L on H.HPLBID = L.ItemType"
               " where X.SLA <> 0 or X.SLB <> 0 or X.SLC <> 0  order by H.BH");
}

QString stockPerWarehouseStatement(ReportContext &c)
{
    QList<QVariantHash> stores;
    const QString ids = c.ids(s("RzButtonEdit_Stock"));
    const QString list = ids.isEmpty() || c.text(s("RzButtonEdit_Stock")).isEmpty()
                             ? s("select id,mc from ck order by id ")
                             : s("select id,mc from ck where id in") + (ids.startsWith(u'(') ? ids : u'(' + ids + u')')
                                   + s(" order by id ");
    if (!c.query(list, stores)) {
        c.fail(c.lastError());
        return {};
    }
    if (stores.isEmpty()) {
        c.fail(s("没有可统计的仓库"));
        return {};
    }
    // Columns are named after the warehouse's ID, never its name, so any name
    // works and two warehouses of one name stay apart.
    QList<ReportColumn> columns{{s("BH"), s("编号"), 80}, {s("PM"), s("名称"), 80}, {s("GG"), s("规格"), 80},
                                {s("DW"), s("单位"), 80}};
    QString perStore;
    QString shown;
    QStringList idList;
    for (const QVariantHash &store : std::as_const(stores)) {
        const QString id = QString::number(store.value(s("ID")).toLongLong());
        const QString column = u's' + id;
        idList << id;
        perStore += s("sum(iif(Q.CKID = %1, Q.SL, null)) as %2, ").arg(id, column);
        shown += s("a.") + column + s(", ");
        columns << ReportColumn{column, s("仓库|") + store.value(s("MC")).toString(), 60, ColumnFormat::Quantity,
                                ColumnSum::Sum};
    }
    columns << ReportColumn{s("AllQty"), s("总计"), 45, ColumnFormat::Quantity, ColumnSum::Sum};
    c.setColumns(columns);
    // The quantities per item and warehouse, then one row per item with a
    // column per warehouse and their total; rows of warehouses not listed
    // are left out. No work table: nothing is shared between users' runs.
    return s(" select b.BH, b.PM, b.GG, b.DW, ") + shown + s("a.AllQty from (select Q.HPID, ") + perStore
           + s("sum(iif(Q.CKID in (") + idList.join(u',')
           + s("), Q.SL, 0)) as AllQty from (select M.HPID, M.CKID, sum(M.SL * M.Flag) as SL") + ledgerRows(c.conditions())
           + c.upperBound() + s(" group by M.HPID, M.CKID) Q group by Q.HPID) a, hp b where a.hpid=b.id and a.AllQty <> 0 order by b.bh");
}

QString stockAlertStatement(ReportContext &c)
{
    // Items without any ledger row have a stock of 0, and are listed when
    // that is below their minimum.
    const QString qty = s("iif(isnull(B.Qty), 0, B.Qty)");
    QString sql = s(" select a.BH ,a.PM  ,a.GG ,a.DW , XX  ,") + qty
                  + s(" as Qty ,SX    from hp a left join (select hpid,sum(SL*Flag) as Qty from Inv_Itemlist group by hpid ) as  b"
                      " on a.id=b.hpid where SX>0 and (")
                  + qty + s(" >XX or ") + qty + s(" <SX)");
    if (!c.text(s("CombItem")).isEmpty())
        sql += s(" and a.PM =") + quoted(c.text(s("CombItem")));
    return sql + s(" order by a.BH");
}

QString stockTakingStatement(ReportContext &c)
{
    return s(" select CKMC,TypeName,BH, PM, GG,DW,DJ,SL,DJ*SL AS JE from (") + c.ledgerSource(c.conditions() + c.periodBounds())
           + s(") M where billtype='KCPD' order by BH");
}

void recalculateRequisitionCosts(ClientSession &session, QWidget *window)
{
    DataSet *query = session.data().getPoolQuery();
    const auto result = recalcRequisitionAmounts(session.data(), *query);
    if (!result) {
        QMessageBox::warning(window, s("提示"), result.error);
        return;
    }
    QMessageBox::information(window, s("提示"), s("重新计算成本成功！"));
}

QList<ReportDefinition> stockReportDefinitions()
{
    QList<ReportDefinition> list;

    ReportDefinition summary;
    summary.windowKind = s("TFrmRPTCkkcHz");
    summary.title = s("库存总帐");
    summary.filters = stockFilters();
    summary.statement = stockSummaryStatement;
    summary.columns = {{s("BH"), s("货品编号"), 80},       {s("PM"), s("品名"), 100},
                       {s("GG"), s("规格"), 80},           {s("DW"), s("单位"), 50},
                       {s("TypeName"), s("货品类别"), 80}, {s("SLA"), s("期初结存|数量"), 70},
                       {s("JEA"), s("期初结存|金额"), 80}, {s("SLB"), s("本期收入|数量"), 70},
                       {s("JEB"), s("本期收入|金额"), 80}, {s("SLC"), s("本期发出|数量"), 70},
                       {s("JEC"), s("本期发出|金额"), 80}, {s("SLD"), s("期末结存|数量"), 70},
                       {s("JED"), s("期末结存|金额"), 80}};
    summary.hideZeroCells = true;
    summary.drill.report = {s("TFrmRPTCkMx"), {}, s("RzButtonEdit_ItemNO"), s("BH")};
    summary.buttons = {{s("计算成本价格"), recalculateRequisitionCosts}};
    list << summary;

    list << stockLedgerDefinition();

    ReportDefinition perStore;
    perStore.windowKind = s("TFrmRptKCZZ_FCHZ");
    perStore.title = s("分仓库存汇总表");
    perStore.dates = ReportDates::ToOnly;
    perStore.filters = {{s("CombItem"), s("货    品：")}, {s("CombItemType"), s("货品类别：")},
                        {s("RzButtonEdit_Stock"), s("仓    库：")}};
    perStore.statement = stockPerWarehouseStatement;
    perStore.columns = {{s("BH"), s("编号"), 80}, {s("PM"), s("名称"), 80}, {s("GG"), s("规格"), 80},
                        {s("DW"), s("单位"), 80}, {s("AllQty"), s("总计"), 45}};
    list << perStore;

    ReportDefinition alerts;
    alerts.windowKind = s("TFrmRPTCkkcBj");
    alerts.title = s("库存报警明细表");
    alerts.dates = ReportDates::Unused;
    alerts.filters = {{s("CombItem"), s("货  品：")}};
    alerts.statement = stockAlertStatement;
    alerts.columns = {{s("BH"), s("货品编号"), 80}, {s("PM"), s("品名"), 120}, {s("GG"), s("规格"), 80},
                      {s("DW"), s("单位"), 50},     {s("XX"), s("最高库存"), 70, ColumnFormat::Quantity},
                      {s("Qty"), s("现在库存"), 70, ColumnFormat::Quantity},
                      {s("SX"), s("最低库存"), 70, ColumnFormat::Quantity}};
    alerts.rowColor = [](const ReportRow &row) {
        const double qty = row.value(s("Qty")).toDouble();
        if (qty < row.value(s("SX")).toDouble())
            return QColor(Qt::red);
        if (!row.value(s("XX")).isNull() && qty > row.value(s("XX")).toDouble())
            return QColor(Qt::blue);
        return QColor();
    };
    list << alerts;

    ReportDefinition taking;
    taking.windowKind = s("TFrmRptPdDif");
    taking.title = s("盘点差异表");
    taking.filters = stockFilters();
    taking.statement = stockTakingStatement;
    taking.columns = {{s("CKMC"), s("仓库名称"), 80}, {s("TypeName"), s("货品类别"), 80}, {s("BH"), s("货品编号"), 80},
                      {s("PM"), s("品名"), 100},      {s("GG"), s("规格"), 80},         {s("DW"), s("单位"), 50},
                      {s("SL"), s("差异数量"), 70},   {s("DJ"), s("单价"), 70},         {s("JE"), s("金额"), 80}};
    list << taking;
    return list;
}

} // namespace qv::client
