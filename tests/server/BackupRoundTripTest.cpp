// A backup written by the real server's BackupData, run back statement by
// statement through the dialect (as qvsql runs a statement) into an empty copy
// of the template, gives the account set back: every table equal, blobs aside
// (the backup writes them as Null). The account set holds the texts that are
// hard to write as statements: quotes, memos of many lines, characters outside
// GBK, a NUL (SQLite only: PostgreSQL text cannot hold one), and numbers at
// the ends of their columns' ranges.
#include "ServerHarness.h"

#include "db/ConnectionFactory.h"
#include "schema/Ddl.h"
#include "schema/builder/TemplateBuilder.h"
#include "sql/Catalog.h"
#include "sql/runner/SqlRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <iconv.h>

using namespace qv;
using namespace qv::servertest;

namespace {

// The backup file is code page 936 with the GB 18030 forms for what GBK lacks.
QString readGb18030(const QString &path)
{
    // Returns an empty string when the file cannot be opened, iconv offers no GB 18030 converter,
    // or the bytes do not convert. The test treats any of these empty results as a failed read.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray in = file.readAll();
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    if (cd == iconv_t(-1))
        return {};
    // Doubling the input always leaves room. A two-byte GBK character becomes three UTF-8 bytes, a
    // four-byte GB 18030 form becomes four, and an ASCII byte stays one. An empty file still gets
    // a 16-byte buffer.
    QByteArray out(in.size() * 2 + 16, Qt::Uninitialized);
    char *src = in.data();
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    // One call converts the whole buffer. An invalid or cut-off sequence makes it return
    // size_t(-1), and the whole read is then dropped rather than returned in part.
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok)
        return {};
    // dstLeft is the part the converter did not fill, so cutting it off keeps exactly the bytes
    // written. For example, a 10-byte input gets a 36-byte buffer; if 14 bytes come out, dstLeft
    // is 22 and 14 remain.
    out.truncate(out.size() - qsizetype(dstLeft));
    return QString::fromUtf8(out);
}

QString newestBackup(const QString &folder)
{
    // QDir::Time puts the most recently modified file first, so the backup this run just wrote
    // wins over older ones in the folder. No match gives an empty path.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*_备份数据.txt")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QString() : files.first().filePath();
}

// A memo of many lines with every kind of line break, blank lines and a quote
// at a line's end.
QString longMemo()
{
    QString memo;
    for (int i = 1; i <= 36; ++i) {
        memo += QStringLiteral("第%1行 line %1%2").arg(i).arg(i % 5 == 0 ? QStringLiteral("'") : QString());
        memo += i % 3 == 0 ? QStringLiteral("\n") : i % 7 == 0 ? QStringLiteral("\r") : QStringLiteral("\r\n");
        if (i % 11 == 0)
            memo += QStringLiteral("\r\n");
    }
    return memo;
}

