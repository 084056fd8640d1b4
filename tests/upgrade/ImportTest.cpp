// The update run on databases shaped by the tests: which tables and columns
// are carried, what the row-by-row copy leaves out and logs, the fix-ups, and
// what the progress window is told.
#include "UpgradeTestSupport.h"

#include "db/ConnectionFactory.h"
#include "upgrade/FixUps.h"
#include "upgrade/Runs.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::upgradetest;

namespace {

// What the progress window would show, as lines: "open: ...", "status: ...",
// "bar: N", "step", "reset", "close", "error: ...".
class RecordingProgress : public upgrade::ProgressView {
public:
    // Each view call becomes one tagged line in `lines`, so a test can compare the whole sequence
    // the update sent, in order.
    void open(const QString &firstLine) override { lines << QStringLiteral("open: ") + firstLine; }
    void setStatus(const QString &line) override { lines << QStringLiteral("status: ") + line; }
    void showBar(int maximum) override { lines << QStringLiteral("bar: %1").arg(maximum); }
    // Steps are only counted, not recorded as lines, so `lines` stays short and `steps` can be
    // checked against the number of template tables.
    void step() override { ++steps; }
    void resetBar() override { lines << QStringLiteral("reset"); }
    void close() override { lines << QStringLiteral("close"); }
    void showError(const QString &text) override { lines << QStringLiteral("error: ") + text; }

    // Every call except `step`, in the order the update made them.
    QStringList lines;
    int steps = 0;
};

// A fixed clock handed to `runUpdate`; the backup and log names are built from it as year, month,
// day, hour, minute and second, so tests can name those files exactly.
const QDateTime kNow(QDate(2024, 3, 5), QTime(14, 7, 9));

// Returns the log as UTF-8 text, or an empty string when the file cannot be opened, so the
// `contains` checks fail instead of the test stopping.
QString readLog(const upgrade::UpdateOutcome &outcome)
{
    QFile file(outcome.logFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each test gets a fresh program folder whose template is also copied in as the old database; the
// test shapes one or both with SQL, calls `update` once, then reads the template, which is where
// the import lands.
class UpdateRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // `old` holds the path of the copied old database; an empty path means the copy failed,
        // and the assertion stops the test there.
        old = folder.copyTemplateAsOld();
        ASSERT_FALSE(old.isEmpty());
    }
    // `exec` returns an empty string when every statement ran, otherwise its error text, which the
    // assertion then prints.
    void shapeOld(const QStringList &statements) { ASSERT_EQ(exec(old, statements), QString()); }
    void shapeTemplate(const QStringList &statements)
    {
        ASSERT_EQ(exec(folder.templateDatabase(), statements), QString());
    }
    // Runs the whole update on the fixture's folders, recording progress and using the fixed
    // clock.
    upgrade::UpdateOutcome update()
    {
        return upgrade::runUpdate(folder.folders(), progress, kNow);
    }
    // Reads the template database, since the import writes there; in the returned rows a NULL
    // shows as "<null>".
    QList<QStringList> result(const QString &sql) { return rows(folder.templateDatabase(), sql); }

    ProgramFolder folder;
    QString old;
    RecordingProgress progress;
};

} // namespace

