// Document numbers taken atomically on the server, account sets created and
// deleted by it, and a PostgreSQL database set up the way README tells.
#include "ServerHarness.h"

#include "common/IniFile.h"
#include "common/PasswordScramble.h"
#include "db/ConnectionFactory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

using namespace qv;
using namespace qv::servertest;

namespace {

// Shared-server fixture for document numbers, run once per engine. Every test takes fresh counter
// keys, so tests never see each other's counters.
class Numbering : public SharedServerTest {
protected:
    // Builds stem + "2024" + a two-digit count. The first call with "CS" gives "CS202401". s_month
    // is static, so the count runs across all tests of the fixture, and it wraps to "00" after 100
    // calls.
    static QString key(const char *stem) { return QString::fromLatin1(stem) + QStringLiteral("2024%1").arg(++s_month % 100, 2, 10, QLatin1Char('0')); }
    // Maps a failed call to -1, so the set-based checks can detect failures among valid numbers.
    static qint64 next(Client &client, const QString &key)
    {
        const auto reply = client.call(protocol::NextBillNoArgs{key});
        return reply.ok() ? reply->value : -1;
    }

    static int s_month;
};

int Numbering::s_month = 0;

} // namespace

TEST_P(Numbering, NumbersRunFromOneAndTheCounterMeansTheNextOne)
{
    const QString k = key("CS");
    EXPECT_EQ(next(*m_client, k), 1);
    // The stored MaxNo is the number the next call will hand out, not the last one given.
    EXPECT_EQ(m_client->scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName = '%1'").arg(k)).toLongLong(), 2);
    EXPECT_EQ(next(*m_client, k), 2);
    EXPECT_EQ(next(*m_client, key("LL")), 1) << "keys count on their own";
    // A counter left at 0 counts as 1.
    const QString zero = key("TL");
    ASSERT_EQ(m_client->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('%1', 0)").arg(zero)), 1);
    EXPECT_EQ(next(*m_client, zero), 1);
    EXPECT_EQ(next(*m_client, zero), 2);
    // An empty key is refused.
    EXPECT_FALSE(m_client->call(protocol::NextBillNoArgs{QString()}).ok());
}

TEST_P(Numbering, ARunningNumberAbove9999IsRefusedAndNothingMoves)
{
    const QString k = key("PD");
    ASSERT_EQ(m_client->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('%1', 9999)").arg(k)), 1);
    // A counter stored at 9999 still hands out 9999 and moves to 10000. The following call is
    // refused, its message names the limit and the key, and the counter stays at 10000.
    EXPECT_EQ(next(*m_client, k), 9999);
    const auto refused = m_client->call(protocol::NextBillNoArgs{k});
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.text.contains(QStringLiteral("9999"))) << qPrintable(refused.error.text);
    EXPECT_TRUE(refused.error.text.contains(k));
    EXPECT_EQ(m_client->scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName = '%1'").arg(k)).toLongLong(), 10000);
}

// Two connections alternate 200 calls each. 400 distinct values, none of them -1, with 400 the
// highest, means the 400 calls got the numbers 1 to 400 once each.
TEST_P(Numbering, TwoClientsNeverShareANumber)
{
    const QString k = key("XS");
    auto other = connectedClient(*m_server);
    ASSERT_TRUE(other);
    QSet<qint64> numbers;
    for (int i = 0; i < 200; ++i) {
        numbers.insert(next(*m_client, k));
        numbers.insert(next(*other, k));
    }
    EXPECT_EQ(numbers.size(), 400);
    EXPECT_FALSE(numbers.contains(-1));
    EXPECT_EQ(*std::max_element(numbers.begin(), numbers.end()), 400);
}

// Runs every Numbering test against both SQLite and PostgreSQL; engineLabel names the instances.
INSTANTIATE_TEST_SUITE_P(Engines, Numbering, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineLabel);

// Starts its own server on a fresh program folder, because creating and deleting account sets
// changes the folder. The admin client is bound to 001 throughout.
TEST(AccountSets, CreatedFromTheTemplateAndDeletedWhenNobodyUsesThem)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path()));
    Client admin;
    ASSERT_TRUE(admin.connect(server.port()));
    ASSERT_EQ(admin.connectAct(QStringLiteral("001")), 0);

    protocol::CreateAccountSetArgs create{QStringLiteral("002"), QStringLiteral("第二帐套"), QStringLiteral("某单位")};
    auto created = admin.call(create);
    ASSERT_TRUE(created.ok()) << qPrintable(created.error.describe());
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("data/002/QvData.mdb"))));
    // Ordered by AccountNo, so the new 002 is the second row after 001.
    auto accounts = admin.openAll(QStringLiteral("dspAccounts"), QStringLiteral("select * from Act_QVSys order by AccountNo"));
    ASSERT_TRUE(accounts.ok()) << qPrintable(accounts.error.describe());
    ASSERT_EQ(accounts->rows.size(), 2);
    EXPECT_EQ(accounts->rows[1][fieldIndex(accounts->fields, QStringLiteral("AccountName"))].toString(), QStringLiteral("第二帐套"));
    // CompanyCode is compared with a fixed value, not with the company name passed to the create
    // call.
    EXPECT_EQ(accounts->rows[1][fieldIndex(accounts->fields, QStringLiteral("CompanyCode"))].toString(),
              QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E"));

    // The new account set is the template: its super-user and no demo items.
    {
        // This client exists only inside the block. Its destruction at the end of the block is
        // what later lets 002 be deleted.
        Client user;
        ASSERT_TRUE(user.connect(server.port()));
        ASSERT_EQ(user.connectAct(QStringLiteral("002")), 0);
        EXPECT_EQ(user.scalar(QStringLiteral("select uCode from AppUser")).toString(), QStringLiteral("SYS"));
        EXPECT_EQ(user.scalar(QStringLiteral("select count(*) from HP")).toLongLong(), 0);
        // Refused while this client has it open.
        const auto inUse = admin.call(protocol::DeleteAccountSetArgs{QStringLiteral("002")});
        ASSERT_FALSE(inUse.ok());
        EXPECT_TRUE(inUse.error.text.contains(QStringLiteral("正在使用")));
    }

    struct Refusal {
        const char *accountNo;
        const char *why;
    };
    // Reuses the create arguments and changes only the account number. The cases are a duplicate,
    // a path climbing out of the data folder, an empty value and a path separator.
    for (const Refusal &r : {Refusal{"002", "exists"}, Refusal{"../x", "not a folder name"}, Refusal{"", "empty"},
                             Refusal{"a/b", "separator"}}) {
        create.accountNo = QString::fromUtf8(r.accountNo);
        EXPECT_FALSE(admin.call(create).ok()) << r.why;
    }
    EXPECT_FALSE(admin.call(protocol::DeleteAccountSetArgs{QStringLiteral("001")}).ok()) << "the caller's own account set";
    EXPECT_FALSE(admin.call(protocol::DeleteAccountSetArgs{QStringLiteral("077")}).ok()) << "no such account set";

    // The client that had 002 open has gone; deleting it now succeeds.
    protocol::Outcome<protocol::EmptyReply> deleted;
    // Retries for up to 50 × 50 ms, about 2.5 s, because the server may notice the user's
    // disconnect only after the client object is gone.
    for (int i = 0; i < 50 && !deleted.ok(); ++i) {
        deleted = admin.call(protocol::DeleteAccountSetArgs{QStringLiteral("002")});
        if (!deleted.ok())
            QThread::msleep(50);
    }
    ASSERT_TRUE(deleted.ok()) << qPrintable(deleted.error.describe());
    EXPECT_FALSE(QDir(folder.file(QStringLiteral("data/002"))).exists());
    EXPECT_EQ(admin.openAll(QStringLiteral("dspAccounts"))->rows.size(), 1);
}

