// The statement runner on both engines: values come back in one form whatever
// the engine, the numbering of autonumber columns survives rows written with
// their own numbers, failures name their stage, queries read in packets, and a
// table of another database file is read through an attachment on SQLite and
// refused with its reason on PostgreSQL.
#include "db/ConnectionFactory.h"
#include "schema/Ddl.h"
#include "schema/Schema.h"
#include "sql/runner/SqlRunner.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace qv;
using namespace qv::sql;

namespace {

const char *const kTables[] = {"HP", "Inv_ItemList", "AppLog", "YG", "CGSHZB", "CGSH", "LLZB", "XSKDZB", "XSKD"};

// Builds the catalog the translator resolves table and column names against, from the same
// built-in definitions createTables uses, so a name the translator accepts also exists in the
// created database; every name in kTables must be a built-in table, since the lookup is
// dereferenced unchecked.
Catalog runnerCatalog()
{
    Catalog catalog;
    for (const char *name : kTables)
        catalog.addTable(*schema::Schema::builtIn().table(QString::fromLatin1(name)));
    return catalog;
}

// Picks the DDL dialect from the connection's engine, then runs the preamble and each table's
// create statements in kTables order; it stops at the first failing statement and copies the
// connection's last error, leaving whatever already ran in place.
bool createTables(db::Connection &connection, QString *error)
{
    const schema::DdlEngine engine = connection.traits().engine == db::Engine::Postgres ? schema::DdlEngine::Postgres
                                                                                       : schema::DdlEngine::Sqlite;
    // The preamble sits first in the list, so it runs before any table is created.
    QStringList statements = schema::preambleStatements(engine);
    for (const char *name : kTables)
        statements << schema::createTableStatements(*schema::Schema::builtIn().table(QString::fromLatin1(name)), engine);
    for (const QString &s : statements) {
        if (!connection.exec(s)) {
            *error = connection.lastError().text();
            return false;
        }
    }
    return true;
}

// Each test runs once per engine with a fresh database: an SQLite file in a temporary directory,
// or a PostgreSQL database created for this process. The tables are made through a plain
// connection, and only then is the runner opened on the same descriptor.
class Runner : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        QString error;
        if (GetParam() == Engine::Sqlite) {
            ASSERT_TRUE(m_dir.isValid());
            // The file lives in m_dir, so it goes away with the fixture and TearDown has nothing
            // to drop for SQLite.
            m_path = m_dir.filePath(QStringLiteral("current.db"));
            m_descriptor = db::ConnectionDescriptor::sqlite(m_path, true);
        } else {
            m_conninfo = qEnvironmentVariable("QV_TEST_PG");
            if (m_conninfo.isEmpty())
                GTEST_SKIP() << "QV_TEST_PG is not set";
            // The process id in the name keeps two processes running this suite from sharing or
            // dropping each other's database.
            m_database = QStringLiteral("qv_sql_runner_%1").arg(getpid());
            auto admin = db::openConnection(db::ConnectionDescriptor::postgres(m_conninfo));
            ASSERT_TRUE(admin);
            // The result is ignored: the drop only clears a database left behind by an earlier run
            // with the same name, so the CREATE below can succeed.
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
            ASSERT_TRUE(admin->exec(QStringLiteral("CREATE DATABASE %1").arg(m_database))) << qPrintable(admin->lastError().text());
            // Appending dbname points the runner's descriptor at the new database rather than at
            // the one the admin connection used.
            m_descriptor = db::ConnectionDescriptor::postgres(m_conninfo + QStringLiteral(" dbname=") + m_database);
        }
        {
            // Scoped so this connection is closed before the runner opens its own.
            auto connection = db::openConnection(m_descriptor);
            ASSERT_TRUE(connection);
            ASSERT_TRUE(createTables(*connection, &error)) << qPrintable(error);
        }
        RunError failure;
        m_runner = SqlRunner::open(m_descriptor, m_translator, &failure);
        ASSERT_TRUE(m_runner) << qPrintable(failure.text());
    }

    void TearDown() override
    {
        // The runner is closed first so its session is gone before the database is dropped;
        // m_database is set only on PostgreSQL.
        m_runner.reset();
        if (!m_database.isEmpty()) {
            auto admin = db::openConnection(db::ConnectionDescriptor::postgres(m_conninfo));
            if (admin)
                admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        }
    }

    void run(const QString &statement)
    {
        RunError error;
        // An ASSERT in a helper returns only from the helper, so the calling test goes on after a
        // failed statement.
        ASSERT_TRUE(m_runner->run(statement, &error)) << qPrintable(statement) << "\n" << qPrintable(error.text());
    }

    RunResult query(const QString &statement)
    {
        RunError error;
        auto result = m_runner->query(statement, &error);
        // EXPECT rather than ASSERT because ASSERT needs a void function; on failure an empty
        // RunResult comes back, so the caller's row checks fail instead of reading past the end.
        EXPECT_TRUE(result) << qPrintable(statement) << "\n" << qPrintable(error.text());
        return result ? *result : RunResult();
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_conninfo;
    QString m_database;
    db::ConnectionDescriptor m_descriptor;
    Translator m_translator{runnerCatalog()};
    std::unique_ptr<SqlRunner> m_runner;
};

