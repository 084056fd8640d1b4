// Logins checked on the server, as a client written from the protocol alone
// meets them: before Login a session reads the account sets, the user list's
// codes and names and the client versions, binds an account set and nothing
// else; no password leaves the server before a login, in any clause; failed
// logins are answered later and later for that peer only, and logged without
// the password; after Login everything works; storing a client is SYS's alone;
// a version-1 client is told to upgrade.
#include "ServerHarness.h"

#include "server/LoginThrottle.h"
#include "server/ServerConfig.h"

#include <QElapsedTimer>
#include <QFile>

using namespace qv;
using namespace qv::servertest;
using protocol::LoginStatus;

namespace {

const QString kLoginFirst = QStringLiteral("请先登录");

// Fixture for the login gate: one server process and one program folder are shared by every
// LoginGate test. The server is started with --require-login 1, and user 90 is added once. Each
// test builds its own clients through anonymous() or loggedIn(), so what one test stores stays
// visible to the others.
class LoginGate : public ::testing::Test {
protected:
    // Runs once before the first LoginGate test. A failing ASSERT here returns from this function
    // early, which can leave s_server null or the AppUser row missing for every test that follows.
    static void SetUpTestSuite()
    {
        s_folder = new ProgramFolder();
        ASSERT_TRUE(s_folder->isValid());
        s_server = new ServerProcess();
        ASSERT_TRUE(s_server->start(s_folder->path(), {QStringLiteral("--require-login"), QStringLiteral("1")}));
        // A second user whose password has letters of both cases.
        Client admin;
        // The first login uses SYS with an empty password, so a fresh program folder must accept
        // that pair.
        ASSERT_TRUE(admin.connect(s_server->port()));
        ASSERT_EQ(admin.connectAct(QStringLiteral("001")), 0);
        ASSERT_TRUE(login(admin, QStringLiteral("SYS"), QString())->loggedIn());
        // Clears any earlier row 90 so the insert below affects exactly one row. The delete's own
        // result is not checked.
        admin.exec(QStringLiteral("delete from AppUser where ID = 90"));
        // exec returns the number of rows affected. Later tests log in as "abc" and "ABC" against
        // the stored code "Abc", which shows that the code match ignores case.
        ASSERT_EQ(admin.exec(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID, gName) "
                                            "values (90, 'Abc', '测试员', 'Se7ret', '(1)', '系统管理员')")),
                  1);
    }
    static void TearDownTestSuite()
    {
        // The server is deleted before the folder it was started in.
        delete s_server;
        delete s_folder;
    }

    // A refused password still comes back as ok() carrying a LoginStatus, as the throttle and
    // PostgreSQL tests show. A call the server rejects outright, such as Login before ConnectAct,
    // comes back !ok().
    static protocol::Outcome<protocol::LoginReply> login(Client &client, const QString &user, const QString &password)
    {
        return client.call(protocol::LoginArgs{user, password});
    }

    // Connected and account set 001 bound, not logged in.
    static std::unique_ptr<Client> anonymous()
    {
        auto client = std::make_unique<Client>();
        // Returns nullptr when the connection fails or connectAct reports anything but 0.
        if (!client->connect(s_server->port()) || client->connectAct(QStringLiteral("001")) != 0)
            return nullptr;
        // A mismatch here is a non-fatal failure: the client is still returned to the caller.
        EXPECT_EQ(client->channel().serverHello().loginRequired, std::optional<bool>(true));
        return client;
    }

    static std::unique_ptr<Client> loggedIn(const QString &user, const QString &password)
    {
        // Also returns nullptr for a reply that is ok() but not logged in, such as a wrong
        // password. Callers therefore only need to check the pointer.
        auto client = anonymous();
        if (!client)
            return nullptr;
        const auto reply = login(*client, user, password);
        if (!reply.ok() || !reply->loggedIn())
            return nullptr;
        return client;
    }

    // Raw pointers so SetUpTestSuite can create them and TearDownTestSuite can destroy them.
    static ProgramFolder *s_folder;
    static ServerProcess *s_server;
};

ProgramFolder *LoginGate::s_folder = nullptr;
ServerProcess *LoginGate::s_server = nullptr;