TEST(AccountSets, PostgresModeOnlyRegistersAndBuildsAnEmptyDatabase)
{
    // Needs the external PostgreSQL server named by QV_TEST_PG. The existing account set supplies
    // the connection section, which is then redirected to a sibling database with the suffix
    // _empty.
    PgAccountSet existing;
    if (!existing.available())
        GTEST_SKIP() << "QV_TEST_PG is not set";
    // A second, empty database: creating an account set builds its tables.
    auto admin = db::openConnection(db::ConnectionDescriptor::postgres(qEnvironmentVariable("QV_TEST_PG")));
    ASSERT_TRUE(admin);
    const QString empty = existing.name() + QStringLiteral("_empty");
    // The result is not checked. The drop only clears a database left by an earlier run, and FORCE
    // ends any sessions still using it.
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(empty));
    ASSERT_TRUE(admin->exec(QStringLiteral("CREATE DATABASE ") + empty));

    ProgramFolder folder(false);
    ASSERT_TRUE(folder.isValid());
    QString section = existing.iniSection();
    section.replace(existing.name(), empty);
    folder.writeIni(QStringLiteral("[Server]\nDatabase=postgres\n") + section);
    {
        ServerProcess server;
        ASSERT_TRUE(server.start(folder.path()));
        Client client;
        ASSERT_TRUE(client.connect(server.port()));
        const auto created = client.call(protocol::CreateAccountSetArgs{QStringLiteral("100"), QStringLiteral("总部"), {}});
        ASSERT_TRUE(created.ok()) << qPrintable(created.error.describe());
        // In PostgreSQL mode creating an account set registers it and builds tables in the
        // configured database; no data folder is made.
        EXPECT_FALSE(QDir(folder.file(QStringLiteral("data/100"))).exists()) << "no folder in PostgreSQL mode";
        ASSERT_EQ(client.connectAct(QStringLiteral("100")), 0);
        EXPECT_EQ(client.scalar(QStringLiteral("select uCode from AppUser")).toString(), QStringLiteral("SYS"));
        // Compaction is refused in this mode with a message naming PostgreSQL, while backup still
        // works and writes exactly one file.
        const auto compact = client.call(protocol::CompactDatabaseArgs{});
        ASSERT_FALSE(compact.ok());
        EXPECT_TRUE(compact.error.text.contains(QStringLiteral("PostgreSQL")));
        const auto backup = client.call(protocol::BackupDataArgs{});
        ASSERT_TRUE(backup.ok()) << qPrintable(backup.error.describe());
        EXPECT_EQ(backup->value, 1) << qPrintable(server.messages());
        const QStringList files = QDir(folder.file(QStringLiteral("backup"))).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        // AppUser holds the SYS row, so its delete statement, followed by CRLF, must be in the
        // backup.
        EXPECT_TRUE(readText(folder.file(QStringLiteral("backup/")) + files[0]).contains(QStringLiteral("delete from AppUser\r\n")));

        Client other;
        ASSERT_TRUE(other.connect(server.port()));
        // 100 is already registered, so a second create from another client is refused.
        EXPECT_FALSE(other.call(protocol::CreateAccountSetArgs{QStringLiteral("100"), {}, {}}).ok());
        EXPECT_TRUE(other.call(protocol::DeleteAccountSetArgs{QStringLiteral("100")}).ok()) << "only unregisters";
        // Asked through the first client, which is still bound, after the second client
        // unregistered the set.
        EXPECT_EQ(client.scalar(QStringLiteral("select count(*) from AppUser")).toLongLong(), 1) << "the data stays";
        const auto names = other.call(protocol::GetTableNamesArgs{});
        ASSERT_FALSE(names.ok()) << "not bound to an account set yet";
        // Before binding, the table list is refused. The code expects ConnectAct with the name "x"
        // to return 0 in this mode, after which the '|'-separated list includes Inv_ItemList.
        ASSERT_EQ(other.connectAct(QStringLiteral("x")), 0);
        const auto bound = other.call(protocol::GetTableNamesArgs{});
        ASSERT_TRUE(bound.ok());
        EXPECT_TRUE(bound->value.split(QLatin1Char('|')).contains(QStringLiteral("Inv_ItemList")));
    }
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(empty));
}

