// The Debian package as CPack makes it from the build: what it lists, and the
// unpacked tree's post-install script carrying a registered account set over
// to the packaged template with the unpacked QvUpgrade, keeping every row.
#include "UpgradeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::upgradetest;

namespace {

// One temporary folder shared by every test in this program. Being a function-local static, it is
// made on the first call and removed when the program ends. The package, the unpacked tree, the
// fake earlier installation and the extracted control files all sit in fixed subfolders of it.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Built once per test program, with the configuration the build wrote.
QString packageFile(QString *error)
{
    // These two statics cache the outcome. Since cpack only runs while both are still empty, it
    // runs at most once per program, and a recorded failure is handed to every later caller
    // instead of being retried.
    static QString built;
    static QString failure;
    if (built.isEmpty() && failure.isEmpty()) {
        const QString out = workDir().filePath(QStringLiteral("package"));
        const ProgramRun cpack = run(QStringLiteral("cpack"), {QStringLiteral("--config"),
                                                               QStringLiteral(QV_BUILD_DIR "/CPackConfig.cmake"),
                                                               QStringLiteral("-B"), out});
        // Exactly one .deb must come out. Zero or several counts as a failure, and the failure
        // message is cpack's combined stdout and stderr.
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        if (cpack.exitCode != 0 || debs.size() != 1)
            failure = cpack.out + cpack.err;
        else
            built = QDir(out).filePath(debs.first());
    }
    *error = failure;
    // The path of the built package, or empty when it failed. In that case the error receives the
    // cpack output that SetUp prints.
    return built;
}

class DebianPackage : public ::testing::Test {
protected:
    // A missing cpack or dpkg-deb on the PATH skips the test rather than failing it. A failed
    // build fails the test with the captured cpack output.
    void SetUp() override
    {
        for (const char *tool : {"cpack", "dpkg-deb"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is not installed";
        }
        QString error;
        deb = packageFile(&error);
        ASSERT_FALSE(deb.isEmpty()) << qPrintable(error);
    }
    QString deb;
};

// Maps each table name to its row count. Because QMap keeps its keys in order, two maps compare
// equal only when both files have the same tables with the same counts, so a dropped or added
// table also shows up.
QMap<QString, qint64> rowCounts(const QString &path)
{
    QMap<QString, qint64> counts;
    for (const QString &table : tables(path))
        counts.insert(table, scalar(path, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toLongLong());
    return counts;
}

} // namespace

TEST_F(DebianPackage, HoldsTheProgramsTheTemplateTheServiceAndTheDesktopEntry)
{
    // dpkg-deb --contents lists the data archive in tar form, with each path starting with "./".
    // The checks below are substring matches on that listing.
    const ProgramRun contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), deb});
    ASSERT_EQ(contents.exitCode, 0) << qPrintable(contents.err);
    for (const char *path : {"./usr/lib/qv/QvServer", "./usr/lib/qv/QvClient", "./usr/lib/qv/QvUpgrade",
                             "./usr/lib/qv/upgrade-account-set", "./usr/share/qv/data/Sample/QvData.mdb",
                             "./usr/share/qv/data/QvSys.mdb", "./lib/systemd/system/qv-server.service",
                             "./usr/share/applications/qvclient.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/qvclient.svg"}) {
        EXPECT_TRUE(contents.out.contains(QLatin1String(path))) << path;
    }
    // "--info <deb> postinst" prints that maintainer script. The test only requires postinst to
    // call upgrade-account-set and preinst to run "QvUpgrade backup".
    const ProgramRun postinst = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb, QStringLiteral("postinst")});
    EXPECT_TRUE(postinst.out.contains(QStringLiteral("upgrade-account-set"))) << qPrintable(postinst.out);
    const ProgramRun preinst = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--info"), deb, QStringLiteral("preinst")});
    EXPECT_TRUE(preinst.out.contains(QStringLiteral("QvUpgrade backup"))) << qPrintable(preinst.out);
    // "--field <deb> Depends" prints the Depends control field, which must name libsqlite3.
    const ProgramRun control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
    EXPECT_TRUE(control.out.contains(QStringLiteral("libsqlite3"))) << qPrintable(control.out);
}