protocol::OpenArgs openOf(const char *dataset, const char *statement = nullptr)
{
    // With a null statement, no statement is sent, and the dataset runs its own (see the pAppUser
    // entry in the refusal list). kAllRows lets the tests scan every row of a single reply.
    protocol::OpenArgs args;
    args.dataset = QString::fromLatin1(dataset);
    if (statement)
        args.statement = QString::fromUtf8(statement);
    args.packetSize = protocol::kAllRows;
    return args;
}

protocol::ChangePacket insertPacket(const QStringList &fields, const protocol::Row &row)
{
    // The values in row line up with fields by position; the packet carries only that one inserted
    // row.
    protocol::ChangePacket packet;
    packet.fields = fields;
    packet.inserted = {row};
    packet.maxErrors = 0;
    return packet;
}

void expectLoginFirst(const protocol::ErrorInfo &error, const std::string &what)
{
    // Both the text and the phase must match, so a call that fails for another reason, such as an
    // SQL error, does not pass as refused by the gate. The what label names the failing case in
    // the output.
    EXPECT_EQ(error.text, kLoginFirst) << what << ": " << error.text.toStdString();
    EXPECT_EQ(error.phase, QStringLiteral("login")) << what;
}

bool anyRowHolds(const QList<protocol::Row> &rows, const QString &text)
{
    // Compares each value's string form for whole equality, so a password embedded in a longer
    // value would not be found.
    for (const protocol::Row &row : rows) {
        for (const QVariant &v : row) {
            if (v.toString() == text)
                return true;
        }
    }
    return false;
}

TEST_F(LoginGate, TheAllowedReadsWorkBeforeLogin)
{
    // Only the calls a login window and the self-update need must pass before login.
    auto client = anonymous();
    ASSERT_TRUE(client);
    const auto accounts = client->call(openOf("dspAccounts"));
    ASSERT_TRUE(accounts.ok()) << accounts.error.text.toStdString();
    EXPECT_TRUE(anyRowHolds(accounts->rows, QStringLiteral("001")));
    // An explicit statement on the registry dataset passes as long as it reads Act_QVSys.
    EXPECT_TRUE(client->call(openOf("dspAccounts", "select AccountNo, AccountName from Act_QVSys")).ok());

    // The login window's user list: codes and names, nothing more.
    const auto users = client->call(openOf("pAppUser", "select ID, uCode, uName from AppUser order by ID"));
    ASSERT_TRUE(users.ok()) << users.error.text.toStdString();
    // Exactly the three requested columns, so no password column could have come along.
    ASSERT_EQ(users->fields.size(), 3);
    EXPECT_TRUE(anyRowHolds(users->rows, QStringLiteral("Abc")));
    // User 90's row is visible, but its password appears in no cell.
    EXPECT_FALSE(anyRowHolds(users->rows, QStringLiteral("Se7ret")));

    // The self-update's check and download, blob included.
    EXPECT_TRUE(client->call(openOf("pAccountTemp", "select sName, sVersion from VersionInfor where sName='Qv' "
                                                    "and sVersion > 'V9.9'"))
                    .ok());
    // holdCursor keeps the server's cursor open, and versions->held names it for FetchBlobs. The
    // CloseCursor call below releases it.
    auto held = openOf("pVersionInfor", "select * from VersionInfor where sFileName = 'QvClient.exe'");
    held.holdCursor = true;
    const auto versions = client->call(held);
    ASSERT_TRUE(versions.ok()) << versions.error.text.toStdString();
    protocol::FetchBlobsArgs blobs{QStringLiteral("pVersionInfor"), {QStringLiteral("sName")}, {QStringLiteral("x")},
                                   versions->held};
    const auto blobReply = client->call(blobs);
    // Any failure whose phase is not "login" is accepted, since only the gate is under test here.
    EXPECT_TRUE(blobReply.ok() || blobReply.error.phase != QStringLiteral("login")) << blobReply.error.text.toStdString();
    EXPECT_TRUE(client->call(protocol::CloseCursorArgs{versions->held}).ok());
}