namespace {

// The steps of README's "Running on PostgreSQL" on a database of their own: an
// empty database, QvServer.ini with [Server] Database=postgres and the
// [Connection] keys, the password stored through QvServer --set-password, the
// tables and demo rows through QvServer --create-tables --demo.
class PostgresSetup : public ::testing::Test {
protected:
    // Each run gets its own database named after the process id, so concurrent runs against the
    // same PostgreSQL server do not collide. QvServer.ini is then written with the connection keys
    // but no password.
    void SetUp() override
    {
        m_server = qEnvironmentVariable("QV_TEST_PG");
        if (m_server.isEmpty())
            GTEST_SKIP() << "QV_TEST_PG is not set";
        m_admin = db::openConnection(db::ConnectionDescriptor::postgres(m_server));
        ASSERT_TRUE(m_admin);
        m_name = QStringLiteral("qv_setup_%1").arg(QCoreApplication::applicationPid());
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        ASSERT_TRUE(m_admin->exec(QStringLiteral("CREATE DATABASE ") + m_name));
        ASSERT_TRUE(m_folder.isValid());
        // Pulls one key=value pair out of the space-separated QV_TEST_PG string. For "host=h
        // port=5432 user=u", value("port") is "5432"; a key that is absent gives an empty string.
        const auto value = [this](const char *key) {
            return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(QLatin1String(key))).match(m_server).captured(1);
        };
        QFile ini(m_folder.filePath(QStringLiteral("QvServer.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // ServerName carries host and port joined by a colon, the form the server reads back.
        ini.write(QStringLiteral("[Server]\nDatabase=postgres\n\n[Connection]\nServerName=%1:%2\nDatabaseName=%3\nUserId=%4\n")
                      .arg(value("host"), value("port"), m_name, value("user"))
                      .toUtf8());
    }
    void TearDown() override
    {
        // m_admin is null when SetUp skipped before connecting, so nothing is dropped then.
        if (m_admin)
            m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    // QvServer with the arguments on the folder; the exit code and what it wrote.
    int tool(const QStringList &arguments, QString *output, const QByteArray &input = {})
    {
        QProcess p;
        // Merged channels, so the returned output also holds anything the tool wrote to stderr.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(binPath(QStringLiteral("QvServer")),
                QStringList{QStringLiteral("--program-folder"), m_folder.path()} + arguments);
        // The input is written and the channel closed at once, so a tool reading a line from stdin
        // sees it followed by end of input.
        p.write(input);
        p.closeWriteChannel();
        // Gives up after 60 s and returns -1, leaving *output as it was.
        if (!p.waitForFinished(60000))
            return -1;
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitCode();
    }

    QString m_server;
    QString m_name;
    std::unique_ptr<db::Connection> m_admin;
    QTemporaryDir m_folder; // nothing in it but QvServer.ini
};

} // namespace

TEST_F(PostgresSetup, TheReadmeStepsLeadToALogin)
{
    QString output;
    // The password contains a quote, so both storing it and the SQL login must cope with quoting.
    ASSERT_EQ(tool({QStringLiteral("--set-password")}, &output, "s3cret'pw\n"), 0) << qPrintable(output);
    {
        common::IniFile ini(m_folder.filePath(QStringLiteral("QvServer.ini")));
        const QString stored = ini.readString(u"Connection", u"Password");
        EXPECT_NE(stored, QStringLiteral("s3cret'pw")) << "never kept readable";
        // The stored text differs from the password, but unscrambling it gives the password back
        // exactly.
        EXPECT_EQ(common::unscramblePasswordText(stored), std::optional(QStringLiteral("s3cret'pw")));
        EXPECT_EQ(ini.readString(u"Connection", u"DatabaseName"), m_name) << "the other keys stay";
    }

    // Builds the tables with demo rows. Running --create-tables again must fail without changing
    // anything, and --demo on its own must fail too.
    ASSERT_EQ(tool({QStringLiteral("--create-tables"), QStringLiteral("--demo")}, &output), 0) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("演示帐套"))) << qPrintable(output);
    // Never over a database that holds the tables already.
    EXPECT_NE(tool({QStringLiteral("--create-tables")}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("未做任何改动"))) << qPrintable(output);
    EXPECT_NE(tool({QStringLiteral("--demo")}, &output), 0) << "--demo alone is a mistake";

