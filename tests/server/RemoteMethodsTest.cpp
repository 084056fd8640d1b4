// The business module's remote methods on a file-mode server: the registry,
// ConnectAct, the clock, the table list, the statement log and its guard,
// backup and compaction.
#include "ServerHarness.h"

#include "common/GbkText.h"
#include "db/ConnectionFactory.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

using namespace qv;
using namespace qv::servertest;

namespace {

// Shares one program folder and one server among every test in the suite, while each test gets a
// new client. Files, tables and ini changes made by one test therefore remain for later tests, but
// a ConnectAct binding never does.
class RemoteMethods : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // BackInfo.ini is rewritten mid-suite by the backup test, and that change takes effect, so
        // the server reads it at backup time rather than only at start.
        s_folder = new ProgramFolder();
        ASSERT_TRUE(s_folder->isValid());
        QFile ini(s_folder->file(QStringLiteral("BackInfo.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Back]\r\nDir=%1\\backup\r\n").arg(s_folder->path()).toUtf8());
        ini.close();
        s_server = new ServerProcess();
        ASSERT_TRUE(s_server->start(s_folder->path()));
    }
    static void TearDownTestSuite()
    {
        // The server is deleted first so that it stops before the folder it runs in is removed.
        delete s_server;
        delete s_folder;
    }
    // A new connection per test means no test starts bound to an account set;
    // BusinessCallsFailUntilConnectAct depends on this.
    void SetUp() override { ASSERT_TRUE(m_client.connect(s_server->port())); }

    // Re-read in full on each call, so a check made after a call sees the statements that call
    // logged.
    QString log() const { return readText(s_folder->logFile()); }

public:
    // Public so the free helper registerAccountSet can find the registry file.
    static QString registryPath() { return s_folder->file(QStringLiteral("data/QvSys.mdb")); }

protected:

    static ProgramFolder *s_folder;
    static ServerProcess *s_server;
    Client m_client;
};

ProgramFolder *RemoteMethods::s_folder = nullptr;
ServerProcess *RemoteMethods::s_server = nullptr;

// Lists an account set in the registry without making its folder.
void registerAccountSet(const QString &accountNo)
{
    // Opens the registry file directly while the server is running. The delete beforehand lets the
    // helper be called twice for the same number without the insert meeting a duplicate row.
    auto registry = db::openConnection(
        db::ConnectionDescriptor::sqlite(RemoteMethods::registryPath()));
    ASSERT_TRUE(registry);
    // The result is not checked, because deleting a row that is absent is fine.
    registry->exec(QStringLiteral("DELETE FROM Act_QVSys WHERE AccountNo = '%1'").arg(accountNo));
    ASSERT_TRUE(registry->exec(QStringLiteral("INSERT INTO Act_QVSys (CompanyCode, AccountNo, AccountName) "
                                              "VALUES ('test', '%1', 'test')").arg(accountNo)));
}

// Answers -99 when GetAccounts itself fails. That value is distinct from the server's -1 for no
// account sets and 0 when the demo set is listed, so a failed call also fails the comparison.
qint64 accounts(Client &client)
{
    const auto reply = client.call(protocol::GetAccountsArgs{});
    EXPECT_TRUE(reply.ok());
    return reply.ok() ? reply->value : -99;
}

} // namespace

TEST(Registry, EmptyOrMissingRegistryReadsAsNoAccountSets)
{
    // Passing false skips the demo tool, so the registry is left with no rows.
    ProgramFolder folder(false);
    ASSERT_TRUE(folder.isValid());
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path()));
    {
        // Scoped so this connection is closed before the registry file is deleted.
        Client client;
        ASSERT_TRUE(client.connect(server.port()));
        EXPECT_EQ(accounts(client), -1);
        const auto rows = client.openAll(QStringLiteral("dspAccounts"));
        ASSERT_TRUE(rows.ok());
        EXPECT_TRUE(rows->rows.isEmpty());
    }
    // Removing the file while the server runs: a new client still gets -1 from GetAccounts, but
    // opening the registry dataset now fails with a message.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("data/QvSys.mdb"))));
    Client client;
    ASSERT_TRUE(client.connect(server.port()));
    EXPECT_EQ(accounts(client), -1);
    const auto rows = client.openAll(QStringLiteral("dspAccounts"));
    EXPECT_FALSE(rows.ok());
    EXPECT_FALSE(rows.error.text.isEmpty());
}