// Every other call is refused with the same text, and nothing changes.
TEST_F(LoginGate, EverythingElseIsRefusedBeforeLogin)
{
    auto client = anonymous();
    ASSERT_TRUE(client);
    // Each entry tries to reach the password column or another table through an allowed dataset,
    // or writes through one. The entries cover a star, a bracketed name, where, order by and
    // subqueries, union, a second statement after a semicolon, a function on the column, and a
    // join with HP. Each one must be refused with kLoginFirst in the login phase.
    const char *reads[][2] = {
        {"pAppUser", nullptr}, // its own statement reads every column
        {"pAppUser", "select * from AppUser"},
        {"pAppUser", "select uCode, uPassword from AppUser"},
        {"pAppUser", "select [uPassword] from AppUser"},
        {"pAppUser", "select ID from AppUser where uPassword = ''"},
        {"pAppUser", "select ID, uCode, uName from AppUser where ID in (select ID from AppUser where uPassword = 'x')"},
        {"pAppUser", "select ID, uCode, uName from AppUser where uCode = (select top 1 uPassword from AppUser)"},
        {"pAppUser", "select ID, uCode, uName from AppUser order by uPassword"},
        {"pAppUser", "select ID, uCode, uName from AppUser union select ID, uPassword, uName from AppUser"},
        {"pAppUser", "select ID, uCode, uName from AppUser; delete from AppUser"},
        {"pAppUser", "select ID, uCode, mid(uPassword, 1, 1) from AppUser"},
        {"pAppUser", "select ID, uCode, uName from AppUser A, HP"},
        {"pTmp", "select ID, uCode, uName from AppUser"},
        {"pTmp", "select * from HP"},
        {"pHp", nullptr},
        {"pCompanyInfo", nullptr},
        {"dspAccounts", "delete from Act_QVSys"},
        {"dspAccounts", "select * from VersionInfor"},
        {"pAccountTemp", "select * from Act_QVSys"},
        {"pAccountTemp", "delete from VersionInfor"},
    };
    for (const auto &read : reads) {
        // read[1] may be null, and the ternaries keep a null char pointer out of the failure
        // message.
        const auto reply = client->call(openOf(read[0], read[1]));
        ASSERT_FALSE(reply.ok()) << read[0] << ": " << (read[1] ? read[1] : "");
        expectLoginFirst(reply.error, std::string(read[0]) + ": " + (read[1] ? read[1] : ""));
    }
    // The same statement through the Report object is refused too, so the gate is not confined to
    // the Business object.
    const auto report = client->call(openOf("pKhXsHz", "select ID, uCode, uName from AppUser"), RemoteObject::Report);
    expectLoginFirst(report.error, "report module");

    // A generic lambda, so one helper takes every argument type. Its ASSERT_FALSE returns only
    // from the lambda, so the remaining calls still run.
    const auto expectRefused = [&](const auto &args, const char *what) {
        const auto reply = client->call(args);
        ASSERT_FALSE(reply.ok()) << what;
        expectLoginFirst(reply.error, what);
    };
    // "ID > 77" is searched for in the log at the end to show that the refused statement was never
    // logged.
    expectRefused(protocol::ExecuteArgs{std::nullopt, QStringLiteral("delete from AppUser where ID > 77"), {}},
                  "Execute");
    expectRefused(protocol::ExecuteArgs{QStringLiteral("dspAccounts"), QStringLiteral("delete from Act_QVSys"), {}},
                  "Execute on the registry");
    expectRefused(protocol::ApplyUpdatesArgs{QStringLiteral("dspAccounts"),
                                             insertPacket({QStringLiteral("CompanyCode"), QStringLiteral("AccountNo"),
                                                           QStringLiteral("AccountName"), QStringLiteral("CompanyName")},
                                                          {QStringLiteral("c"), QStringLiteral("009"),
                                                           QStringLiteral("x"), QStringLiteral("y")}),
                                             0},
                  "ApplyUpdates on dspAccounts");
    expectRefused(protocol::BatchArgs{{protocol::ExecuteArgs{std::nullopt, QStringLiteral("delete from HP"), {}}}},
                  "Batch");
    // Had this gone through, the registry would list a second account set, which the count of one
    // below rules out.
    expectRefused(protocol::CreateAccountSetArgs{QStringLiteral("009"), QStringLiteral("x"), QStringLiteral("y")},
                  "CreateAccountSet");
    // The data file check below shows this refusal left 001's database in place.
    expectRefused(protocol::DeleteAccountSetArgs{QStringLiteral("001")}, "DeleteAccountSet");
    expectRefused(protocol::CompactDatabaseArgs{}, "CompactDatabase");
    expectRefused(protocol::BackupDataArgs{}, "BackupData");
    expectRefused(protocol::NextBillNoArgs{QStringLiteral("LL202401")}, "NextBillNo");
    expectRefused(protocol::GetTableNamesArgs{}, "GetTableNames");
    expectRefused(protocol::SetFilterArgs{{QStringLiteral("Hp"), QStringLiteral("ID=1")}}, "SetFilter");
    expectRefused(protocol::GetAccountsArgs{}, "GetAccounts");

    // Nothing of it happened.
    auto admin = loggedIn(QStringLiteral("SYS"), QString());
    ASSERT_TRUE(admin);
    // User 90 survives both the Execute and the Batch deletes.
    EXPECT_EQ(admin->scalar(QStringLiteral("select count(*) from AppUser where ID = 90")).toInt(), 1);
    EXPECT_GT(admin->scalar(QStringLiteral("select count(*) from HP")).toInt(), 0);
    const auto accounts = admin->call(openOf("dspAccounts"));
    ASSERT_TRUE(accounts.ok());
    // The registry still lists only 001, so CreateAccountSet and the ApplyUpdates insert of 009
    // did not happen.
    EXPECT_EQ(accounts->rows.size(), 1);
    EXPECT_TRUE(QFile::exists(s_folder->file(QStringLiteral("data/001/QvData.mdb"))));
    EXPECT_FALSE(readText(s_folder->logFile()).contains(QStringLiteral("ID > 77")));
}

