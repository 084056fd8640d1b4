// The parts of the shell that need no server: settings, recent reports, the
// desk's table, version comparison and the alert's counting statement.
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/DeskTable.h"
#include "client/core/shell/MainMenu.h"
#include "client/core/shell/PendingAlert.h"
#include "client/core/shell/RecentReports.h"
#include "client/core/shell/SelfUpdate.h"
#include "client/core/shell/ServerAddressDialog.h"
#include "client/app/WindowTable.h"
#include "common/IniFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace qv::client {
namespace {

// Each test gets a fresh temporary folder that serves as the program folder, and ini() names the
// SysConfig.ini inside it that ClientSettings and ClientSession read.
class SettingsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString ini() const { return folder.filePath(QStringLiteral("SysConfig.ini")); }
    // Replaces the whole file with raw bytes, so a case can supply hand-written INI text with CRLF
    // line ends, comments or odd key case. An ASSERT here returns only from this helper, so a loop
    // that calls it goes on.
    void write(const QByteArray &text)
    {
        QFile file(ini());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

TEST_F(SettingsTest, FirstStartWritesTheDefaultHostBeforeAnythingElse)
{
    ClientSession session(folder.path());
    ASSERT_FALSE(QFile::exists(ini()));
    ServerAddressDialog address(session);
    EXPECT_EQ(address.addressBox()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(common::IniFile(ini()).readString(u"login", u"hostname"), QStringLiteral("127.0.0.1"));
    // Nothing else was stored yet: the user box will start from "SYS".
    EXPECT_TRUE(session.settings().user().isEmpty());
    // With nothing stored, the start-up alert switch reads as on.
    EXPECT_TRUE(session.settings().showPendingAtStart());
}

// Every shared dataset puts refused rows to the clerk.
TEST_F(SettingsTest, EverySharedDataSetHasTheReconcileDialog)
{
    ClientSession session(folder.path());
    const QStringList names = session.data().dataSetNames();
    ASSERT_FALSE(names.isEmpty());
    // Converting the hook to bool fails the check for any dataset whose reconcileError hook is
    // unset, and the dataset's name goes into the message.
    for (const QString &name : names)
        EXPECT_TRUE(bool(session.data().dataSet(name)->hooks().reconcileError)) << name.toStdString();
}

TEST_F(SettingsTest, OkStoresTheTrimmedHost)
{
    ClientSession session(folder.path());
    ServerAddressDialog address(session);
    // The host is surrounded by spaces on both sides. Both the session's card and the stored
    // setting must come back as plain "server7:6601".
    address.addressBox()->setText(QStringLiteral("  server7:6601 "));
    address.okButton()->click();
    EXPECT_EQ(address.result(), QDialog::Accepted);
    EXPECT_EQ(session.card().serverHost, QStringLiteral("server7:6601"));
    EXPECT_EQ(session.settings().hostName(), QStringLiteral("server7:6601"));
}

TEST_F(SettingsTest, AHandWrittenHostOnAnotherSectionIsHonoured)
{
    struct Case {
        const char *file;
        const char *host;
    };
    // Case one has the key only under [Options], with CRLF line ends and different key case, and
    // gives 10.0.0.5. Case two has an uppercase key with spaces around "=" under [misc], which
    // comes before [login]. Case three has the key in two sections, and the first one, "first",
    // wins. Case four has no hostname anywhere and gives an empty text.
    const Case cases[] = {
        {"[Options]\r\nHostName=10.0.0.5\r\n", "10.0.0.5"},
        {"; by hand\n[misc]\nfoo=1\nHOSTNAME = 192.168.1.9:6601\n[login]\nuser=SYS\n", "192.168.1.9:6601"},
        {"[login]\nhostname=first\n[other]\nhostname=second\n", "first"},
        {"[login]\nuser=SYS\n", ""},
    };
    // For each file, the settings reader and the dialog's address box must show the same host.
    for (const Case &c : cases) {
        write(c.file);
        ClientSettings settings(folder.path());
        EXPECT_EQ(settings.hostName(), QString::fromLatin1(c.host)) << c.file;
        ClientSession session(folder.path());
        ServerAddressDialog address(session);
        EXPECT_EQ(address.addressBox()->text(), QString::fromLatin1(c.host)) << c.file;
    }
}

TEST_F(SettingsTest, ConnectWithoutAFileWritesTheComputerName)
{
    ClientSettings settings(folder.path());
    // With no SysConfig.ini present, prepareForConnect writes the computer name under [hostname]
    // hostname, and hostName() then returns that same name.
    settings.prepareForConnect();
    EXPECT_EQ(common::IniFile(ini()).readString(u"hostname", u"hostname"), computerName());
    EXPECT_EQ(settings.hostName(), computerName());
    // An existing file is left alone.
    settings.setHostName(QStringLiteral("h1"));
    // Once the file exists, a second call leaves [hostname] as it was, while [login] keeps the h1
    // written by setHostName.
    settings.prepareForConnect();
    EXPECT_EQ(common::IniFile(ini()).readString(u"hostname", u"hostname"), computerName());
    EXPECT_EQ(common::IniFile(ini()).readString(u"login", u"hostname"), QStringLiteral("h1"));
}

TEST_F(SettingsTest, UserAccountSetAndAlertSwitchRoundTrip)
{
    ClientSettings settings(folder.path());
    ASSERT_TRUE(settings.setUser(QStringLiteral("abc")));
    ASSERT_TRUE(settings.setAccountSet(QStringLiteral("002")));
    ASSERT_TRUE(settings.setShowPendingAtStart(false));
    // A second ClientSettings on the same folder reads the values back, so the setters must have
    // written them to the file.
    ClientSettings again(folder.path());
    EXPECT_EQ(again.user(), QStringLiteral("abc"));
    EXPECT_EQ(again.accountSet(), QStringLiteral("002"));
    EXPECT_FALSE(again.showPendingAtStart());
}

TEST(SelfUpdate, VersionsCompareByTheirNumbers)
{
    struct Case {
        const char *a;
        const char *b;
        int sign;
    };
    // Versions compare part by part as numbers. V9.10 beats V9.9 because 10 > 9, even though "1"
    // sorts before "9" as text. V9.9.0 equals V9.9, so a missing part counts as zero, and the
    // leading V is optional.
    const Case cases[] = {
        {"V10.0", "V9.9", 1}, {"V9.9", "V10.0", -1}, {"V9.9", "V9.9", 0},   {"V9.10", "V9.9", 1},
        {"V9.9.1", "V9.9", 1}, {"V9.9.0", "V9.9", 0}, {"9.9", "V9.9", 0},    {"V1", "V0.9", 1},
    };
    for (const Case &c : cases) {
        const int result = SelfUpdate::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        // (result > 0) - (result < 0) turns any magnitude into -1, 0 or 1, so only the sign is
        // checked.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    // The client is recognised with or without .exe and in either path style, while the server
    // program is not.
    EXPECT_TRUE(SelfUpdate::isClientProgram(QStringLiteral("/opt/qv/QvClient")));
    EXPECT_TRUE(SelfUpdate::isClientProgram(QStringLiteral("C:/qv/QvClient.exe")));
    EXPECT_FALSE(SelfUpdate::isClientProgram(QStringLiteral("/opt/qv/QvServer")));
}

// The stored program replaces the running one and starts as it was started:
// with the program folder and the other options it was given.
TEST(SelfUpdate, TheUpdatedClientStartsWithTheArgumentsOfTheRunningOne)
{
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("QvClient"));
    {
        QFile old(program);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("#!/bin/sh\nexit 1\n");
    }
    // Owner read, write and execute permissions make the script runnable.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The "new client" writes the arguments it got, one a line.
    const QString seen = folder.filePath(QStringLiteral("arguments.txt"));
    // The script writes its arguments to a .part file and then renames it, so arguments.txt
    // appears only when complete and the polling below never reads half a file.
    const QByteArray fresh = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                             + QFile::encodeName(seen) + ".part' && mv '" + QFile::encodeName(seen) + ".part' '"
                             + QFile::encodeName(seen) + "'\n";
    // One argument holds a space and Chinese characters, so the check shows it arrives as a single
    // argument.
    const QStringList arguments{QStringLiteral("--program-folder"), QStringLiteral("/srv/qv 客户端"),
                                QStringLiteral("--splash-ms"), QStringLiteral("0")};

    QString error;
    ASSERT_TRUE(SelfUpdate::replaceAndStart(fresh, program, arguments, nullptr, &error)) << error.toStdString();
    QFile stored(program);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), fresh);

    // The started program runs on its own, so the test polls every 20 ms for up to 10 seconds for
    // its output.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(seen) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile written(seen);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the new program did not start";
    // SkipEmptyParts drops the empty piece after the final newline, leaving exactly one element
    // per argument.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).split(u'\n', Qt::SkipEmptyParts), arguments);
}

TEST(RecentReports, ListedNamesAndTheirLength)
{
    // In every case the listed name is the first four characters of the full name. For example,
    // 领用单总表管理 gives 领用单总, and 库存总帐 stays whole.
    const QList<std::pair<const char *, const char *>> cases{
        {"采购入库单总表", "采购入库"},  {"员工档案管理", "员工档案"}, {"库存总帐", "库存总帐"},
        {"物品领用单总表", "物品领用"},  {"领用单总表管理", "领用单总"},
    };
    for (const auto &[name, listed] : cases)
        EXPECT_EQ(RecentReports::listedName(QString::fromUtf8(name)), QString::fromUtf8(listed)) << name;
    EXPECT_TRUE(RecentReports::fits(QStringLiteral("物品类别领用汇总"))); // 8 characters, 16 bytes
    EXPECT_FALSE(RecentReports::fits(QStringLiteral("物品类别领用汇总表")));
    // Latin letters count as one byte each, so the same 16-byte limit holds: 16 letters fit and 17
    // do not.
    EXPECT_TRUE(RecentReports::fits(QStringLiteral("ABCDEFGHIJKLMNOP")));
    EXPECT_FALSE(RecentReports::fits(QStringLiteral("ABCDEFGHIJKLMNOPQ")));
}

TEST(RecentReports, TheTwentyFirstPushesOutTheOldestAndTheListSurvives)
{
    RecentReports recent;
    // Twenty-one reports are pushed on top of a list capped at 20. 报表1, the oldest, drops out, so
    // 报表21 is first and 报表2 is last.
    for (int i = 1; i <= 21; ++i)
        recent.addOnTop({QStringLiteral("报表%1").arg(i), QStringLiteral("mnu%1").arg(i)});
    ASSERT_EQ(recent.entries().size(), 20);
    EXPECT_EQ(recent.entries().first().name, QStringLiteral("报表21"));
    EXPECT_EQ(recent.entries().last().name, QStringLiteral("报表2"));
    // Adding an existing name moves it to the top without a second entry.
    recent.addOnTop({QStringLiteral("报表5"), QStringLiteral("mnu5")});
    EXPECT_EQ(recent.entries().size(), 20);
    EXPECT_EQ(recent.entries().first().name, QStringLiteral("报表5"));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Tree_Function.txt"));
    // Saving and loading must reproduce whole entries, both the name and the menu item, in the
    // same order.
    ASSERT_TRUE(recent.save(path));
    RecentReports loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.entries(), recent.entries());
    // A missing file reads as empty.
    EXPECT_TRUE(loaded.load(folder.filePath(QStringLiteral("none.txt"))));
    EXPECT_TRUE(loaded.entries().isEmpty());
}