TEST_F(RemoteMethods, RegistryListsTheDemoAccountSetAndIsNotLogged)
{
    // With the demo set listed, GetAccounts answers 0 instead of the -1 seen for an empty
    // registry.
    EXPECT_EQ(accounts(m_client), 0);
    const auto rows = m_client.openAll(QStringLiteral("dspAccounts"));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->rows.size(), 1);
    EXPECT_EQ(rows->rows[0][fieldIndex(rows->fields, QStringLiteral("AccountNo"))].toString(), QStringLiteral("001"));
    // The test looks for the registry table name in the log; finding none shows registry reads are
    // not written there.
    EXPECT_FALSE(log().contains(QStringLiteral("Act_QVSys"))) << "the registry connection has no log";
}

TEST_F(RemoteMethods, ChangesToTheRegistryAreSavedAndNotLogged)
{
    // The client's upload of a new client program: a row with the file's bytes.
    const QByteArray program(70000, 'x');
    protocol::ChangePacket packet;
    packet.fields = QStringList{QStringLiteral("sName"), QStringLiteral("sVersion"), QStringLiteral("sFileName"),
                                QStringLiteral("pict")};
    packet.inserted << protocol::Row{QStringLiteral("Qv"), QStringLiteral("V2.0"), QStringLiteral("QvClient.exe"), program};
    // pVersionInfor belongs to the registry, so the change is saved there and, as the last check
    // shows, never reaches the statement log.
    const auto reply = m_client.call(protocol::ApplyUpdatesArgs{QStringLiteral("pVersionInfor"), packet});
    ASSERT_TRUE(reply.ok()) << qPrintable(reply.error.describe());
    EXPECT_TRUE(reply->committed);
    // Fetches the blob columns of the row whose sName key equals Qv; the first value returned must
    // equal the 70000 uploaded bytes.
    protocol::FetchBlobsArgs blobs{QStringLiteral("pVersionInfor"), {QStringLiteral("sName")}, {QStringLiteral("Qv")}};
    const auto fetched = m_client.call(blobs);
    ASSERT_TRUE(fetched.ok()) << qPrintable(fetched.error.describe());
    EXPECT_EQ(fetched->values.value(0).toByteArray(), program);
    EXPECT_FALSE(log().contains(QStringLiteral("VersionInfor")));
}

TEST_F(RemoteMethods, ConnectActBindsRegisteredAccountSetsOnly)
{
    // Registered without a file: ConnectAct answers 0 and the first use fails.
    registerAccountSet(QStringLiteral("009"));
    // ConnectAct only checks the registry, so 0 comes back even though the folder has no database.
    // The missing file shows up only when pCk fails to open.
    EXPECT_EQ(m_client.connectAct(QStringLiteral("009")), 0);
    EXPECT_FALSE(m_client.openAll(QStringLiteral("pCk")).ok());
    // Not opened yet, so a second ConnectAct still moves the client.
    EXPECT_EQ(m_client.connectAct(QStringLiteral("001")), 0);

    // Nothing but a registered account set binds: not the template every new
    // account set is copied from, not another folder holding a database, not
    // a name that cannot be a folder. The earlier binding stays.
    QDir().mkpath(s_folder->file(QStringLiteral("data/stray")));
    QFile::copy(s_folder->file(QStringLiteral("data/Sample/QvData.mdb")), s_folder->file(QStringLiteral("data/stray/QvData.mdb")));
    // Covers the template folder in two letter cases, a folder holding a copied database, an
    // unregistered number, a path escaping upward, an empty name, a name with a separator and
    // "..". Each must answer -1.
    for (const char *name : {"Sample", "sample", "stray", "002", "../001", "", "a/b", ".."})
        EXPECT_EQ(m_client.connectAct(QString::fromUtf8(name)), -1) << name;
    const auto hp = m_client.openAll(QStringLiteral("pHp"));
    ASSERT_TRUE(hp.ok()) << qPrintable(hp.error.describe());
    // HP has 48 rows in the demo data, so this count shows the client is still bound to 001.
    EXPECT_EQ(hp->rows.size(), 48) << "still the demo account set";

    // Once open, the connection keeps its account set.
    EXPECT_EQ(m_client.connectAct(QStringLiteral("009")), 0);
    EXPECT_TRUE(m_client.openAll(QStringLiteral("pHp")).ok());
    EXPECT_TRUE(s_server->messages().contains(QStringLiteral("不是注册的帐套")));
}

