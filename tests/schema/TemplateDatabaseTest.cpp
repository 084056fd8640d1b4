// The built template databases against their one source, on both engines.
#include "db/ConnectionFactory.h"
#include "schema/Ddl.h"
#include "schema/builder/TemplateBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::schema;

namespace {

// QV_BIN_DIR is a build definition; the tests read the built template files from under it and run
// programs from it.
const QString kBin = QStringLiteral(QV_BIN_DIR);

QString templatePath() { return kBin + QStringLiteral("/data/Sample/QvData.mdb"); }
QString registryPath() { return kBin + QStringLiteral("/data/QvSys.mdb"); }

// The value kind the catalogue is expected to report for each schema type. Text and memo read as
// text, the three whole-number types as integer, the three number types as double, and both date
// types as date-time.
db::ValueKind expectedKind(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo: return db::ValueKind::Text;
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber: return db::ValueKind::Integer;
    case ColumnType::Double:
    case ColumnType::Decimal:
    case ColumnType::Currency: return db::ValueKind::Double;
    case ColumnType::Date:
    case ColumnType::DateTime: return db::ValueKind::DateTime;
    case ColumnType::YesNo: return db::ValueKind::Bool;
    case ColumnType::Blob: return db::ValueKind::Blob;
    }
    // Reached only for a value outside the enumeration, since the switch has no default.
    return db::ValueKind::Null;
}

// Tests work on copies: opening a file for writing changes its journal mode.
QString copyOf(const QString &path, const QTemporaryDir &dir)
{
    // An earlier copy is removed first because QFile::copy does not overwrite. The copy is then
    // made owner-writable, whatever permissions came with the source.
    const QString copy = dir.filePath(QFileInfo(path).fileName());
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(path, copy)) << qPrintable(path);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// Returns an empty pointer on failure, after recording the error text; callers assert on it.
std::unique_ptr<db::Connection> openSqlite(const QString &path)
{
    db::Error error;
    auto c = db::openConnection(db::ConnectionDescriptor::sqlite(path), &error);
    EXPECT_TRUE(c) << qPrintable(error.text());
    return c;
}

// Compares one database's catalogue with the schema: the same tables, the same
// columns in the same order, each of the kind its type requires, the same keys.
void expectMatchesSchema(db::Connection &connection, Database database)
{
    const Schema &schema = Schema::builtIn();
    const auto names = connection.tableNames();
    ASSERT_TRUE(names) << qPrintable(connection.lastError().text());
    // Table names are compared lowercased and sorted, so neither case nor catalogue order matters.
    QStringList expected;
    for (const Table *t : schema.tables(database))
        expected << t->name.toLower();
    QStringList actual;
    for (const QString &n : *names)
        actual << n.toLower();
    // SQLite's own table for AUTOINCREMENT counters is not part of the schema.
    actual.removeAll(QStringLiteral("sqlite_sequence"));
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual, expected);

    // Exact column spelling and the declared type text are checked only on SQLite; other engines
    // are checked only on the lowercased name and the value kind.
    const bool sqlite = connection.traits().engine == db::Engine::Sqlite;
    for (const Table *t : schema.tables(database)) {
        const auto columns = connection.columns(t->name);
        ASSERT_TRUE(columns) << qPrintable(t->name);
        // Columns are matched by position, so their order must be the schema's.
        ASSERT_EQ(columns->size(), t->columns.size()) << qPrintable(t->name);
        for (qsizetype i = 0; i < columns->size(); ++i) {
            const db::TableColumn &actualColumn = columns->at(i);
            const Column &column = t->columns[i];
            const QString where = t->name + QLatin1Char('.') + column.name;
            EXPECT_EQ(actualColumn.name.toLower(), column.name.toLower()) << qPrintable(where);
            EXPECT_EQ(actualColumn.kind, expectedKind(column.type)) << qPrintable(where);
            if (sqlite) {
                EXPECT_EQ(actualColumn.name, column.name) << qPrintable(where);
                EXPECT_EQ(actualColumn.declaredType, declaredType(column, DdlEngine::Sqlite)) << qPrintable(where);
            }
            // A column is expected in the primary key only if the table has one and the column is
            // the first of its row key. With a composite key such as ZBID, HH, only ZBID is
            // expected there.
            const bool key = t->primaryKey && t->rowKey.first() == column.name;
            EXPECT_EQ(actualColumn.inPrimaryKey(), key) << qPrintable(where);
            // Keys and yes/no columns never hold Null (an autonumber is given
            // one by the database instead).
            if (column.type != ColumnType::AutoNumber) {
                EXPECT_EQ(actualColumn.notNull, key || column.type == ColumnType::YesNo) << qPrintable(where);
            }
        }
    }
}

