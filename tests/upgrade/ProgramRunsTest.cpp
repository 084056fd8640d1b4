// QvUpgrade run as the installer runs it: the run word in any case, the
// backup of every registered account set, the update with and without a
// display, and a run word it does not know.
#include "UpgradeTestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::upgradetest;

namespace {

// The QvUpgrade built into the build's binary folder.
QString upgradeProgram()
{
    return binFile(QStringLiteral("QvUpgrade"));
}

// The file's bytes, or an empty array when it cannot be opened.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets a fresh temporary program folder holding the built template, the registry and
// demo account set 001. The parameter is the run word, and the TEST_F cases below reuse the
// fixture without reading it.
class RunWord : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.addDemo());
    }
    ProgramRun upgrade(const QString &word, const QProcessEnvironment &env = QProcessEnvironment())
    {
        // The run word always comes first, then the folder. An empty env makes run use the
        // headless environment.
        return run(upgradeProgram(), {word, QStringLiteral("--program-folder"), folder.path()}, env);
    }

    ProgramFolder folder;
};

} // namespace

using BackupWord = RunWord;

// Registers 002 with no folder and 003 whose database is a copy of the template, alongside the
// demo's 001.
TEST_P(BackupWord, CopiesEveryRegisteredAccountSetAndSkipsMissingOnes)
{
    // 002 is registered but has no folder; 003 has its database.
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("data/003"))));
    ASSERT_TRUE(QFile::copy(folder.templateDatabase(), folder.file(QStringLiteral("data/003/QvData.mdb"))));
    ASSERT_EQ(exec(folder.file(QStringLiteral("data/QvSys.mdb")),
                   {QStringLiteral("INSERT INTO Act_QVSys (AccountNo, AccountName) VALUES ('002', 'gone'), "
                                   "('003', 'third')")}),
              QString());

    const ProgramRun result = upgrade(QString::fromLatin1(GetParam()));
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);

    // Each existing account set's backup must equal its database byte for byte.
    for (const char *code : {"001", "003"}) {
        const QString copy = folder.file(QStringLiteral("Setupbackup/%1/QvData.mdb").arg(QLatin1String(code)));
        EXPECT_EQ(contents(copy), contents(folder.file(QStringLiteral("data/%1/QvData.mdb").arg(QLatin1String(code)))))
            << code;
    }
    // For 002 the backup folder is still made, but it stays empty because there is no database to
    // copy.
    const QDir missing(folder.file(QStringLiteral("Setupbackup/002")));
    EXPECT_TRUE(missing.exists());
    EXPECT_TRUE(missing.isEmpty());
}

// The same test runs for three spellings of the word, so the word is matched without regard to
// case.
INSTANTIATE_TEST_SUITE_P(AnyCase, BackupWord, ::testing::Values("backup", "BACKUP", "Backup"));

using UpdateWord = RunWord;

TEST_P(UpdateWord, CarriesTheOldDatabaseIntoTheTemplate)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Setupbackup"))));
    // The demo's 001 database becomes the old database in Setupbackup that the update reads from.
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("data/001/QvData.mdb")), folder.oldDatabase()));

    const ProgramRun result = upgrade(QString::fromLatin1(GetParam()));
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);
    EXPECT_TRUE(result.out.contains(QStringLiteral("Importing list\"HP\"..."))) << "the window's lines on the console";
    // The template must end up with as many HP rows as the old database had, and the old file must
    // be gone afterwards.
    EXPECT_EQ(scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM HP")),
              scalar(folder.file(QStringLiteral("data/001/QvData.mdb")), QStringLiteral("SELECT count(*) FROM HP")));
    EXPECT_FALSE(QFile::exists(folder.oldDatabase()));
}

INSTANTIATE_TEST_SUITE_P(AnyCase, UpdateWord, ::testing::Values("update", "UPDATE", "Update"));

TEST_F(RunWord, AnOtherWordDoesNothing)
{
    // "restore" and no arguments at all, both run without a folder: each must exit 0 and print
    // nothing.
    for (const QStringList &arguments : {QStringList{QStringLiteral("restore")}, QStringList{}}) {
        const ProgramRun result = run(upgradeProgram(), arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(result.out.isEmpty() && result.err.isEmpty()) << qPrintable(result.out + result.err);
    }
    // "backups" only begins with a known word. It must not count as backup, so no Setupbackup
    // folder appears.
    EXPECT_EQ(upgrade(QStringLiteral("backups")).exitCode, 0);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Setupbackup"))));
}

TEST_F(RunWord, TheProgressWindowRunsWithoutADesktop)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Setupbackup"))));
    ASSERT_TRUE(QFile::copy(folder.file(QStringLiteral("data/001/QvData.mdb")), folder.oldDatabase()));
    QProcessEnvironment env = headlessEnvironment();
    // The offscreen Qt platform lets the progress window be created with no display. Its first
    // output line must come first on stdout, and YG must receive rows.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const ProgramRun result = upgrade(QStringLiteral("update"), env);
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.err);
    EXPECT_TRUE(result.out.startsWith(QStringLiteral("正在导入旧数据库...\n"))) << qPrintable(result.out);
    EXPECT_GT(scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM YG")).toInt(), 0);
}

TEST_F(RunWord, AFailedUpdateSaysSoInItsExitCode)
{
    ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral("Setupbackup"))));
    QFile bad(folder.oldDatabase());
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // 8192 bytes of one repeated value give an old database that SQLite cannot open as a database.
    // The run must exit with 1 and report a SQLite error on stderr.
    bad.write(QByteArray(8192, '\x7f'));
    bad.close();

    const ProgramRun result = upgrade(QStringLiteral("update"));
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("错误: SQLite\n"))) << qPrintable(result.err);
}
