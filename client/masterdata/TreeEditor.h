// The tree editor of a self-referencing register (TTreeModelFrm): the rows as
// a tree on the left, as a grid ("列表") and as fields ("详细资料") on the
// right, edited in place. The tree and the grid follow each other; a record is
// saved by itself (post and apply), a node with children is never deleted,
// and a record never takes itself or a node below it as its parent.
//
// A register is a configuration (TreeSpec) and, where it differs, a few
// virtual operations.
#pragma once

#include "client/core/forms/FormWindow.h"
#include "client/masterdata/FieldForm.h"
#include "client/masterdata/NodeTree.h"
#include "client/masterdata/RegisterList.h"
#include "client/masterdata/SearchDialogs.h"

#include <QStandardItemModel>

#include <memory>

class QTabWidget;
class QTreeView;
class QToolBar;

namespace qv::client {

class ClientSession;
class DbGrid;

struct TreeSpec {
    QString table;        // numbering and export: "dq", "bm", "pub_ItemType"
    QString provider;     // "pDq"
    QString sql;          // empty: the provider's own statement
    TreeSource tree;      // key, parent and shown field, top caption
    QString codeField;    // the code the user types (ID, or TypeCode)
    QString nameField;    // MC or TypeName
    QString parentNameField = QStringLiteral("ParentName");
    QList<ListColumn> columns;
    QList<FieldSpec> fields; // the detail page
    QString guardKind;       // DeleteGuard kind; empty: none
    QString takenMessage;    // the code is taken
    QString pickerKind;      // parent picker: "Dq", "Depart", "ItemType"
    bool rootProtected = true; // the record with key 1 is the root
};

class TreeEditor : public FormWindow {
    Q_OBJECT

public:
    TreeEditor(const QString &kind, ClientSession &session, TreeSpec spec, QWidget *parent = nullptr);
    ~TreeEditor() override;

    void setSelectMode(bool on);
    // The function object whose operation rights enable the toolbar ("mnuCk").
    void setRightsObject(const QString &objectName) { m_rightsObject = objectName; }
    LoadResult load() override;

    // --- operations -----------------------------------------------------------
    bool addRecord();
    bool saveRecord();
    void cancelRecord();
    bool deleteRecord();
    void showDetail();
    bool selectNode(const QString &key);
    bool moveRecord(int step);
    // Chooses the parent of the record being edited; false when refused.
    bool chooseParent(const QString &key, const QString &text);
    void choose();

    bool isChosen() const { return m_chosen; }
    const QString &chosenId() const { return m_chosenId; }
    const QString &chosenName() const { return m_chosenName; }

    DataSet &dataSet() const { return *m_dataSet; }
    QStandardItemModel &treeModel() { return m_treeModel; }
    QTreeView *treeView() const { return m_treeView; }
    QTabWidget *pages() const { return m_pages; }
    QWidget *control(const QString &field) const { return m_form->control(field); }
    const TreeSpec &spec() const { return m_spec; }
    ClientSession &session() const { return m_session; }

protected:
    DataSet *mainDataSet() const override { return m_dataSet.get(); }
    ActionState actionState() const override;
    void closeEvent(QCloseEvent *event) override;

    // Checks before the post; the base asks for the code and the name and
    // refuses a code another record has.
    virtual bool checkRecord();
    // Whether "新增" may start under the selected node / "删除" may remove
    // the record; a refusal has told the user why.
    virtual bool mayAdd() { return true; }
    virtual bool mayDelete(const QString &key)
    {
        (void)key;
        return true;
    }
    // How deep a node sits below the first record level (0 for a record
    // under the top node, -1 for the top node itself).
    int nodeLevel(const QModelIndex &index) const;

private:
    void buildActions();
    void buildLayout();
    void reloadTree(const QString &currentKey);
    void nodeChosen(const QModelIndex &index);
    void syncTreeToRow();
    bool requireField(const QString &field);
    bool apply();
    bool parentPicker();

    ClientSession &m_session;
    QString m_rightsObject;
    TreeSpec m_spec;
    std::unique_ptr<DataSet> m_dataSet;
    QStandardItemModel m_treeModel;
    QToolBar *m_toolBar = nullptr;
    QTreeView *m_treeView = nullptr;
    QTabWidget *m_pages = nullptr;
    DbGrid *m_grid = nullptr;
    QTabWidget *m_detail = nullptr;
    std::unique_ptr<FieldForm> m_form;
    QVariant m_rememberedKey; // the key the record had before this edit
    bool m_selectMode = false;
    bool m_chosen = false;
    bool m_syncing = false;
    QString m_chosenId;
    QString m_chosenName;
    FindOptions m_lastFind;
};

} // namespace qv::client