// Runs the sqlite3 program read-only with one statement, waits up to 30 seconds and returns its
// trimmed standard output. Error output is not read, so a failing statement yields an empty
// string.
QString runSqlite3(const QString &path, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), path, sql});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A PostgreSQL database of its own for one test, dropped at the end.
class PgDatabase {
public:
    // Does nothing unless QV_TEST_PG holds connection settings for a server. The database name
    // carries the process id, so runs in parallel do not share one. A leftover of the same name is
    // dropped first, and if creation fails the admin connection is let go, so available() reports
    // false.
    PgDatabase()
    {
        const QByteArray server = qgetenv("QV_TEST_PG");
        if (server.isEmpty())
            return;
        m_server = QString::fromUtf8(server);
        m_name = QStringLiteral("qv_schema_%1").arg(QCoreApplication::applicationPid());
        m_admin = db::openConnection(db::ConnectionDescriptor::postgres(m_server));
        if (!m_admin)
            return;
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name);
        if (!m_admin->exec(QStringLiteral("CREATE DATABASE ") + m_name))
            m_admin.reset();
    }
    ~PgDatabase()
    {
        // WITH (FORCE) ends other sessions on the database, which would otherwise keep the drop
        // from succeeding.
        if (m_admin)
            m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    bool available() const { return bool(m_admin); }
    // The server settings with this database's name appended.
    QString conninfo() const { return m_server + QStringLiteral(" dbname=") + m_name; }

private:
    QString m_server;
    QString m_name;
    std::unique_ptr<db::Connection> m_admin;
};

} // namespace

