// The login window against the real server: the code found without regard to
// case, the password compared exactly (both on the server), the typed code
// kept on any close, the first run's sample data loaded after the login; and
// the same with a server that requires the login before anything else, where
// the self-update still works before it.
#include "ShellServerFixture.h"

#include "client/core/net/UserLogin.h"
#include "client/core/shell/LoginDialog.h"
#include "client/core/shell/SelfUpdate.h"
#include "client/core/shell/ServerConnect.h"
#include "common/IniFile.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <functional>
#include <vector>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

namespace qv::client::test {
namespace {

class LoginTest : public ShellServerTest {
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        admin = loggedInSession();
        exec(*admin, QStringLiteral("delete from AppUser where ID in (90, 91)"));
        exec(*admin, QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID, gName) "
                                    "values (90, 'Abc', '测试员', 'Pw', '(1)', '系统管理员')"));
    }
    void TearDown() override
    {
        if (admin)
            admin->data().tryExecSql(QStringLiteral("delete from AppUser where ID in (90, 91)"));
        ShellServerTest::TearDown();
    }

    // A session at the login step: connected, account set 001 chosen.
    std::unique_ptr<ClientSession> atLogin()
    {
        auto session = newSession();
        EXPECT_TRUE(connectToConfiguredServer(*session, nullptr));
        session->card().accountNo = QStringLiteral("001");
        return session;
    }

    std::unique_ptr<ClientSession> admin;
};

// Needs the user Abc with the password "Pw".
void expectCodeIgnoresCaseAndPasswordIsExact(const std::function<std::unique_ptr<ClientSession>()> &atLogin)
{
    struct Case {
        const char *code;
        const char *password;
        const char *message; // empty: logged in
        const char *loggedInAs;
    };
    const Case cases[] = {
        {"nobody", "", kUnknownUserMessage, ""},
        {"abc", "pw", kWrongPasswordMessage, ""},
        {"ABC", "Pw ", kWrongPasswordMessage, ""},
        {"ABC", "P", kWrongPasswordMessage, ""},
        {"sys", "x", kWrongPasswordMessage, ""},
        {"abc", "Pw", "", "Abc"},
        {"sys", "", "", "SYS"}, // an empty box matches an empty password
    };
    for (const Case &c : cases) {
        auto session = atLogin();
        LoginDialog login(*session);
        ASSERT_TRUE(login.shouldShow());
        ASSERT_TRUE(login.prepare());
        MessageBoxWatcher boxes;
        const bool refused = *c.message != '\0';
        if (refused)
            boxes.expect();
        login.userBox()->setEditText(QString::fromUtf8(c.code));
        login.passwordBox()->setText(QString::fromUtf8(c.password));
        login.okButton()->click();
        if (refused) {
            ASSERT_EQ(boxes.seen().size(), 1) << c.code;
            EXPECT_EQ(boxes.seen()[0].text, QString::fromUtf8(c.message)) << c.code << "/" << c.password;
            EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("系统登录"));
            EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
            EXPECT_EQ(login.result(), 0) << "the window stays";
            EXPECT_TRUE(session->global().userCode.isEmpty());
        } else {
            EXPECT_TRUE(boxes.seen().isEmpty()) << c.code;
            EXPECT_EQ(login.result(), QDialog::Accepted) << c.code;
            EXPECT_EQ(session->global().userCode, QString::fromUtf8(c.loggedInAs));
            EXPECT_EQ(session->rights().userCode, QString::fromUtf8(c.loggedInAs));
            EXPECT_EQ(session->global().groupList, QStringLiteral("(1)"));
            EXPECT_FALSE(session->rights().company.companyName.isEmpty());
        }
    }
}

TEST_F(LoginTest, CodeIgnoresCaseAndPasswordIsExact)
{
    expectCodeIgnoresCaseAndPasswordIsExact([this] { return atLogin(); });
}

