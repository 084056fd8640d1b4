// The account-set manager and the client upload against the real server.
#include "ShellServerFixture.h"

#include "client/core/shell/AccountSetManager.h"
#include "client/core/shell/Product.h"
#include "client/core/shell/SelfUpdate.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QFile>

namespace qv::client::test {
namespace {

// Uses ShellServerTest as it is: loggedInSession() and server() come from there.
class AccountSetTest : public ShellServerTest {};

// Replaces the box's text as typing does.
void type(QLineEdit *box, const QString &text)
{
    // Selecting everything and then sending Backspace clears the box through a key event, so the
    // line edit's own editing runs as it would for a person typing.
    box->setFocus();
    box->selectAll();
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(box, &erase);
    if (!text.isEmpty()) {
        // The whole text goes in one key event carrying Key_unknown. An empty text needs only the
        // clearing above.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(box, &key);
    }
}

// Returns the accept-role button of the first button box in the form, or nullptr when no button
// has that role.
QAbstractButton *okButton(QDialog &form)
{
    auto *buttons = form.findChild<QDialogButtonBox *>();
    for (QAbstractButton *b : buttons->buttons()) {
        if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return b;
    }
    return nullptr;
}

bool locate(DataSet *accounts, const QString &code)
{
    // Besides the result, locate moves the current row to the match, and later calls such as
    // rename and remove act on that row.
    return accounts->locate(QStringLiteral("AccountNo"), {code}, LocateOption::CaseInsensitive);
}

TEST_F(AccountSetTest, TheOpenAccountSetIsNeverDeleted)
{
    // A logged-in session has account set 001 open, which is why the manager refuses to delete it.
    auto session = loggedInSession();
    AccountSetManager manager(*session);
    ASSERT_TRUE(manager.load().ok);
    ASSERT_TRUE(locate(manager.accounts(), QStringLiteral("001")));
    // A picture for people to look at.
    manager.show();
    // The folder is created first because saving an image does not create missing directories.
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    EXPECT_TRUE(manager.grab().save(QStringLiteral(QV_SCREENSHOT_DIR "/account-set-manager.png")));

    // Refused before any question is asked: the one box is the error.
    MessageBoxWatcher boxes;
    // expect() announces that the next box is wanted. Boxes shown without it are counted by
    // unexpectedCount.
    boxes.expect();
    manager.deleteAccountSet();
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("删除帐套出错，帐套正在使用！"));
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(locate(manager.accounts(), QStringLiteral("001")));
    // The account set's database file is still on disk.
    EXPECT_TRUE(QFile::exists(server().accountDatabase()));
}

TEST_F(AccountSetTest, CreateRenameAndDeleteThroughTheServer)
{
    auto session = loggedInSession();
    AccountSetManager manager(*session);
    ASSERT_TRUE(manager.load().ok);
    MessageBoxWatcher boxes;

    // The server creates data/T7/QvData.mdb under its program folder for the new code.
    ASSERT_TRUE(manager.createAccountSet(QStringLiteral("T7"), QStringLiteral("七号帐套"), QStringLiteral("七号公司")));
    ASSERT_TRUE(locate(manager.accounts(), QStringLiteral("T7")));
    EXPECT_EQ(manager.accounts()->fieldByName(u"CompanyName")->asString(), QStringLiteral("七号公司"));
    EXPECT_TRUE(QFile::exists(server().programFolder() + QStringLiteral("/data/T7/QvData.mdb")));

    // The same code again is refused by the server.
    boxes.expect();
    // A duplicate code is refused by the server and shows a single error box.
    EXPECT_FALSE(manager.createAccountSet(QStringLiteral("T7"), QStringLiteral("重复"), QString()));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("新建帐套出错！"));

    // Rename acts on the current row, so T7 is made current first.
    ASSERT_TRUE(locate(manager.accounts(), QStringLiteral("T7")));
    ASSERT_TRUE(manager.renameCurrentAccountSet(QStringLiteral("改过的名字")));
    ASSERT_TRUE(locate(manager.accounts(), QStringLiteral("T7")));
    EXPECT_EQ(manager.accounts()->fieldByName(u"AccountName")->asString(), QStringLiteral("改过的名字"));

