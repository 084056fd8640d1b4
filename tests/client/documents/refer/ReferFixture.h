// Documents written straight into their tables, and the line set of a
// drawing document as its editor holds it: opened on the line table's
// dataset, with the editor's item look-up (setting aBH fills HPID and the
// item's name), saved through the same change packets as a document save.
#pragma once

#include "ShellServerFixture.h"

#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"

#include <QDateTime>

#include <memory>

namespace qv::client::test {

struct SeedLine {
    SeedLine(qint64 item, double quantity, double price, const char *sourceNo = "", int sourceLine = 0)
        : item(item), quantity(quantity), price(price), sourceNo(QString::fromLatin1(sourceNo)), sourceLine(sourceLine)
    {
    }
    qint64 item;
    double quantity;
    double price;
    QString sourceNo; // SRCNO of a drawing line
    int sourceLine;   // SRCSEQ
};

struct SeedDocument {
    // Further header columns and their values: "GYSID, CKID" and "1, 1".
    SeedDocument(const char *headerTable, const char *lineTable, qint64 id, const QString &number, int auditLevel,
                 const QDateTime &date, QList<SeedLine> lines, const char *extraColumns = "", const QString &extraValues = {})
        : headerTable(QString::fromLatin1(headerTable)), lineTable(QString::fromLatin1(lineTable)), id(id), number(number),
          auditLevel(auditLevel), date(date), lines(std::move(lines)), extraColumns(QString::fromLatin1(extraColumns)),
          extraValues(extraValues)
    {
    }
    QString headerTable; // "CGSQZB"
    QString lineTable;   // "CGSQ"
    qint64 id;
    QString number;
    int auditLevel; // uFlag
    QDateTime date;
    QList<SeedLine> lines;
    QString extraColumns;
    QString extraValues;
};

class ReferTest : public LoggedInShellTest {
protected:
    void SetUp() override;

    TData &data() { return session->data(); }
    void seed(const SeedDocument &doc);
    // The empty line set of a document of `table` ("CGSH") on `provider` ("pCgsh").
    std::unique_ptr<DataSet> openLines(const QString &provider, const QString &table);
    // Gives the lines their document (ZBID, DJBH, HH, RECID) and sends them.
    void saveLines(DataSet &lines, qint64 headerId, const QString &number);
    double scalar(const QString &sql);

    static QDateTime todayAt(int hour) { return QDateTime(QDate::currentDate(), QTime(hour, 0)); }
};

// The value of a field in a row of a dataset.
QVariant valueOf(DataSet &ds, int row, const QString &field);

} // namespace qv::client::test