// A client reaches its own account set and nothing else: a statement naming
// another database file is refused before anything is attached.
TEST_F(RemoteMethods, StatementsNamingAnotherDatabaseFileAreRefused)
{
    ASSERT_EQ(m_client.connectAct(QStringLiteral("001")), 0);
    // An Access-style qualifier pointing at the template database; the guard must reject it by its
    // form alone.
    const QString other = QStringLiteral("[MS Access;DATABASE=%1;PWD=ferntide]")
                              .arg(s_folder->file(QStringLiteral("data/Sample/QvData.mdb")));
    const QString statements[] = {
        QStringLiteral("select count(*) from %1.[HP]").arg(other),
        QStringLiteral("insert into CK (ID, MC) select ID + 800000, PM from %1.[HP]").arg(other),
    };
    // Each statement is tried both through Execute and through Open, and both must stop in the
    // guard phase with the same message.
    for (const QString &statement : statements) {
        const auto executed = m_client.call(protocol::ExecuteArgs{std::nullopt, statement, {}});
        ASSERT_FALSE(executed.ok()) << qPrintable(statement);
        EXPECT_EQ(executed.error.text, QStringLiteral("不允许访问其他数据库文件"));
        EXPECT_EQ(executed.error.phase, QStringLiteral("guard"));
        const auto opened = m_client.openAll(QStringLiteral("pTmp"), statement);
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.error.text, QStringLiteral("不允许访问其他数据库文件"));
    }
    // If the insert had run in any part, rows with IDs above 800000 would exist in CK.
    EXPECT_EQ(m_client.scalar(QStringLiteral("select count(*) from CK where ID > 800000")).toLongLong(), 0);
    // The registry's datasets are held to the same rule.
    const auto registry = m_client.openAll(QStringLiteral("pAccountTemp"), statements[0]);
    ASSERT_FALSE(registry.ok());
    EXPECT_EQ(registry.error.text, QStringLiteral("不允许访问其他数据库文件"));
}

TEST_F(RemoteMethods, ServerModeWithoutSettingsFailsHeadlessAndSaysWhy)
{
    // Without QvServer.ini, a ConnectAct of type 1 cannot ask for settings on a headless server,
    // so it answers -1.
    QFile::remove(s_folder->file(QStringLiteral("QvServer.ini")));
    EXPECT_EQ(m_client.connectAct(QStringLiteral("001"), 1), -1);
    // The settings file now names the local server, as it always has.
    EXPECT_TRUE(readText(s_folder->file(QStringLiteral("QvServer.ini"))).contains(QStringLiteral("ServerName=.")));
    EXPECT_TRUE(s_server->messages().contains(QStringLiteral("ConnectAct 返回 -1")));
    // Removes the settings file the server wrote, so later tests still run in file mode.
    QFile::remove(s_folder->file(QStringLiteral("QvServer.ini")));
    // The client is not bound to anything.
    EXPECT_FALSE(m_client.openAll(QStringLiteral("pCk")).ok());
}

