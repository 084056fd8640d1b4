/*
 * Runs the login window and the first-run sample load. The constructor opens the account set on
 * the server and fills the user list. prepare() runs before the window shows; it creates the
 * folders, notes a first run and puts the remembered code in place. confirm() has the server check
 * the code and password, runs the sample statements once on a first run, loads the company
 * settings and only then writes the user into the session. done() runs on every way out: it saves
 * the typed code and closes the user query.
 */
#include "client/core/shell/LoginDialog.h"

#include "client/core/shell/ClientSession.h"
#include "client/core/net/UserLogin.h"
#include "client/core/shell/FrmQvBase.h"
#include "client/core/views/DataSetModel.h"
#include "common/GbkText.h"
#include "common/Paths.h"

#include <QComboBox>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringDecoder>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::client {

namespace {

// The file may come from the old programs in code page 936.
std::optional<QString> decodeText(const QByteArray &bytes)
{
    // Tries UTF-8 first. If any byte sequence is not valid UTF-8, the bytes are decoded again as
    // GBK.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return common::fromGbk(bytes);
}

} // namespace

bool loadSampleData(ClientSession &session)
{
    const QString path = common::joinPath(session.programFolder(), u"demo.txt");
    // A missing file counts as success: there is simply nothing to load.
    if (!QFileInfo::exists(path))
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const std::optional<QString> text = decodeText(file.readAll());
    file.close();
    if (!text)
        return false;
    // Accepts CRLF, LF and lone CR line ends, so the same file works whichever way it was saved.
    // Each line is one statement.
    const QStringList lines = text->split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The result is ignored: a statement that fails does not stop the lines after it.
        session.data().tryExecSql(line);
    }
    // The file is deleted once its lines have run, so the next start does not load it again.
    QFile::remove(path);
    return true;
}

LoginDialog::LoginDialog(ClientSession &session, QWidget *parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));
    setFixedSize(340, 190);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("用户代码:"), this), 0, 0);
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("cbUserCode"));
    m_user->setEditable(true);
    // Codes typed into the box are not added to the list; the list holds only the codes the server
    // returned.
    m_user->setInsertPolicy(QComboBox::NoInsert);
    form->addWidget(m_user, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登录密码:"), this), 1, 0);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addWidget(m_password, 1, 1);
    auto *hint = new QLabel(QStringLiteral("初始密码为空\n直接确定即可"), this);
    hint->setStyleSheet(QStringLiteral("color: #7a4b00;"));
    form->addWidget(hint, 2, 1);
    form->setColumnStretch(1, 1);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &LoginDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_user, &QComboBox::editTextChanged, this, &LoginDialog::updateOk);
    installEnterMovesFocus(this);

    // The account set must open with a zero result. When it does not, all controls stay disabled
    // and m_shouldShow stays false, so the caller does not show the window.
    const DataResult<qint64> opened = session.data().connectAct(session.card().accountNo, session.card().databaseKind);
    if (!opened || opened.value != 0) {
        m_user->setEnabled(false);
        m_password->setEnabled(false);
        m_ok->setEnabled(false);
        return;
    }
    m_users = session.data().appUser();
    // Codes and names only: passwords stay on the server, which checks them.
    if (!m_users || !session.data().runSql(m_users, QStringLiteral("select ID, uCode, uName from AppUser"), true)) {
        QMessageBox::critical(parent, QString(), session.data().lastError());
        m_ok->setEnabled(false);
        return;
    }
    // Every row is fetched now, because the query is closed again in done().
    m_users->fetchAll();
    m_userModel = new DataSetModel(this);
    m_userModel->setDataSet(m_users);
    m_userModel->setColumns({QStringLiteral("uCode"), QStringLiteral("uName")});
    m_userModel->setHeaderData(0, Qt::Horizontal, QStringLiteral("用户代码"));
    m_userModel->setHeaderData(1, Qt::Horizontal, QStringLiteral("用户名称"));
    // The drop-down is a two-column table showing code and name. Column 0 of the model stays the
    // edit text, so picking a row puts its code in the box.
    auto *list = new QTableView(m_user);
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->horizontalHeader()->setStretchLastSection(true);
    m_user->setModel(m_userModel);
    m_user->setView(list);
    m_user->setModelColumn(0);
    m_user->view()->setMinimumWidth(260);
    // Reached only when the account set opened and the user query ran.
    m_shouldShow = true;
}

