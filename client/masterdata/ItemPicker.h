// The item picker of the documents (TfrmSelectItem, "选择货品"): the
// category tree, the 物料 / 成品 / 显示全部货品 boxes, the search box, the
// enabled items of the chosen category, and the stock of the current item in
// each warehouse the user may see. It writes the chosen items' codes into the
// document's lines ("添加到单据", "全添到单据", "选中退出") or, in result mode,
// hands the chosen item back to the caller.
#pragma once

#include "client/masterdata/NodeTree.h"
#include "client/masterdata/PickerEditing.h"

#include <QDialog>
#include <QPointer>
#include <QStandardItemModel>

#include <memory>

class QCheckBox;
class QLineEdit;
class QTreeView;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

class ItemPicker : public QDialog {
    Q_OBJECT

public:
    explicit ItemPicker(ClientSession &session, QWidget *parent = nullptr);
    ~ItemPicker() override;

    // The document's lines whose aBH takes the chosen codes.
    void setTarget(DataSet *lines) { m_target = lines; }
    // The caller wants the chosen item back instead of a written line.
    void setResultMode(bool on) { m_resultMode = on; }
    // 物料 / 成品 as the document kind presets them.
    void presetKinds(bool material, bool product);

    bool load();

    // --- what the buttons do -----------------------------------------------------
    bool search(const QString &text);
    bool openCategory(const QString &key); // empty: the top node
    bool showStock();
    bool addToDocument();
    int addAllToDocument();
    bool choose();
    // "增加(&A)" ('A') and "修改(&E)" ('M'): the item dialog on the list,
    // loaded and not shown (the buttons show it modally).
    std::unique_ptr<RegisterEditor> openEditor(QChar mode);
    // "删除(&D)".
    bool deleteRecord();
    const PickerEditButtons &editButtons() const { return m_editButtons; }

    // --- results -------------------------------------------------------------------
    bool isChosen() const { return m_chosen; }
    const QString &chosenId() const { return m_chosenId; }
    const QString &chosenCode() const { return m_chosenCode; }
    // "ID|BH|PM|GG|DW|JJ|JJJ|JQJ|".
    const QString &chosenText() const { return m_chosenText; }

    DataSet &items() const { return *m_items; }
    DataSet &stock() const { return *m_stock; }
    QLineEdit *searchBox() const { return m_search; }
    QTreeView *treeView() const { return m_tree; }

private:
    void buildLayout();
    QString listHead() const;
    QString kindFilter() const;
    bool reload(const QString &sql);
    bool writeCurrent();
    void updateEditButtons();

    ClientSession &m_session;
    QPointer<DataSet> m_target;
    std::unique_ptr<DataSet> m_items;
    std::unique_ptr<DataSet> m_stock;
    std::unique_ptr<DataSet> m_categories;
    QStandardItemModel m_treeModel;
    QTreeView *m_tree = nullptr;
    QCheckBox *m_material = nullptr;
    QCheckBox *m_product = nullptr;
    QCheckBox *m_all = nullptr;
    QLineEdit *m_search = nullptr;
    DbGrid *m_grid = nullptr;
    DbGrid *m_stockGrid = nullptr;
    QString m_stockBound; // the end of the server's date, read once
    QString m_categoryFilter;
    PickerEditButtons m_editButtons;
    bool m_mayEditItems = false; // the user's right to the item register
    bool m_resultMode = false;
    bool m_chosen = false;
    QString m_chosenId;
    QString m_chosenCode;
    QString m_chosenText;
};

} // namespace qv::client