TEST_F(RemoteMethods, ServerClock)
{
    const auto date = m_client.call(protocol::GetServerDateArgs{});
    const auto dateTime = m_client.call(protocol::GetServerDateTimeArgs{});
    ASSERT_TRUE(date.ok() && dateTime.ok());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$")).match(date->value).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(dateTime->value).hasMatch());
    const QDateTime server = QDateTime::fromString(dateTime->value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Server and test run on the same machine, so the two clocks should differ by under 5 s.
    EXPECT_LT(std::abs(server.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(RemoteMethods, TableNamesLeaveOutReportAndEngineTables)
{
    ASSERT_EQ(m_client.connectAct(QStringLiteral("001")), 0);
    // Both drops ignore their result because the tables normally don't exist yet; the creates then
    // start from no table either way.
    m_client.exec(QStringLiteral("drop table rpt_Static_Month"));
    m_client.exec(QStringLiteral("drop table XMSysObjects"));
    ASSERT_EQ(m_client.exec(QStringLiteral("create table rpt_Static_Month (A integer)")), 0);
    ASSERT_EQ(m_client.exec(QStringLiteral("create table XMSysObjects (A integer)")), 0);
    const auto reply = m_client.call(protocol::GetTableNamesArgs{});
    ASSERT_TRUE(reply.ok());
    // The reply is a single string joined with '|'. The checks rule out a trailing separator and
    // any empty name.
    const QStringList names = reply->value.split(QLatin1Char('|'));
    EXPECT_TRUE(names.contains(QStringLiteral("HP")));
    EXPECT_TRUE(names.contains(QStringLiteral("Inv_ItemList")));
    EXPECT_FALSE(reply->value.contains(QStringLiteral("rpt_")));
    // The check is for containment, not a prefix, so XMSysObjects is left out as well.
    EXPECT_FALSE(reply->value.contains(QStringLiteral("MSys")));
    EXPECT_FALSE(reply->value.endsWith(QLatin1Char('|')));
    EXPECT_FALSE(names.contains(QString()));
    m_client.exec(QStringLiteral("drop table XMSysObjects"));
}

TEST_F(RemoteMethods, EveryBusinessStatementPassesTheLogAndItsGuardFirst)
{
    ASSERT_EQ(m_client.connectAct(QStringLiteral("001")), 0);
    struct Case {
        const char *statement;
        bool refused;
    };
    // The guard refuses an update without SET in any letter case. An insert whose text mentions
    // update passes because it is not an update. SET inside a quoted value passes the guard too.
    const Case cases[] = {
        {"update CK set BZ = BZ where ID = -1", false},
        {"uPdAtE CK where ID = 1", true},
        {"UPDATE CK WHERE ID = 1", true},
        {"insert into AppLog (uName, CZ) values ('guard', 'update without set')", false},
        // SET inside a value passes the guard (and then fails as a statement).
        {"update CK where MC = 'SETTLE'", false},
    };
    for (const Case &c : cases) {
        const QString statement = QString::fromUtf8(c.statement);
        const auto reply = m_client.call(protocol::ExecuteArgs{std::nullopt, statement, {}});
        const QString text = log();
        // A refused statement is still logged, as "Not Execute: " before the statement, and the
        // log ends with it.
        if (c.refused) {
            ASSERT_FALSE(reply.ok()) << c.statement;
            EXPECT_EQ(reply.error.phase, QStringLiteral("guard"));
            EXPECT_TRUE(text.endsWith(QStringLiteral("Not Execute: ") + statement + QStringLiteral("\n\n"))) << qPrintable(text.right(200));
        } else {
            EXPECT_NE(reply.error.phase, QStringLiteral("guard")) << c.statement;
            EXPECT_TRUE(text.endsWith(statement + QStringLiteral("\n\n"))) << qPrintable(text.right(200));
        }
    }
    // Of all the cases only the AppLog insert really ran, so exactly one row carries uName
    // 'guard'.
    EXPECT_EQ(m_client.scalar(QStringLiteral("select count(*) from AppLog where uName = 'guard'")).toLongLong(), 1);

    // The window keeps the newest 10240 characters; the log file is appended
    // to and keeps every statement, oldest first.
    const QString filler(3000, QLatin1Char('x'));
    const qsizetype before = log().size();
    for (int i = 0; i < 5; ++i)
        m_client.exec(QStringLiteral("select '%1' as A%2 from CK").arg(filler).arg(i));
    const QString text = log();
    EXPECT_GT(text.size(), before + 5 * 3000);
    qsizetype at = before;
    for (int i = 0; i < 5; ++i) {
        const qsizetype found = text.indexOf(QStringLiteral("select '%1' as A%2 from CK\n\n").arg(filler).arg(i), at);
        EXPECT_GE(found, at) << "statement " << i;
        // Taking the maximum stops at from moving back when a statement is not found (-1), so the
        // statements after it are still checked in order.
        at = std::max(at, found);
    }
}

TEST_F(RemoteMethods, BackupWritesCodePage936AndTwoInOneSecondShareTheFile)
{
    ASSERT_EQ(m_client.connectAct(QStringLiteral("001")), 0);
    // Clears any row 77 first so that the insert affects exactly one row.
    m_client.exec(QStringLiteral("delete from Rs_work where ID = 77"));
    // The value carries a doubled quote and non-ASCII text, which tests the quoting in the backup
    // and its encoding.
    ASSERT_EQ(m_client.exec(QStringLiteral("insert into Rs_work (ID, F_empID, F_Education) values (77, 1, 'O''Neil 学历')")), 1);
    const QDir backups(s_folder->file(QStringLiteral("backup")));
    // Two backups within one second write one file; try again if a second
    // boundary fell between them.
    QStringList files;
    // The file name has second precision, so a second boundary between the two calls gives two
    // files. The folder is then cleared and the attempt repeated, up to five times.
    for (int attempt = 0; attempt < 5; ++attempt) {
        QDir(backups).removeRecursively();
        for (int i = 0; i < 2; ++i) {
            // The argument is ignored; the folder comes from BackInfo.ini, and 1 means the backup
            // was written.
            const auto reply = m_client.call(protocol::BackupDataArgs{QStringLiteral("ignored")});
            ASSERT_TRUE(reply.ok()) << qPrintable(reply.error.describe());
            EXPECT_EQ(reply->value, 1);
        }
        files = backups.entryList(QDir::Files);
        if (files.size() == 1)
            break;
    }
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}_备份数据\\.txt$")).match(files[0]).hasMatch()) << qPrintable(files[0]);
    QFile file(backups.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // fromGbk answers with no value when the bytes are not valid code page 936.
    const auto text = common::fromGbk(file.readAll());
    ASSERT_TRUE(text.has_value()) << "the file is code page 936";
    EXPECT_TRUE(text->contains(QStringLiteral("delete from HP\r\n")));
    EXPECT_TRUE(text->contains(QStringLiteral("'O''Neil 学历'"))) << "quotes doubled, memo kept";
    EXPECT_TRUE(text->contains(QStringLiteral("中性笔")));
    // The backup reads HP through the business connection, so its select is written to the
    // statement log.
    EXPECT_TRUE(log().contains(QStringLiteral("select * from HP\n\n")));

    // A folder that cannot be made: the call answers 0.
    QFile ini(s_folder->file(QStringLiteral("BackInfo.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Back]\r\nDir=/nonexistent/deeper/backup\r\n");
    ini.close();
    // An unmakeable folder does not fail the call itself; the result value 0 reports it.
    const auto failed = m_client.call(protocol::BackupDataArgs{});
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->value, 0);
    // Restores a reachable backup folder for any later test.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Back]\r\nDir=%1/backup\r\n").arg(s_folder->path()).toUtf8());
}

TEST_F(RemoteMethods, CompactionWaitsUntilNoOtherClientHasTheFileOpen)
{
    // Without ConnectAct there is no account set to compact, so the call fails.
    EXPECT_FALSE(m_client.call(protocol::CompactDatabaseArgs{}).ok()) << "no account set yet";
    ASSERT_EQ(m_client.connectAct(QStringLiteral("001")), 0);
    // Opening a dataset makes this connection hold the database file.
    ASSERT_TRUE(m_client.openAll(QStringLiteral("pCk")).ok());
    {
        Client other;
        ASSERT_TRUE(other.connect(s_server->port()));
        ASSERT_EQ(other.connectAct(QStringLiteral("001")), 0);
        ASSERT_TRUE(other.openAll(QStringLiteral("pHp")).ok());
        // The other client still holds the file, so compaction is refused with a message and
        // leaves that client working.
        const auto refused = m_client.call(protocol::CompactDatabaseArgs{QStringLiteral("a"), QStringLiteral("b")});
        ASSERT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error.text.contains(QStringLiteral("其他客户端"))) << qPrintable(refused.error.text);
        EXPECT_TRUE(other.openAll(QStringLiteral("pHp")).ok()) << "the other client keeps working";
    }
    // The other client has gone; the server notices within a moment.
    protocol::Outcome<protocol::IntegerReply> done;
    // Polls up to 50 times 50 ms, about 2.5 s, for the server to notice that the other client
    // disconnected.
    for (int i = 0; i < 50; ++i) {
        done = m_client.call(protocol::CompactDatabaseArgs{});
        if (done.ok())
            break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(done.ok()) << qPrintable(done.error.describe());
    EXPECT_EQ(done->value, 1);
    const QString folder = s_folder->file(QStringLiteral("data/001"));
    // Compaction must leave neither of these working files behind in the account folder.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/QvData.$$$")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/db1.mdb")));
    // The connection reopens on the next use.
    EXPECT_EQ(m_client.openAll(QStringLiteral("pHp"))->rows.size(), 48);
}

// What a client can do before ConnectAct: the registry and the calls that need
// no database; everything on the business connection fails and says why.
TEST_F(RemoteMethods, BusinessCallsFailUntilConnectAct)
{
    const QString why = QStringLiteral("没有连接帐套：请先调用 ConnectAct");
    // Checks both that the call failed and that it gave the exact ConnectAct message.
    const auto expectRefused = [&](const protocol::ErrorInfo &error, bool ok, const char *what) {
        EXPECT_FALSE(ok) << what;
        EXPECT_EQ(error.text, why) << what;
    };
    const auto open = m_client.openAll(QStringLiteral("pCk"));
    expectRefused(open.error, open.ok(), "Open");
    // The same refusal applies to a dataset opened on the report object.
    const auto report = m_client.openAll(QStringLiteral("pKhXsHz"), QStringLiteral("select ID from CK"), RemoteObject::Report);
    expectRefused(report.error, report.ok(), "a report dataset");
    const auto execute = m_client.call(protocol::ExecuteArgs{std::nullopt, QStringLiteral("delete from CK where ID = -1"), {}});
    expectRefused(execute.error, execute.ok(), "Execute");
    const auto blobs = m_client.call(protocol::FetchBlobsArgs{QStringLiteral("pHp_Pict"), {QStringLiteral("ID")}, {qint64(1)}});
    expectRefused(blobs.error, blobs.ok(), "FetchBlobs");
    const auto tables = m_client.call(protocol::GetTableNamesArgs{});
    expectRefused(tables.error, tables.ok(), "GetTableNames");
    const auto number = m_client.call(protocol::NextBillNoArgs{QStringLiteral("LL202401")});
    expectRefused(number.error, number.ok(), "NextBillNo");
    const auto compact = m_client.call(protocol::CompactDatabaseArgs{});
    expectRefused(compact.error, compact.ok(), "CompactDatabase");

    // The demo set is listed, so GetAccounts answers 0, and calls that need no business database
    // work before ConnectAct.
    EXPECT_EQ(accounts(m_client), 0);
    EXPECT_TRUE(m_client.openAll(QStringLiteral("dspAccounts")).ok());
    EXPECT_TRUE(m_client.call(protocol::GetProviderNamesArgs{}).ok());
    EXPECT_TRUE(m_client.call(protocol::SetFilterArgs{{QStringLiteral("Ck"), QString()}}).ok());
    EXPECT_TRUE(m_client.call(protocol::GetServerDateArgs{}).ok());
}