TEST_F(LoginGate, AfterLoginTheSessionWorksAsBefore)
{
    auto client = anonymous();
    ASSERT_TRUE(client);
    // The code is given in lower case; the reply returns it as stored, "Abc", together with the
    // stored name and group.
    const auto reply = login(*client, QStringLiteral("abc"), QStringLiteral("Se7ret"));
    ASSERT_TRUE(reply.ok()) << reply.error.text.toStdString();
    ASSERT_TRUE(reply->loggedIn()) << reply->message.toStdString();
    EXPECT_EQ(reply->userId, 90);
    EXPECT_EQ(reply->uCode, QStringLiteral("Abc"));
    EXPECT_EQ(reply->uName, QStringLiteral("测试员"));
    EXPECT_EQ(reply->gID, QStringLiteral("(1)"));
    EXPECT_TRUE(reply->message.isEmpty());

    const auto users = client->call(openOf("pAppUser"));
    ASSERT_TRUE(users.ok()) << users.error.text.toStdString();
    // After login the full pAppUser read, with uPassword, succeeds; before login the same read was
    // refused.
    EXPECT_GE(fieldIndex(users->fields, QStringLiteral("uPassword")), 0);
    EXPECT_TRUE(client->call(openOf("pHp")).ok());
    // The update matches no row, so it proves that writes are open without changing any data.
    EXPECT_EQ(client->exec(QStringLiteral("update HP set PM = PM where ID = -1")), 0);
    EXPECT_TRUE(client->call(protocol::GetTableNamesArgs{}).ok());
    EXPECT_TRUE(client->call(protocol::GetAccountsArgs{}).ok());
    const auto report = client->call(openOf("pKhXsHz", "select count(*) from HP"), RemoteObject::Report);
    EXPECT_TRUE(report.ok()) << report.error.text.toStdString();
    const auto backup = client->call(protocol::BackupDataArgs{});
    ASSERT_TRUE(backup.ok()) << backup.error.text.toStdString();
    EXPECT_EQ(backup->value, 1) << "the exit backup is open to every user";
}

