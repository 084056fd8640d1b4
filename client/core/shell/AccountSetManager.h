// "帐套管理": the account sets of the server, created, renamed and deleted.
// The server creates an account set from its template and registers it, and
// deletes one only when no client has it open; the account set this client
// works in is never offered for deletion.
//
// Window kind TfrmZTManager. Laid out in AccountSetManager.ui and
// AccountForm.ui; its commands are rows of the action table.
#pragma once

#include "client/core/forms/FormWindow.h"

#include <memory>

class QMenu;

namespace Ui {
class AccountSetManager;
}

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

inline constexpr const char *kAccountInUseMessage = "删除帐套出错，帐套正在使用！";
// The code becomes the account set's folder name on the server.
inline constexpr const char *kAccountCodeMessage = "帐套代码只能是字母或数字！";

// Letters A-Z, a-z and digits only: safe as a folder name everywhere.
bool isValidAccountCode(QStringView code);

class AccountSetManager : public FormWindow {
    Q_OBJECT

public:
    explicit AccountSetManager(ClientSession &session, QWidget *parent = nullptr);
    ~AccountSetManager() override;

    // Reads the account sets of the registry.
    LoadResult load() override;

    DataSet *accounts() const { return m_accounts.get(); }
    DbGrid *grid() const;
    QMenu *contextMenu() const { return m_menu; }

    // The three commands of the context menu (they ask, then act).
    void newAccountSet();
    void deleteAccountSet();
    void renameAccountSet();

    // What the commands do once the user has answered: false with the
    // message shown when refused or failed.
    bool createAccountSet(const QString &code, const QString &name, const QString &company);
    bool removeCurrentAccountSet(bool confirmed);
    bool renameCurrentAccountSet(const QString &name);

    // "修改帐套": one box bound to AccountName of the current row. Accepting
    // it saves the name through the server; rejecting it cancels the edit.
    // The caller shows it (renameAccountSet() runs it modally).
    QDialog *createRenameForm();

protected:
    DataSet *mainDataSet() const override { return m_accounts.get(); }

private:
    bool reload(const QString &keepCode = QString());
    void showColumns();

    ClientSession &m_session;
    std::unique_ptr<Ui::AccountSetManager> m_ui;
    std::unique_ptr<DataSet> m_accounts;
    QMenu *m_menu;
};

} // namespace qv::client
