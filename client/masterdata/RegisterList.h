// The list window of a register (TfrmComJbzl): a grid over one dataset, the
// search box "请输入编号\名称\助记码查找：", an optional category tree on the
// left, the toolbar of the register actions, totals, print, export, and the
// selection mode in which a caller picks a record.
//
// A register is a configuration: its caption, dataset, columns, the query for
// the search box and for a tree node, the delete-guard kind and its edit
// dialog (createEditor).
#pragma once

#include "client/core/forms/FormWindow.h"
#include "client/masterdata/NodeTree.h"
#include "client/masterdata/SearchDialogs.h"

#include <QPointer>
#include <QStandardItemModel>

#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeView;

namespace qv::client {

class ClientSession;
class DbGrid;
class RegisterEditor;

struct ListColumn {
    ListColumn(QString fieldName, QString titleText, bool shown = true)
        : field(std::move(fieldName))
        , title(std::move(titleText))
        , visible(shown)
    {
    }
    QString field;
    QString title;
    bool visible = true;
};

class RegisterList : public FormWindow {
    Q_OBJECT

public:
    RegisterList(const QString &kind, ClientSession &session, QWidget *parent = nullptr);
    ~RegisterList() override;

    // --- configuration -----------------------------------------------------------
    void setDataSet(DataSet *dataSet) { m_dataSet = dataSet; }
    void setColumns(const QList<ListColumn> &columns) { m_columns = columns; }
    void setTableName(const QString &table) { m_tableName = table; }
    void setDeleteGuardKind(const QString &kind) { m_guardKind = kind; }
    void setTotalFields(const QString &fields) { m_totalFields = fields; }
    void setSearchVisible(bool on);
    // The category tree on the left, over a dataset of its own.
    void setTree(const QString &provider, const QString &sql, const TreeSource &source);
    // A caller picks a record: "选中退出" and "取消退出".
    void setSelectMode(bool on);
    // An entry of the "其他" button's menu; the button shows once it has one.
    QAction *addOtherAction(const QString &caption, std::function<void()> run);
    QMenu *otherMenu() const { return m_otherMenu; }
    // The function object whose operation rights enable the toolbar ("mnuCk").
    void setRightsObject(const QString &objectName) { m_rightsObject = objectName; }

    LoadResult load() override;

    // --- operations (the actions run these) ----------------------------------------
    // Re-reads the dataset with the register's query for the search box.
    bool openDataSet();
    // Lists the records of a tree node (the top node: every record).
    bool openTreeNode(const QString &key);
    void loadEditForm(QChar mode);
    // The register's dialog in a mode, loaded and not yet shown (nullptr: the
    // register has none, or it could not load; the reason was shown).
    std::unique_ptr<RegisterEditor> openEditor(QChar mode);
    bool deleteRecord();
    QString totalsText();
    void choose();

    // --- results of selection mode ----------------------------------------------------
    bool isChosen() const { return m_chosen; }
    const QString &chosenId() const { return m_chosenId; }
    const QString &chosenCode() const { return m_chosenCode; }
    const QString &chosenName() const { return m_chosenName; }

    DataSet *dataSet() const { return m_dataSet; }
    DbGrid *grid() const { return m_grid; }
    QLineEdit *searchBox() const { return m_search; }
    QTreeView *treeView() const { return m_treeView; }
    QStandardItemModel &treeModel() { return m_treeModel; }
    ClientSession &session() const { return m_session; }
    QToolBar *toolBar() const { return m_toolBar; }

protected:
    DataSet *mainDataSet() const override { return m_dataSet; }
    void closeEvent(QCloseEvent *event) override;
    // On the grid: Delete deletes, Left and Right scroll by a column.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The statement for the search box's text.
    virtual QString searchQuery(const QString &text) const = 0;
    // The statement for a tree node: the keys of the node and those below it,
    // empty for the top node. Without a tree it is never asked.
    virtual QString treeNodeQuery(const QStringList &keys) const
    {
        (void)keys;
        return searchQuery(QString());
    }
    // The register's edit dialog for the shared dataset; nullptr: none.
    virtual RegisterEditor *createEditor() { return nullptr; }
    // Checks before the generic delete (DeleteGuard); false stops it.
    virtual bool mayDelete();
    // Copies the chosen record into the results (ID, BH, MC by default).
    virtual void takeChoice();
    // Reads the category tree again.
    void loadTree();

private:
    void buildActions();
    void buildLayout();
    void treeClicked(const QModelIndex &index);
    void printGrid();
    void exportExcel();
    void exportSql();
    bool runQuery(const QString &sql);

    ClientSession &m_session;
    QString m_rightsObject;
    QPointer<DataSet> m_dataSet;
    QList<ListColumn> m_columns;
    QString m_tableName;
    QString m_guardKind;
    QString m_totalFields;
    bool m_selectMode = false;
    bool m_chosen = false;
    QString m_chosenId;
    QString m_chosenCode;
    QString m_chosenName;

    QToolBar *m_toolBar = nullptr;
    QAction *m_otherButton = nullptr;
    QMenu *m_otherMenu = nullptr;
    QWidget *m_searchBar = nullptr;
    QLineEdit *m_search = nullptr;
    QSplitter *m_splitter = nullptr;
    QTreeView *m_treeView = nullptr;
    DbGrid *m_grid = nullptr;
    QStandardItemModel m_treeModel;
    std::unique_ptr<DataSet> m_treeDataSet;
    QString m_treeSql;
    TreeSource m_treeSource;
    FindOptions m_lastFind;
};

} // namespace qv::client