// Writes the awkward rows into the account set with bound values, so nothing
// of the dialect is involved in putting them there.
void addAwkwardRows(db::Connection &c, bool withNul)
{
    const db::EngineTraits &traits = c.traits();
    const schema::DdlEngine engine = schema::ddlEngine(traits.engine);
    // Builds one prepared INSERT per table from engine-specific names and parameter markers, then
    // executes it once per row.
    const auto insert = [&](const QString &table, const QStringList &columns, const QList<db::Row> &rows) {
        QStringList names;
        QStringList markers;
        for (const QString &column : columns) {
            names << schema::engineName(column, engine);
            // The marker is numbered before it is appended, so the first column gets parameter 1,
            // the second 2, and so on.
            markers << traits.parameter(int(markers.size()) + 1);
        }
        auto statement = c.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(schema::engineName(table, engine), names.join(QStringLiteral(", ")),
                                            markers.join(QStringLiteral(", "))));
        // A failed ASSERT returns only from this lambda, so later inserts still run. The test
        // checks HasFatalFailure afterwards to stop.
        ASSERT_TRUE(statement) << qPrintable(c.lastError().text());
        for (const db::Row &row : rows) {
            ASSERT_TRUE(statement->bindAll(row) && statement->execute()) << qPrintable(table) << ": "
                                                                           << qPrintable(statement->lastError().text());
        }
    };
    // Without a NUL the cell is plain "ab", so the row keeps the same shape on both engines.
    const QString nul = withNul ? QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") : QStringLiteral("ab");
    // Row 9001 holds quote-only and quote-bearing texts and extremes such as 2147483647,
    // -2147483648, 32767 and the smallest normal double. Row 9002 holds surrogate-pair characters,
    // dialect-like text such as #...#, comment markers, a backslash and a tab, and
    // ±1.7976931348623157e308. Row 9003 sets nulls beside an empty and a blank string, which must
    // stay apart after the restore.
    insert(QStringLiteral("HP"),
           {QStringLiteral("ID"), QStringLiteral("BH"), QStringLiteral("PM"), QStringLiteral("GG"), QStringLiteral("BZ"),
            QStringLiteral("HPLBID"), QStringLiteral("CKID"), QStringLiteral("HPHSFSID"), QStringLiteral("JJ"),
            QStringLiteral("JJJ"), QStringLiteral("JQJ"), QStringLiteral("JHY"), QStringLiteral("JVIP"),
            QStringLiteral("ZT"), QStringLiteral("IsMaterial")},
           {
               {qint64(9001), QStringLiteral("'"), QStringLiteral("O'Brien's \"pen\""), QStringLiteral("''"),
                QStringLiteral("' & chr(10) & ' is text, not a line break"), qint64(2147483647),
                qint64(-2147483647 - 1), qint64(32767), 1234567890123456.0, 0.1, -2.5e-10, 1e300, 2.2250738585072014e-308, true, false},
               {qint64(9002), QStringLiteral("𠮷野家"), QStringLiteral("😀 한글 € ¥ ©"),
                QStringLiteral("#2024-01-01# [HP] ; -- /* */"), QStringLiteral("back\\slash\ttab  blanks around  "),
                qint64(-1), qint64(0), qint64(-32768), 12345678901234567890.0, 1.0 / 3.0, -1.7976931348623157e308, 1.7976931348623157e308,
                123456789.123456789, false, true},
               {qint64(9003), QString(), QString(QLatin1String("")), nul, QStringLiteral("  "), QVariant(), QVariant(),
                QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), false, false},
           });
    // The last second of a leap day checks that both date and time survive the backup text.
    const QDateTime leap(QDate(2024, 2, 29), QTime(23, 59, 59));
    // Ledger rows with the database's own numbers, one without discount and tax.
    insert(QStringLiteral("Inv_ItemList"),
           {QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("BillType"), QStringLiteral("Flag"),
            QStringLiteral("DJBH"), QStringLiteral("HPID"), QStringLiteral("SL"), QStringLiteral("CBDJ")},
           {{qint64(500), leap, QStringLiteral("LL"), qint64(-1), QStringLiteral("LL2024020001"), qint64(9001), 2.5, 1.1},
            {qint64(501), leap, QStringLiteral("TL"), qint64(1), QStringLiteral("TL2024020001"), qint64(9001), 0.5, 1.1}});
    // These memos start and end with line breaks, consist only of quotes, or hold the many-line
    // text of longMemo. The backup must therefore keep every break and quote within one statement.
    insert(QStringLiteral("Rs_JC"),
           {QStringLiteral("ID"), QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_CXdate"),
            QStringLiteral("RQ"), QStringLiteral("F_Memo1"), QStringLiteral("F_Memo2"), QStringLiteral("F_Memo3")},
           {
               {qint64(9001), QStringLiteral("O'Neil"), nul, leap, QDate(1899, 12, 30).startOfDay(), longMemo(),
                QStringLiteral("\r\nstarts and ends with a break\n"), QStringLiteral("''''")},
               {qint64(9002), QStringLiteral("中文＇全角＇"), QStringLiteral("\"双引号\""), QDate(9999, 12, 31).startOfDay(),
                QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1)), withNul ? QStringLiteral("前") + QChar(u'\0') + QStringLiteral("后") : QStringLiteral("前后"),
                QStringLiteral("𠀀\n𪚥\n😀"), QString(QLatin1String(""))},
           });
}