TEST(DeskTable, EveryPictureRunsAMenuItemThatExists)
{
    QSet<QString> items;
    // Collects every item name from all main menus, so each desk picture and window row can be
    // checked against it.
    for (const MenuSpec &menu : mainMenus()) {
        for (const MenuEntry &entry : menu.entries)
            items << QString::fromLatin1(entry.name);
    }
    // A trailing "_1" is removed to reach the menu item, while a suffix such as "_FC" stays as it
    // is.
    EXPECT_EQ(deskPictureTarget(QStringLiteral("mnu_LL_Static_Tu_1")), QStringLiteral("mnu_LL_Static_Tu"));
    EXPECT_EQ(deskPictureTarget(QStringLiteral("mnuBbCkkcHz_FC")), QStringLiteral("mnuBbCkkcHz_FC"));
    for (const DeskPage &page : deskPages()) {
        for (const DeskPicture &picture : page.pictures) {
            const QString target = deskPictureTarget(QString::fromLatin1(picture.name));
            EXPECT_TRUE(items.contains(target)) << picture.name;
        }
    }
    // Every row of the window table names a menu item, once.
    QSet<QString> rows;
    // Each window row must name an existing menu item and appear only once. The rows set is built
    // as the loop goes, so a repeat is caught at its second occurrence.
    for (const MenuWindow &row : menuWindows()) {
        EXPECT_TRUE(items.contains(row.name())) << row.menuName;
        EXPECT_FALSE(rows.contains(row.name())) << row.menuName;
        rows << row.name();
    }
}

