// The wire as a hostile or careless client sees it: broken frames and messages
// are answered with an error message and close that connection only; failed
// calls keep the connection. Limits come with their reason: the hello's frame
// limit, growing call ids, HelloSeconds, MaxConnections and MaxFrameMB.
#include "ServerHarness.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

using namespace qv;
using namespace qv::servertest;

namespace {

class Wire : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new ProgramFolder();
        ASSERT_TRUE(s_folder->isValid());
        s_server = new ServerProcess();
        ASSERT_TRUE(s_server->start(s_folder->path()));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_folder;
    }

    static ProgramFolder *s_folder;
    static ServerProcess *s_server;
};

ProgramFolder *Wire::s_folder = nullptr;
ServerProcess *Wire::s_server = nullptr;

QByteArray header(quint32 length)
{
    QByteArray h(4, '\0');
    qToBigEndian(length, h.data());
    return h;
}

// The server answers with an error message naming the problem and closes.
void expectProtocolError(RawClient &client, const char *expectedText)
{
    const auto message = client.next();
    ASSERT_TRUE(message.has_value()) << "no answer before the close";
    const auto *error = std::get_if<protocol::ProtocolError>(&*message);
    ASSERT_TRUE(error) << "not an error message";
    EXPECT_TRUE(error->text.contains(QString::fromUtf8(expectedText), Qt::CaseInsensitive)) << qPrintable(error->text);
    EXPECT_TRUE(client.closedByServer());
}

} // namespace

TEST_F(Wire, HelloCreatesTheObjectsAskedForAndLeavesOutUnknownNames)
{
    RawClient raw(s_server->port());
    raw.sendMessage(protocol::Hello{1, {QStringLiteral("ZurI.DatasBb"), QStringLiteral("ZurI.Other")}, {}});
    const auto reply = raw.next();
    ASSERT_TRUE(reply);
    const auto *hello = std::get_if<protocol::HelloReply>(&*reply);
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->objects, QStringList{QStringLiteral("ZurI.DatasBb")});
    // The business module was not asked for, so calling it breaks the protocol.
    raw.sendMessage(protocol::Call{1, RemoteObject::Business, protocol::GetServerDateArgs{}});
    expectProtocolError(raw, "not asked for");
}

