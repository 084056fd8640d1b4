/*
 * Tests the server's maintenance helpers against real SQLite account-set files. newAccountSet
 * builds each file from the Business template. The backup cases fill tables with awkward values,
 * write a backup and read it back, then check the text format statement by statement and how the
 * backup folder comes from BackInfo.ini. The compaction cases check that the file shrinks, that no
 * work files are left behind, and that a missing file fails without creating anything.
 */
#include "db/ConnectionFactory.h"
#include "schema/builder/TemplateBuilder.h"
#include "server/Backup.h"
#include "db/Compaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed open or build is therefore reported, and the caller still receives the
// connection, which may be null.
std::unique_ptr<db::Connection> newAccountSet(const QString &path)
{
    auto c = db::openConnection(db::ConnectionDescriptor::sqlite(path, true));
    EXPECT_TRUE(c);
    schema::TemplateBuilder builder;
    EXPECT_TRUE(builder.build(*c, schema::Database::Business, {})) << qPrintable(builder.error());
    return c;
}

} // namespace

// Each row carries a case the writer must handle: a doubled quote and non-ASCII text, a flag
// stored as 1, a decimal, a NULL, a date and a date-time, a memo with a line break, and binary
// picture bytes.
TEST(Backup, WritesEveryRowSoARestoreGivesItBack)
{
    QTemporaryDir dir;
    auto c = newAccountSet(dir.filePath(QStringLiteral("QvData.mdb")));
    ASSERT_TRUE(c->exec(QStringLiteral(
        "insert into HP (ID, BH, PM, ZT, JJ, BZ) values (1, '0001', 'O''Brien 笔', 1, 2.5, NULL)")));
    ASSERT_TRUE(c->exec(QStringLiteral("insert into YG (ID, XM, CSRQ, RZRQ) values (3, '张三', '1990-05-04', "
                                       "'2024-01-15 08:30:00')")));
    ASSERT_TRUE(c->exec(QStringLiteral("insert into Rs_work (ID, F_empID, F_Education) values (1, 3, '第一行\n第二行')")));
    ASSERT_TRUE(c->exec(QStringLiteral("insert into hp_pict (ID, YGID, pict) values (1, 1, x'00ff')")));
    // Made here only so the rpt_ exclusion has something to exclude.
    ASSERT_TRUE(c->exec(QStringLiteral("create table rpt_Static_Month (A integer)")));
    ASSERT_TRUE(c->exec(QStringLiteral("insert into rpt_Static_Month values (1)")));

    const QString path = dir.filePath(QStringLiteral("backup.txt"));
    QString error;
    // The table list comes from the live connection, so the table created just above is offered to
    // the writer too.
    ASSERT_TRUE(server::writeBackup(*c, *c->tableNames(), schema::Schema::builtIn(), path, &error)) << qPrintable(error);
    const QString text = server::readBackupFile(path);
    // Splitting on CRLF means every check below also depends on the writer ending its lines with
    // CRLF.
    const QStringList lines = text.split(QStringLiteral("\r\n"));

    EXPECT_TRUE(lines.contains(QStringLiteral("delete from HP")));
    // CK gets no rows in this test, so its delete statement must be absent.
    EXPECT_FALSE(text.contains(QStringLiteral("delete from CK"))) << "empty tables write nothing";
    EXPECT_FALSE(text.contains(QStringLiteral("rpt_"))) << "report work tables are never backed up";
    // Returns the first line with the given start, or an empty string. A missing statement then
    // fails the contains checks instead of indexing out of range.
    const auto line = [&lines](const QString &start) {
        for (const QString &l : lines) {
            if (l.startsWith(start))
                return l;
        }
        return QString();
    };
    const QString hp = line(QStringLiteral("insert into HP("));
    EXPECT_TRUE(hp.contains(QStringLiteral("Values(1,'0001',")));
    EXPECT_TRUE(hp.contains(QStringLiteral("'O''Brien 笔'"))) << qPrintable(hp);
    // ZT was inserted as 1 and must come out as the word True.
    EXPECT_TRUE(hp.contains(QStringLiteral(",True,"))) << qPrintable(hp);
    EXPECT_TRUE(hp.contains(QStringLiteral(",2.5,"))) << qPrintable(hp);
    // Every insert line ends with a closing parenthesis followed by one space.
    EXPECT_TRUE(hp.endsWith(QStringLiteral(") "))) << qPrintable(hp);
    const QString yg = line(QStringLiteral("insert into YG("));
    EXPECT_TRUE(yg.contains(QStringLiteral("'1990-05-04'")));
    EXPECT_TRUE(yg.contains(QStringLiteral("'2024-01-15 08:30:00'")));
    // Memo text is kept, its line break written so the statement stays on one line.
    EXPECT_TRUE(line(QStringLiteral("insert into Rs_work(")).contains(QStringLiteral("'第一行' & chr(10) & '第二行'")));
    // The inserted x'00ff' picture bytes are expected to appear as Null.
    EXPECT_TRUE(line(QStringLiteral("insert into hp_pict(")).contains(QStringLiteral("Values(1,1,Null,Null")));
    // Each insert is followed by an empty line.
    const qsizetype at = lines.indexOf(hp);
    EXPECT_EQ(lines.value(at + 1), QString());
}