TEST_F(UpdateRun, CarriesSharedTablesAndColumnsOnly)
{
    shapeOld({
        // Only in the new template, with rows the template itself held.
        QStringLiteral("DROP TABLE Sys_FuncItem"),
        // Only in the old database.
        QStringLiteral("CREATE TABLE OldOnly (A INTEGER)"),
        QStringLiteral("INSERT INTO OldOnly VALUES (1), (2)"),
        // A column only the template has, and one only the old database has.
        QStringLiteral("ALTER TABLE CompanyInfo DROP COLUMN fIsFSCK"),
        QStringLiteral("ALTER TABLE BM ADD COLUMN Legacy TEXT"),
        QStringLiteral("INSERT INTO BM (ID, MC, Legacy) VALUES (101, '办公室', 'x'), (102, '仓库', 'y')"),
        QStringLiteral("UPDATE CompanyInfo SET fCompanyName = '旧公司'"),
        // Names match without regard to case.
        QStringLiteral("ALTER TABLE GYS RENAME TO gys_renaming"),
        QStringLiteral("ALTER TABLE gys_renaming RENAME TO gys"),
        QStringLiteral("INSERT INTO gys (ID, BH, MC) VALUES (77, '0077', '文具供应商')"),
        // Report work tables are neither emptied nor carried.
        QStringLiteral("CREATE TABLE rpt_Static_Month (A INTEGER)"),
        QStringLiteral("INSERT INTO rpt_Static_Month VALUES (1), (2)"),
    });
    // The template gets its own row in a report table, so the check at the end shows the
    // template's row survives and the old rows are not carried.
    shapeTemplate({QStringLiteral("CREATE TABLE rpt_Static_Month (A INTEGER)"),
                   QStringLiteral("INSERT INTO rpt_Static_Month VALUES (9)")});
    // The template's rows in this table are still there before the update; the old database lacks
    // the table, so the expected count of zero shows that a table the old database lacks ends up
    // empty.
    ASSERT_GT(scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM Sys_FuncItem")).toInt(), 0);
    // With 1 in the template's row, the "0" expected below can only come from the column's
    // default, not from that row.
    shapeTemplate({QStringLiteral("UPDATE CompanyInfo SET fIsFSCK = 1")});

    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    EXPECT_EQ(outcome.import.result, upgrade::ImportResult::Done);

    EXPECT_EQ(result(QStringLiteral("SELECT count(*) FROM Sys_FuncItem")), (QList<QStringList>{{"0"}}));
    EXPECT_FALSE(tables(folder.templateDatabase()).contains(QStringLiteral("OldOnly")));
    EXPECT_EQ(result(QStringLiteral("SELECT fCompanyName, fIsFSCK FROM CompanyInfo")),
              (QList<QStringList>{{"旧公司", "0"}}))
        << "the template's own row is gone and the new column takes its default";
    EXPECT_EQ(result(QStringLiteral("SELECT ID, MC FROM BM WHERE ID > 100 ORDER BY ID")),
              (QList<QStringList>{{"101", "办公室"}, {"102", "仓库"}}));
    EXPECT_FALSE(columnNames(folder.templateDatabase(), QStringLiteral("BM")).contains(QStringLiteral("Legacy")));
    // The old table was renamed to lower case, yet its row lands in `GYS`.
    EXPECT_EQ(result(QStringLiteral("SELECT MC FROM GYS WHERE ID = 77")), (QList<QStringList>{{"文具供应商"}}));
    EXPECT_EQ(result(QStringLiteral("SELECT A FROM rpt_Static_Month")), (QList<QStringList>{{"9"}}));

    const QString log = readLog(outcome);
    EXPECT_TRUE(log.contains(QStringLiteral("OldOnly"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("BM.Legacy"))) << qPrintable(log);
    // The update deletes the old database; a copy named by `kNow` stays in Setupbackup, beside the
    // log.
    EXPECT_FALSE(QFile::exists(old)) << "the imported database is removed";
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("Setupbackup/20240305140709_QvData.mdb"))));
    EXPECT_EQ(outcome.logFile, folder.file(QStringLiteral("Setupbackup/20240305140709_upgrade.log")));
    EXPECT_EQ(scalar(folder.templateDatabase(), QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/Sample/db1.mdb"))));
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("data/Sample/QvData.$$$"))));
}

