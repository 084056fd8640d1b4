/*
 * Starts the real server once per suite and gives each test a temporary program folder whose
 * SysConfig.ini points sessions at that server. SetUpTestSuite records any start problem in
 * s_skip, and SetUp turns it into a failure when it carries the "FAILED: " prefix and into a skip
 * otherwise. loggedInSession builds on newSession: it connects, opens account set 001 and logs SYS
 * in on the server, then fills the client's global and rights state by hand. DialogCloser polls
 * every 20 ms and rejects visible modal dialogs that are not message boxes.
 */
#include "ShellServerFixture.h"

#include "client/core/net/UserLogin.h"
#include "client/core/shell/ServerConnect.h"
#include "common/IniFile.h"

#include <QApplication>
#include <QMessageBox>

namespace qv::client::test {

DialogCloser::DialogCloser()
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &DialogCloser::poll);
    m_timer.start();
}

void DialogCloser::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    auto *dialog = qobject_cast<QDialog *>(modal);
    // Message boxes, non-dialog modal widgets and hidden dialogs are left alone. Only a visible
    // QDialog is counted, has its title recorded and is rejected.
    if (!dialog || qobject_cast<QMessageBox *>(dialog) || !dialog->isVisible())
        return;
    ++m_closed;
    m_titles << dialog->windowTitle();
    dialog->reject();
}

void ShellServerTest::SetUpTestSuite()
{
    s_server = std::make_unique<ServerProcess>();
    if (!s_server->start()) {
        // A failed start without a skip reason becomes a "FAILED: " text holding the server's
        // error, so s_skip is non-empty whenever start failed.
        s_skip = s_server->skipReason().isEmpty() ? QString() : s_server->skipReason();
        if (s_skip.isEmpty())
            s_skip = QStringLiteral("FAILED: ") + s_server->error();
    }
}

void ShellServerTest::TearDownTestSuite()
{
    s_server.reset();
}

void ShellServerTest::SetUp()
{
    if (!s_skip.isEmpty()) {
        // FAIL and GTEST_SKIP both return from SetUp, so no folder is created for that test.
        if (s_skip.startsWith(QStringLiteral("FAILED: ")))
            FAIL() << s_skip.toStdString();
        GTEST_SKIP() << s_skip.toStdString();
    }
    m_folder = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_folder->isValid());
}

void ShellServerTest::TearDown()
{
    m_folder.reset();
}

QString ShellServerTest::hostText() const
{
    return s_server->address().toString();
}

std::unique_ptr<ClientSession> ShellServerTest::newSession()
{
    common::IniFile ini(m_folder->filePath(QStringLiteral("SysConfig.ini")));
    // The address is written before the session is constructed, so a session built on this folder
    // finds the server's host in its configuration.
    ini.writeString(u"login", u"hostname", hostText());
    return std::make_unique<ClientSession>(m_folder->path());
}

std::unique_ptr<ClientSession> ShellServerTest::loggedInSession()
{
    auto session = newSession();
    if (!connectToConfiguredServer(*session, nullptr)) {
        ADD_FAILURE() << "cannot connect to " << hostText().toStdString();
        return session;
    }
    session->card().accountNo = QStringLiteral("001");
    session->card().accountName = QStringLiteral("演示帐套");
    const DataResult<qint64> opened = session->data().connectAct(QStringLiteral("001"));
    EXPECT_TRUE(opened.ok() && opened.value == 0) << opened.error.toStdString();
    // The server answers nothing else until the user has logged in.
    const auto login = logIn(session->data().cn(), QStringLiteral("SYS"), QString());
    EXPECT_TRUE(login.ok() && login->loggedIn()) << (login.ok() ? login->message : login.error.text).toStdString();
    // The user fields are set directly rather than taken from the login reply. shareUserWithRights
    // comes after them so it works on the filled values, and the company settings are loaded last.
    TGlobal &global = session->global();
    global.userId = 1;
    global.userCode = QStringLiteral("SYS");
    global.userName = QStringLiteral("管理员");
    global.groupList = QStringLiteral("(1)");
    global.shareUserWithRights();
    session->rights().loadCompanySettings(session->data());
    return session;
}

void ShellServerTest::exec(ClientSession &session, const QString &sql)
{
    // On failure the message carries both the statement and the data layer's last error.
    ASSERT_TRUE(session.data().tryExecSql(sql)) << sql.toStdString() << ": " << session.data().lastError().toStdString();
}

} // namespace qv::client::test