// Switches the working folder to another temporary folder, so a result built from a relative path
// would point there instead of the program folder.
TEST(Backup, FolderAndFileName)
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // The server may be started from any folder: a relative setting still
    // means a folder inside the program folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    struct Case {
        const char *setting; // nullptr: no BackInfo.ini
        QString folder;
    };
    // Every expected folder ends in '/'. Backslashes and a leading ".\" become plain subfolders,
    // and "../outside" is cleaned into a path beside the program folder. ABSOLUTE is a placeholder
    // that the loop replaces with a real absolute path, because the temporary path is only known
    // at run time.
    const QList<Case> cases = {
        {nullptr, dir.filePath(QStringLiteral("backup/"))},
        {"bak", dir.filePath(QStringLiteral("bak/"))},
        {".\\bak\\daily\\", dir.filePath(QStringLiteral("bak/daily/"))},
        {"../outside", QDir::cleanPath(dir.filePath(QStringLiteral("../outside"))) + QLatin1Char('/')},
        {"ABSOLUTE\\bak", dir.filePath(QStringLiteral("abs/bak/"))},
    };
    for (const Case &c : cases) {
        // Removed before each case, so the nullptr case never reads the previous case's setting.
        QFile::remove(dir.filePath(QStringLiteral("BackInfo.ini")));
        if (c.setting) {
            QFile ini(dir.filePath(QStringLiteral("BackInfo.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            QString setting = QString::fromUtf8(c.setting);
            setting.replace(QStringLiteral("ABSOLUTE"), dir.filePath(QStringLiteral("abs")));
            // Writes a [Back] section whose Dir key holds the setting, with CRLF line ends.
            ini.write(QStringLiteral("[Back]\r\nDir=%1\r\n").arg(setting).toUtf8());
        }
        EXPECT_EQ(server::backupFolder(dir.path()), c.folder) << (c.setting ? c.setting : "(none)");
    }

    QFile::remove(dir.filePath(QStringLiteral("BackInfo.ini")));
    const QString folder = server::backupFolder(dir.path());
    // The name is the folder plus a 14-digit yyyyMMddhhmmss stamp and a fixed suffix. For example,
    // 2024-01-15 09:05:07 gives 20240115090507.
    const QString name = server::backupFileName(folder, QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7)));
    EXPECT_EQ(name, folder + QStringLiteral("20240115090507_备份数据.txt"));
    EXPECT_TRUE(QDir(folder).exists()) << "the folder is created";
    EXPECT_FALSE(QDir(elsewhere.filePath(QStringLiteral("backup"))).exists()) << "not in the working folder";
    QDir::setCurrent(previous);
}

// About 3000 rows of 200-character text are inserted and all but one deleted. This leaves free
// space inside the file that compaction should give back.
TEST(Compaction, SwapsInACompactCopyAndLeavesNoWorkFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QvData.mdb"));
    {
        auto c = newAccountSet(path);
        ASSERT_TRUE(c->exec(QStringLiteral("insert into HP (ID, BH) values (1, 'keep')")));
        for (int i = 2; i < 3000; ++i)
            ASSERT_TRUE(c->exec(QStringLiteral("insert into HP (ID, BH, BZ) values (%1, 'x', '%2')").arg(i).arg(QString(200, QLatin1Char('z')))));
        ASSERT_TRUE(c->exec(QStringLiteral("delete from HP where ID > 1")));
    }
    const qint64 before = QFileInfo(path).size();
    QString error;
    ASSERT_TRUE(db::compactDatabaseFile(path, &error)) << qPrintable(error);
    EXPECT_LT(QFileInfo(path).size(), before);
    // The temporary copy, the intermediate file and the SQLite write-ahead log must all be gone
    // afterwards.
    for (const char *work : {"QvData.$$$", "db1.mdb", "QvData.mdb-wal"})
        EXPECT_FALSE(QFile::exists(dir.filePath(QString::fromLatin1(work)))) << work;
    // Reopens the compacted file to prove that the kept row survived and that SQLite's integrity
    // check reports "ok".
    auto c = db::openConnection(db::ConnectionDescriptor::sqlite(path));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->queryValue(QStringLiteral("select BH from HP"))->toString(), QStringLiteral("keep"));
    EXPECT_EQ(c->queryValue(QStringLiteral("pragma integrity_check"))->toString(), QStringLiteral("ok"));
}

TEST(Compaction, AMissingFileFailsAndTouchesNothing)
{
    QTemporaryDir dir;
    // A leftover db1.mdb is planted first. Compaction of a missing file must still fail with a
    // message, and it must not create QvData.mdb.
    QFile stale(dir.filePath(QStringLiteral("db1.mdb")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    QString error;
    EXPECT_FALSE(db::compactDatabaseFile(dir.filePath(QStringLiteral("QvData.mdb")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("QvData.mdb"))));
}