TEST_F(Wire, HostileInputClosesThatConnectionOnly)
{
    Client bystander;
    ASSERT_TRUE(bystander.connect(s_server->port()));
    ASSERT_EQ(bystander.connectAct(QStringLiteral("001")), 0);

    struct Case {
        const char *what;
        QByteArray bytes;
        const char *expected;
        bool afterHello;
    };
    const QByteArray notCbor = QByteArray::fromHex("ffffffff");
    QByteArray unknownKind;
    {
        QCborMap map;
        map.insert(QStringLiteral("kind"), QStringLiteral("gossip"));
        unknownKind = protocol::encodeFrame(map);
    }
    QByteArray unknownOp;
    {
        QCborMap map;
        map.insert(QStringLiteral("kind"), QStringLiteral("call"));
        map.insert(QStringLiteral("id"), 1);
        map.insert(QStringLiteral("object"), QStringLiteral("ZurI.datas"));
        map.insert(QStringLiteral("op"), QStringLiteral("FormatDisk"));
        map.insert(QStringLiteral("args"), QCborMap());
        unknownOp = protocol::encodeFrame(map);
    }
    const Case cases[] = {
        {"garbage body", header(4) + notCbor, "", false},
        {"a 2 GiB frame announced", header(0x80000000u), "", false},
        {"an empty frame", header(0), "", false},
        {"a message of an unknown kind", unknownKind, "", true},
        {"an unknown operation", unknownOp, "", true},
        {"a call before the hello", protocol::encodeMessageFrame(protocol::Call{1, RemoteObject::Business,
                                                                                protocol::GetAccountsArgs{}}),
         "hello", false},
        {"a second hello", protocol::encodeMessageFrame(protocol::Hello{1, {QStringLiteral("ZurI.datas")}, {}}),
         "hello", true},
        {"another protocol version", protocol::encodeMessageFrame(protocol::Hello{7, {QStringLiteral("ZurI.datas")}, {}}),
         "version", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RawClient raw(s_server->port());
        if (c.afterHello)
            raw.hello();
        raw.send(c.bytes);
        expectProtocolError(raw, c.expected);
    }
    // The well-behaved client never noticed.
    EXPECT_EQ(bystander.scalar(QStringLiteral("select count(*) from CK")).toLongLong(),
              bystander.scalar(QStringLiteral("select count(*) from CK")).toLongLong());
    EXPECT_TRUE(bystander.call(protocol::GetServerDateArgs{}).ok());
    EXPECT_TRUE(s_server->messages().contains(QStringLiteral("协议错误")));
}

TEST_F(Wire, AFrameInPiecesResumesAndATruncatedOneIsDropped)
{
    RawClient raw(s_server->port());
    const QByteArray hello =
        protocol::encodeMessageFrame(protocol::Hello{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("slow")});
    for (char byte : hello) {
        raw.send(QByteArray(1, byte));
    }
    const auto reply = raw.next();
    ASSERT_TRUE(reply && std::holds_alternative<protocol::HelloReply>(*reply));
    // Half a call, then the client goes away: nothing is answered or run.
    const QByteArray call = protocol::encodeMessageFrame(
        protocol::Call{1, RemoteObject::Business, protocol::ExecuteArgs{std::nullopt, QStringLiteral("delete from CK"), {}}});
    raw.send(call.left(call.size() / 2));
    raw.socket().disconnectFromHost();
    Client check;
    ASSERT_TRUE(check.connect(s_server->port()));
    ASSERT_EQ(check.connectAct(QStringLiteral("001")), 0);
    EXPECT_GT(check.scalar(QStringLiteral("select count(*) from CK")).toLongLong(), 0);
}

TEST_F(Wire, FailedCallsKeepTheConnection)
{
    Client client;
    ASSERT_TRUE(client.connect(s_server->port()));
    ASSERT_EQ(client.connectAct(QStringLiteral("001")), 0);

    protocol::OpenArgs unknown;
    unknown.dataset = QStringLiteral("pNoSuchDataset");
    auto reply = client.call(unknown);
    ASSERT_FALSE(reply.ok());
    EXPECT_TRUE(reply.error.text.contains(QStringLiteral("pNoSuchDataset")));
    EXPECT_EQ(reply.error.phase, QStringLiteral("arguments"));

    // Invalid SQL fails with the place of the error.
    protocol::OpenArgs invalid;
    invalid.dataset = QStringLiteral("pTmp");
    invalid.statement = QStringLiteral("select ID,\n  from HP where");
    reply = client.call(invalid);
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error.phase, QStringLiteral("translate"));
    EXPECT_EQ(reply.error.line, 2);
    EXPECT_GT(reply.error.column, 0);

    // A statement the database refuses gives the database's text.
    EXPECT_EQ(client.exec(QStringLiteral("insert into CK (ID, MC) values (900001, 'x')")), 1);
    const auto dup = client.call(protocol::ExecuteArgs{std::nullopt, QStringLiteral("insert into CK (ID, MC) values (900001, 'y')"), {}});
    ASSERT_FALSE(dup.ok());
    EXPECT_EQ(dup.error.phase, QStringLiteral("database"));

    // A report-module dataset is not a business-module one.
    protocol::OpenArgs wrongModule;
    wrongModule.dataset = QStringLiteral("pKhXsHz");
    wrongModule.statement = QStringLiteral("select 1 as X from CK");
    EXPECT_FALSE(client.call(wrongModule).ok());
    EXPECT_TRUE(client.call(wrongModule, RemoteObject::Report).ok());

    // A cursor that does not exist.
    EXPECT_FALSE(client.call(protocol::FetchArgs{4242, 10}).ok());
    EXPECT_TRUE(client.channel().isConnected());
    EXPECT_TRUE(client.call(protocol::GetServerDateArgs{}).ok());
}

// A peer is held to a small frame limit until its hello has been read; a call
// sent right behind the hello, in the same write, already has the full limit.
TEST_F(Wire, TheHelloHasASmallFrameLimitOfItsOwn)
{
    {
        RawClient raw(s_server->port());
        raw.send(header(100 * 1024));
        expectProtocolError(raw, "first frame");
    }
    RawClient raw(s_server->port());
    const QString statement = QStringLiteral("select '%1' as A from CK").arg(QString(100 * 1024, QLatin1Char('x')));
    raw.send(protocol::encodeMessageFrame(protocol::Hello{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("eager")})
             + protocol::encodeMessageFrame(protocol::Call{1, RemoteObject::Business,
                                                           protocol::ExecuteArgs{std::nullopt, statement, {}}}));
    const auto hello = raw.next();
    ASSERT_TRUE(hello && std::holds_alternative<protocol::HelloReply>(*hello));
    // Not bound to an account set, so the call fails; the connection stays.
    const auto reply = raw.next();
    ASSERT_TRUE(reply.has_value());
    const auto *result = std::get_if<protocol::Result>(&*reply);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, 1u);
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(raw.socket().state(), QAbstractSocket::ConnectedState);
}

TEST_F(Wire, CallIdsMustGrow)
{
    RawClient raw(s_server->port());
    raw.hello();
    for (quint64 id : {5u, 9u}) {
        raw.sendMessage(protocol::Call{id, RemoteObject::Business, protocol::GetServerDateArgs{}});
        const auto reply = raw.next();
        ASSERT_TRUE(reply.has_value());
        const auto *result = std::get_if<protocol::Result>(&*reply);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->id, id) << "gaps are allowed";
    }
    raw.sendMessage(protocol::Call{9, RemoteObject::Business, protocol::GetServerDateArgs{}});
    expectProtocolError(raw, "not greater");
}