TEST_F(LoginTest, CancelKeepsTheTypedCodeForTheNextStart)
{
    auto session = atLogin();
    {
        LoginDialog login(*session);
        ASSERT_TRUE(login.prepare());
        EXPECT_EQ(login.userBox()->currentText(), QStringLiteral("SYS"));
        login.userBox()->setEditText(QStringLiteral("Abc"));
        login.cancelButton()->click();
        EXPECT_EQ(login.result(), QDialog::Rejected);
    }
    EXPECT_EQ(session->settings().user(), QStringLiteral("Abc"));
    LoginDialog again(*session);
    ASSERT_TRUE(again.prepare());
    EXPECT_EQ(again.userBox()->currentText(), QStringLiteral("Abc"));
    // An empty box disables OK.
    again.userBox()->setEditText(QString());
    EXPECT_FALSE(again.okButton()->isEnabled());
}

TEST_F(LoginTest, AnAccountSetTheServerCannotOpenEndsTheStartUp)
{
    auto session = newSession();
    ASSERT_TRUE(connectToConfiguredServer(*session, nullptr));
    session->card().accountNo = QStringLiteral("no-such-set");
    // The server may refuse at once (no message) or when the user list is
    // read (its reason is shown); either way the window does not open.
    MessageBoxWatcher boxes;
    boxes.expectAny();
    LoginDialog login(*session);
    EXPECT_FALSE(login.shouldShow());
    EXPECT_FALSE(login.okButton()->isEnabled());
    EXPECT_LE(boxes.seen().size(), 1);
}

// Logs in through the window; false when it did not close with OK.
bool logInThroughWindow(LoginDialog &login, const char *code, const char *password)
{
    login.userBox()->setEditText(QString::fromUtf8(code));
    login.passwordBox()->setText(QString::fromUtf8(password));
    login.okButton()->click();
    return login.result() == QDialog::Accepted;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The sample statements run once the user has logged in (a server that
// requires the login refuses them before), failing lines skipped.
void expectSampleDataAfterLogin(ClientSession &session, const QString &folder)
{
    const QString demo = QDir(folder).filePath(QStringLiteral("demo.txt"));
    writeFile(demo, "insert into AppUser (ID, uCode, uName, uPassword, gID, gName) values (91, 'D1', '演示', '', '(1)', '')\n"
                    "\n"
                    "this is not a statement\n");
    {
        LoginDialog login(session);
        ASSERT_TRUE(login.prepare());
        EXPECT_TRUE(QFile::exists(demo)) << "not before the login";
        ASSERT_TRUE(logInThroughWindow(login, "SYS", ""));
    }
    EXPECT_FALSE(QFile::exists(demo));
    EXPECT_EQ(session.queries().queryValue(QStringLiteral("select uCode from AppUser where ID = 91")).toString(),
              QStringLiteral("D1"));

    // "System" exists now: a second demo.txt is not read.
    writeFile(demo, "delete from AppUser where ID = 91\n");
    LoginDialog again(session);
    ASSERT_TRUE(again.prepare());
    ASSERT_TRUE(logInThroughWindow(again, "SYS", ""));
    EXPECT_TRUE(QFile::exists(demo));
}

TEST_F(LoginTest, FirstRunLoadsTheSampleDataOnceAfterTheLogin)
{
    auto session = atLogin();
    expectSampleDataAfterLogin(*session, m_folder->path());
}

TEST_F(LoginTest, AnUnreadableSampleFileAbandonsTheStartUp)
{
    auto session = atLogin();
    // A folder where the file should be cannot be read as one.
    ASSERT_TRUE(QDir(m_folder->path()).mkdir(QStringLiteral("demo.txt")));
    LoginDialog login(*session);
    ASSERT_TRUE(login.prepare());
    MessageBoxWatcher boxes;
    boxes.expect();
    EXPECT_FALSE(logInThroughWindow(login, "SYS", ""));
    EXPECT_EQ(login.result(), QDialog::Rejected);
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("加载演示数据失败！"));
}

// A server as installed: RequireLogin=1.
class LoginRequiredTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<ServerProcess>();
        s_server->setRequireLogin(true);
        s_started = s_server->start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        if (!s_started) {
            if (!s_server->skipReason().isEmpty())
                GTEST_SKIP() << s_server->skipReason().toStdString();
            FAIL() << s_server->error().toStdString();
        }
        m_folder = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_folder->isValid());
        admin = loggedIn("SYS", "");
        ASSERT_TRUE(admin);
        admin->data().tryExecSql(QStringLiteral("delete from AppUser where ID in (90, 91)"));
        ASSERT_TRUE(admin->data().tryExecSql(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID, gName) "
                                                            "values (90, 'Abc', '测试员', 'Pw', '(1)', '系统管理员')")));
    }
    void TearDown() override
    {
        if (admin)
            admin->data().tryExecSql(QStringLiteral("delete from AppUser where ID in (90, 91)"));
    }

    // Connected (not logged in), account set 001 chosen, in a program folder
    // of its own.
    std::unique_ptr<ClientSession> atLogin()
    {
        auto folder = std::make_unique<QTemporaryDir>();
        common::IniFile(folder->filePath(QStringLiteral("SysConfig.ini")))
            .writeString(u"login", u"hostname", s_server->address().toString());
        auto session = std::make_unique<ClientSession>(folder->path());
        m_sessionFolders.push_back(std::move(folder));
        EXPECT_TRUE(connectToConfiguredServer(*session, nullptr));
        session->card().accountNo = QStringLiteral("001");
        return session;
    }

    // Account set 001 open and the user logged in; nullptr when refused.
    std::unique_ptr<ClientSession> loggedIn(const char *code, const char *password)
    {
        auto session = atLogin();
        const auto opened = session->data().connectAct(QStringLiteral("001"));
        const auto login = logIn(session->data().cn(), QString::fromUtf8(code), QString::fromUtf8(password));
        if (!opened || opened.value != 0 || !login.ok() || !login->loggedIn())
            return nullptr;
        return session;
    }

    static inline std::unique_ptr<ServerProcess> s_server;
    static inline bool s_started = false;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<std::unique_ptr<QTemporaryDir>> m_sessionFolders;
    std::unique_ptr<ClientSession> admin;
};