TEST(TemplateDatabase, BuiltFilesAreSoundAndOpenWithTheSqliteProgram)
{
    for (const QString &path : {templatePath(), registryPath()}) {
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
        // integrity_check prints ok for a sound file; the program's read-only mode leaves the
        // build output untouched.
        EXPECT_EQ(runSqlite3(path, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    }
    // No write-ahead log: the file alone is the whole template when it is copied.
    EXPECT_EQ(runSqlite3(templatePath(), QStringLiteral("PRAGMA journal_mode")), QStringLiteral("delete"));
    // Exactly one user row is expected: SYS, with an empty or Null password, which ifnull prints
    // as empty.
    EXPECT_EQ(runSqlite3(templatePath(), QStringLiteral("select uCode || '|' || ifnull(uPassword, '') from AppUser")),
              QStringLiteral("SYS|"));
}

TEST(TemplateDatabase, SqliteCatalogueMatchesTheSchema)
{
    QTemporaryDir dir;
    auto business = openSqlite(copyOf(templatePath(), dir));
    ASSERT_TRUE(business);
    // Each file is checked against the tables of its own database.
    expectMatchesSchema(*business, Database::Business);
    auto registry = openSqlite(copyOf(registryPath(), dir));
    ASSERT_TRUE(registry);
    expectMatchesSchema(*registry, Database::Registry);
}

TEST(TemplateDatabase, PostgresCatalogueMatchesTheSchema)
{
    PgDatabase pg;
    if (!pg.available())
        GTEST_SKIP() << "QV_TEST_PG is not set";
    // Builds the business database from the schema and the built-in rows file on a fresh
    // PostgreSQL database, then checks its catalogue the same way.
    auto connection = db::openConnection(db::ConnectionDescriptor::postgres(pg.conninfo()));
    ASSERT_TRUE(connection);
    RowsFile rows;
    ASSERT_TRUE(rows.parseBuiltIn(QStringLiteral("template.rows"), Schema::builtIn())) << qPrintable(rows.error());
    TemplateBuilder builder;
    ASSERT_TRUE(builder.build(*connection, Database::Business, {&rows})) << qPrintable(builder.error());
    expectMatchesSchema(*connection, Database::Business);
    // The same initial rows as the SQLite template.
    QTemporaryDir dir;
    auto sqlite = openSqlite(copyOf(templatePath(), dir));
    // A few row counts and one CompanyInfo value, read as integers, must equal those of the SQLite
    // template.
    for (const QString &sql : {QStringLiteral("select count(*) from Sys_FuncTree_office"),
                               QStringLiteral("select count(*) from Pub_Project"),
                               QStringLiteral("select count(*) from ExportCompTable"),
                               QStringLiteral("select fAuditNum from CompanyInfo")}) {
        EXPECT_EQ(connection->queryValue(sql)->toLongLong(), sqlite->queryValue(sql)->toLongLong()) << qPrintable(sql);
    }
}

// Both engines refuse the same faulty values, so an account set never holds data
// the other engine could not.
class TemplateConstraints : public ::testing::TestWithParam<db::Engine> {
protected:
    // SQLite runs on a copy of the built template. PostgreSQL gets a fresh database built from the
    // schema with no rows file, and GTEST_SKIP here skips the test body when no server is
    // configured.
    void SetUp() override
    {
        if (GetParam() == db::Engine::Sqlite) {
            ASSERT_TRUE(m_dir.isValid());
            m_connection = openSqlite(copyOf(templatePath(), m_dir));
        } else {
            m_pg = std::make_unique<PgDatabase>();
            if (!m_pg->available())
                GTEST_SKIP() << "QV_TEST_PG is not set";
            m_connection = db::openConnection(db::ConnectionDescriptor::postgres(m_pg->conninfo()));
            ASSERT_TRUE(m_connection);
            TemplateBuilder builder;
            ASSERT_TRUE(builder.build(*m_connection, Database::Business, {})) << qPrintable(builder.error());
        }
        ASSERT_TRUE(m_connection);
    }

    QTemporaryDir m_dir;
    // Held for the whole test, so its database lives until the fixture is torn down.
    std::unique_ptr<PgDatabase> m_pg;
    // Declared after m_pg, so it is destroyed first and the connection is closed before the
    // database is dropped.
    std::unique_ptr<db::Connection> m_connection;
};

TEST_P(TemplateConstraints, RefuseValuesTheColumnCannotHold)
{
    db::Connection &c = *m_connection;
    // HP row 1 and document LL2024010001 are seeded so the duplicate cases below have something to
    // clash with. The false literal is written in the engine's own spelling.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH, PM, ZT) values (1, '0001', '中性笔', %1)")
                           .arg(c.traits().booleanLiteral(false))));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into LLZB (ID, DJBH) values (2024010001, 'LL2024010001')")));
    struct Case {
        const char *what;
        QString sql;
    };
    // Each statement must be refused on both engines; the text case has nine characters, one more
    // than the eight accepted below.
    const QList<Case> cases = {
        {"text longer than declared", QStringLiteral("insert into CYJSDW (MC) values ('123456789')")},
        {"a second row with the same ID", QStringLiteral("insert into HP (ID, BH) values (1, '0002')")},
        {"a second document with the same number",
         QStringLiteral("insert into LLZB (ID, DJBH) values (2024010002, 'LL2024010001')")},
        {"a date that is not a date", QStringLiteral("insert into YG (ID, CSRQ) values (5, 'abc')")},
        {"yes/no other than yes or no", QStringLiteral("insert into HP (ID, ZT) values (7, 2)")},
        {"a key that is not a whole number", QStringLiteral("insert into HP (ID, BH) values ('abc', '0003')")},
    };
    for (const Case &k : cases)
        EXPECT_FALSE(c.exec(k.sql)) << k.what;
    // Case does not matter when texts are compared.
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from LLZB where DJBH = 'll2024010001'"))->toLongLong(), 1);
    // Exactly the declared length is fine, Chinese characters counting one each.
    EXPECT_TRUE(c.exec(QStringLiteral("insert into CYJSDW (MC) values ('一二三四五六七八')")));
}