namespace {

// A server of its own with the given [Server] settings.
struct ConfiguredServer {
    explicit ConfiguredServer(const QString &settings)
    {
        if (!folder.isValid())
            return;
        folder.writeIni(QStringLiteral("[Server]\n") + settings);
        started = process.start(folder.path());
    }
    ProgramFolder folder;
    ServerProcess process;
    bool started = false;
};

} // namespace

// HelloSeconds, MaxConnections and MaxFrameMB as a client meets them.
TEST(WireSettings, SilentPeersExcessConnectionsAndRepliesOverTheLimitAreRefusedWithAReason)
{
    ConfiguredServer server(QStringLiteral("HelloSeconds=1\nMaxConnections=2\nMaxFrameMB=1\n"));
    ASSERT_TRUE(server.started);
    const quint16 port = server.process.port();

    {
        // A peer that never says hello is told why and closed within a second
        // of the setting.
        QElapsedTimer clock;
        clock.start();
        RawClient silent(port);
        const auto message = silent.next(5000);
        ASSERT_TRUE(message.has_value()) << "closed without an error message";
        const auto *error = std::get_if<protocol::ProtocolError>(&*message);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->text.contains(QStringLiteral("hello"))) << qPrintable(error->text);
        EXPECT_TRUE(silent.closedByServer(2000));
        EXPECT_GE(clock.elapsed(), 900);
        EXPECT_LT(clock.elapsed(), 2500);
    }

    Client first;
    ASSERT_TRUE(first.connect(port));
    ASSERT_EQ(first.connectAct(QStringLiteral("001")), 0);
    // Replies are held to MaxFrameMB: a reply over it fails, the connection stays.
    const auto big = first.openAll(QStringLiteral("pTmp"), QStringLiteral("select space(600000) & space(600000) as A from CK"));
    ASSERT_FALSE(big.ok());
    EXPECT_TRUE(big.error.text.contains(QStringLiteral("结果太大"))) << qPrintable(big.error.text);
    EXPECT_TRUE(first.call(protocol::GetServerDateArgs{}).ok());

    // The second connection fills the server; a third is told so and closed.
    auto second = std::make_unique<RawClient>(port);
    second->hello();
    {
        RawClient third(port);
        const auto message = third.next(5000);
        ASSERT_TRUE(message.has_value());
        const auto *error = std::get_if<protocol::ProtocolError>(&*message);
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->text.contains(QStringLiteral("连接数已满"))) << qPrintable(error->text);
        EXPECT_TRUE(third.closedByServer(5000));
    }
    protocol::Channel refused;
    EXPECT_FALSE(refused.connectTo(QStringLiteral("127.0.0.1"), port, {QStringLiteral("ZurI.datas")}, 5000));
    EXPECT_TRUE(refused.lastError().text.contains(QStringLiteral("连接数已满"))) << qPrintable(refused.lastError().text);
    EXPECT_TRUE(first.call(protocol::GetServerDateArgs{}).ok()) << "the connections served are not disturbed";

    // A place that comes free is taken again.
    second.reset();
    bool admitted = false;
    for (int attempt = 0; attempt < 50 && !admitted; ++attempt) {
        protocol::Channel again;
        admitted = again.connectTo(QStringLiteral("127.0.0.1"), port, {QStringLiteral("ZurI.datas")}, 5000);
        if (!admitted)
            QThread::msleep(100);
    }
    EXPECT_TRUE(admitted);
    EXPECT_TRUE(server.process.messages().contains(QStringLiteral("MaxConnections")));
}

// A reply larger than the built-in 64 MiB goes out when MaxFrameMB allows it.
TEST(WireSettings, RepliesMayBeAsLargeAsMaxFrameMB)
{
    ConfiguredServer server(QStringLiteral("MaxFrameMB=80\n"));
    ASSERT_TRUE(server.started);
    protocol::FrameLimits limits;
    limits.maxFrameSize = 80 * 1024 * 1024;
    limits.maxBuffered = 100 * 1024 * 1024;
    Client client(limits);
    ASSERT_TRUE(client.connect(server.process.port()));
    ASSERT_EQ(client.connectAct(QStringLiteral("001")), 0);
    const auto rows = client.openAll(QStringLiteral("pTmp"), QStringLiteral("select ID, space(710000) & space(710000) as A from HP"));
    ASSERT_TRUE(rows.ok()) << qPrintable(rows.error.describe());
    qint64 characters = 0;
    for (const protocol::Row &row : rows->rows)
        characters += row.value(1).toString().size();
    EXPECT_GT(characters, qint64(64) * 1024 * 1024);
}
