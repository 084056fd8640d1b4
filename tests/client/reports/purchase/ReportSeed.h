// Purchase receipts, requisitions and returns over two months (March and
// April 2026), two departments and more, two warehouses, with the ledger rows
// their audit would write; drafts that no report may count; a movement at
// 23:59:59 on the last day of each month; an employee whose department does
// not exist. The figures the reports must show are summed here from these
// documents, never by running the reports' statements.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::client::test {

struct ReceiptLine {
    int item;
    double sl, dj, nzk, nsl;
    double net() const { return sl * dj * nzk; }
    double tax() const { return net() * nsl / 100; }
    double gross() const { return net() + tax(); }
};

struct Receipt {
    int id;
    QString no, date;
    int vendor, warehouse;
    QString buyer;
    int employee;
    int flag;
    QList<ReceiptLine> lines;
};

struct IssueLine {
    int item;
    double sl, dj;
};

// A requisition (LLZB/LL) or a return (TLZB/TL).
struct Issue {
    int id;
    QString no, date;
    int employee;
    QString handler;
    int warehouse;
    int flag;
    QList<IssueLine> lines;
};

// Names of the demo account set the seed refers to.
struct DemoNames {
    static QString item(int id);     // PM
    static QString category(int id); // TypeName of the item
    static QString vendor(int id);   // GYS.MC
    static int department(int employee); // 0: none (the employee's department is unknown)
    static QString departmentName(int employee);
};

const QList<Receipt> &seedReceipts();
const QList<Issue> &seedRequisitions();
const QList<Issue> &seedReturns();
// The statements that write the documents and their ledger rows.
QStringList seedStatements();

// A row of the seed within a period (dates inclusive, the whole last day).
bool inPeriod(const QString &date, const QString &from, const QString &to);

// Visits every line of the audited documents within the period.
void forReceiptLines(const QString &from, const QString &to,
                     const std::function<void(const Receipt &, const ReceiptLine &)> &visit);
void forIssueLines(const QList<Issue> &issues, const QString &from, const QString &to,
                   const std::function<void(const Issue &, const IssueLine &)> &visit);

// The stock value (flag * sl * dj of every ledger row) up to the end of a day.
double stockValueUpTo(const QString &to);

} // namespace qv::client::test