TEST_F(LoginGate, OnlySysStoresAClientForTheSelfUpdate)
{
    // The stored client's row needs the name, file name, version and blob field.
    const QStringList fields{QStringLiteral("sName"), QStringLiteral("sFileName"), QStringLiteral("sVersion"),
                             QStringLiteral("pict")};
    // The string is split in two because "\x7fE" would be read as one hex escape, E being a hex
    // digit. The explicit length 4 keeps exactly those bytes.
    const protocol::Row row{QStringLiteral("Qv"), QStringLiteral("QvClient.exe"), QStringLiteral("V10.0"),
                            QByteArray("\x7f" "ELF", 4)};
    auto clerk = loggedIn(QStringLiteral("Abc"), QStringLiteral("Se7ret"));
    ASSERT_TRUE(clerk);
    const auto upload = [&](Client &client) {
        // If the open fails, held is passed as 0, so the apply is still tried and its refusal is
        // still the thing checked.
        auto open = openOf("pVersionInfor", "select * from VersionInfor  where sName = '111' ");
        open.holdCursor = true;
        const auto opened = client.call(open);
        EXPECT_TRUE(opened.ok()) << opened.error.text.toStdString();
        return client.call(protocol::ApplyUpdatesArgs{QStringLiteral("pVersionInfor"), insertPacket(fields, row),
                                                      opened.ok() ? opened->held : 0});
    };
    const auto refused = upload(*clerk);
    ASSERT_FALSE(refused.ok());
    // The clerk is logged in, yet the refusal carries the login phase, which marks it as a
    // permission refusal.
    EXPECT_EQ(refused.error.phase, QStringLiteral("login"));
    const auto deleted = clerk->call(protocol::ExecuteArgs{QStringLiteral("pAccountTemp"),
                                                           QStringLiteral("delete from VersionInfor where sName='Qv'"),
                                                           {}});
    // The delete the clerk is refused here is the one SYS runs successfully below.
    EXPECT_FALSE(deleted.ok());
    // Reading the versions stays open to everybody.
    EXPECT_TRUE(clerk->call(openOf("pAccountTemp", "select sName from VersionInfor")).ok());

    // SYS logs in with the lower-case code and an empty password.
    auto sys = loggedIn(QStringLiteral("sys"), QString());
    ASSERT_TRUE(sys);
    // Clears any earlier 'Qv' rows before SYS stores the client.
    EXPECT_TRUE(sys->call(protocol::ExecuteArgs{QStringLiteral("pAccountTemp"),
                                                QStringLiteral("delete from VersionInfor where sName='Qv'"), {}})
                    .ok());
    const auto stored = upload(*sys);
    ASSERT_TRUE(stored.ok()) << stored.error.text.toStdString();
    // committed shows the inserted row was written, not merely accepted.
    EXPECT_TRUE(stored->committed);
}

