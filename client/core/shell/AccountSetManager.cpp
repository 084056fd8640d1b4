#include "client/core/shell/AccountSetManager.h"

#include "client/core/forms/EnterMovesFocus.h"
#include "client/core/forms/StandardActions.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/core/forms/FieldBinding.h"
#include "ui_AccountForm.h"
#include "ui_AccountRenameForm.h"
#include "ui_AccountSetManager.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace qv::client {

bool isValidAccountCode(QStringView code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code) {
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

namespace {

void showError(QWidget *parent, const QString &message, const QString &detail)
{
    QMessageBox box(QMessageBox::Critical, QString(), message, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

// "新建帐套" and "修改帐套": the name (and the code) required, the code letters
// or digits.
class AccountForm : public QDialog {
public:
    AccountForm(bool create, const QString &name, QWidget *parent)
        : QDialog(parent)
        , m_create(create)
    {
        m_ui.setupUi(this);
        setWindowTitle(create ? QStringLiteral("新建帐套") : QStringLiteral("修改帐套"));
        for (QWidget *w : {static_cast<QWidget *>(m_ui.lblCode), static_cast<QWidget *>(m_ui.edtAccountNo),
                           static_cast<QWidget *>(m_ui.lblCodeHint), static_cast<QWidget *>(m_ui.lblCompany),
                           static_cast<QWidget *>(m_ui.edtCompanyName)})
            w->setVisible(create);
        m_ui.edtAccountName->setText(name);
        m_ui.buttons->addButton(create ? QStringLiteral("创建") : QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        m_ui.buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        connect(m_ui.buttons, &QDialogButtonBox::accepted, this, &AccountForm::check);
        connect(m_ui.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        installEnterMovesFocus(this);
    }

    QString code() const { return m_create ? m_ui.edtAccountNo->text().trimmed() : QString(); }
    QString name() const { return m_ui.edtAccountName->text().trimmed(); }
    QString company() const { return m_create ? m_ui.edtCompanyName->text().trimmed() : QString(); }

private:
    void refuse(const QString &message, QLineEdit *box)
    {
        QMessageBox::information(this, QString(), message);
        box->setFocus();
    }

    void check()
    {
        if (m_create && code().isEmpty())
            return refuse(QStringLiteral("帐套代码不能为空"), m_ui.edtAccountNo);
        if (m_create && !isValidAccountCode(code()))
            return refuse(QString::fromUtf8(kAccountCodeMessage), m_ui.edtAccountNo);
        if (name().isEmpty())
            return refuse(QStringLiteral("帐套名称不能为空"), m_ui.edtAccountName);
        accept();
    }

    Ui::AccountForm m_ui;
    bool m_create;
};

// "修改帐套": the name box is bound to the row, declared in the .ui.
class AccountRenameForm : public QDialog {
public:
    AccountRenameForm(DataSet &accounts, std::function<bool()> save, QWidget *parent)
        : QDialog(parent)
        , m_accounts(accounts)
        , m_save(std::move(save))
    {
        m_ui.setupUi(this);
        m_ui.buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
        m_ui.buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        connect(m_ui.buttons, &QDialogButtonBox::accepted, this, &AccountRenameForm::check);
        connect(m_ui.buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        bindFields(this, &accounts);
        installEnterMovesFocus(this);
    }

    DbLineEdit *nameBox() const { return m_ui.edtAccountName; }

    void done(int result) override
    {
        // Leaving without saving leaves the row as it was.
        if (result != QDialog::Accepted && m_accounts.isEditing())
            m_accounts.cancel();
        QDialog::done(result);
    }

private:
    void check()
    {
        m_ui.edtAccountName->accept();
        if (!firstMissingField(m_accounts, FieldNames(u"AccountName")).isEmpty()) {
            QMessageBox::information(this, QString(), QStringLiteral("帐套名称不能为空"));
            m_ui.edtAccountName->setFocus();
            return;
        }
        if (m_save())
            accept();
    }

    DataSet &m_accounts;
    std::function<bool()> m_save;
    Ui::AccountRenameForm m_ui;
};

} // namespace

AccountSetManager::AccountSetManager(ClientSession &session, QWidget *parent)
    : FormWindow(QStringLiteral("TfrmZTManager"), parent)
    , m_session(session)
    , m_ui(std::make_unique<Ui::AccountSetManager>())
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frmZTManager"));
    m_ui->gridAccounts->setReadOnly(true);

    const auto rows = [](const ActionState &s, const ObjectRights &, WindowMode) { return !s.empty; };
    actions().add({
        {QStringLiteral("aNew"), QStringLiteral("新建帐套..."), {}, Right::None, {}, [this] { newAccountSet(); }},
        {QStringLiteral("aDelete"), QStringLiteral("删除帐套...."), {}, Right::None, rows, [this] { deleteAccountSet(); }},
        {QStringLiteral("aRename"), QStringLiteral("修改帐套名称...."), {}, Right::None, rows,
         [this] { renameAccountSet(); }},
    });
    m_menu = new QMenu(this);
    m_menu->addActions(actions().actions());
    m_ui->gridAccounts->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->gridAccounts->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        updateActions();
        m_menu->exec(m_ui->gridAccounts->view()->viewport()->mapToGlobal(at));
    });
    connect(m_ui->btnClose, &QPushButton::clicked, this, &QDialog::accept);

    // Built here, read in load(): no server call while building.
    m_accounts = session.data().createDataSet(QStringLiteral("dspAccounts"), QStringLiteral("dspAccounts"));
    adoptDataSet(*m_accounts);
    installEnterMovesFocus(this);
}

AccountSetManager::~AccountSetManager() = default;

DbGrid *AccountSetManager::grid() const
{
    return m_ui->gridAccounts;
}

LoadResult AccountSetManager::load()
{
    m_accounts->close();
    if (!m_accounts->open())
        return LoadResult::failure(m_accounts->lastError().toString());
    m_accounts->fetchAll();
    showColumns();
    m_accounts->first();
    updateActions();
    if (!m_accounts->isEmpty())
        m_ui->gridAccounts->view()->setFocus();
    return LoadResult::success();
}

void AccountSetManager::showColumns()
{
    DbGrid *g = m_ui->gridAccounts;
    if (g->dataSet() == m_accounts.get())
        return;
    g->setDataSet(m_accounts.get());
    g->setColumns({QStringLiteral("AccountNo"), QStringLiteral("AccountName")});
    g->setColumnTitle(QStringLiteral("AccountNo"), QStringLiteral("帐套编码"));
    g->setColumnTitle(QStringLiteral("AccountName"), QStringLiteral("帐套名称"));
    g->setColumnWidth(QStringLiteral("AccountNo"), 110);
    g->setColumnWidth(QStringLiteral("AccountName"), 260);
}

bool AccountSetManager::reload(const QString &keepCode)
{
    const LoadResult loaded = load();
    if (!loaded) {
        showError(this, loaded.message, QString());
        return false;
    }
    if (!keepCode.isEmpty())
        m_accounts->locate(QStringLiteral("AccountNo"), {keepCode}, LocateOption::CaseInsensitive);
    return true;
}

void AccountSetManager::newAccountSet()
{
    AccountForm form(true, QString(), this);
    if (form.exec() == QDialog::Accepted)
        createAccountSet(form.code(), form.name(), form.company());
}

bool AccountSetManager::createAccountSet(const QString &code, const QString &name, const QString &company)
{
    // Checked here as well as in the form: the code names a folder on the server.
    if (!isValidAccountCode(code.trimmed())) {
        QMessageBox::information(this, QString(), QString::fromUtf8(kAccountCodeMessage));
        return false;
    }
    const DataResult<bool> created = m_session.data().createAccountSet(code.trimmed(), name, company);
    if (!created) {
        showError(this, QStringLiteral("新建帐套出错！"), created.error);
        reload();
        return false;
    }
    reload(code.trimmed());
    return true;
}

void AccountSetManager::deleteAccountSet()
{
    if (!m_accounts->isActive() || m_accounts->isEmpty())
        return;
    const QString code = m_accounts->fieldByName(u"AccountNo")->asString();
    if (code.compare(m_session.card().accountNo, Qt::CaseInsensitive) == 0) {
        removeCurrentAccountSet(false);
        return;
    }
    const QString name = m_accounts->fieldByName(u"AccountName")->asString();
    const auto answer = QMessageBox::question(this, QStringLiteral("提醒"),
                                              QStringLiteral("真的要删除<") + name + QStringLiteral(">帐套吗？"),
                                              QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    removeCurrentAccountSet(answer == QMessageBox::Ok);
}

bool AccountSetManager::removeCurrentAccountSet(bool confirmed)
{
    if (!m_accounts->isActive() || m_accounts->isEmpty())
        return false;
    const QString code = m_accounts->fieldByName(u"AccountNo")->asString();
    // The account set in use is refused before anything is asked.
    if (code.compare(m_session.card().accountNo, Qt::CaseInsensitive) == 0) {
        QMessageBox::critical(this, QStringLiteral("错误"), QString::fromUtf8(kAccountInUseMessage));
        return false;
    }
    if (!confirmed)
        return false;
    const DataResult<bool> removed = m_session.data().deleteAccountSet(code);
    if (!removed) {
        showError(this, QStringLiteral("删除帐套出错！"), removed.error);
        return false;
    }
    reload();
    return true;
}

void AccountSetManager::renameAccountSet()
{
    std::unique_ptr<QDialog> form(createRenameForm());
    if (form)
        form->exec();
}

QDialog *AccountSetManager::createRenameForm()
{
    if (!m_accounts->isActive() || m_accounts->isEmpty())
        return nullptr;
    const auto save = [this] {
        return renameCurrentAccountSet(m_accounts->fieldByName(u"AccountName")->asString());
    };
    return new AccountRenameForm(*m_accounts, save, this);
}

bool AccountSetManager::renameCurrentAccountSet(const QString &name)
{
    if (name.trimmed().isEmpty()) {
        QMessageBox::information(this, QString(), QStringLiteral("帐套名称不能为空"));
        return false;
    }
    const QString code = m_accounts->fieldByName(u"AccountNo")->asString();
    const bool ok = m_accounts->edit() && m_accounts->fieldByName(u"AccountName")->setValue(name.trimmed())
                    && m_accounts->post() && m_accounts->applyUpdates(-1) == 0;
    if (!ok) {
        showError(this, m_accounts->lastError().toString(), QString());
        m_accounts->cancel();
        m_accounts->cancelUpdates();
        return false;
    }
    if (code.compare(m_session.card().accountNo, Qt::CaseInsensitive) == 0)
        m_session.card().accountName = name.trimmed();
    reload(code);
    return true;
}

} // namespace qv::client
