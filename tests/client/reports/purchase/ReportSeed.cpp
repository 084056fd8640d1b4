/*
 * Holds a fixed set of purchase receipts, requisitions and returns as static lists. It builds
 * insert statements from them for document headers, lines and ledger rows, and it offers period
 * filters and a stock value summed from the same lists. seedStatements walks receipts, then
 * requisitions, then returns, and writes each header before its lines. It writes one ledger row
 * per line, and only for audited documents (flag 1). forReceiptLines and forIssueLines apply the
 * same flag-1 test plus a period test, so sums taken through them match what the inserted ledger
 * rows hold. DemoNames looks up item, vendor and department names by id and returns empty values
 * or 0 for ids it does not know.
 */
#include "ReportSeed.h"

#include <QHash>

namespace qv::client::test {

namespace {

struct DemoItem {
    QString name;
    QString category;
};

// Built once on first call and shared by both DemoNames lookups; it holds exactly the eight item
// ids that appear in the seed's lines.
const QHash<int, DemoItem> &demoItems()
{
    static const QHash<int, DemoItem> items{
        {1, {QStringLiteral("中性笔"), QStringLiteral("书写工具")}},
        {5, {QStringLiteral("白板笔"), QStringLiteral("书写工具")}},
        {9, {QStringLiteral("复印纸"), QStringLiteral("纸张本册")}},
        {11, {QStringLiteral("笔记本"), QStringLiteral("纸张本册")}},
        {12, {QStringLiteral("便利贴"), QStringLiteral("纸张本册")}},
        {28, {QStringLiteral("硒鼓"), QStringLiteral("办公耗材")}},
        {33, {QStringLiteral("抽纸"), QStringLiteral("清洁用品")}},
        {41, {QStringLiteral("有线鼠标"), QStringLiteral("电脑配件")}},
    };
    return items;
}

// Employee -> department of the demo (13 is the seed's own, in a department
// that does not exist).
const QHash<int, QPair<int, QString>> &demoDepartments()
{
    // Employees 7 and 8 share department 5, so a report grouped by department sees two buyers in
    // one group.
    static const QHash<int, QPair<int, QString>> departments{
        {3, {3, QStringLiteral("行政部")}},     {5, {4, QStringLiteral("财务部")}},
        {7, {5, QStringLiteral("采购部")}},     {8, {5, QStringLiteral("采购部")}},
        {9, {7, QStringLiteral("销售一部")}},   {11, {9, QStringLiteral("信息技术部")}},
    };
    return departments;
}

QString literal(const QString &date)
{
    // Wraps the text in '#', the delimiter the statements below use for date values; a time part
    // such as 23:59:59 passes through unchanged.
    return QLatin1Char('#') + date + QLatin1Char('#');
}

QString number(double value)
{
    // Uses 15 significant digits instead of the default 6, so a sum such as 1234.5678 is written
    // whole rather than as 1234.57. Whole numbers still print without a decimal point, for example
    // 120.
    return QString::number(value, 'g', 15);
}

// Requisitions and returns differ only in header table, line table, ledger BillType and ledger
// Flag (direction). The header amount is the plain sum of sl * dj with no discount or tax; for
// requisition 1 it is 10 * 1.2 + 5 * 4.05 = 32.25.
void issueStatements(QStringList &out, const QList<Issue> &issues, const QString &header, const QString &lines,
                     const QString &billType, int direction)
{
    for (const Issue &d : issues) {
        double total = 0;
        for (const IssueLine &l : d.lines)
            total += l.sl * l.dj;
        out << QStringLiteral("insert into %1 (ID,DJBH,RQ,YGID,JSR,CKID,uFlag,JE) values (%2,'%3',%4,%5,'%6',%7,%8,%9)")
                   .arg(header)
                   .arg(d.id)
                   .arg(d.no, literal(d.date))
                   .arg(d.employee)
                   .arg(d.handler)
                   .arg(d.warehouse)
                   .arg(d.flag)
                   .arg(number(total));
        int hh = 0;
        for (const IssueLine &l : d.lines) {
            ++hh;
            // After arg(lines, d.no) fills %1 and %2, arg(hh) fills the lowest remaining
            // placeholder, %3, which appears twice: in RECID and in HH.
            out << QStringLiteral("insert into %1 (RECID,ZBID,HH,RQ,HPID,SL,DJ,DJBH,CKID) "
                                  "values ('%2-%3',%4,%3,%5,%6,%7,%8,'%2',%9)")
                       .arg(lines, d.no)
                       .arg(hh)
                       .arg(d.id)
                       .arg(literal(d.date))
                       .arg(l.item)
                       .arg(number(l.sl), number(l.dj))
                       .arg(d.warehouse);
            // Only audited documents reach the ledger, so the draft requisition gets header and
            // lines but no ledger row. CBDJ repeats DJ (%8 twice), JE is sl * dj, and NZK 1 with
            // NSL 0 mean no discount and no tax.
            if (d.flag == 1)
                out << QStringLiteral("insert into Inv_ItemList (RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,"
                                      "NZK,NSL,CKID,YGID) values (%1,'%2',%3,'%4',%5,%6,%7,%8,%8,%9,1,0,%10,%11)")
                           .arg(literal(d.date), billType)
                           .arg(direction)
                           .arg(d.no)
                           .arg(l.item)
                           .arg(hh)
                           .arg(number(l.sl), number(l.dj), number(l.sl * l.dj))
                           .arg(d.warehouse)
                           .arg(d.employee);
        }
    }
}

} // namespace

QString DemoNames::item(int id)
{
    // A missing id yields a default DemoItem, so the name comes back empty rather than failing;
    // category behaves the same way.
    return demoItems().value(id).name;
}

QString DemoNames::category(int id)
{
    return demoItems().value(id).category;
}

QString DemoNames::vendor(int id)
{
    // Only the three vendors the receipts use have names; any other id gives an empty string.
    switch (id) {
    case 1: return QStringLiteral("佳美文具");
    case 2: return QStringLiteral("金海纸业");
    case 4: return QStringLiteral("联创电脑");
    default: return {};
    }
}

int DemoNames::department(int employee)
{
    // Any employee not in the table, 13 included, gets the default pair: department 0 and an empty
    // name.
    return demoDepartments().value(employee).first;
}

QString DemoNames::departmentName(int employee)
{
    return demoDepartments().value(employee).second;
}

const QList<Receipt> &seedReceipts()
{
    // Receipt 2 carries a 23:59:59 time, so day-based period tests must still count it on the last
    // day. Receipt 1's gross header total is 140.4 + 91.53 + 23.4 = 255.33.
    static const QList<Receipt> receipts{
        {1, "CS2026030001", "2026-03-05", 1, 1, "赵磊", 7, 1,
         {{1, 100, 1.2, 1, 17}, {11, 20, 4.5, 0.9, 13}, {5, 2, 10, 1, 17}}},
        {2, "CS2026030002", "2026-03-31 23:59:59", 2, 1, "黄丽", 8, 1, {{9, 50, 22, 1, 17}}},
        {3, "CS2026040001", "2026-04-10", 1, 2, "赵磊", 7, 1, {{1, 200, 1.1, 1, 17}, {28, 2, 380, 1, 17}}},
        {4, "CS2026040002", "2026-04-20", 4, 2, "黄丽", 8, 1, {{41, 10, 25, 1, 0}, {1, 50, 1.3, 1, 17}}},
        // A draft: counted nowhere.
        {5, "CS2026040003", "2026-04-22", 4, 2, "黄丽", 8, 0, {{41, 99, 25, 1, 0}}},
    };
    return receipts;
}

const QList<Issue> &seedRequisitions()
{
    // Requisition 6 is a draft with a large quantity, so any report that counted drafts would show
    // it plainly. Requisition 7 belongs to employee 13, and requisition 5 uses a 23:59:59 time
    // like receipt 2.
    static const QList<Issue> requisitions{
        {1, "LL2026030001", "2026-03-10", 3, "张伟", 1, 1, {{1, 10, 1.2}, {11, 5, 4.05}}},
        {2, "LL2026030002", "2026-03-20", 11, "徐刚", 2, 1, {{28, 1, 380}, {41, 2, 25}}},
        {3, "LL2026040001", "2026-04-05", 3, "张伟", 1, 1, {{9, 5, 22}}},
        {4, "LL2026040002", "2026-04-15", 9, "周强", 1, 1, {{1, 20, 1.15}, {33, 3, 3.5}}},
        {5, "LL2026040003", "2026-04-30 23:59:59", 5, "陈静", 1, 1, {{11, 2, 4.05}}},
        {6, "LL2026040004", "2026-04-18", 3, "张伟", 1, 0, {{1, 500, 1.2}}},
        {7, "LL2026040005", "2026-04-12", 13, "钱多", 1, 1, {{12, 4, 2.5}}},
    };
    return requisitions;
}

const QList<Issue> &seedReturns()
{
    // Returns reuse the Issue shape; both are audited, and they are written with direction +1,
    // putting stock back.
    static const QList<Issue> returns{
        {1, "TL2026040001", "2026-04-08", 3, "张伟", 1, 1, {{1, 3, 1.2}}},
        {2, "TL2026040002", "2026-04-25", 11, "徐刚", 2, 1, {{41, 1, 25}}},
    };
    return returns;
}

QStringList seedStatements()
{
    // Employee 13 is written first, so the requisition that refers to it has an employee row; its
    // department id 99 has no entry in demoDepartments.
    QStringList out{QStringLiteral("insert into YG (ID,BH,XM,BMID) values (13,'0013','钱多',99)")};
    for (const Receipt &r : seedReceipts()) {
        // The header JE is the tax-inclusive gross (255.33 for receipt 1). Each ledger row below
        // stores plain sl * dj (120, 90, 20), so header and ledger amounts differ whenever a line
        // has a discount or tax.
        double total = 0;
        for (const ReceiptLine &l : r.lines)
            total += l.gross();
        out << QStringLiteral("insert into CGSHZB (ID,DJBH,RQ,GYSID,CKID,YWY,YGID,uFlag,JE,CGLX) "
                              "values (%1,'%2',%3,%4,%5,'%6',%7,%8,%9,1)")
                   .arg(r.id)
                   .arg(r.no, literal(r.date))
                   .arg(r.vendor)
                   .arg(r.warehouse)
                   .arg(r.buyer)
                   .arg(r.employee)
                   .arg(r.flag)
                   .arg(number(total));
        int hh = 0;
        for (const ReceiptLine &l : r.lines) {
            ++hh;
            // Here arg(r.no) fills %1 and arg(hh) fills %2, which serves both the RECID suffix and
            // HH; the line keeps its own discount factor and tax rate.
            out << QStringLiteral("insert into CGSH (RECID,ZBID,HH,RQ,HPID,SL,DJ,DJBH,CKID,NZK,NSL) "
                                  "values ('%1-%2',%3,%2,%4,%5,%6,%7,'%1',%8,%9,%10)")
                       .arg(r.no)
                       .arg(hh)
                       .arg(r.id)
                       .arg(literal(r.date))
                       .arg(l.item)
                       .arg(number(l.sl), number(l.dj))
                       .arg(r.warehouse)
                       .arg(number(l.nzk), number(l.nsl));
            // Drafts such as receipt 5 are skipped, so their 99 units never reach stock. The
            // ledger row repeats DJ as CBDJ and stores JE without discount or tax, which is the
            // amount stockValueUpTo sums.
            if (r.flag == 1)
                out << QStringLiteral("insert into Inv_ItemList (RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,NZK,NSL,"
                                      "CustVendID,CKID,YGID,F1) "
                                      "values (%1,'CS',1,'%2',%3,%4,%5,%6,%6,%7,%8,%9,%10,%11,%12,1)")
                           .arg(literal(r.date), r.no)
                           .arg(l.item)
                           .arg(hh)
                           .arg(number(l.sl), number(l.dj), number(l.sl * l.dj), number(l.nzk), number(l.nsl))
                           .arg(r.vendor)
                           .arg(r.warehouse)
                           .arg(r.employee);
        }
    }
    // Requisitions take stock out with Flag -1 and returns put it back with +1; receipts above are
    // written with Flag 1 directly.
    issueStatements(out, seedRequisitions(), QStringLiteral("LLZB"), QStringLiteral("LL"), QStringLiteral("LL"), -1);
    issueStatements(out, seedReturns(), QStringLiteral("TLZB"), QStringLiteral("TL"), QStringLiteral("TL"), 1);
    return out;
}

bool inPeriod(const QString &date, const QString &from, const QString &to)
{
    // Only the first ten characters, the yyyy-MM-dd day, are compared, and as strings. That
    // ordering holds because the format is zero-padded and most significant first. A 23:59:59
    // timestamp on the `to` day cuts to that day and passes.
    const QString day = date.left(10);
    return day >= from && day <= to;
}

void forReceiptLines(const QString &from, const QString &to,
                     const std::function<void(const Receipt &, const ReceiptLine &)> &visit)
{
    for (const Receipt &r : seedReceipts()) {
        // Drafts are skipped before the period test, mirroring seedStatements, which writes ledger
        // rows only for flag 1.
        if (r.flag != 1 || !inPeriod(r.date, from, to))
            continue;
        for (const ReceiptLine &l : r.lines)
            visit(r, l);
    }
}

void forIssueLines(const QList<Issue> &issues, const QString &from, const QString &to,
                   const std::function<void(const Issue &, const IssueLine &)> &visit)
{
    for (const Issue &d : issues) {
        if (d.flag != 1 || !inPeriod(d.date, from, to))
            continue;
        for (const IssueLine &l : d.lines)
            visit(d, l);
    }
}

double stockValueUpTo(const QString &to)
{
    double value = 0;
    // The lower bound only has to precede every seeded date. Signs match the ledger Flags:
    // receipts and returns add sl * dj, requisitions subtract it. Up to the end of the first month
    // this gives receipts 230 + 1100 = 1330, minus requisitions 32.25 + 430 = 462.25, with no
    // returns, so 867.75.
    forReceiptLines(QStringLiteral("1900-01-01"), to,
                    [&](const Receipt &, const ReceiptLine &l) { value += l.sl * l.dj; });
    forIssueLines(seedRequisitions(), QStringLiteral("1900-01-01"), to,
                  [&](const Issue &, const IssueLine &l) { value -= l.sl * l.dj; });
    forIssueLines(seedReturns(), QStringLiteral("1900-01-01"), to,
                  [&](const Issue &, const IssueLine &l) { value += l.sl * l.dj; });
    return value;
}

} // namespace qv::client::test