// A raw peer's login waits on the server's timer while another client is
// served at once.
TEST_F(LoginGate, FailedLoginsAreAnsweredLaterForThatPeerOnly)
{
    // Logged in before the raw peer starts failing, so none of that peer's delays apply to it.
    auto bystander = loggedIn(QStringLiteral("SYS"), QString());
    ASSERT_TRUE(bystander);

    // The raw client can send a Login and do other work before it reads the reply. The blocking
    // Client::call could not do that.
    RawClient guesser(s_server->port());
    guesser.hello(protocol::kProtocolVersion);
    quint64 id = 0;
    // Call ids rise from 1, one per message sent.
    const auto callRaw = [&](const protocol::Arguments &args) {
        guesser.sendMessage(protocol::Call{++id, RemoteObject::Business, args});
    };
    // Binds account set 001 for the raw peer. Only the arrival of an answer is checked.
    callRaw(protocol::ConnectActArgs{0, {}, QStringLiteral("001"), {}, {}});
    ASSERT_TRUE(guesser.next().has_value());

    const QString secret = QStringLiteral("Wr0ngPass");
    qint64 previous = 0;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        QElapsedTimer clock;
        clock.start();
        // Attempt 1 names no known user; attempts 2 and 3 use an existing code with the wrong
        // password. All three count as failures from this address.
        callRaw(protocol::LoginArgs{attempt == 1 ? QStringLiteral("nobody") : QStringLiteral("ABC"), secret});
        // Meanwhile the other client is answered at once.
        QElapsedTimer other;
        other.start();
        // Made while the guesser's reply is still pending. An answer within 300 ms shows the delay
        // does not hold up other sessions.
        EXPECT_TRUE(bystander->call(protocol::GetServerDateArgs{}).ok());
        EXPECT_LT(other.elapsed(), 300) << "attempt " << attempt;

        // The 40 s timeout is longer than the throttle's 30 s cap.
        const auto message = guesser.next(40000);
        const qint64 waited = clock.elapsed();
        ASSERT_TRUE(message && std::holds_alternative<protocol::Result>(*message));
        const auto reply = protocol::decodeReply<protocol::LoginReply>(std::get<protocol::Result>(*message));
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, attempt == 1 ? LoginStatus::UnknownUser : LoginStatus::WrongPassword);
        EXPECT_EQ(reply->message, QString::fromUtf8(attempt == 1 ? protocol::kUnknownUserText
                                                                 : protocol::kWrongPasswordText));
        EXPECT_FALSE(reply->loggedIn());
        // Doubles from 500 ms: 500, 1000 and 2000 ms for attempts 1 to 3, matching the throttle's
        // own sequence. The 50 ms slack allows for timer granularity.
        const qint64 expected = 500LL << (attempt - 1);
        EXPECT_GE(waited, expected - 50) << "attempt " << attempt;
        EXPECT_GT(waited, previous) << "the delay grows";
        previous = waited;
    }
    // Still not logged in.
    callRaw(protocol::GetServerDateArgs{});
    // The refusal arrives as a Result carrying an error, not as a ProtocolError, so the connection
    // stays usable.
    auto refused = guesser.next();
    ASSERT_TRUE(refused && std::holds_alternative<protocol::Result>(*refused));
    EXPECT_EQ(std::get<protocol::Result>(*refused).error.text, kLoginFirst);

    // The right password works (after this peer's delay) and starts the count again.
    callRaw(protocol::LoginArgs{QStringLiteral("abc"), QStringLiteral("Se7ret")});
    // Waited up to 40 s, because this reply may itself be held back.
    const auto good = guesser.next(40000);
    ASSERT_TRUE(good && std::holds_alternative<protocol::Result>(*good));
    const auto ok = protocol::decodeReply<protocol::LoginReply>(std::get<protocol::Result>(*good));
    ASSERT_TRUE(ok && ok->loggedIn());
    QElapsedTimer clock;
    clock.start();
    callRaw(protocol::LoginArgs{QStringLiteral("abc"), secret});
    ASSERT_TRUE(guesser.next(40000).has_value());
    // Under 1000 ms means the delay went back to its first 500 ms step.
    EXPECT_LT(clock.elapsed(), 1000) << "a success resets the delay";

    // The failures are logged with the address and the code, never the password.
    const QString messages = s_server->messages();
    // The message quotes the code exactly as sent ("ABC"), not in its stored form.
    EXPECT_TRUE(messages.contains(QStringLiteral("登录失败：127.0.0.1 用户代码“ABC”"))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("“nobody”")));
    EXPECT_FALSE(messages.contains(secret));
    EXPECT_FALSE(messages.contains(QStringLiteral("Se7ret")));
    // The password from the failed attempts never reaches the log file. The stored password
    // appears there just once, from the insert statement in SetUpTestSuite, so the successful
    // logins added none.
    EXPECT_FALSE(readText(s_folder->logFile()).contains(secret));
    // Once: the statement that stored the user at the start.
    EXPECT_EQ(readText(s_folder->logFile()).count(QStringLiteral("Se7ret")), 1);
}

// Tighter limits for a peer that has not logged in: small frames, few cursors.
TEST_F(LoginGate, APeerThatHasNotLoggedInIsHeldToSmallLimits)
{
    // About 300 KiB of 'x' inside a quoted literal. This is more than an anonymous peer's frame
    // limit, but the same text is accepted from a logged-in session.
    const QString large = QStringLiteral("select ID, uCode, uName from AppUser where uCode = '%1'")
                              .arg(QString(300 * 1024, QLatin1Char('x')));
    auto stranger = anonymous();
    ASSERT_TRUE(stranger);
    const auto refused = stranger->call(openOf("pAppUser", large.toUtf8().constData()));
    ASSERT_FALSE(refused.ok());
    // The oversized frame ends the connection instead of getting an error reply, so stranger is
    // not used again.
    EXPECT_FALSE(stranger->channel().isConnected()) << "a frame over the limit breaks the stream";

    auto user = loggedIn(QStringLiteral("SYS"), QString());
    ASSERT_TRUE(user);
    const auto taken = user->call(openOf("pAppUser", large.toUtf8().constData()));
    // The literal matches no code, but the call still succeeds for SYS.
    EXPECT_TRUE(taken.ok()) << taken.error.text.toStdString();

    auto holder = anonymous();
    ASSERT_TRUE(holder);
    auto open = openOf("dspAccounts");
    open.holdCursor = true;
    int held = 0;
    // Each open holds one more cursor. The first refusal must carry the login phase, and it ends
    // the loop.
    for (int i = 0; i < 40; ++i) {
        const auto reply = holder->call(open);
        if (!reply.ok()) {
            EXPECT_EQ(reply.error.phase, QStringLiteral("login")) << reply.error.text.toStdString();
            break;
        }
        ++held;
    }
    // Sixteen held cursors succeed, so the seventeenth is the first one refused.
    EXPECT_EQ(held, 16);
    // Releasing one on the next open makes room for it.
    open.release = 1;
    EXPECT_TRUE(holder->call(open).ok());
}

