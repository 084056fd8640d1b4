#include "client/documents/Posting.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/net/SaveBatch.h"

namespace qv::client {

QString PostingDocument::effectiveKey() const
{
    return key.isEmpty() ? number.left(2) : key;
}

namespace posting {

namespace {

const QStringList kRecognisedKeys = {
    QStringLiteral("CS"), QStringLiteral("LL"), QStringLiteral("LS"), QStringLiteral("LW"),
    QStringLiteral("TL"), QStringLiteral("PD"), QStringLiteral("CT"), QStringLiteral("XS"),
    QStringLiteral("XT"), QStringLiteral("CJ"), QStringLiteral("SJ"), QStringLiteral("WJ"),
    QStringLiteral("DB"), QStringLiteral("QB"), QStringLiteral("PS"), QStringLiteral("ZZ"),
};

const QString kStocktakingCaption = QStringLiteral("盘点单");

// Purchase and sales rows carry discount, tax, partner and settlement type.
struct TradeRow {
    const char *key;
    const char *headerTable;
    const char *lineTable;
    int flag;
    const char *cost;    // the line's column that is the row's cost price
    const char *partner; // header column: vendor or customer
    const char *settlement;
};

const TradeRow kTradeRows[] = {
    {"CS", "CGSHZB", "CGSH", 1, "DJ", "GYSID", "CGLX"},
    {"CT", "CGTHZB", "CGTH", -1, "DJ", "GYSID", "THLX"},
    {"XS", "XSKDZB", "XSKD", -1, "CBDJ", "KHID", "XSLX"},
    {"XT", "XSTHZB", "XSTH", 1, "CBDJ", "KHID", "THLX"},
};

// Every other row kind: quantity, price at cost, warehouse and employee.
struct StockRow {
    QString billType; // an expression: a quoted key or a header column
    QString flag;     // an expression
    QString quantity; // an expression over the line D
    QString warehouse;
    QString employee;
};

QString insertTrade(const TradeRow &row, const QString &number)
{
    const QString key = QLatin1String(row.key);
    return QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,NZK,NSL,SL,DJ,CBDJ,JE,"
                          "CustVendID,CKID,F1,YGID) "
                          "select D.RQ,%1,%2,M.DJBH,D.HPID,D.HH,D.NZK,D.NSL,D.SL,D.DJ,D.%3,D.SL*D.DJ,"
                          "M.%4,M.CKID,M.%5,M.YGID from %6 M, %7 D where M.ID=D.ZBID and M.DJBH=%8")
        .arg(quoted(key))
        .arg(row.flag)
        .arg(QLatin1String(row.cost), QLatin1String(row.partner), QLatin1String(row.settlement),
             QLatin1String(row.headerTable), QLatin1String(row.lineTable), quoted(number));
}

// The FROM and WHERE of a stock row: header M, lines D, restricted to the
// document's number; `extra` joins further tables and adds conditions.
QString insertStock(const StockRow &row, const QString &from, const QString &where)
{
    return QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID,YGID) "
                          "select D.RQ,%1,%2,M.DJBH,D.HPID,D.HH,%3,D.DJ,D.DJ,(%3)*D.DJ,%4,%5 from %6 where %7")
        .arg(row.billType, row.flag, row.quantity, row.warehouse, row.employee, from, where);
}

QString documentWhere(const QString &number)
{
    return QStringLiteral("M.ID=D.ZBID and M.DJBH=") + quoted(number);
}

QString pair(const char *header, const char *lines)
{
    return QStringLiteral("%1 M, %2 D").arg(QLatin1String(header), QLatin1String(lines));
}

} // namespace

bool isRecognisedKey(const QString &key)
{
    return kRecognisedKeys.contains(key);
}