TEST_F(LoginRequiredTest, TheServerChecksCodeAndPassword)
{
    expectCodeIgnoresCaseAndPasswordIsExact([this] { return atLogin(); });
}

TEST_F(LoginRequiredTest, TheUserListHoldsNoPasswords)
{
    auto session = atLogin();
    LoginDialog login(*session);
    ASSERT_TRUE(login.shouldShow());
    DataSet *users = session->data().appUser();
    ASSERT_TRUE(users && users->isActive());
    EXPECT_EQ(users->fieldByName(u"uPassword"), nullptr);
    EXPECT_TRUE(users->locate(QStringLiteral("uCode"), {QStringLiteral("abc")}, LocateOption::CaseInsensitive));
}

TEST_F(LoginRequiredTest, FirstRunLoadsTheSampleDataOnceAfterTheLogin)
{
    auto session = atLogin();
    expectSampleDataAfterLogin(*session, session->programFolder());
}

// The chooser looks for a newer client before anyone has logged in, and the
// download works then too.
TEST_F(LoginRequiredTest, SelfUpdateWorksBeforeTheLogin)
{
    QTemporaryDir folder;
    const QString upload = folder.filePath(QStringLiteral("QvClient"));
    writeFile(upload, "#!/bin/sh\nexit 0\n");
    admin->card().versionText = QStringLiteral("V99.0");
    QString error;
    ASSERT_TRUE(SelfUpdate::upload(*admin, upload, &error)) << error.toStdString();

    auto session = atLogin();
    session->card().versionText = QStringLiteral("V9.9");
    EXPECT_EQ(SelfUpdate::newerVersionOnServer(*session), QStringLiteral("V99.0"));
    const QString program = folder.filePath(QStringLiteral("running/QvClient"));
    QDir(folder.path()).mkpath(QStringLiteral("running"));
    writeFile(program, "old");
    ASSERT_TRUE(SelfUpdate::install(*session, program, {}, nullptr, &error)) << error.toStdString();
    QFile installed(program);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), QByteArray("#!/bin/sh\nexit 0\n"));

    // Storing a client is refused to anybody but SYS.
    auto clerk = loggedIn("abc", "Pw");
    ASSERT_TRUE(clerk);
    EXPECT_FALSE(SelfUpdate::upload(*clerk, upload, &error));
    admin->data().runSql(admin->data().dataSet(u"AccountTemp"), QStringLiteral("delete from VersionInfor"), false);
}

} // namespace
} // namespace qv::client::test
