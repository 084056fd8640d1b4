/*
 * Starts one server process per test suite with logins required, then gives each test its own
 * connection that has bound account set 001 and logged in as SYS. SetUp reads the suite's single
 * start result. If the start failed, it skips only when a skip reason was recorded and fails
 * otherwise. connectAnother opens further logged-in connections the same way for tests that need
 * several clients. exec and value run SQL on the test's own connection and report problems through
 * gtest.
 */
#include "ServerFixture.h"

#include "client/core/net/UserLogin.h"

namespace qv::client::test {

void ServerFixture::SetUpTestSuite()
{
    s_server = std::make_unique<ServerProcess>();
    // The server as installed: nothing but the login's few calls until SYS
    // has logged in.
    s_server->setRequireLogin(true);
    // The start result is kept once for the whole suite, so every test's SetUp reads it instead of
    // starting the server again.
    s_started = s_server->start();
}

void ServerFixture::TearDownTestSuite()
{
    s_server.reset();
}

void ServerFixture::SetUp()
{
    if (!s_started) {
        // A skip reason is set only when the server program has not been built; every other start
        // failure becomes a hard failure.
        if (!s_server->skipReason().isEmpty())
            GTEST_SKIP() << qPrintable(s_server->skipReason());
        FAIL() << qPrintable(s_server->error());
    }
    m_data = connectAnother();
    ASSERT_TRUE(m_data) << "could not connect to the test server";
}

void ServerFixture::TearDown()
{
    m_data.reset();
}

std::unique_ptr<TData> ServerFixture::connectAnother()
{
    auto data = std::make_unique<TData>();
    if (!data->connectToServer(s_server->address())) {
        ADD_FAILURE() << qPrintable(data->lastError());
        return nullptr;
    }
    const auto bound = data->connectAct(QStringLiteral("001"));
    // A call that succeeded but returned a nonzero value still counts as a failed bind.
    if (!bound || bound.value != 0) {
        ADD_FAILURE() << "ConnectAct 001: " << qPrintable(bound.error) << " value " << bound.value;
        return nullptr;
    }
    // SYS logs in with an empty password.
    const auto login = logIn(data->cn(), QStringLiteral("SYS"), QString());
    if (!login.ok() || !login->loggedIn()) {
        ADD_FAILURE() << "Login SYS: " << qPrintable(login.ok() ? login->message : login.error.text);
        return nullptr;
    }
    return data;
}

void ServerFixture::exec(const QString &sql)
{
    // ASSERT inside a helper returns only from exec; the calling test keeps running unless it
    // checks for a fatal failure itself.
    ASSERT_TRUE(m_data->tryExecSql(sql)) << qPrintable(sql) << "\n" << qPrintable(m_data->lastError());
}

QVariant ServerFixture::value(const QString &sql)
{
    const auto v = m_data->queryValue(sql);
    EXPECT_TRUE(v.ok()) << qPrintable(sql) << "\n" << qPrintable(v.error);
    // On failure the expectation is only non-fatal, and whatever value the query result holds is
    // still returned.
    return v.value;
}

} // namespace qv::client::test