QStringList ledgerInserts(const PostingDocument &document)
{
    const QString key = document.effectiveKey();
    if (!isRecognisedKey(key))
        return {};
    const QString &number = document.number;
    for (const TradeRow &row : kTradeRows) {
        if (key == QLatin1String(row.key))
            return {insertTrade(row, number)};
    }
    const QString where = documentWhere(number);
    const QString quotedKey = quoted(key);
    if (key == u"LL")
        return {insertStock({quotedKey, QStringLiteral("-1"), QStringLiteral("D.SL"), QStringLiteral("M.CKID"),
                             QStringLiteral("M.YGID")},
                            pair("LLZB", "LL"), where)};
    if (key == u"TL")
        return {insertStock({quotedKey, QStringLiteral("1"), QStringLiteral("D.SL"), QStringLiteral("M.CKID"),
                             QStringLiteral("M.YGID")},
                            pair("TLZB", "TL"), where)};
    if (key == u"CJ")
        return {insertStock({quotedKey, QStringLiteral("1"), QStringLiteral("D.SL"), QStringLiteral("M.CKID"),
                             QStringLiteral("0")},
                            pair("CPJCZB", "CPJC"), where)};
    if (key == u"PD") {
        // A stock-taking sheet posts what was counted beyond the book
        // quantity (a missing book quantity counts as none); an adjustment
        // posts its signed quantity. Lines that change nothing write no row.
        const QString quantity = document.formCaption.trimmed() == kStocktakingCaption
                                     ? QStringLiteral("D.SL-iif(D.KCSL is null,0,D.KCSL)")
                                     : QStringLiteral("D.SL");
        return {insertStock({QStringLiteral("M.BillType"), QStringLiteral("1"), quantity, QStringLiteral("M.CKID"),
                             QStringLiteral("0")},
                            pair("KCPDZB", "KCPD"), where + QStringLiteral(" and (%1) <> 0").arg(quantity))};
    }
    if (key == u"DB") {
        // Into the receiving warehouse, then out of the issuing one.
        return {insertStock({QStringLiteral("M.DBType"), QStringLiteral("1"), QStringLiteral("D.SL"),
                             QStringLiteral("M.DRCID"), QStringLiteral("0")},
                            pair("CKDBZB", "CKDB"), where),
                insertStock({QStringLiteral("M.DBType"), QStringLiteral("-1"), QStringLiteral("D.SL"),
                             QStringLiteral("M.DCCID"), QStringLiteral("0")},
                            pair("CKDBZB", "CKDB"), where)};
    }
    if (key == u"QB") {
        // The change type says whether the document adds to stock or takes
        // from it.
        return {insertStock({quotedKey, QStringLiteral("iif(L.RKL,1,-1)"), QStringLiteral("D.SL"),
                             QStringLiteral("M.CKID"), QStringLiteral("0")},
                            QStringLiteral("QTKCBDZB M, QTKCBD D, QTKCBDLX L"),
                            where + QStringLiteral(" and M.QTKCBDLXID=L.ID"))};
    }
    return {};
}

QString removal(const PostingDocument &document)
{
    return QStringLiteral("delete from Inv_ItemList where DJBH=") + quoted(document.number);
}

QString sourceQuantityUpdate(const PostingDocument &document, int sign)
{
    if (document.effectiveKey() != u"LL")
        return {};
    // The requisition's lines of first-in-first-out items, summed per receipt
    // row they were drawn from (several lines may draw from one row). Only the
    // ledger rows of the source numbers are read, through the ledger's DJBH
    // index; the join itself goes by a hash of the sums ("& ''" keeps the
    // engine from walking every row of a source number once per sum).
    const QString number = quoted(document.number);
    return QStringLiteral("update Inv_ItemList L inner join (select D.SRCNO, D.SRCSEQ, sum(D.SL) as Q "
                          "from LLZB M, LL D, HP H where M.ID=D.ZBID and M.DJBH=%1 and H.ID=D.HPID and H.HPHSFSID=2 "
                          "group by D.SRCNO, D.SRCSEQ) S on L.DJBH & '' = S.SRCNO and L.HH=S.SRCSEQ "
                          "set L.RefSL=iif(L.RefSL is null,0,L.RefSL)%2S.Q "
                          "where L.DJBH in (select D.SRCNO from LLZB M, LL D where M.ID=D.ZBID and M.DJBH=%1)")
        .arg(number, sign < 0 ? QStringLiteral("-") : QStringLiteral("+"));
}

QStringList postStatements(const PostingDocument &document)
{
    const QStringList inserts = ledgerInserts(document);
    if (inserts.isEmpty())
        return {};
    QStringList statements{removal(document)};
    statements += inserts;
    const QString drawn = sourceQuantityUpdate(document, 1);
    if (!drawn.isEmpty())
        statements.append(drawn);
    return statements;
}

QStringList unpostStatements(const PostingDocument &document)
{
    QStringList statements{removal(document)};
    const QString drawn = sourceQuantityUpdate(document, -1);
    if (!drawn.isEmpty())
        statements.append(drawn);
    return statements;
}

namespace {

DataResult<bool> runAll(TData &data, const QStringList &statements)
{
    SaveBatch batch(data.cn());
    for (const QString &statement : statements)
        batch.addStatement(statement);
    const SaveBatch::Result result = batch.commit();
    if (!result.ok)
        return DataResult<bool>::failure(result.error);
    return DataResult<bool>::success(true);
}

} // namespace

DataResult<bool> post(TData &data, const PostingDocument &document)
{
    return runAll(data, postStatements(document));
}

DataResult<bool> unpost(TData &data, const PostingDocument &document)
{
    return runAll(data, unpostStatements(document));
}

} // namespace posting
} // namespace qv::client