TEST_F(DebianPackage, AnUpgradeInstallCarriesEveryRowOfARegisteredAccountSet)
{
    const QString root = workDir().filePath(QStringLiteral("root"));
    // Only unpacks the data tree into the work folder. Nothing is installed on the system.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).exitCode, 0);

    // /var/lib/qv of an earlier installation: its registry and account set 001.
    ProgramFolder earlier;
    // The demo folder provides a registry and account set 001, which are copied into a layout with
    // data/QvSys.mdb and data/001/QvData.mdb under the fake home.
    ASSERT_TRUE(earlier.addDemo());
    const QString home = workDir().filePath(QStringLiteral("var-lib-qv"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/data/001")));
    ASSERT_TRUE(QFile::copy(earlier.file(QStringLiteral("data/QvSys.mdb")), home + QStringLiteral("/data/QvSys.mdb")));
    const QString account = home + QStringLiteral("/data/001/QvData.mdb");
    ASSERT_TRUE(QFile::copy(earlier.file(QStringLiteral("data/001/QvData.mdb")), account));
    // Adds one LLZB document with one LL line and its ledger row, so the counted rows include
    // documents as well as the demo data. exec returns an empty string only when every statement
    // ran.
    ASSERT_EQ(exec(account, {QStringLiteral("INSERT INTO LLZB (ID, DJBH, RQ, JSR) VALUES (1, 'LL2024010001', '2024-01-05', '张')"),
                             QStringLiteral("INSERT INTO LL (ZBID, HH, HPID, SL, DJ) VALUES (1, 1, 1, 4, 2.5)"),
                             QStringLiteral("INSERT INTO Inv_ItemList (RQ, DJBH, BillType, Flag, HPID, CKID, SL) "
                                            "VALUES ('2024-01-05', 'LL2024010001', 'LL', -1, 1, 1, 4)")}),
              QString());
    const auto before = rowCounts(account);

    // Starts from an environment without a display, drops QV_UPGRADE, and sets QV_HOME, QV_SHARE,
    // QV_LIB and QV_USER. These point at the temporary home, the unpacked share and lib folders,
    // and the user running the test.
    QProcessEnvironment env = headlessEnvironment();
    env.remove(QStringLiteral("QV_UPGRADE"));
    env.insert(QStringLiteral("QV_HOME"), home);
    env.insert(QStringLiteral("QV_SHARE"), root + QStringLiteral("/usr/share/qv/data"));
    env.insert(QStringLiteral("QV_LIB"), root + QStringLiteral("/usr/lib/qv"));
    env.insert(QStringLiteral("QV_USER"), run(QStringLiteral("id"), {QStringLiteral("-un")}).out.trimmed());
    // "-e" extracts the control files (postinst, preinst, ...) into the work folder's control
    // subfolder, so postinst can be run directly with /bin/sh.
    ASSERT_EQ(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-e"), deb, workDir().filePath(QStringLiteral("control"))})
                  .exitCode,
              0);
    // Debian calls postinst as "configure <previously configured version>" on an upgrade. Passing
    // "0.0.9" makes this run look like an upgrade from an earlier installation.
    const ProgramRun configured = run(QStringLiteral("/bin/sh"),
                                      {workDir().filePath(QStringLiteral("control/postinst")),
                                       QStringLiteral("configure"), QStringLiteral("0.0.9")},
                                      env);
    ASSERT_EQ(configured.exitCode, 0) << qPrintable(configured.out + configured.err);
    EXPECT_FALSE(configured.err.contains(QStringLiteral("was not carried over"))) << qPrintable(configured.err);

    // The counts taken before the script ran must match exactly, table by table.
    EXPECT_EQ(rowCounts(account), before);
    EXPECT_EQ(scalar(account, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(scalar(account, QStringLiteral("SELECT count(*) FROM HP WHERE ZT <> 0")).toInt(), 0)
        << "the fix-ups ran on the carried account set";
    // The template under the home must be byte for byte the one in the unpacked package.
    QFile shipped(root + QStringLiteral("/usr/share/qv/data/Sample/QvData.mdb"));
    QFile placed(home + QStringLiteral("/data/Sample/QvData.mdb"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && placed.open(QIODevice::ReadOnly));
    EXPECT_EQ(placed.readAll(), shipped.readAll()) << "the template is the packaged one afterwards";
    // Exactly one "*_QvData.mdb" copy of account set 001 under Setupbackup/001, and exactly one
    // "*_upgrade.log" in Setupbackup.
    EXPECT_EQ(QDir(home + QStringLiteral("/Setupbackup/001")).entryList({QStringLiteral("*_QvData.mdb")}).size(), 1);
    EXPECT_EQ(QDir(home + QStringLiteral("/Setupbackup")).entryList({QStringLiteral("*_upgrade.log")}).size(), 1);
}
