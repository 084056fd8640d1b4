// The connection never hangs and always says why it failed: no server at the
// address, a server that accepts but never answers, a server that goes away in
// the middle of a session. The busy hook frames every call.
#include "ServerProcess.h"

#include "client/core/net/ServerConnection.h"

#include "protocol/RemoteMethods.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace qv::client;
using namespace qv::client::test;
using qv::protocol::RemoteObject;

namespace {

// Binds an ephemeral local port and closes it again, so the returned port has no listener when the
// test connects.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

TEST(ServerConnection, NoServerAtTheAddressFailsAtOnceNamingIt)
{
    ensureApplication();
    ServerConnection cn(RemoteObject::Business);
    // Connecting to a local port with no listener must fail well within three seconds, with the
    // phase set to connection.
    cn.setAddress({QStringLiteral("127.0.0.1"), closedPort()});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(cn.connectToServer());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_EQ(cn.lastError().phase, QStringLiteral("connection"));
    // section takes the text before the first colon, the host part of the address, so the message
    // must name the host it tried.
    EXPECT_TRUE(cn.lastError().text.contains(cn.address().toString().section(u':', 0, 0)))
        << qPrintable(cn.lastError().text);
    EXPECT_FALSE(cn.isConnected());
}

TEST(ServerConnection, ACallBeforeConnectingFailsWithoutWaiting)
{
    ensureApplication();
    ServerConnection cn(RemoteObject::Business);
    int busy = 0;
    // The hook counts every call. No address is set, so the request must fail before anything is
    // sent, and the hook never runs.
    cn.setBusyHook([&busy](bool) { ++busy; });
    const auto outcome = cn.request(qv::protocol::GetServerDateArgs{});
    EXPECT_FALSE(outcome.ok());
    EXPECT_TRUE(outcome.error.text.startsWith(QStringLiteral("没有连接到服务器")));
    EXPECT_EQ(busy, 0) << "nothing was sent, so nothing was waited for";
}

TEST(ServerConnection, APeerThatNeverAnswersRunsIntoTheTimeLimit)
{
    ensureApplication();
    // The listener's socket accepts the connection and never replies. The test then shows that
    // connectToServer waits for an answer from the server, and gives up after the 400 ms limit.
    QTcpServer silent; // the kernel completes the handshake; nobody ever answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    ServerConnection cn(RemoteObject::Business);
    cn.setAddress({QStringLiteral("127.0.0.1"), silent.serverPort()});
    cn.setConnectTimeout(400);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(cn.connectToServer());
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_FALSE(cn.lastError().text.isEmpty());
}

// Starts a real server process for each test and connects to it. When the server reports a skip
// reason, the test is skipped rather than failed.
class LiveServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The connection is what is tried here; the clock it calls needs a
        // login where the server requires one.
        m_server.setRequireLogin(false);
        if (!m_server.start()) {
            if (!m_server.skipReason().isEmpty())
                GTEST_SKIP() << qPrintable(m_server.skipReason());
            FAIL() << qPrintable(m_server.error());
        }
        m_cn.setAddress(m_server.address());
        ASSERT_TRUE(m_cn.connectToServer()) << qPrintable(m_cn.lastError().describe());
    }

    ServerProcess m_server;
    // Declared after m_server, so the connection is destroyed before the server process.
    ServerConnection m_cn{RemoteObject::Business};
};

// The hook must be called exactly twice, true before the wait and false after it; the date comes
// back as ten characters of text.
TEST_F(LiveServer, TheBusyHookIsOnExactlyWhileACallWaits)
{
    QList<bool> seen;
    m_cn.setBusyHook([&seen](bool busy) { seen.append(busy); });
    const auto date = m_cn.request(qv::protocol::GetServerDateArgs{});
    ASSERT_TRUE(date.ok()) << qPrintable(date.error.describe());
    EXPECT_EQ(date->value.size(), 10) << qPrintable(date->value);
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// Once the server is killed, the next call and every later call must fail at once with the
// lost-connection text. lastError must match the first of those failures, and the connection must
// report itself disconnected, all well inside five seconds.
TEST_F(LiveServer, AServerThatGoesAwayGivesAClearMessageAndNoHang)
{
    ASSERT_TRUE(m_cn.request(qv::protocol::GetServerDateArgs{}).ok());
    m_server.kill();

    QElapsedTimer clock;
    clock.start();
    const auto first = m_cn.request(qv::protocol::GetServerDateTimeArgs{});
    EXPECT_FALSE(first.ok());
    EXPECT_TRUE(first.error.text.startsWith(QString::fromUtf8(qv::protocol::kConnectionLostText)))
        << qPrintable(first.error.text);
    EXPECT_EQ(m_cn.lastError(), first.error);
    const auto again = m_cn.request(qv::protocol::GetServerDateArgs{});
    EXPECT_FALSE(again.ok());
    EXPECT_TRUE(again.error.text.startsWith(QString::fromUtf8(qv::protocol::kConnectionLostText)));
    EXPECT_LT(clock.elapsed(), 5000) << "a lost server is noticed at once, not after the call time limit";
    EXPECT_FALSE(m_cn.isConnected());
}

// After a restart the address is read again from the server and connectToServer is called
// explicitly. The test shows that a connect call restores service after a loss.
TEST_F(LiveServer, ReconnectingAfterTheServerIsBackWorks)
{
    m_server.stop();
    EXPECT_FALSE(m_cn.request(qv::protocol::GetServerDateArgs{}).ok());
    ASSERT_TRUE(m_server.start()) << qPrintable(m_server.error());
    m_cn.setAddress(m_server.address());
    ASSERT_TRUE(m_cn.connectToServer()) << qPrintable(m_cn.lastError().describe());
    EXPECT_TRUE(m_cn.request(qv::protocol::GetServerDateArgs{}).ok());
}

} // namespace