TEST(PendingAlert, OnlyPermittedKindsAreCounted)
{
    // The audit_office name yields eight kinds, and an unknown name yields a value that tests
    // false.
    const auto kinds = pendingKinds(QStringLiteral("audit_office"));
    ASSERT_TRUE(kinds);
    ASSERT_EQ(kinds->size(), 8);
    EXPECT_FALSE(pendingKinds(QStringLiteral("audit_other")));

    // A user granted only 物品领用: one part, and at start only when it has drafts.
    const QString atStart = pendingQuery(*kinds, false, {QStringLiteral("物品领用")}, true);
    // A single permitted kind gives one count over llzb rows with uflag=0. That count is wrapped
    // in "Qty > 0", so the statement returns no row when there are no drafts.
    EXPECT_EQ(atStart, QStringLiteral(" select * from ( select '物品领用' as sType,count(*) as Qty from llzb "
                                      "where uflag=0 ) a where Qty > 0 "));
    // From the menu every permitted kind is listed, with or without drafts.
    const QString fromMenu = pendingQuery(*kinds, true, {}, false);
    EXPECT_TRUE(fromMenu.startsWith(QStringLiteral(" select '采购入库' as sType")));
    // Eight kinds are joined by seven "union all", and there is no Qty filter, so kinds with no
    // drafts are listed too.
    EXPECT_EQ(fromMenu.count(QStringLiteral("union all")), 7);
    EXPECT_FALSE(fromMenu.contains(QStringLiteral("Qty > 0")));
    // A permitted name that matches none of the kinds produces an empty statement.
    EXPECT_TRUE(pendingQuery(*kinds, false, {QStringLiteral("库存总帐")}, true).isEmpty());
}

} // namespace
} // namespace qv::client