    // The rename form: its one box is declared bound to the row's name.
    {
        // createRenameForm returns a dialog the caller owns, and the unique_ptr deletes it.
        std::unique_ptr<QDialog> form(manager.createRenameForm());
        ASSERT_TRUE(form);
        auto *box = form->findChild<QLineEdit *>(QStringLiteral("edtAccountName"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("改过的名字"));
        type(box, QString()); // an empty name is refused, the form stays
        boxes.expect();
        okButton(*form)->click();
        // The watcher keeps every box seen so far: index 0 is the duplicate-code error, so the
        // empty-name refusal is at index 1.
        EXPECT_EQ(boxes.texts().value(1), QStringLiteral("帐套名称不能为空"));
        type(box, QStringLiteral("第三个名字"));
        okButton(*form)->click();
        EXPECT_EQ(form->result(), QDialog::Accepted);
    }
    ASSERT_TRUE(locate(manager.accounts(), QStringLiteral("T7")));
    EXPECT_EQ(manager.accounts()->fieldByName(u"AccountName")->asString(), QStringLiteral("第三个名字"));
    {
        std::unique_ptr<QDialog> form(manager.createRenameForm());
        type(form->findChild<QLineEdit *>(QStringLiteral("edtAccountName")), QStringLiteral("不要了"));
        // Rejecting cancels the edit, so the row keeps its name and the dataset leaves edit state.
        form->reject();
        EXPECT_EQ(manager.accounts()->fieldByName(u"AccountName")->asString(), QStringLiteral("第三个名字"))
            << "cancelling leaves the row as it was";
        EXPECT_FALSE(manager.accounts()->isEditing());
    }

    // Not confirmed: nothing happens.
    EXPECT_FALSE(manager.removeCurrentAccountSet(false));
    EXPECT_TRUE(locate(manager.accounts(), QStringLiteral("T7")));
    EXPECT_TRUE(manager.removeCurrentAccountSet(true));
    EXPECT_FALSE(locate(manager.accounts(), QStringLiteral("T7")));
    // Removing the account set also deletes its database file on the server.
    EXPECT_FALSE(QFile::exists(server().programFolder() + QStringLiteral("/data/T7/QvData.mdb")));
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_F(AccountSetTest, ACodeOfOtherThanLettersOrDigitsNeverReachesTheServer)
{
    auto session = loggedInSession();
    AccountSetManager manager(*session);
    ASSERT_TRUE(manager.load().ok);
    const int before = manager.accounts()->recordCount();
    MessageBoxWatcher boxes;
    // The code names the account set's folder on the server.
    for (const char *code : {"../x", "a/b", "T 1", "T-1", "帐套", "T7;"}) {
        boxes.clear();
        boxes.expect();
        EXPECT_FALSE(manager.createAccountSet(QString::fromUtf8(code), QStringLiteral("名称"), QString())) << code;
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("帐套代码只能是字母或数字！")}) << code;
    }
    // The set is reloaded from the server, so the unchanged count proves no row was created.
    ASSERT_TRUE(manager.load().ok);
    EXPECT_EQ(manager.accounts()->recordCount(), before);
    EXPECT_FALSE(QFile::exists(server().programFolder() + QStringLiteral("/x")));
    // ASCII letters and digits pass in any order, including a leading digit.
    EXPECT_TRUE(isValidAccountCode(u"T7") && isValidAccountCode(u"007a"));
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_F(AccountSetTest, ANewerUploadIsFoundByOlderClientsOnly)
{
    auto uploader = loggedInSession();
    // The temporary folder and the filler program in it are removed when the test ends.
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("QvClient"));
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(200000, 'x'));
    file.close();

    // The upload is stored under the version text on the session's card.
    uploader->card().versionText = QStringLiteral("V10.0");
    QString error;
    ASSERT_TRUE(SelfUpdate::upload(*uploader, program, &error)) << error.toStdString();
    // A second upload replaces the first rather than adding a row.
    ASSERT_TRUE(SelfUpdate::upload(*uploader, program, &error)) << error.toStdString();

    struct Case {
        const char *running;
        const char *found;
    };
    // V9.9 sees V10.0 as newer although "V10.0" < "V9.9" as text.
    for (const Case &c : {Case{"V9.9", "V10.0"}, Case{"V10.0", ""}, Case{"V10.1", ""}, Case{"V1.0", "V10.0"}}) {
        auto client = loggedInSession();
        client->card().versionText = QString::fromLatin1(c.running);
        EXPECT_EQ(SelfUpdate::newerVersionOnServer(*client), QString::fromLatin1(c.found)) << c.running;
    }

    // Only one row is stored for the product.
    DataSet *registry = uploader->data().dataSet(u"AccountTemp");
    ASSERT_TRUE(uploader->data().runSql(
        registry, QStringLiteral("select count(*) from VersionInfor where sName='") + productKey() + QLatin1Char('\''),
        true));
    EXPECT_EQ(registry->field(0)->asInteger(), 1);
    registry->close();
    // Every upload row is removed so that later tests and runs start without one.
    uploader->data().runSql(registry, QStringLiteral("delete from VersionInfor"), false);
}

} // namespace
} // namespace qv::client::test
