/*
 * Builds SQL text for the analysis windows by concatenation; nothing is executed here. The year
 * analysis groups the source by key and month, pivots the months into columns and, for a numeric
 * key, swaps the key for a joined display name. Charts group a header/lines join, widened by a
 * grouping's tables and join pieces, into a top-N select. The price analysis joins lowest-price,
 * highest-price and latest-price sets per item. structureStatement needs the total that the query
 * from structureTotalStatement yields.
 */
#include "client/reports/AnalysisStatements.h"

#include "client/core/data/SqlText.h"

using namespace Qt::StringLiterals;

namespace qv::client {

// --- year analysis -------------------------------------------------------------

namespace {

const QStringList &monthNames()
{
    static const QStringList names{u"一月"_s, u"二月"_s, u"三月"_s, u"四月"_s, u"五月"_s, u"六月"_s,
                                   u"七月"_s, u"八月"_s, u"九月"_s, u"十月"_s, u"十一月"_s, u"十二月"_s};
    return names;
}

// Quantity and amount of each month as columns of one row per key.
QString monthColumns(const QString &prefix)
{
    // For each month 1..12 this appends Qty then Amount, each led by a comma. An empty prefix
    // gives conditional sums, e.g. m=3 gives ",sum(iif(sMonth=3,qty,null)) as Qty3". Prefix "a."
    // just passes the already pivoted column on, as ",a.Qty3".
    QString columns;
    for (int m = 1; m <= 12; ++m) {
        const QString month = QString::number(m);
        for (const QString &value : {u"Qty"_s, u"Amount"_s}) {
            const QString measure = value == u"Qty"_s ? u"qty"_s : u"amount"_s;
            if (prefix.isEmpty())
                columns += u",sum(iif(sMonth="_s + month + u","_s + measure + u",null)) as "_s + value + month;
            else
                columns += u","_s + prefix + value + month;
        }
    }
    return columns;
}

} // namespace

QString yearAnalysisStatement(const QString &source, const YearAnalysisSpec &spec, int year)
{
    // One row per key and month of the year. The key is renamed keyid and the month sMonth, so the
    // pivot does not depend on the spec's column names.
    const QString perMonth = u" SELECT  "_s + spec.key + u" as keyid , Month("_s + spec.date + u") as sMonth,"_s
                             + u" sum("_s + spec.quantity + u") as qty,sum("_s + spec.amount + u") as amount "_s
                             + u" FROM "_s + source + u" where Year("_s + spec.date + u") = "_s
                             + QString::number(year) + u" group by  "_s + spec.key + u" , Month("_s + spec.date
                             + u")"_s;
    // One row per keyid. A month without rows keeps a null sum, while AllAmount counts null
    // amounts as 0.
    const QString pivot = u"select keyid"_s + monthColumns({})
                          + u",sum(iif(isnull(amount),0,amount)) as AllAmount from ("_s + perMonth
                          + u") m group by keyid"_s;
    if (!spec.numericKey())
        return u"select * from ("_s + pivot + u") a order by keyid"_s;
    // The display column keeps the name keyid, so the same column list fits both shapes. The left
    // join keeps unmatched keys, whose keyid is then null.
    return u" select b."_s + spec.displayColumn + u" as keyid"_s + monthColumns(u"a."_s) + u",a.AllAmount"_s
           + u" from ("_s + pivot + u") a left join "_s + spec.joinTable + u" b on a.keyid=b."_s + spec.joinKey
           + u" order by b."_s + spec.displayColumn;
}

QList<ReportColumn> yearAnalysisColumns(const QString &keyCaption)
{
    // The Qty columns are left unlisted. Amount1..Amount12 must match the names monthColumns
    // builds.
    QList<ReportColumn> columns{{u"keyid"_s, keyCaption, 80, ColumnFormat::Text, ColumnSum::None}};
    for (int m = 1; m <= 12; ++m)
        columns.append({u"Amount%1"_s.arg(m), u"金额|"_s + monthNames().at(m - 1), 70, ColumnFormat::Money,
                        ColumnSum::Sum});
    columns.append({u"AllAmount"_s, u"金额|总金额"_s, 90, ColumnFormat::Money, ColumnSum::Sum});
    return columns;
}

QStringList yearChoices(int thisYear, int count)
{
    QStringList years;
    for (int i = 0; i < count; ++i)
        years << QString::number(thisYear - i);
    return years;
}

// --- charts -----------------------------------------------------------------------

QList<ChartGroupingSql> purchaseChartGroupings()
{
    QList<ChartGroupingSql> groupings = requisitionChartGroupings();
    groupings.append({u"供应商"_s, u"  K.MC "_s, u" ,GYS as K "_s, u" and Z.GYSID =K.ID "_s});
    return groupings;
}

QList<ChartGroupingSql> requisitionChartGroupings()
{
    // Tables pieces start with a comma and join pieces with " and " because chartStatement appends
    // them after "M" in FROM and after "Z.ID=M.ZBID" in WHERE. The month key needs no table: it
    // takes characters six and seven of z.rq's text and appends 月.
    return {
        {u"月份"_s, u" Right(left(z.rq,7),2)+ '月' "_s, {}, {}},
        {u"部门"_s, u"  C.MC "_s, u" ,YG AS B,BM as C "_s, u" and Z.YGID =B.ID and b.bmid=c.id "_s},
        {u"员工"_s, u"  Y.XM "_s, u" ,YG AS Y "_s, u" and Z.YGID =Y.ID "_s},
        {u"货品"_s, u"  HP.PM "_s, u" ,HP  as HP"_s, u" and M.HPID =HP.ID "_s},
        {u"货品类别"_s, u"  H.TypeName "_s, u",HP  as HP,Pub_ItemType as H "_s,
         u" and M.HPID =HP.ID and HP.HPLBID = H.ItemType "_s},
    };
}

QString chartStatement(const ChartGroupingSql &grouping, const QString &valueName, int topRows,
                       const QString &headerSource, const QString &lineTable, const QString &dateBounds)
{
    // Each line gives label sX and value sY = sl*dj. dateBounds follows the grouping's join, so it
    // must also start with " and ".
    const QString inner = u" ( SELECT "_s + grouping.key + u" AS sX, sl*dj as sY "_s + u"   FROM "_s
                          + headerSource + u"  Z, "_s + lineTable + u"  M "_s + grouping.tables
                          + u"   WHERE Z.ID=M.ZBID "_s + grouping.join + dateBounds + u"  ) a  "_s;
    // Month ordering is chosen by comparing the caption text, so a renamed month caption would
    // sort months by amount.
    const QString order = grouping.caption == u"月份"_s ? u" order by a.sX  "_s : u" order by sum(a.sY) desc "_s;
    // A topRows below 1 becomes 1. format rounds the sum to two decimals and val turns it back
    // into a number.
    return u" select top "_s + QString::number(qMax(1, topRows)) + u" a.sX as "_s + grouping.caption
           + u",val(format(sum(a.sY), '0.00')) as "_s + valueName + u" from  "_s + inner + u" group by a.sX  "_s
           + order;
}

// --- price analysis ------------------------------------------------------------------

QStringList priceAnalysisChoices()
{
    return {u"货品"_s, u"货品-供应商"_s, u"供应商"_s};
}

PriceAnalysis priceAnalysisFromText(const QString &choice)
{
    // Any other text, the empty one included, gives Item.
    if (choice == u"货品-供应商"_s)
        return PriceAnalysis::ItemPartner;
    if (choice == u"供应商"_s)
        return PriceAnalysis::Partner;
    return PriceAnalysis::Item;
}

namespace {

// The partner-wise pieces: the partner column in the select list and the
// grouping, and the join of two aliases on it; empty per item.
struct PartnerPieces {
    // Set for ItemPartner and Partner. When off, every piece is empty and grouping is by hpid
    // alone. column and groupBy end in a comma because hpid follows them.
    bool on = false;
    QString column() const { return on ? u" KHGYS,"_s : QString(); }
    QString groupBy() const { return on ? u" KHGYS ,"_s : QString(); }
    QString join(const QString &x, const QString &y) const
    {
        return on ? u" and "_s + x + u".KHGYS="_s + y + u".KHGYS"_s : QString();
    }
};

// The rows at the lowest (Min) or highest (Max) price of each item (and
// partner); of several rows at that price only the latest remains.
QString extremePriceRows(const QString &p, const QString &aggregate, const PartnerPieces &partner)
{
    // b holds, per hpid (and KHGYS), the extreme dj as dj1 and the average as dj_avg. a holds the
    // source rows at that extreme, several of them on ties.
    const QString b = u"select "_s + partner.column() + u"hpid,"_s + aggregate
                      + u"(dj) as dj1,avg(dj) as dj_avg from ("_s + p + u") group by "_s + partner.groupBy()
                      + u" hpid"_s;
    const QString a = u" select a.id,a.hpid,a.dj,a.BH, a.PM, a.GG,a.DW,a.XM,a.KHGYS,a.RQ,dj_avg from ("_s + p
                      + u") a , ("_s + b + u" )b where  a.hpid=b.hpid and a.dj=b.dj1"_s + partner.join(u"a"_s, u"b"_s);
    // Of tied rows only the one with the largest id stays. Example: ids 3, 5, 9 priced 2, 2, 4
    // give, for Min, dj1=2 and ids 3 and 5 in a, and id 5 is kept; dj_avg is 8/3.
    return u" select b.id,b.hpid,b.dj,b.BH, b.PM, b.GG,b.DW,b.XM,b.KHGYS,b.RQ,dj_avg from ("_s + a + u") b,"_s
           + u" (SELECT "_s + partner.column() + u"hpid,max(id) as id1 FROM ("_s + a + u")a group by "_s
           + partner.groupBy() + u"hpid) c where b.id=c.id1"_s + partner.join(u"b"_s, u"c"_s);
}

} // namespace

QString priceAnalysisStatement(const QString &priceSource, PriceAnalysis kind)
{
    const PartnerPieces partner{kind != PriceAnalysis::Item};
    // Takes the price of the row with the largest id per item, grouped by hpid only, even
    // partner-wise.
    const QString latest = u" select b.hpid,b.dj from ("_s + priceSource + u") b,"_s
                           + u" (SELECT hpid,max(id) as id1 FROM ("_s + priceSource + u")a group by hpid) c"_s
                           + u" where b.id=c.id1"_s;
    QString order = u" order by d.bh"_s;
    if (kind == PriceAnalysis::ItemPartner)
        order = u" order by d.bh,d.KHGYS"_s;
    else if (kind == PriceAnalysis::Partner)
        order = u" order by d.KHGYS,d.bh"_s;
    // The lowest set d and the highest set e match on item (and KHGYS), while f matches on item
    // only. An item missing from any set yields no row.
    return u" select d.*,e.dj as dj2,e.xm as xm2,e.KHGYS as KHGYS2,e.RQ as RQ2,f.dj as dj_new from ("_s
           + extremePriceRows(priceSource, u"Min"_s, partner) + u") d,("_s
           + extremePriceRows(priceSource, u"Max"_s, partner) + u")e,("_s + latest + u")f "_s
           + u" where d.hpid=e.hpid and d.hpid=f.hpid "_s + partner.join(u"d"_s, u"e"_s) + order;
}

QList<ReportColumn> priceAnalysisColumns(PriceAnalysis kind)
{
    // Partner-wise, the lowest and highest price of a row are that row's
    // partner's, so their partner columns would only repeat 往来单位.
    const bool perPartner = kind != PriceAnalysis::Item;
    const ReportColumn partner{u"KHGYS"_s, u"往来单位"_s, 100, ColumnFormat::Text, ColumnSum::None};
    QList<ReportColumn> columns{
        {u"BH"_s, u"货品编号"_s, 80, ColumnFormat::Text},
        {u"PM"_s, u"货品名称"_s, 120, ColumnFormat::Text},
        {u"GG"_s, u"规格"_s, 100, ColumnFormat::Text},
        {u"DW"_s, u"单位"_s, 50, ColumnFormat::Text},
        {u"RQ"_s, u"最低进价|日期"_s, 80, ColumnFormat::Date},
        {u"dj"_s, u"最低进价|单价"_s, 70, ColumnFormat::Price, ColumnSum::None},
        {u"XM"_s, u"最低进价|业务员"_s, 70, ColumnFormat::Text},
        {u"RQ2"_s, u"最高进价|日期"_s, 80, ColumnFormat::Date},
        {u"dj2"_s, u"最高进价|单价"_s, 70, ColumnFormat::Price, ColumnSum::None},
        {u"xm2"_s, u"最高进价|业务员"_s, 70, ColumnFormat::Text},
        {u"dj_avg"_s, u"平均进价"_s, 70, ColumnFormat::Price, ColumnSum::None},
        {u"dj_new"_s, u"最新进价"_s, 70, ColumnFormat::Price, ColumnSum::None},
    };
    // Per item the supplier joins each group after 单价, first at index 6 and then at 10. Index 10
    // already counts the first insert, so the order of the two inserts matters.
    if (!perPartner) {
        columns.insert(6, {u"KHGYS"_s, u"最低进价|供应商"_s, 100, ColumnFormat::Text});
        columns.insert(10, {u"KHGYS2"_s, u"最高进价|供应商"_s, 100, ColumnFormat::Text});
    } else if (kind == PriceAnalysis::ItemPartner) {
        columns.insert(4, partner);
    } else {
        // Placed first, matching the order by KHGYS, then code.
        columns.prepend(partner);
    }
    return columns;
}

// --- structure analysis -------------------------------------------------------------

QString structureTotalStatement(const QString &priceSource)
{
    return u"select sum(dj*sl*NZK*(1+NSL/100)) as je from ("_s + priceSource + u")a"_s;
}

QString structureStatement(const QString &priceSource, double total)
{
    // Nothing to share out: the same columns, no rows.
    const QString divisor = total == 0 ? u"1"_s : sqlNumber(total);
    // A total of 0 divides by 1 and adds where 1=0, giving the columns without rows. Otherwise
    // Rate is the share in percent, e.g. je 250 of a total of 1000 gives 25.
    return u" select a.BH, a.PM, a.GG,a.DW,sum(sl) as sl_all,sum(dj*sl*NZK*(1+NSL/100)) as je,"_s
           + u" (sum(dj*sl*NZK*(1+NSL/100))*100/"_s + divisor + u") as Rate"_s + u" from ("_s + priceSource
           + u")a "_s + (total == 0 ? u" where 1=0 "_s : QString()) + u"group by  a.BH, a.PM, a.GG,a.DW"_s;
}

} // namespace qv::client