TEST_F(LoginGate, LoginNeedsAnAccountSet)
{
    Client client;
    ASSERT_TRUE(client.connect(s_server->port()));
    // Login before ConnectAct fails as a call, and the error names ConnectAct.
    const auto reply = login(client, QStringLiteral("SYS"), QString());
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error.text.contains(QStringLiteral("ConnectAct"))) << reply.error.text.toStdString();
}

// A version-1 client checks passwords itself: where the server checks them
// it is told to upgrade, and the connection closes.
TEST_F(LoginGate, AVersionOneClientIsToldToUpgrade)
{
    RawClient old(s_server->port());
    // Sends a version-1 Hello directly, which the Client class would not do.
    old.sendMessage(protocol::Hello{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("old")});
    const auto answer = old.next();
    ASSERT_TRUE(answer && std::holds_alternative<protocol::ProtocolError>(*answer));
    // The protocol error's text must contain that fixed phrase, and the server then closes the
    // connection.
    EXPECT_TRUE(std::get<protocol::ProtocolError>(*answer).text.contains(QStringLiteral("新版本的客户端")));
    EXPECT_TRUE(old.closedByServer());
}

// Without RequireLogin a version-1 client is served as it always was, and a
// version-2 client is told no login is needed.
TEST(LoginOptional, VersionOneIsServedAndNothingIsGated)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    ServerProcess server;
    // A separate server with login off; it never touches the shared fixture's server.
    ASSERT_TRUE(server.start(folder.path(), {QStringLiteral("--require-login"), QStringLiteral("0")}));
    RawClient old(server.port());
    old.sendMessage(protocol::Hello{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("old")});
    const auto answer = old.next();
    ASSERT_TRUE(answer && std::holds_alternative<protocol::HelloReply>(*answer));
    EXPECT_EQ(std::get<protocol::HelloReply>(*answer).version, 1);
    // A version-1 reply carries no loginRequired value at all; a version-2 client instead sees an
    // explicit false below.
    EXPECT_FALSE(std::get<protocol::HelloReply>(*answer).loginRequired.has_value());

    Client client;
    ASSERT_TRUE(client.connect(server.port()));
    EXPECT_EQ(client.channel().serverHello().loginRequired, std::optional<bool>(false));
    ASSERT_EQ(client.connectAct(QStringLiteral("001")), 0);
    const auto users = client.openAll(QStringLiteral("pAppUser"));
    ASSERT_TRUE(users.ok()) << users.error.text.toStdString();
    // Without the gate, the password column is read before any login.
    EXPECT_GE(fieldIndex(users->fields, QStringLiteral("uPassword")), 0);
}