// Only the ledger and the column settings number their rows; every other key
// is the client's to give, and a row without it is refused on both engines
// rather than numbered on one of them.
TEST_P(TemplateConstraints, OnlyAutonumbersAreMadeUpByTheDatabase)
{
    db::Connection &c = *m_connection;
    const DdlEngine engine = GetParam() == db::Engine::Sqlite ? DdlEngine::Sqlite : DdlEngine::Postgres;
    int assigned = 0;
    for (const Table *t : Schema::builtIn().tables(Database::Business)) {
        if (!t->primaryKey)
            continue;
        const bool numbered = t->column(t->rowKey.first())->type == ColumnType::AutoNumber;
        // An insert with every column defaulted succeeds only where the database numbers the key.
        // A refusal must name the key column, so it fails on the key and not on some other column.
        const bool inserted = c.exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(engineName(t->name, engine))).has_value();
        EXPECT_EQ(inserted, numbered) << qPrintable(t->name);
        if (!inserted) {
            ++assigned;
            EXPECT_TRUE(c.lastError().text().contains(t->rowKey.first(), Qt::CaseInsensitive))
                << qPrintable(t->name) << ": " << qPrintable(c.lastError().text());
        }
    }
    // More than 100 keyed tables take their key from the client.
    EXPECT_GT(assigned, 100);
    // Given, the key is taken as it is.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH) values (41, '0041')")));
    EXPECT_EQ(c.queryValue(QStringLiteral("select BH from HP where ID = 41"))->toString(), QStringLiteral("0041"));
}