TEST_F(UpdateRun, ValuesTheNewColumnRefusesAreLeftOutFromTheirFirstRowAndLogged)
{
    // Each `AppLog` row is inserted with a value in `RQ` as text; the second value is not a date.
    shapeOld({
        // RQ loses its date check in the old database and takes a text that
        // is no date in the second row.
        QStringLiteral("ALTER TABLE AppLog RENAME COLUMN RQ TO RQ_before"),
        QStringLiteral("ALTER TABLE AppLog ADD COLUMN RQ TEXT"),
        QStringLiteral("INSERT INTO AppLog (uName, CZ, RQ) VALUES ('a', 'one', '2024-01-05'), "
                       "('b', 'two', 'yesterday'), ('c', 'three', '2024-02-01')"),
        // Two rows with the same key where the new table has a primary key.
        QStringLiteral("DROP TABLE YGLB"),
        QStringLiteral("CREATE TABLE YGLB (ID INTEGER, MC TEXT)"),
        QStringLiteral("INSERT INTO YGLB VALUES (1, '正式'), (1, '重复'), (2, '临时')"),
    });

    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);

    // The third `RQ` is a valid date but is still NULL: once a value fails, the column is left out
    // of every later row of that table.
    EXPECT_EQ(result(QStringLiteral("SELECT uName, CZ, RQ FROM AppLog ORDER BY uName")),
              (QList<QStringList>{{"a", "one", "2024-01-05"}, {"b", "two", "<null>"}, {"c", "three", "<null>"}}))
        << "every row is kept; the column is skipped from the row that failed on";
    // Of the two rows with ID 1, the first is kept and the second is refused by the new primary
    // key.
    EXPECT_EQ(result(QStringLiteral("SELECT ID, MC FROM YGLB ORDER BY ID")),
              (QList<QStringList>{{"1", "正式"}, {"2", "临时"}}));

    const QString log = readLog(outcome);
    EXPECT_TRUE(log.contains(QStringLiteral("列 AppLog.RQ：从第 2 行起未导入"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("行 YGLB 第 2 行（ID=1）"))) << qPrintable(log);
    EXPECT_TRUE(log.contains(QStringLiteral("UNIQUE"))) << "the database's own reason";
    // The summary counts failed columns and failed rows separately: here `AppLog.RQ` is one column
    // and the duplicate `YGLB` row is one row.
    EXPECT_TRUE(outcome.summary.contains(QStringLiteral("未能导入 1 列、1 行"))) << qPrintable(outcome.summary);
}

TEST_F(UpdateRun, AnEmptyValueWhereTheNewColumnTakesNoneGetsTheDefaultAndKeepsItsRow)
{
    // A column that became required with a default in the new version; the
    // old rows hold nothing there.
    shapeTemplate({QStringLiteral("ALTER TABLE DQ ADD COLUMN Grade INTEGER NOT NULL DEFAULT 7")});
    // The template's own row and the two below: the old column is empty in two.
    shapeOld({QStringLiteral("ALTER TABLE DQ ADD COLUMN Grade INTEGER"),
              QStringLiteral("INSERT INTO DQ (ID, MC, Grade) VALUES (501, '华北', NULL), (502, '华南', 3)")});

    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    // Row 501's NULL takes the new default of 7, while row 502's 3 is kept.
    EXPECT_EQ(result(QStringLiteral("SELECT ID, MC, Grade FROM DQ WHERE ID > 500 ORDER BY ID")),
              (QList<QStringList>{{"501", "华北", "7"}, {"502", "华南", "3"}}));
    // The two empty values are the template's own row, copied into the old database, and row 501.
    EXPECT_TRUE(readLog(outcome).contains(QStringLiteral("列 DQ.Grade：2 个空值取了新数据库的默认值")))
        << qPrintable(readLog(outcome));
    // Filling in a default is logged but is not counted as a failure.
    EXPECT_EQ(outcome.summary.contains(QStringLiteral("未能导入 0 列、0 行")), true) << qPrintable(outcome.summary);
}