// The same checks on a server in PostgreSQL mode.
TEST(LoginOnPostgres, CodeAndPasswordAreCheckedOnTheDatabaseServerToo)
{
    // Skipped unless QV_TEST_PG is set. PgAccountSet supplies the database and the ini section for
    // it.
    if (qEnvironmentVariableIsEmpty("QV_TEST_PG"))
        GTEST_SKIP() << "QV_TEST_PG is not set";
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    PgAccountSet pg;
    ASSERT_TRUE(pg.available());
    folder.writeIni(QStringLiteral("[Server]\nDatabase=postgres\n") + pg.iniSection());
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path(), {QStringLiteral("--require-login"), QStringLiteral("1")}));
    Client client;
    ASSERT_TRUE(client.connect(server.port()));
    ASSERT_EQ(client.connectAct(QStringLiteral("001"), 1), 0);
    const auto users = client.call(openOf("pAppUser", "select ID, uCode, uName from AppUser"));
    ASSERT_TRUE(users.ok()) << users.error.text.toStdString();
    // The password column is refused before login here too.
    EXPECT_FALSE(client.call(openOf("pAppUser", "select uPassword from AppUser")).ok());
    const auto wrong = client.call(protocol::LoginArgs{QStringLiteral("sys"), QStringLiteral("x")});
    // A wrong password is an ok() reply with status WrongPassword, not a call error.
    ASSERT_TRUE(wrong.ok()) << wrong.error.text.toStdString();
    EXPECT_EQ(wrong->status, LoginStatus::WrongPassword);
    const auto right = client.call(protocol::LoginArgs{QStringLiteral("sys"), QString()});
    ASSERT_TRUE(right.ok() && right->loggedIn());
    // The lower-case "sys" comes back in its stored form, "SYS".
    EXPECT_EQ(right->uCode, QStringLiteral("SYS"));
    EXPECT_TRUE(client.call(openOf("pHp")).ok());
}

TEST(LoginThrottleDelays, DoubleUpToHalfAMinutePerAddressAndStartAgain)
{
    server::LoginThrottle throttle;
    const QDateTime t0(QDate(2024, 1, 15), QTime(9, 0));
    QList<int> delays;
    // Nine failures, one second apart, from a single address.
    for (int i = 0; i < 9; ++i)
        delays << throttle.failed(QStringLiteral("10.0.0.5"), t0.addSecs(i));
    // Each failure doubles the last delay. The seventh would be 500 × 2^6 = 32000 ms, so it is cut
    // to the 30000 ms cap, and so are the ones after it.
    EXPECT_EQ(delays, (QList<int>{500, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000}));
    EXPECT_EQ(throttle.failed(QStringLiteral("10.0.0.6"), t0), 500) << "another address is not slowed";
    throttle.succeeded(QStringLiteral("10.0.0.5"));
    EXPECT_EQ(throttle.failed(QStringLiteral("10.0.0.5"), t0.addSecs(20)), 500) << "a success starts again";
    EXPECT_EQ(throttle.failed(QStringLiteral("10.0.0.6"), t0.addSecs(16 * 60)), 500) << "so does a long pause";
    // A flood of addresses does not grow without bound.
    for (int i = 0; i < server::LoginThrottle::kMaxAddresses + 10; ++i)
        throttle.failed(QStringLiteral("192.168.%1.%2").arg(i / 256).arg(i % 256), t0.addSecs(i));
    // After kMaxAddresses + 10 distinct addresses, no more than kMaxAddresses are kept.
    EXPECT_LE(throttle.addressCount(), server::LoginThrottle::kMaxAddresses);
    EXPECT_EQ(throttle.failures(QStringLiteral("192.168.16.9")), 1) << "the newest are kept";
}

TEST(LoginSetting, RequireLoginIsOnUnlessTheFileSaysOtherwise)
{
    QTemporaryDir folder;
    QString error;
    // No arguments and no ini file, so this is the default.
    auto config = server::ServerConfig::load({}, folder.path(), &error);
    ASSERT_TRUE(config) << error.toStdString();
    EXPECT_TRUE(config->requireLogin);

    QFile ini(folder.filePath(QStringLiteral("QvServer.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Server]\nRequireLogin=0\n");
    ini.close();
    config = server::ServerConfig::load({}, folder.path(), &error);
    ASSERT_TRUE(config);
    EXPECT_FALSE(config->requireLogin);
    // The command-line value wins over RequireLogin=0 in the file.
    config = server::ServerConfig::load({QStringLiteral("--require-login"), QStringLiteral("1")}, folder.path(), &error);
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->requireLogin);

    // Opening with WriteOnly truncates the file, so the old setting is replaced, not appended to.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Server]\nRequireLogin=2\n");
    ini.close();
    // A value other than 0 or 1 makes load fail, and the error names the key.
    EXPECT_FALSE(server::ServerConfig::load({}, folder.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("RequireLogin"))) << error.toStdString();
}

} // namespace