// A yes/no never holds Null: whatever writes Null into one stores no, so a
// filter on the flag ("where not ZT") sees every row.
TEST_P(TemplateConstraints, YesNoColumnsStoreNoForNull)
{
    db::Connection &c = *m_connection;
    const QString no = c.traits().booleanLiteral(false);
    const QString yes = c.traits().booleanLiteral(true);
    // Rows 1 and 5 leave ZT out, row 2 writes Null, row 4 is set and then updated to Null, and row
    // 3 is yes: four of five store no and one stores yes.
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH) values (1, 'left out')")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH, ZT, IsMaterial) values (2, 'null', NULL, NULL)")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH, ZT) values (3, 'set', %1)").arg(yes)));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH, ZT) values (4, 'cleared', %1)").arg(yes)));
    ASSERT_TRUE(c.exec(QStringLiteral("update HP set ZT = NULL where ID = 4")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into HP (ID, BH) select 5, 'copied' from HP where ID = 1")));
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from HP where ZT = %1").arg(no))->toLongLong(), 4);
    // IsMaterial, written as Null in row 2 and left out elsewhere, is covered as well.
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from HP where ZT is null or IsMaterial is null"))->toLongLong(), 0);
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from HP where ZT = %1").arg(yes))->toLongLong(), 1);
    // A yes/no that is not a flag at all is still refused, and a key is never replaced.
    EXPECT_FALSE(c.exec(QStringLiteral("update HP set ZT = 2 where ID = 1")));
    EXPECT_FALSE(c.exec(QStringLiteral("update HP set ID = NULL where ID = 1")));
}

// Rows posted without a discount or tax rate count in full in the amounts
// "SL * CBDJ * NZK * (1 + NSL / 100)" of the stock reports.
TEST_P(TemplateConstraints, LedgerRowsWithoutDiscountOrTaxCountInFull)
{
    db::Connection &c = *m_connection;
    ASSERT_TRUE(c.exec(QStringLiteral("insert into Inv_ItemList (BillType, Flag, HPID, SL, CBDJ) values ('LL', -1, 1, 2, 5)")));
    ASSERT_TRUE(c.exec(QStringLiteral(
        "insert into Inv_ItemList (BillType, Flag, HPID, SL, CBDJ, NZK, NSL) values ('CS', 1, 1, 4, 10, 0.5, 10)")));
    // The first row takes NZK 1 and NSL 0 by default: 2 * 5 * 1 * 1 = 10. The second gives 4 * 10
    // * 0.5 * 1.1 = 22.
    EXPECT_DOUBLE_EQ(c.queryValue(QStringLiteral("select sum(SL * CBDJ * NZK * (1 + NSL / 100)) from Inv_ItemList"))->toDouble(),
                     10.0 + 22.0);
    // Only the first row holds both defaults.
    EXPECT_EQ(c.queryValue(QStringLiteral("select count(*) from Inv_ItemList where NZK = 1 and NSL = 0"))->toLongLong(), 1);
}

TEST_P(TemplateConstraints, LedgerNumbersKeepInsertionOrderAndAreNeverReused)
{
    db::Connection &c = *m_connection;
    // Three rows numbered 1 to 3 in a table expected to start empty; after 3 is deleted, the next
    // row gets 4, not 3 again.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(c.exec(QStringLiteral("insert into Inv_ItemList (HPID, SL) values (1, 1)")));
    ASSERT_TRUE(c.exec(QStringLiteral("delete from Inv_ItemList where ID = 3")));
    ASSERT_TRUE(c.exec(QStringLiteral("insert into Inv_ItemList (HPID, SL) values (1, 1)")));
    EXPECT_EQ(c.queryValue(QStringLiteral("select max(ID) from Inv_ItemList"))->toLongLong(), 4);
}

// Names each instance after its engine, so test names end in Sqlite or Postgres rather than an
// index.
INSTANTIATE_TEST_SUITE_P(Engines, TemplateConstraints, ::testing::Values(db::Engine::Sqlite, db::Engine::Postgres),
                         [](const auto &info) {
                             return info.param == db::Engine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

TEST(DemoAccountSet, IsARealisticSmallOfficeRegisteredAs001)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // qvdemo is given a directory laid out like an installation: the template under data/Sample
    // and the registry at data/QvSys.mdb.
    QDir().mkpath(dir.filePath(QStringLiteral("data/Sample")));
    ASSERT_TRUE(QFile::copy(templatePath(), dir.filePath(QStringLiteral("data/Sample/QvData.mdb"))));
    ASSERT_TRUE(QFile::copy(registryPath(), dir.filePath(QStringLiteral("data/QvSys.mdb"))));
    // Only the registry is made writable, since the demo records its account set there; the
    // account set itself appears under data/001.
    QFile(dir.filePath(QStringLiteral("data/QvSys.mdb"))).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcess demo;
    demo.start(kBin + QStringLiteral("/qvdemo"), {dir.path()});
    // Waits up to 60 seconds; a non-zero exit prints the demo's error output.
    ASSERT_TRUE(demo.waitForFinished(60000));
    ASSERT_EQ(demo.exitCode(), 0) << demo.readAllStandardError().toStdString();

    auto registry = openSqlite(dir.filePath(QStringLiteral("data/QvSys.mdb")));
    EXPECT_EQ(registry->queryValue(QStringLiteral("select AccountName from Act_QVSys where AccountNo = '001'"))->toString(),
              QStringLiteral("演示帐套"));

    auto c = openSqlite(dir.filePath(QStringLiteral("data/001/QvData.mdb")));
    ASSERT_TRUE(c);
    struct Minimum {
        const char *sql;
        qint64 atLeast;
    };
    // These are lower bounds, so the demo may grow without breaking the test. The BM line expects
    // at least three rows whose ParentCode is the ID of a BM row.
    const Minimum minimums[] = {
        {"select count(*) from HP", 40},
        {"select count(distinct HPLBID) from HP", 4},
        {"select count(*) from CK", 2},
        {"select count(*) from BM", 4},
        {"select count(*) from BM where ParentCode in (select ID from BM)", 3},
        {"select count(*) from YG", 12},
        {"select count(*) from GYS", 5},
        {"select count(*) from KH", 3},
        {"select count(*) from ZH", 2},
        {"select count(*) from SFKFS", 1},
        {"select count(*) from HP where JJ > 0 and DW <> ''", 40},
    };
    for (const Minimum &m : minimums)
        EXPECT_GE(c->queryValue(QString::fromUtf8(m.sql))->toLongLong(), m.atLeast) << m.sql;
    // Every reference in the demo names a row that exists.
    const char *dangling[] = {
        "select count(*) from HP where HPLBID not in (select ItemType from Pub_ItemType)",
        "select count(*) from HP where CKID not in (select ID from CK)",
        "select count(*) from YG where BMID not in (select ID from BM)",
        "select count(*) from SFKFS where ZHID not in (select ID from ZH)",
        "select count(*) from HP where HPHSFSID not in (select ID from HPHSFS)",
    };
    for (const char *sql : dangling)
        EXPECT_EQ(c->queryValue(QString::fromUtf8(sql))->toLongLong(), 0) << sql;
    EXPECT_EQ(c->queryValue(QStringLiteral("select count(*) from CompanyInfo"))->toLongLong(), 1);
}