TEST_F(UpdateRun, FixUpsFillEmployeeIdsActivateItemsAndTurnZeroDiscountsIntoNone)
{
    shapeOld({
        QStringLiteral("INSERT INTO YG (ID, XM) VALUES (7, '张三'), (8, '李四')"),
        QStringLiteral("INSERT INTO CGSHZB (ID, DJBH, YWY, YGID, NZK) VALUES "
                       "(1, 'CS2024010001', '张三', 0, 0), (2, 'CS2024010002', '王五', 5, 0.85)"),
        QStringLiteral("INSERT INTO CGSH (RECID, ZBID, HH, NZK) VALUES ('r1', 1, 1, 0), ('r2', 2, 1, 0.5)"),
        QStringLiteral("INSERT INTO LLZB (ID, DJBH, JSR, YGID) VALUES (1, 'LL2024010001', '李四', 0)"),
        QStringLiteral("INSERT INTO Inv_ItemList (DJBH, Employee, YGID) VALUES ('LL2024010001', '张三', 0), "
                       "('LL2024010002', '无名', 3)"),
        QStringLiteral("INSERT INTO HP (ID, BH, PM, ZT) VALUES (1, '0001', '笔', 1)"),
        QStringLiteral("INSERT INTO XSKDZB (ID, DJBH, NZK) VALUES (1, 'XS2024010001', 0)"),
        QStringLiteral("INSERT INTO XSKD (ZBID, HH, NZK) VALUES (1, 1, 0)"),
    });
    // A fix-up that cannot run (the new database lacks its table) is skipped
    // and the next one still runs.
    shapeTemplate({QStringLiteral("DROP TABLE XSKDZB")});

    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);

    // Row 1 has `YGID` 0 and a `YWY` equal to the name inserted with ID 7, so it gets 7 and its
    // zero `NZK` becomes 1; row 2's name matches no employee, so 5 and 0.85 stay.
    EXPECT_EQ(result(QStringLiteral("SELECT ID, YGID, NZK FROM CGSHZB ORDER BY ID")),
              (QList<QStringList>{{"1", "7", "1"}, {"2", "5", "0.85"}}))
        << "a name matching no employee keeps its earlier value";
    EXPECT_EQ(result(QStringLiteral("SELECT RECID, NZK FROM CGSH ORDER BY RECID")),
              (QList<QStringList>{{"r1", "1"}, {"r2", "0.5"}}));
    // The `JSR` name matches the employee inserted with ID 8.
    EXPECT_EQ(result(QStringLiteral("SELECT YGID FROM LLZB")), (QList<QStringList>{{"8"}}));
    EXPECT_EQ(result(QStringLiteral("SELECT DJBH, YGID FROM Inv_ItemList ORDER BY DJBH")),
              (QList<QStringList>{{"LL2024010001", "7"}, {"LL2024010002", "3"}}));
    // The item inserted with `ZT` = 1 ends with `ZT` = 0.
    EXPECT_EQ(result(QStringLiteral("SELECT ZT FROM HP")), (QList<QStringList>{{"0"}}));
    // `XSKD` is fixed even though the fix-up before it, on the dropped `XSKDZB`, could not run;
    // the log records that skipped statement.
    EXPECT_EQ(result(QStringLiteral("SELECT NZK FROM XSKD")), (QList<QStringList>{{"1"}}));
    EXPECT_TRUE(readLog(outcome).contains(QStringLiteral("update xskdzb set nzk=1 where nzk=0")));
}

TEST_F(UpdateRun, ProgressShowsTheImportStepByStep)
{
    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    const QStringList &lines = progress.lines;
    ASSERT_GE(lines.size(), 6);
    // The bar's maximum and the step count both equal the template's table count: one step per
    // table.
    const int tableCount = int(tables(folder.templateDatabase()).size());
    EXPECT_EQ(lines[0], QStringLiteral("open: 正在导入旧数据库..."));
    EXPECT_EQ(lines[1], QStringLiteral("status: Getting ready to import..."));
    EXPECT_EQ(lines[2], QStringLiteral("bar: %1").arg(tableCount));
    EXPECT_EQ(lines[3], QStringLiteral("status: Importing list\"AppUser\"..."));
    EXPECT_EQ(progress.steps, tableCount);
    // The run ends with a final status line, then the bar is reset and the window closed.
    EXPECT_EQ(lines.mid(lines.size() - 3),
              (QStringList{QStringLiteral("status: Import data being completed,performing order update..."),
                           QStringLiteral("reset"), QStringLiteral("close")}));
}