LoginDialog::~LoginDialog() = default;

bool LoginDialog::prepare()
{
    QDir program(m_session.programFolder());
    // A program folder without "System" marks a first run.
    if (!program.exists(QStringLiteral("System"))) {
        program.mkpath(QStringLiteral("System"));
        // The statements run once the user has logged in: before that the
        // server refuses them.
        m_loadSampleData = true;
    }
    program.mkpath(QStringLiteral("Reports"));
    m_session.global().workstation = computerName();

    QString code = m_session.settings().user();
    // With no remembered code, the box starts at "SYS".
    if (code.isEmpty())
        code = QStringLiteral("SYS");
    m_user->setEditText(code);
    // Sets the OK button's state for the code just placed, in case the text-change signal did not
    // change it.
    updateOk();
    m_session.rights().showPendingAtStart = m_session.settings().showPendingAtStart();
    return true;
}

void LoginDialog::updateOk()
{
    // OK needs both an opened account set and a non-empty code.
    m_ok->setEnabled(m_shouldShow && !m_user->currentText().isEmpty());
}

void LoginDialog::confirm()
{
    // The server finds the code without regard to case and compares the
    // password exactly, and binds this connection to the user.
    TData &data = m_session.data();
    const auto login = logIn(data.cn(), m_user->currentText(), m_password->text());
    // A failed call (no answer or a broken reply) is shown as the transport reported it. A refused
    // login is handled separately below.
    if (!login.ok()) {
        QMessageBox::critical(this, QStringLiteral("系统登录"), login.error.text);
        return;
    }
    if (!login->loggedIn()) {
        const bool unknown = login->status == protocol::LoginStatus::UnknownUser;
        QMessageBox::critical(this, QStringLiteral("系统登录"),
                              QString::fromUtf8(unknown ? kUnknownUserMessage : kWrongPasswordMessage));
        // The focus goes to the field at fault: the code box for an unknown user, the password box
        // for a wrong password.
        if (unknown)
            m_user->setFocus();
        else
            m_password->setFocus();
        return;
    }
    if (m_loadSampleData) {
        // The flag is cleared before loading, so a later confirm never runs the statements twice.
        m_loadSampleData = false;
        if (!loadSampleData(m_session)) {
            QMessageBox::critical(this, QString(), QString::fromUtf8(kDemoLoadFailedMessage));
            // A failed sample load ends the login with a reject, not a retry.
            reject();
            return;
        }
    }
    // The company settings are loaded before anything is written to the session. If they fail, the
    // user is not recorded and the window stays open for another try.
    const DataResult<bool> company = m_session.rights().loadCompanySettings(data);
    if (!company) {
        QMessageBox::critical(this, QString(), company.error);
        return;
    }
    TGlobal &global = m_session.global();
    global.userId = login->userId;
    global.userCode = login->uCode;
    global.userName = login->uName;
    global.password = m_password->text(); // equal to the stored one: the server said so
    global.groupList = login->gID;
    global.shareUserWithRights();
    accept();
}

void LoginDialog::done(int result)
{
    // done() is the single exit for accept, reject and closing the window, so the typed code is
    // saved in every case.
    m_session.settings().setUser(m_user->currentText());
    if (m_users) {
        // The combo box is given an empty model before the data set closes, so it never shows a
        // closed query. Setting m_users to null keeps a second done() from closing it again.
        m_user->setModel(new QStandardItemModel(m_user));
        m_users->close();
        m_users = nullptr;
    }
    QDialog::done(result);
}

} // namespace qv::client
