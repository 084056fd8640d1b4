/*
 * Gives the refer tests documents to work on. SetUp empties every document table, then seed writes
 * a document's lines and header straight into the tables through the session. openLines and
 * saveLines instead take lines through the client dataset, as the editor does. scalar and valueOf
 * read single values back, recording a test failure rather than aborting. All calls share the
 * session's TData, so rows seeded by one call are visible to every later read.
 */
#include "ReferFixture.h"

#include "client/core/data/SqlText.h"

namespace qv::client::test {
namespace {

// Only the CGSH, LL and TL line tables get a RECID when seeded; toUpper makes the match
// case-insensitive, so "ll" matches too.
bool hasRecordId(const QString &lineTable)
{
    return QStringList{QStringLiteral("CGSH"), QStringLiteral("LL"), QStringLiteral("TL")}.contains(lineTable.toUpper());
}

// Wraps the time in '#' delimiters, e.g. 10:00 on 2024-03-05 becomes #2024-03-05 10:00:00#.
QString dateLiteral(const QDateTime &when)
{
    return u'#' + when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'#';
}

} // namespace

void ReferTest::SetUp()
{
    LoggedInShellTest::SetUp();
    // A skipped or fatally failed base setup leaves no usable session, so no cleanup is tried.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Every test starts without documents: the server lives for the whole suite.
    for (const char *table : {"CGSQZB", "CGSQ", "CGSHZB", "CGSH", "LLZB", "LL", "TLZB", "TL", "CGTHZB", "CGTH"})
        exec(*session, QStringLiteral("delete from ") + QString::fromLatin1(table));
}

void ReferTest::seed(const SeedDocument &doc)
{
    // The line amounts sum into the header's JE: lines of 2×3.5 and 1×10 give 17.
    double total = 0;
    int hh = 0;
    for (const SeedLine &line : doc.lines) {
        // HH numbers lines from 1 in list order; the RECID is number-HH, e.g. "LL0001-2" for the
        // second line.
        ++hh;
        total += line.quantity * line.price;
        const bool recid = hasRecordId(doc.lineTable);
        // The first arg call fills %1–%4, so the RECID column and its value are either both
        // present or both absent. An empty sourceNo writes null to both SRCNO and SRCSEQ.
        exec(*session, QStringLiteral("insert into %1 (%2ZBID, HH, RQ, HPID, SL, DJ, DJBH, SRCNO, SRCSEQ) "
                                      "values (%3%4, %5, %6, %7, %8, %9, %10, %11, %12)")
                           .arg(doc.lineTable, recid ? QStringLiteral("RECID, ") : QString(),
                                recid ? quoted(doc.number + u'-' + QString::number(hh)) + QStringLiteral(", ") : QString())
                           .arg(doc.id)
                           .arg(hh)
                           .arg(dateLiteral(doc.date))
                           .arg(line.item)
                           .arg(sqlNumber(line.quantity), sqlNumber(line.price), quoted(doc.number),
                                line.sourceNo.isEmpty() ? QStringLiteral("null") : quoted(line.sourceNo),
                                line.sourceNo.isEmpty() ? QStringLiteral("null") : QString::number(line.sourceLine)));
    }
    // Each of extraColumns and extraValues gets a leading comma only when non-empty, so the two
    // must list the same number of entries.
    exec(*session, QStringLiteral("insert into %1 (ID, DJBH, RQ, uFlag, JE, JSR%2) values (%3, %4, %5, %6, %7, %8%9)")
                       .arg(doc.headerTable, doc.extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + doc.extraColumns)
                       .arg(doc.id)
                       .arg(quoted(doc.number), dateLiteral(doc.date))
                       .arg(doc.auditLevel)
                       .arg(sqlNumber(total), quoted(QStringLiteral("张伟")),
                            doc.extraValues.isEmpty() ? QString() : QStringLiteral(", ") + doc.extraValues));
}

std::unique_ptr<DataSet> ReferTest::openLines(const QString &provider, const QString &table)
{
    auto lines = data().createDataSet(table, provider);
    // ZBID = -1 matches no rows, so the set opens empty but already carries the joined item
    // columns.
    EXPECT_TRUE(data().runSql(lines.get(),
                              QStringLiteral(" select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG from ") + table
                                  + QStringLiteral(" M left join HP H on M.HPID=H.ID where ZBID = -1"),
                              true))
        << data().lastError().toStdString();
    // The editor's look-up: the code names the item.
    TData *tdata = &data();
    lines->hooks().dataChange = [tdata](DataSet &ds, Field *field) {
        // Edits to any field other than aBH are ignored; an unknown BH leaves HPID and aPM
        // unchanged.
        if (!field || field->name().compare(u"aBH", Qt::CaseInsensitive) != 0)
            return;
        const auto row = tdata->selectRows(QStringLiteral("select ID, PM from HP where BH = ") + quoted(field->asString()));
        if (row.ok() && !row.value.isEmpty()) {
            ds.fieldByName(u"HPID")->setValue(row.value.first().value(0));
            ds.fieldByName(u"aPM")->setValue(row.value.first().value(1));
        }
    };
    return lines;
}

void ReferTest::saveLines(DataSet &lines, qint64 headerId, const QString &number)
{
    for (int row = 0; row < lines.recordCount(); ++row) {
        ASSERT_TRUE(lines.moveTo(row));
        lines.fieldByName(u"ZBID")->setValue(headerId);
        // HH becomes row+1, renumbering the lines in their current order.
        lines.fieldByName(u"HH")->setValue(row + 1);
        lines.fieldByName(u"DJBH")->setValue(number);
        if (Field *recid = lines.fieldByName(u"RECID"))
            recid->setValue(number + u'-' + QString::number(row + 1));
        ASSERT_TRUE(lines.post()) << lines.lastError().toString().toStdString();
    }
    // Nothing reaches the server before this call, after every row is posted; a non-zero result
    // fails the test.
    ASSERT_EQ(lines.applyUpdates(0), 0) << lines.lastError().toString().toStdString();
}

double ReferTest::scalar(const QString &sql)
{
    const DataResult<QVariant> value = data().queryValue(sql);
    EXPECT_TRUE(value.ok()) << sql.toStdString() << ": " << value.error.toStdString();
    // After a recorded failure the invalid value converts to 0.0, so the test goes on.
    return value.value.toDouble();
}

QVariant valueOf(DataSet &ds, int row, const QString &field)
{
    const Field *f = ds.fieldByName(field);
    EXPECT_NE(f, nullptr) << field.toStdString();
    // A missing field records a failure and yields an invalid QVariant instead of dereferencing
    // null.
    return f ? ds.valueAt(row, *f) : QVariant();
}

} // namespace qv::client::test
