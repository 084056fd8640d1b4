// "库存明细帐": per item a header row, the opening balance, one row per
// movement of the period with the running balance, and the closing balance.
#include "client/reports/StockReports.h"

#include <QStringList>

namespace qv::client {

namespace {

// Every literal goes through UTF-8, so the Chinese labels in the SQL and in the column titles keep
// their characters.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Code and name pairs. Both the SQL switch and stockBillTypeName read this table, so a pair added
// here shows up in the report and in lookups alike.
const char *const kBillTypeNames[][2] = {
    {"CS", "采购收货"}, {"CT", "采购退货"}, {"XS", "销售出库"}, {"XT", "销售退货"}, {"CKDB", "仓库调拨"},
    {"KCPD", "盘亏盘盈"}, {"KCTZ", "库存调整"}, {"LL", "领料"}, {"TL", "退料"}, {"CJ", "产品进仓"},
    {"QB", "库存变动"}, {"PS", "零售"}, {"HPZZ", "货品组装"}, {"HPCF", "货品拆分"},
};

// The row kinds, in the order they are listed per item.
enum RowKind { HeaderRow = 0, OpeningRow = 1, MovementRow = 2, ClosingRow = 3 };

// Builds one switch() with a condition per pair and a final true,'' branch, so a code missing from
// the table yields empty text; e.g. switch(trim(M.BillType)='CS','采购收货',…,true,'').
QString billTypeSwitch()
{
    QString text = s("switch(");
    for (const auto &pair : kBillTypeNames)
        text += s("trim(M.BillType)='%1','%2',").arg(s(pair[0]), s(pair[1]));
    return text + s("true,'')");
}

// The columns every branch has, in one order: figures not filled are 0.
QString figures(const QStringList &filled)
{
    QString text;
    // Every union branch must list the same twelve columns in the same order. Each name takes its
    // expression from a "NAME=expr" entry and otherwise 0; e.g. {"SLB=M.SL"} gives ", 0 as SLA, 0
    // as DJA, 0 as JEA, M.SL as SLB, …".
    for (const char *name : {"SLA", "DJA", "JEA", "SLB", "DJB", "JEB", "SLC", "DJC", "JEC", "SLD", "DJD", "JED"}) {
        QString expression = s("0");
        for (const QString &f : filled) {
            // The '=' after the name keeps one column's entry from matching another. If a name
            // appears twice, the later entry wins.
            if (f.startsWith(s(name) + u'='))
                expression = f.mid(qsizetype(qstrlen(name)) + 1);
        }
        text += s(", ") + expression + s(" as ") + s(name);
    }
    return text;
}


} // namespace

// Trims and ignores case, so " cs" finds the same name as "CS"; an unknown code gives an empty
// string.
QString stockBillTypeName(const QString &code)
{
    for (const auto &pair : kBillTypeNames) {
        if (code.trimmed().compare(s(pair[0]), Qt::CaseInsensitive) == 0)
            return s(pair[1]);
    }
    return {};
}

// Joins four branches with a kind number in RQ_orderby. Ordering by BH, RQ_orderby, RQ, id puts
// each item's header first, then its opening, then its movements by date and id, then its closing.
QString stockLedgerStatement(ReportContext &c)
{
    const QString f = c.conditions();
    // With only movements there is no header row, so BHPM is filled on every movement row instead.
    const bool onlyMovements = c.checked(s("chkOnlyMoved"));
    const QString head = s(" select %1 as BHPM, %2 as ZBID_BH, %3 as RQ, %4 as RQ_orderby, %5 as id, %6 as DJ, BH, PM, %7 as GG, %8 as DW, %9 as TypeName, ");

    // Movement rows; the running balance covers every warehouse up to the end of the row's day.
    const QString running = s("(select sum(X.SL*X.Flag%1) from Inv_ItemList X where X.HPID = M.HPID and int(cdbl(X.RQ)) <= int(cdbl(M.RQ)))");
    const QString qty = running.arg(QString());
    const QString value = running.arg(s("*X.CBDJ"));
    // Rows with Flag 1 fill the receipt band B at document price and amount. Rows with Flag -1
    // fill the issue band C at cost price, with amount SL*CBDJ. Band D carries the running
    // quantity and value, and its unit price falls to 0 when the quantity is 0, which avoids
    // dividing by zero.
    const QString movement = head.arg(onlyMovements ? s("BH+'_'+PM") : s("''"), s("M.DJBH"), s("M.RQ"),
                                      QString::number(MovementRow), s("M.ID"), s("M.DJ"), s("M.GG"), s("M.DW"), s("M.TypeName"))
                             + billTypeSwitch() + s(" as LX")
                             + figures({s("SLB=iif(M.Flag = 1, M.SL, 0)"), s("DJB=iif(M.Flag = 1, M.DJ, 0)"),
                                        s("JEB=iif(M.Flag = 1, M.JE, 0)"), s("SLC=iif(M.Flag = -1, M.SL, 0)"),
                                        s("DJC=iif(M.Flag = -1, M.CBDJ, 0)"), s("JEC=iif(M.Flag = -1, M.SL*M.CBDJ, 0)"),
                                        s("SLD=") + qty, s("JED=iif(") + qty + s(" = 0, 0, ") + value + u')',
                                        s("DJD=iif(") + qty + s(" = 0, 0, ") + value + s(" / ") + qty + u')'})
                             + s(" from (") + c.ledgerSource(f + c.periodBounds()) + s(") M");
    if (onlyMovements)
        return movement + s(" order by BH,RQ,id");

    // The source here is not grouped, so there is one header row per movement. Because all its
    // other columns are constants, "union" merges them into one row per BH and PM.
    const QString header = head.arg(s("BH+'_'+PM"), s("''"), s("null"), QString::number(HeaderRow), s("-2"), s("null"),
                                    s("''"), s("''"), s("''"))
                           + s("'' as LX") + figures({}) + s(" from (") + c.ledgerSource(f + c.upperBound()) + s(") M");
    // Groups the source per HPID into Q, the signed quantity, and V, the signed cost value.
    // Opening rows fill band A and closing rows band D; the "where Q <> 0" filter means an item
    // with no opening stock gets no opening row, while closing rows are always produced.
    const auto totals = [&](int kind, const QString &label, const QString &q, const QString &a, const QString &bound) {
        // Unit price is value over quantity, e.g. Q=4 and V=10 give 2.5; it is 0 when Q is 0.
        const QString dj = s("iif(%1 = 0, 0, %2 / %1)").arg(q, a);
        const bool opening = kind == OpeningRow;
        const QString p = opening ? s("A") : s("D");
        return head.arg(s("''"), u'\'' + label + u'\'', s("null"), QString::number(kind), opening ? s("-1") : s("999999"),
                        s("null"), s("''"), s("''"), s("''"))
               + s("'' as LX")
               + figures({s("SL") + p + u'=' + q, s("JE") + p + s("=iif(") + q + s(" = 0, 0, ") + a + u')',
                          s("DJ") + p + u'=' + dj})
               + s(" from (select BH, PM, sum(M.SL*M.Flag) as Q, sum(M.SL*M.CBDJ*M.Flag) as V from (")
               + c.ledgerSource(f + bound) + s(") M group by M.HPID, BH, PM) T") + (opening ? s(" where Q <> 0") : QString());
    };
    // Opening counts only dates before the period start, written as a #yyyy-MM-dd# literal.
    // Closing uses the same upper bound as the header.
    const QString opening = totals(OpeningRow, s("期初结存"), s("Q"), s("V"),
                                   s(" and M.RQ <") + s("#") + c.dateFrom().toString(s("yyyy-MM-dd")) + s("# "));
    const QString closing = totals(ClosingRow, s("期末结存"), s("Q"), s("V"), c.upperBound());
    return header + s(" union ") + opening + s(" union ") + movement + s(" union ") + closing
           + s(" order by BH,RQ_orderby,RQ,id");
}

ReportDefinition stockLedgerDefinition()
{
    ReportDefinition d;
    d.windowKind = s("TFrmRPTCkMx");
    d.title = s("库存明细帐");
    d.filters = {{s("RzButtonEdit_Stock"), s("仓  库：")},
                 {s("CombItemType"), s("货品类别：")},
                 {s("CombItem"), s("货品名称：")},
                 {s("RzButtonEdit_ItemNO"), s("货品编号：")},
                 {s("RzButtonEdit_ItemInfor"), s("货品信息：")},
                 {s("chkOnlyMoved"), s("只显示本期有入库出库的数据"), ReportFilter::Kind::Check}};
    d.statement = stockLedgerStatement;
    const QStringList bands{s("期初结存"), s("本期收入"), s("本期发出"), s("期末结存")};
    d.columns = {{s("BHPM"), s("货品"), 120}, {s("ZBID_BH"), s("单据编号"), 100}, {s("LX"), s("单据类型"), 70},
                 {s("GG"), s("规格"), 70},    {s("RQ"), s("开单日期"), 80, ColumnFormat::Date}};
    const QString letters = s("ABCD");
    // Band letters A to D match the figure columns. JED gets no total: on movement rows it is a
    // running balance, so a total would add balances together.
    for (int band = 0; band < 4; ++band) {
        const QChar l = letters.at(band);
        d.columns << ReportColumn{s("SL") + l, bands[band] + s("|数量"), 60}
                  << ReportColumn{s("DJ") + l, bands[band] + s("|单价"), 60}
                  << ReportColumn{s("JE") + l, bands[band] + s("|金额"), 80, ColumnFormat::Auto,
                                  band == 3 ? ColumnSum::None : ColumnSum::Auto};
    }
    d.columns << ReportColumn{s("TypeName"), s("货品类别"), 80} << ReportColumn{s("PM"), s("品名"), 100}
              << ReportColumn{s("BH"), s("货品编号"), 80};
    // Zeros are shown where they are the figure the row is about: the
    // opening on opening rows, the balance on movement and closing rows.
    d.hideZeroCell = [](const ReportRow &row, const QString &field) {
        // The header row hides every zero. The HPID exception exists only because that name also
        // ends in D.
        const int kind = row.value(s("RQ_orderby")).toInt();
        const QString f = field.toUpper();
        if (kind == OpeningRow && f.endsWith(u'A'))
            return false;
        if ((kind == MovementRow || kind == ClosingRow) && f.endsWith(u'D') && f != s("HPID"))
            return false;
        return true;
    };
    // Movement rows open their document: the id is the number's tail.
    d.drill.document.typeField = s("LX");
    // Only movement rows drill. The trimmed number loses its first two characters and the rest is
    // read as a number; a tail that is not a number gives 0.
    d.drill.document.id = [](const ReportRow &row) -> QVariant {
        if (row.value(s("RQ_orderby")).toInt() != MovementRow)
            return {};
        return row.value(s("ZBID_BH")).toString().trimmed().mid(2).toLongLong();
    };
    return d;
}

} // namespace qv::client