// Every row of a table as text, blobs left out, sorted: two tables are equal
// when their lists are.
QStringList tableRows(db::Connection &c, const schema::Table &table)
{
    const schema::DdlEngine engine = schema::ddlEngine(c.traits().engine);
    QStringList columns;
    for (const schema::Column &column : table.columns) {
        // Blobs are skipped because the backup writes them as Null, so comparing them would differ
        // wherever the source holds one.
        if (column.type != schema::ColumnType::Blob)
            columns << schema::engineName(column.name, engine);
    }
    const auto result = c.query(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")),
                                                                         schema::engineName(table.name, engine)));
    // A failed query adds a failure but returns an empty list, so the caller still goes on to the
    // remaining tables.
    if (!result) {
        ADD_FAILURE() << qPrintable(table.name) << ": " << qPrintable(c.lastError().text());
        return {};
    }
    QStringList rows;
    for (const db::Row &row : result->rows) {
        QStringList cells;
        for (const db::Value &v : row) {
            // Seventeen significant digits tell any two distinct doubles apart, so a one-bit
            // change in the round trip shows up. Other values carry their type name, so the number
            // 1 and the text "1" do not compare equal.
            if (db::isNull(v))
                cells << QStringLiteral("<null>");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 17);
            else
                cells << QString::fromLatin1(v.typeName()) + QLatin1Char(':') + v.toString();
        }
        rows << cells.join(QStringLiteral(" | "));
    }
    // Sorting makes the comparison independent of the order in which each engine returns rows.
    rows.sort();
    return rows;
}

// Runs once per engine. The shared server fixture supplies m_server and client(); the members
// below hold what emptyTemplate creates until TearDown removes it.
class BackupRoundTrip : public SharedServerTest {
protected:
    std::unique_ptr<db::Connection> openAccountSet()
    {
        db::Error error;
        // On SQLite the account set is the file under the server's folder; on PostgreSQL it is the
        // database behind the harness's conninfo. Either way, the source is what the running
        // server itself serves.
        auto c = GetParam() == Engine::Sqlite
                     ? db::openConnection(db::ConnectionDescriptor::sqlite(m_server->folder.file(QStringLiteral("data/001/QvData.mdb"))), &error)
                     : db::openConnection(db::ConnectionDescriptor::postgres(m_server->pg->conninfo()), &error);
        // EXPECT rather than ASSERT, because a function returning a value cannot use ASSERT. The
        // caller asserts on the pointer instead.
        EXPECT_TRUE(c) << qPrintable(error.text());
        return c;
    }

    // An empty copy of the template: the built file on SQLite, a new database
    // built from the same source on PostgreSQL.
    std::optional<db::ConnectionDescriptor> emptyTemplate()
    {
        if (GetParam() == Engine::Sqlite) {
            const QString copy = m_dir.filePath(QStringLiteral("QvData.mdb"));
            if (!QFile::copy(binPath(QStringLiteral("data/Sample/QvData.mdb")), copy))
                return std::nullopt;
            // QFile::copy keeps the source's permissions, so the copy is made owner-writable
            // before the runner restores into it.
            QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return db::ConnectionDescriptor::sqlite(copy);
        }
        const QString server = qEnvironmentVariable("QV_TEST_PG");
        m_admin = db::openConnection(db::ConnectionDescriptor::postgres(server));
        if (!m_admin)
            return std::nullopt;
        // The process id keeps concurrent test processes apart. The DROP first clears a database
        // left behind by an earlier run that had the same id.
        m_pgName = QStringLiteral("qv_restore_%1").arg(QCoreApplication::applicationPid());
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        if (!m_admin->exec(QStringLiteral("CREATE DATABASE ") + m_pgName))
            return std::nullopt;
        const auto descriptor = db::ConnectionDescriptor::postgres(server + QStringLiteral(" dbname=") + m_pgName);
        auto c = db::openConnection(descriptor);
        schema::RowsFile rows;
        schema::TemplateBuilder builder;
        // Parses the built-in template rows and builds the Business schema with them into the new,
        // empty database. If the connection, the parse or the build fails, the test gets no
        // target.
        if (!c || !rows.parseBuiltIn(QStringLiteral("template.rows"), schema::Schema::builtIn())
            || !builder.build(*c, schema::Database::Business, {&rows})) {
            ADD_FAILURE() << qPrintable(builder.error());
            return std::nullopt;
        }
        return descriptor;
    }

    void TearDown() override
    {
        // Drops only a database that emptyTemplate created. On SQLite m_pgName stays empty, and
        // the copied file goes away with m_dir.
        if (m_admin && !m_pgName.isEmpty())
            m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
        SharedServerTest::TearDown();
    }

    // Removed together with the fixture, taking the SQLite copy with it.
    QTemporaryDir m_dir;
    std::unique_ptr<db::Connection> m_admin;
    QString m_pgName;
};

} // namespace