TEST_F(UpdateRun, ADatabaseThatCannotBeOpenedChangesNothing)
{
    // The old file is replaced by 4096 bytes of 'x', so it exists but cannot be opened as a
    // database.
    QFile::remove(old);
    QFile bad(old);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(4096, 'x'));
    bad.close();
    const QVariant before = scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM Sys_FuncItem"));

    const auto outcome = update();
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.import.result, upgrade::ImportResult::OpenFailed);
    // Only three lines are sent: the window opens, the error is shown, and the window closes; no
    // bar or status appears.
    ASSERT_EQ(progress.lines.size(), 3);
    EXPECT_TRUE(progress.lines[1].startsWith(QStringLiteral("error: SQLite\n"))) << qPrintable(progress.lines[1]);
    EXPECT_EQ(progress.lines[2], QStringLiteral("close"));
    // The template keeps its rows, so a failed open changes nothing in it.
    EXPECT_EQ(scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM Sys_FuncItem")), before);
    // The unreadable old file is still removed, while its dated copy is kept.
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(outcome.keptCopy)) << "the dated copy stays";
}

TEST_F(UpdateRun, WithoutTheOldDatabaseNothingIsImported)
{
    QFile::remove(old);
    // A byte snapshot of the template taken before the run; the check at the end compares the file
    // byte for byte, so it must be left untouched, not merely hold the same rows.
    const QByteArray before = [&] {
        QFile f(folder.templateDatabase());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const auto outcome = update();
    EXPECT_TRUE(outcome.ok());
    EXPECT_EQ(outcome.import.result, upgrade::ImportResult::NothingToImport);
    EXPECT_TRUE(progress.lines.isEmpty()) << "no window";
    QFile after(folder.templateDatabase());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(UpdateRun, RowsStillInTheOldDatabasesWriteAheadLogAreCarried)
{
    // A database closed uncleanly keeps committed rows in its -wal file; the
    // dated copy and the import must both see them.
    const QString holder = folder.file(QStringLiteral("holder.mdb"));
    ASSERT_TRUE(QFile::copy(folder.templateDatabase(), holder));
    {
        auto writer = db::openConnection(db::ConnectionDescriptor::sqlite(holder));
        ASSERT_TRUE(writer);
        // With automatic checkpoints off, the inserted row stays in the -wal file and is not
        // written into the main database file.
        ASSERT_TRUE(writer->exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        ASSERT_TRUE(writer->exec(QStringLiteral("INSERT INTO BM (ID, MC) VALUES (9, '日志里的部门')")));
        // The file and its log as a crash would leave them.
        QFile::remove(old);
        // Both files are copied while the writer is still open, so the old database's rows are
        // split between the file and its log.
        ASSERT_TRUE(QFile::copy(holder, old));
        ASSERT_TRUE(QFile::copy(holder + QStringLiteral("-wal"), old + QStringLiteral("-wal")));
    }

    const auto outcome = update();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.error);
    EXPECT_EQ(result(QStringLiteral("SELECT MC FROM BM WHERE ID = 9")), (QList<QStringList>{{"日志里的部门"}}));
    // The dated copy holds the logged row too, so the copy is taken with the log applied, not just
    // the bare file.
    EXPECT_EQ(scalar(outcome.keptCopy, QStringLiteral("SELECT MC FROM BM WHERE ID = 9")).toString(),
              QStringLiteral("日志里的部门"));
    // No -wal file is left beside the removed old database.
    EXPECT_FALSE(QFile::exists(old + QStringLiteral("-wal")));
}