    ServerProcess server;
    // Starts with logins required, so the SYS login with an empty password below must really
    // succeed.
    ASSERT_TRUE(server.start(m_folder.path(), {QStringLiteral("--require-login"), QStringLiteral("1")}));
    Client client;
    ASSERT_TRUE(client.connect(server.port()));
    const auto accounts = client.openAll(QStringLiteral("dspAccounts"));
    ASSERT_TRUE(accounts.ok()) << qPrintable(accounts.error.describe());
    const int accountNo = fieldIndex(accounts->fields, QStringLiteral("AccountNo"));
    ASSERT_EQ(accounts->rows.size(), 1);
    EXPECT_EQ(accounts->rows[0].value(accountNo), QVariant(QStringLiteral("001"))) << "account set 001 is registered";
    ASSERT_EQ(client.connectAct(QStringLiteral("001"), 1), 0) << qPrintable(server.messages());
    const auto login = client.call(protocol::LoginArgs{QStringLiteral("SYS"), QString()});
    ASSERT_TRUE(login.ok()) << qPrintable(login.error.describe());
    EXPECT_TRUE(login->loggedIn()) << qPrintable(login->message);
    const auto items = client.openAll(QStringLiteral("pHp"));
    ASSERT_TRUE(items.ok()) << qPrintable(items.error.describe());
    EXPECT_FALSE(items->rows.isEmpty()) << "the demo account set's items";
}

// Enabled once ConnectAct in PostgreSQL mode checks for the tables.
TEST_F(PostgresSetup, AnEmptyDatabaseAnswersConnectActWithMinusOneAndSaysWhatToRun)
{
    ServerProcess server;
    ASSERT_TRUE(server.start(m_folder.path()));
    Client client;
    ASSERT_TRUE(client.connect(server.port()));
    // An empty database refuses ConnectAct with -1, and the server's messages name the command to
    // run.
    EXPECT_EQ(client.connectAct(QStringLiteral("001"), 1), -1);
    EXPECT_TRUE(server.messages().contains(QStringLiteral("QvServer --create-tables"))) << qPrintable(server.messages());

    // Filled while the server runs: the next ConnectAct binds.
    QString output;
    // The tables are created by a separate process while the server keeps running, and the same
    // client's next ConnectAct binds without a restart.
    ASSERT_EQ(tool({QStringLiteral("--create-tables")}, &output), 0) << qPrintable(output);
    EXPECT_EQ(client.connectAct(QStringLiteral("001"), 1), 0) << qPrintable(server.messages());
    EXPECT_EQ(client.scalar(QStringLiteral("select uCode from AppUser")).toString(), QStringLiteral("SYS"));
}