TEST_P(BackupRoundTrip, RestoringTheBackupGivesTheAccountSetBack)
{
    auto source = openAccountSet();
    ASSERT_TRUE(source);
    // NUL-bearing texts are added only on SQLite.
    addAwkwardRows(*source, GetParam() == Engine::Sqlite);
    // Asserts inside addAwkwardRows return only from the helper, so a fatal failure there is
    // caught here instead.
    if (HasFatalFailure())
        return;

    protocol::BackupDataArgs backup;
    const auto written = client().call(backup);
    ASSERT_TRUE(written.ok()) << qPrintable(written.error.describe());
    // The backup call reports success as the value 1.
    ASSERT_EQ(written->value, 1);
    const QString path = newestBackup(m_server->folder.file(QStringLiteral("backup")));
    ASSERT_FALSE(path.isEmpty());
    const QString text = readGb18030(path);
    ASSERT_FALSE(text.isEmpty()) << "the file is code page 936 (GB 18030)";
    ASSERT_FALSE(text.contains(QChar(u'\0'))) << "a NUL is never written raw";

    const auto target = emptyTemplate();
    ASSERT_TRUE(target);
    // Statements are translated against the catalog of the Business schema, so names resolve to
    // the same tables the source holds.
    sql::Translator translator(sql::Catalog::fromSchema(schema::Schema::builtIn(), schema::Database::Business));
    sql::RunError error;
    auto runner = sql::SqlRunner::open(*target, translator, &error);
    ASSERT_TRUE(runner) << qPrintable(error.text());
    QStringList failures;
    int statements = 0;
    // Each statement sits on one CRLF-ended line. A memo's own CRLF must therefore appear in some
    // other form, or this split would cut its statement and the statement would fail.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Empty pieces, such as the one after the final CRLF, are not statements.
        if (lines[i].isEmpty())
            continue;
        ++statements;
        if (!runner->execute(lines[i], &error))
            failures << QStringLiteral("line %1: %2\n  %3").arg(i + 1).arg(error.text(), lines[i].left(300));
    }
    // A floor on the statement count catches a backup that is nearly empty yet runs without error.
    EXPECT_GT(statements, 100);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " statements failed, the first:\n"
                                    << qPrintable(failures.mid(0, 5).join(QLatin1Char('\n')));

    // compared totals the source rows, so a source and target that are both empty would pass every
    // table yet fail the floor of 200.
    int compared = 0;
    for (const schema::Table *table : schema::Schema::builtIn().tables(schema::Database::Business)) {
        const QStringList before = tableRows(*source, *table);
        const QStringList after = tableRows(runner->connection(), *table);
        compared += int(before.size());
        if (before == after)
            continue;
        // When a table differs, only the first three lost and the first three extra rows are
        // printed, to keep the message readable.
        QStringList missing;
        for (const QString &row : before) {
            if (!after.contains(row))
                missing << row;
        }
        QStringList extra;
        for (const QString &row : after) {
            if (!before.contains(row))
                extra << row;
        }
        ADD_FAILURE() << qPrintable(table->name) << ": " << before.size() << " rows backed up, " << after.size()
                      << " restored\n  lost or changed: " << qPrintable(missing.mid(0, 3).join(QStringLiteral("\n    ")))
                      << "\n  restored instead: " << qPrintable(extra.mid(0, 3).join(QStringLiteral("\n    ")));
    }
    EXPECT_GT(compared, 200);

    // The restored ledger goes on numbering after the rows it was given back.
    ASSERT_TRUE(runner->execute(QStringLiteral("insert into Inv_ItemList (RQ, BillType, Flag, HPID, SL) "
                                               "values (#2024-03-01#, 'CS', 1, 9001, 1)"), &error))
        << qPrintable(error.text());
    const auto numbered = runner->query(QStringLiteral("select ID, NZK, NSL from Inv_ItemList where BillType = 'CS' and HPID = 9001"), &error);
    ASSERT_TRUE(numbered) << qPrintable(error.text());
    ASSERT_EQ(numbered->rows.size(), 1);
    // The restored ledger reaches ID 501, so a larger number shows that numbering resumed after
    // the restored rows.
    EXPECT_GT(numbered->rows[0][0].toLongLong(), 501);
    // Neither value was sent, so 1 and 0 are what the restored database supplies.
    EXPECT_EQ(numbered->rows[0][1].toDouble(), 1.0);
    EXPECT_EQ(numbered->rows[0][2].toDouble(), 0.0);
}

// Each test runs once per engine; engineLabel names each instance.
INSTANTIATE_TEST_SUITE_P(Engines, BackupRoundTrip, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineLabel);