TEST_P(Runner, GivesValuesInOneFormWhateverTheEngine)
{
    run(QStringLiteral("insert into HP(ID,BH,PM,ZT,IsMaterial,JJ,SX) values (1,'A1','钢笔',true,false,2.5,3)"));
    run(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,HPID,SL,DJ) values (#2024-01-15 10:30:00#,'CS',1,1,4,2.5)"));
    const RunResult r = query(QStringLiteral(
        "select H.ID, H.BH, H.ZT, H.IsMaterial, H.JJ, H.SX, L.RQ, L.SL*L.DJ as JE, iif(H.ZT, 1, 0) as Z, "
        "L.RQ + 1 as NextDay, H.ZT + 0 as ZN, Null as Nothing from HP H, Inv_ItemList L where L.HPID = H.ID"));
    ASSERT_EQ(r.rows.size(), 1);
    const db::Row &row = r.rows.first();
    QStringList types;
    for (const db::Value &v : row)
        types << QString::fromLatin1(v.typeName() ? v.typeName() : "null");
    // One type per selected column in order: the Yes/No columns come back as bool, the product
    // SL*DJ (4 * 2.5) as double, iif and ZT+0 as qlonglong, the date plus 1 as QDateTime, and the
    // Null literal with no type name.
    EXPECT_EQ(types.join(QLatin1Char(',')).toStdString(),
              "qlonglong,QString,bool,bool,double,double,QDateTime,double,qlonglong,QDateTime,qlonglong,null");
    EXPECT_EQ(row[2].toBool(), true);
    EXPECT_EQ(row[3].toBool(), false);
    EXPECT_EQ(row[6].toDateTime(), QDateTime(QDate(2024, 1, 15), QTime(10, 30)));
    EXPECT_DOUBLE_EQ(row[7].toDouble(), 10.0);
    EXPECT_EQ(row[9].toDateTime(), QDateTime(QDate(2024, 1, 16), QTime(10, 30)));
    // True counts as -1 in arithmetic, so true + 0 gives -1.
    EXPECT_EQ(row[10].toLongLong(), -1);
    // A plain column keeps its type and source table; a computed column such as JE has no source
    // table.
    EXPECT_EQ(r.columns[2].type, SqlType::YesNo);
    EXPECT_EQ(r.columns[2].originTable.toStdString(), "HP");
    EXPECT_TRUE(r.columns[7].originTable.isEmpty());
}

// A restore or an upgrade writes ledger rows with their own numbers; rows the
// database numbers afterwards must not collide with them.
TEST_P(Runner, NumbersNewRowsAfterRowsWrittenWithTheirOwnNumbers)
{
    run(QStringLiteral("insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL) values (50,#2024-01-15#,'CS',1,1,4)"));
    run(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,HPID,SL) values (#2024-01-16#,'LL',-1,1,1)"));
    run(QStringLiteral("insert into Inv_ItemList(ID,RQ,BillType,Flag,HPID,SL) select ID + 100, RQ, BillType, Flag, HPID, SL from Inv_ItemList where ID = 50"));
    run(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,HPID,SL) values (#2024-01-17#,'LL',-1,1,1)"));
    const RunResult r = query(QStringLiteral("select ID, BillType from Inv_ItemList order by ID"));
    QStringList ids;
    for (const db::Row &row : r.rows)
        ids << row[0].toString();
    // Trace: row 50 is written with its own number, the next gets 51, the copy writes 50 + 100 =
    // 150, and the last gets 151, so numbering continues after the highest number already written.
    EXPECT_EQ(ids.join(QLatin1Char(',')).toStdString(), "50,51,150,151");
}

TEST_P(Runner, FailuresNameTheirStage)
{
    RunError error;
    EXPECT_FALSE(m_runner->run(QStringLiteral("select nope from HP"), &error));
    EXPECT_EQ(error.stage, RunError::Stage::Translate);
    // "select " is seven characters, so the unknown name begins at column 8: columns count from 1.
    EXPECT_EQ(error.translation.column, 8);
    EXPECT_TRUE(error.text().contains(QStringLiteral("unknown column 'nope'"))) << qPrintable(error.text());

    run(QStringLiteral("insert into HP(ID,BH) values (1,'A1')"));
    error = RunError();
    // The second insert reuses ID 1, which the test expects the engine to reject when it executes
    // the statement, not the translator.
    EXPECT_FALSE(m_runner->run(QStringLiteral("insert into HP(ID,BH) values (1,'A2')"), &error));
    EXPECT_EQ(error.stage, RunError::Stage::Execute);
    EXPECT_FALSE(error.text().isEmpty());

    error = RunError();
    EXPECT_FALSE(m_runner->query(QStringLiteral("select ID / 0 as x from HP"), &error));
    EXPECT_EQ(error.stage, RunError::Stage::Execute);
    // Both engines must report the division at execute stage, matched without regard to case.
    EXPECT_TRUE(error.text().contains(QStringLiteral("division by zero"), Qt::CaseInsensitive)) << qPrintable(error.text());
}

TEST_P(Runner, ReadsQueriesInPackets)
{
    for (int i = 1; i <= 5; ++i)
        run(QStringLiteral("insert into AppLog(uName,CZ,RQ,SJ) values ('管理员','登录',#2024-01-%1#,'09:00')").arg(i, 2, 10, QLatin1Char('0')));
    RunError error;
    auto cursor = m_runner->openCursor(QStringLiteral("select RQ, CZ from AppLog order by RQ desc"), &error);
    ASSERT_TRUE(cursor) << qPrintable(error.text());
    ASSERT_EQ(cursor->columns().size(), 2);
    EXPECT_EQ(cursor->columns()[0].type, SqlType::Date);
    QList<db::Row> rows;
    QList<int> packets;
    // Fetches at most two rows per call until the cursor reports its end, recording each call's
    // count; the first packet must respect the limit, and the descending order puts day 5 first
    // and day 1 last.
    while (!cursor->atEnd()) {
        const qsizetype before = rows.size();
        ASSERT_TRUE(cursor->fetch(2, rows, &error)) << qPrintable(error.text());
        packets << int(rows.size() - before);
    }
    EXPECT_EQ(rows.size(), 5);
    EXPECT_LE(packets.first(), 2);
    EXPECT_EQ(rows.first()[0].toDateTime().date(), QDate(2024, 1, 5));
    EXPECT_EQ(rows.last()[0].toDateTime().date(), QDate(2024, 1, 1));
}

// The upgrade's fix-ups: UPDATE over two tables, finding employees by the
// names older databases stored (compared without regard to case, as the
// original engine compares texts), and discounts of 0 made 1.
TEST_P(Runner, UpgradeFixUpsFindEmployeesByName)
{
    run(QStringLiteral("insert into YG(ID,BH,XM) values (3,'0003','张伟')"));
    run(QStringLiteral("insert into YG(ID,BH,XM) values (7,'0007','Zhao Lei')"));
    run(QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,YWY,YGID,NZK) values (1,'CS2024010001',#2024-01-10#,'ZHAO LEI',0,0)"));
    run(QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,YWY,YGID,NZK) values (2,'CS2024010002',#2024-01-15#,'王五',9,0.9)"));
    run(QStringLiteral("insert into CGSH(RECID,ZBID,HH,HPID,SL,DJ,NZK) values ('r1',1,1,1,10,2,0)"));
    run(QStringLiteral("insert into LLZB(ID,DJBH,RQ,JSR,YGID) values (1,'LL2024010001',#2024-01-15#,'张伟',0)"));
    run(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,HPID,SL,YGID,Employee) values (#2023-12-31#,'aExport',1,1,3,0,'张伟')"));
    run(QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,HPID,SL,YGID,Employee) values (#2023-12-31#,'aExport',1,2,3,0,'无名')"));
    run(QStringLiteral("insert into HP(ID,BH,ZT) values (1,'A1',true)"));

    // The two sale tables hold no rows; their updates must still run without error.
    for (const char *statement : {"update CGSHZB c,YG y set c.ygid=y.id where c.ywy=y.xm",
                                  "update LLZB c,YG y set c.ygid=y.id where c.jsr=y.xm",
                                  "update inv_itemlist c,YG y set c.ygid=y.id where c.Employee=y.xm",
                                  "update hp set zt=false", "update cgshzb set nzk=1 where nzk=0",
                                  "update cgsh set nzk=1 where nzk=0", "update xskdzb set nzk=1 where nzk=0",
                                  "update xskd set nzk=1 where nzk=0"})
        run(QString::fromUtf8(statement));

    // Prints rows as cells joined by '|' and rows joined by a space; bools are printed as 0 or 1
    // so the engine's own bool spelling does not matter.
    auto text = [&](const char *statement) {
        QStringList lines;
        for (const db::Row &row : query(QString::fromUtf8(statement)).rows) {
            QStringList cells;
            for (const db::Value &v : row)
                cells << (v.typeId() == QMetaType::Bool ? QString::number(v.toBool()) : v.toString());
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char(' ')).toStdString();
    };
    // 'ZHAO LEI' matches 'Zhao Lei' without regard to case, so order 1 gets YGID 7 and its
    // discount of 0 becomes 1; order 2 names no employee, keeping 9, and 0.9 is untouched.
    EXPECT_EQ(text("select ID, YGID, NZK from CGSHZB order by ID"), "1|7|1 2|9|0.9");
    EXPECT_EQ(text("select ID, YGID from LLZB"), "1|3");
    // The row for '无名' matches no employee and keeps YGID 0.
    EXPECT_EQ(text("select HPID, YGID from Inv_ItemList order by HPID"), "1|3 2|0");
    EXPECT_EQ(text("select ZT from HP"), "0");
    EXPECT_EQ(text("select NZK from CGSH"), "1");
}

// The upgrade copies each table from the old database file into the new one.
TEST_P(Runner, CopiesATableOfAnotherDatabaseFile)
{
    QTemporaryDir oldDir;
    ASSERT_TRUE(oldDir.isValid());
    const QString oldPath = oldDir.filePath(QStringLiteral("QvData.mdb"));
    {
        // The old file is built with its own runner in a scope, so it is closed before the copy
        // reads it.
        Translator translator(runnerCatalog());
        auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(oldPath, true));
        ASSERT_TRUE(connection);
        QString error;
        ASSERT_TRUE(createTables(*connection, &error)) << qPrintable(error);
        SqlRunner old(std::move(connection), translator);
        RunError failure;
        ASSERT_TRUE(old.run(QStringLiteral("insert into HP(ID,BH,PM,ZT) values (7,'OLD7','旧货品',true)"), &failure));
        ASSERT_TRUE(old.run(QStringLiteral("insert into HP(ID,BH,PM,ZT) values (8,'OLD8','旧货品二',false)"), &failure));
    }
    // A bracketed reference names the other file by its path; the copy selects from its HP table.
    const QString reference = QStringLiteral("[MS Access;DATABASE=%1;PWD=ferntide]").arg(oldPath);
    const QString copy = QStringLiteral("INSERT INTO [HP] ([ID],[BH],[PM],[ZT]) SELECT [ID],[BH],[PM],[ZT] FROM %1.[HP]").arg(reference);
    RunError error;
    // PostgreSQL refuses the reference while translating, and the message gives the reason.
    if (GetParam() == Engine::Postgres) {
        EXPECT_FALSE(m_runner->run(copy, &error));
        EXPECT_EQ(error.stage, RunError::Stage::Translate);
        EXPECT_TRUE(error.text().contains(QStringLiteral("another database file"))) << qPrintable(error.text());
        return;
    }
    qint64 copied = 0;
    // The third argument receives the number of rows written: the two rows of the old file.
    ASSERT_TRUE(m_runner->run(copy, &error, &copied)) << qPrintable(error.text());
    EXPECT_EQ(copied, 2);
    const RunResult r = query(QStringLiteral("select ID, BH, ZT from HP order by ID"));
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][1].toString().toStdString(), "OLD7");
    // A Yes/No value read across files still comes back as bool.
    EXPECT_EQ(r.rows[0][2].typeId(), QMetaType::Bool);

    // The file is attached for the one statement only: read whole again, with
    // the columns the engine reports, and no attachment stays behind.
    auto cursor = m_runner->openCursor(QStringLiteral("select * from %1.[HP] where ID = 8").arg(reference), &error);
    ASSERT_TRUE(cursor) << qPrintable(error.text());
    QList<db::Row> rows;
    ASSERT_TRUE(cursor->fetch(0, rows, &error));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(cursor->columns()[1].name.toStdString(), "BH");
    // One row means only the main database is listed: the attachment made for the statement is
    // gone.
    const auto attached = m_runner->connection().query(QStringLiteral("PRAGMA database_list"));
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->rowCount(), 1);
}

// The server's sessions turn references to other files off: such a statement
// is refused before anything is attached, whatever its kind.
TEST_P(Runner, ReferencesToAnotherDatabaseFileCanBeTurnedOff)
{
    if (GetParam() == Engine::Postgres)
        GTEST_SKIP() << "PostgreSQL never reads another file";
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    const QString otherPath = otherDir.filePath(QStringLiteral("other.db"));
    {
        auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(otherPath, true));
        ASSERT_TRUE(connection);
        QString error;
        ASSERT_TRUE(createTables(*connection, &error)) << qPrintable(error);
    }
    // References to other files are allowed by default; this test turns them off.
    EXPECT_TRUE(m_runner->otherDatabasesAllowed()) << "allowed unless turned off (qvsql, the upgrade)";
    m_runner->setOtherDatabasesAllowed(false);
    const QString other = QStringLiteral("[MS Access;DATABASE=%1]").arg(otherPath);
    // The reference sits in a plain select, an insert…select and a subquery; each must be refused
    // wherever it appears.
    const QString statements[] = {
        QStringLiteral("select * from %1.[HP]").arg(other),
        QStringLiteral("insert into HP (ID, BH) select ID, BH from %1.[HP]").arg(other),
        QStringLiteral("select ID from HP where ID in (select ID from %1.[HP])").arg(other),
    };
    // Each statement is tried through run, openCursor and translate, and all three must refuse it
    // with the shared message at the Refused stage.
    for (const QString &statement : statements) {
        RunError error;
        EXPECT_FALSE(m_runner->run(statement, &error)) << qPrintable(statement);
        EXPECT_EQ(error.stage, RunError::Stage::Refused);
        EXPECT_EQ(error.text(), QString::fromUtf8(kOtherDatabaseRefused));
        EXPECT_FALSE(m_runner->openCursor(statement, &error));
        EXPECT_FALSE(m_runner->translate(statement, &error));
    }
    // Refusals attach nothing, and afterwards an ordinary statement still runs on the same runner.
    const auto attached = m_runner->connection().query(QStringLiteral("PRAGMA database_list"));
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->rowCount(), 1);
    RunError error;
    EXPECT_TRUE(m_runner->run(QStringLiteral("select ID from HP"), &error)) << qPrintable(error.text());
}

// The name generator makes each test read as Engines/Runner.<test>/SQLite or /PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, Runner, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const ::testing::TestParamInfo<Engine> &info) {
                             return info.param == Engine::Sqlite ? std::string("SQLite") : std::string("PostgreSQL");
                         });

} // namespace
