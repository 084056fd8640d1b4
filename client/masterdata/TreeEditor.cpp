/*
 * Edits a self-referencing table as a tree: a tree view on the left and, on the right, a read-only
 * grid page and a detail form page, all over one data set whose posted changes stay cached until
 * apply() sends them. The constructor creates the data set and builds the actions and widgets;
 * load() must then open the data, install the data set hooks, bind grid and form and fill the
 * tree. Tree and data set follow each other, with choosing a node locating its row and scrolling
 * re-selecting the node, while m_syncing keeps each side from echoing the other. m_rememberedKey
 * holds the key a record had when editing began and is shared by the save check, the restore after
 * a failed apply and the parent choice.
 */
#include "client/masterdata/TreeEditor.h"

#include "client/core/forms/FieldBinding.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/util/DeleteGuard.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/ListFilter.h"
#include "client/masterdata/ParentPicker.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

namespace qv::client {

namespace {

using S = const ActionState &;
using R = const ObjectRights &;

QKeySequence keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text));
}

} // namespace

TreeEditor::TreeEditor(const QString &kind, ClientSession &session, TreeSpec spec, QWidget *parent)
    : FormWindow(kind, parent)
    , m_session(session)
    , m_spec(std::move(spec))
{
    // The data set is created under the window's object name.
    m_dataSet = session.data().createDataSet(objectName(), m_spec.provider);
    // Packets of 50, although load() fetches everything at once.
    m_dataSet->setPacketSize(50);
    adoptDataSet(*m_dataSet);
    buildActions();
    buildLayout();
}

TreeEditor::~TreeEditor() = default;

void TreeEditor::buildActions()
{
    // browsing means no edit in progress and no cached changes; withRow also needs a current row;
    // editing is the opposite of browsing.
    const auto browsing = [](S s, R, WindowMode) { return !s.editing() && !s.canSave; };
    const auto withRow = [](S s, R, WindowMode) { return !s.editing() && !s.canSave && !s.empty; };
    const auto editing = [](S s, R, WindowMode) { return s.editing() || s.canSave; };
    actions().add({
        {QStringLiteral("aEdit"), QStringLiteral("编辑"), {}, Right::None, {}, [this] { showDetail(); }},
        {QStringLiteral("aNew"), QStringLiteral("新增"), keys("Ctrl+N"), Right::Add, browsing, [this] { addRecord(); }},
        {QStringLiteral("aSave"), QStringLiteral("保存"), keys("Ctrl+S"), Right::None, editing, [this] { saveRecord(); }},
        {QStringLiteral("aCancel"), QStringLiteral("取消"), {}, Right::None, editing, [this] { cancelRecord(); }},
        {QStringLiteral("aDelete"), QStringLiteral("删除"), keys("Ctrl+D"), Right::Delete, withRow,
         [this] { deleteRecord(); }},
        {QStringLiteral("aPrint"), QStringLiteral("打印"), keys("Ctrl+P"), Right::Print, browsing, [this] {
             PrintOptions options;
             options.title = windowTitle();
             m_grid->printPreview(options);
         }},
        {QStringLiteral("aSearch"), QStringLiteral("查找"), keys("Ctrl+F"), Right::None, browsing, [this] {
             // m_lastFind carries the options into the next dialog, so Ctrl+F reopens with the
             // previous text and column whether or not a match was found.
             FindDialog dialog(m_grid, m_lastFind, this);
             dialog.exec();
             m_lastFind = dialog.options();
         }},
        {QStringLiteral("aFilter"), QStringLiteral("过滤"), {}, Right::None, browsing, [this] {
             ListFilterDialog dialog(m_grid, this);
             dialog.exec();
         }},
        {QStringLiteral("aExcel"), QStringLiteral("导出为Excel"), {}, Right::None, browsing,
         [this] { exportGridToExcel(this, m_grid, windowTitle()); }},
        {QStringLiteral("aSqlText"), QStringLiteral("导出为SQL文本"), {}, Right::None, browsing,
         [this] { exportTableScript(this, m_session, *m_dataSet, m_spec.table, windowTitle()); }},
        {QStringLiteral("aSelect"), QStringLiteral("选中"), {}, Right::None,
         [](S s, R, WindowMode m) { return m == WindowMode::Select && !s.empty && !s.editing(); },
         [this] { choose(); }},
        {QStringLiteral("aExit"), QStringLiteral("返回"), keys("Esc"), Right::None, {}, [this] { close(); }},
        {QStringLiteral("aPriorRow"), QStringLiteral("前条"), keys("Ctrl+Up"), Right::None, {}, [this] { moveRecord(-1); }},
        {QStringLiteral("aNextRow"), QStringLiteral("后条"), keys("Ctrl+Down"), Right::None, {}, [this] { moveRecord(1); }},
    });
    // aSelect stays hidden until setSelectMode(true).
    actions().action(u"aSelect")->setVisible(false);
}

void TreeEditor::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"aEdit", "aNew", "aSave", "aCancel", "aDelete", "aSearch", "aFilter", "aPrint"})
        m_toolBar->addAction(actions().action(QString::fromLatin1(name)));
    auto *exportButton = new QToolButton(m_toolBar);
    exportButton->setText(QStringLiteral("数据导出"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    exportMenu->addAction(actions().action(u"aExcel"));
    exportMenu->addAction(actions().action(u"aSqlText"));
    exportButton->setMenu(exportMenu);
    m_toolBar->addWidget(exportButton);
    for (const char *name : {"aSelect", "aExit"})
        m_toolBar->addAction(actions().action(QString::fromLatin1(name)));
    layout->addWidget(m_toolBar);
    auto *splitter = new QSplitter(this);
    m_treeView = new QTreeView(splitter);
    m_treeView->setHeaderHidden(true);
    m_treeView->setModel(&m_treeModel);
    m_pages = new QTabWidget(splitter);
    m_grid = new DbGrid(m_pages);
    m_grid->setReadOnly(true);
    m_pages->addTab(m_grid, QStringLiteral("列表"));
    QList<FieldSpec> fields = m_spec.fields;
    for (FieldSpec &f : fields) {
        // When a picker kind is set, the parent name field becomes a button that opens
        // parentPicker; the callback returns nullopt because chooseParent writes both parent
        // fields itself.
        if (f.field.compare(m_spec.parentNameField, Qt::CaseInsensitive) == 0 && !m_spec.pickerKind.isEmpty()) {
            f.editor = FieldEditor::Button;
            f.picker = [this](DbButtonEdit &) -> std::optional<QString> {
                parentPicker();
                return std::nullopt;
            };
        }
    }
    // The form is built from the adjusted copy; m_spec.fields keeps its original editors.
    m_form = std::make_unique<FieldForm>(m_pages, QStringLiteral("详细资料"), fields);
    splitter->setStretchFactor(1, 1);
    // Starts at 200 and 800 pixels, and extra width goes to the pages side.
    splitter->setSizes({200, 800});
    layout->addWidget(splitter, 1);
    connect(m_treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { nodeChosen(current); });
    // In select mode a double-click chooses the row and closes; otherwise it opens the detail
    // page.
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] {
        if (m_selectMode)
            choose();
        else
            showDetail();
    });
}

void TreeEditor::setSelectMode(bool on)
{
    // Select mode also relabels aSelect as 选中退出 and aExit as 取消退出; leaving it restores 返回.
    m_selectMode = on;
    QAction *select = actions().action(u"aSelect");
    select->setVisible(on);
    select->setText(QStringLiteral("选中退出"));
    actions().action(u"aExit")->setText(on ? QStringLiteral("取消退出") : QStringLiteral("返回"));
    setMode(on ? WindowMode::Select : WindowMode::Browse);
}

LoadResult TreeEditor::load()
{
    // An empty sql opens the provider's statement, otherwise the spec's sql is run. On failure the
    // data set's own error is reported, or the session data's last error when that is empty.
    const bool opened = m_spec.sql.isEmpty() ? m_dataSet->open() : m_session.data().runSql(m_dataSet.get(), m_spec.sql, true);
    if (!opened)
        return LoadResult::failure(m_dataSet->lastError().message.isEmpty() ? m_session.data().lastError()
                                                                             : m_dataSet->lastError().message);
    // All records are fetched so fillTree sees every node.
    m_dataSet->fetchAll();
    if (!m_rightsObject.isEmpty())
        checkRights(m_session.data(), m_session.rights(), m_rightsObject); // unknown rights allow nothing
    DataSetHooks hooks;
    hooks.beforeInsert = [this](DataSet &) {
        // Inserting forgets the remembered key, so checkRecord always checks a new record's key.
        m_rememberedKey.clear();
        return true;
    };
    hooks.beforeEdit = [this](DataSet &ds) {
        // Editing remembers the key before any change, so checkRecord can accept an unchanged key
        // and saveRecord can put it back.
        m_rememberedKey = ds.fieldByName(m_spec.tree.keyField)->value();
        return true;
    };
    hooks.newRecord = [this](DataSet &ds) {
        setFieldValue(ds, QStringLiteral("ZT"), false);
        // The next free number fills the key, and the code field too when it is a different field,
        // e.g. 27 gives key 27 and code "27"; a result of 0 or less leaves both for the clerk.
        const qint64 next = nextNumber(m_session, m_spec.table, m_spec.tree.keyField);
        if (next > 0) {
            setFieldValue(ds, m_spec.tree.keyField, next);
            if (m_spec.codeField.compare(m_spec.tree.keyField, Qt::CaseInsensitive) != 0)
                setFieldValue(ds, m_spec.codeField, QString::number(next));
        }
        // The new record goes below the current node: its key becomes the parent key as a number
        // and its caption the parent name.
        const QModelIndex node = m_treeView->currentIndex();
        if (const QString key = nodeKey(node); !key.isEmpty()) {
            setFieldValue(ds, m_spec.tree.parentField, key.toLongLong());
            setFieldValue(ds, m_spec.parentNameField, node.data().toString());
        }
    };
    // A post is refused unless checkRecord passes.
    hooks.beforePost = [this](DataSet &) { return checkRecord(); };
    hooks.afterScroll = [this](DataSet &) { syncTreeToRow(); };
    hookDataSet(*m_dataSet, hooks);
    m_grid->setDataSet(m_dataSet.get());
    QStringList columns;
    for (const ListColumn &c : std::as_const(m_spec.columns))
        columns << c.field;
    m_grid->setColumns(columns);
    for (const ListColumn &c : std::as_const(m_spec.columns))
        m_grid->setColumnTitle(c.field, c.title);
    m_form->bind(m_dataSet.get());
    for (auto signal : {&DataSet::stateChanged})
        connect(m_dataSet.get(), signal, this, [this] { updateActions(); });
    connect(m_dataSet.get(), &DataSet::rowChanged, this, [this] { updateActions(); });
    connect(m_dataSet.get(), &DataSet::wasReset, this, [this] { updateActions(); });
    // An empty key matches no node, so the first node is selected and the data set moves to its
    // first row.
    reloadTree(QString());
    m_pages->setCurrentIndex(0);
    updateActions();
    return LoadResult::success();
}

ActionState TreeEditor::actionState() const
{
    ActionState state = ActionState::of(m_dataSet.get());
    // canSave stays true while posted changes are cached, so browsing actions stay off until they
    // are saved or cancelled.
    state.canSave = m_dataSet->changeCount() > 0;
    return state;
}

void TreeEditor::reloadTree(const QString &currentKey)
{
    // m_syncing is set while the model is refilled and the selection set, so the resulting
    // currentChanged does nothing in nodeChosen.
    m_syncing = true;
    fillTree(m_treeModel, *m_dataSet, m_spec.tree);
    m_treeView->expandAll();
    QStandardItem *node = findNode(m_treeModel, currentKey);
    m_treeView->setCurrentIndex(node ? node->index() : m_treeModel.index(0, 0));
    m_syncing = false;
    // With no matching node the tree selection did not move the data set, so it goes to the first
    // row here.
    if (!node)
        m_dataSet->first();
}

void TreeEditor::nodeChosen(const QModelIndex &index)
{
    if (m_syncing || !index.isValid())
        return;
    // Nodes cannot be changed mid-edit; the tree is put back on the edited row.
    if (m_dataSet->isEditing()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("数据处于编辑状态，不能移动节点！"));
        syncTreeToRow();
        return;
    }
    const QString key = nodeKey(index);
    // locate moves the data set, and its afterScroll call to syncTreeToRow finds the node already
    // current.
    if (!key.isEmpty())
        m_dataSet->locate(m_spec.tree.keyField, {key});
}

void TreeEditor::syncTreeToRow()
{
    // Skipped for an empty data set or an insert, since a new record has no node yet.
    if (m_syncing || m_dataSet->isEmpty() || m_dataSet->state() == DataSetState::Insert)
        return;
    m_syncing = true;
    if (QStandardItem *node = findNode(m_treeModel, fieldText(*m_dataSet, m_spec.tree.keyField)))
        m_treeView->setCurrentIndex(node->index());
    m_syncing = false;
}

bool TreeEditor::selectNode(const QString &key)
{
    // An empty key selects the top node and always counts as success; otherwise success also needs
    // the data set to have followed to that key.
    QStandardItem *node = key.isEmpty() ? topNode(m_treeModel) : findNode(m_treeModel, key);
    if (!node)
        return false;
    m_treeView->setCurrentIndex(node->index());
    return key.isEmpty() || fieldText(*m_dataSet, m_spec.tree.keyField) == key;
}

void TreeEditor::showDetail()
{
    m_pages->setCurrentIndex(1);
}

int TreeEditor::nodeLevel(const QModelIndex &index) const
{
    // Each valid index up the chain adds one: a node with no parent gives -1, its child 0 and a
    // grandchild 1.
    int level = -2; // the top node counts -1
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        ++level;
    return level;
}

bool TreeEditor::addRecord()
{
    if (!mayAdd())
        return false;
    // The detail page is shown before the append, so the new record opens in the form with the
    // name focused and the code control enabled.
    showDetail();
    if (!m_dataSet->append())
        return false;
    if (QWidget *name = control(m_spec.nameField))
        name->setFocus();
    if (QWidget *code = control(m_spec.codeField))
        code->setEnabled(true);
    return true;
}

bool TreeEditor::requireField(const QString &field)
{
    const Field *f = m_dataSet->fieldByName(field);
    // An unknown field counts as missing; the control is focused on the detail page only when it
    // is enabled.
    if (!f || !firstMissingField(*m_dataSet, FieldNames{field}).isEmpty()) {
        QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("字段 [%1] 不能为空！").arg(field));
        if (QWidget *c = control(field); c && c->isEnabled()) {
            showDetail();
            c->setFocus();
        }
        return false;
    }
    return true;
}

bool TreeEditor::checkRecord()
{
    if (!requireField(m_spec.tree.keyField) || !requireField(m_spec.nameField))
        return false;
    const QString key = fieldText(*m_dataSet, m_spec.tree.keyField);
    // An edit that kept its key passes without a lookup, e.g. remembered 12 and key still "12".
    if (m_rememberedKey.isValid() && m_rememberedKey.toString() == key)
        return true;
    const DataResult<bool> taken = m_session.data().queryExists(
        QStringLiteral("select %1 from %2 where 1=1 and %1 =  %3 ").arg(m_spec.tree.keyField, m_spec.table, key));
    // A failed query also blocks the post, showing its error in place of takenMessage.
    if (!taken || taken.value) {
        QMessageBox::information(this, QStringLiteral("提示"), taken ? m_spec.takenMessage : taken.error);
        if (QWidget *c = control(m_spec.codeField)) {
            showDetail();
            c->setFocus();
        }
        return false;
    }
    return true;
}

bool TreeEditor::apply()
{
    if (m_dataSet->changeCount() == 0)
        return true;
    // Only a zero result from applyUpdates counts as success.
    return m_dataSet->applyUpdates(-1) == 0;
}

bool TreeEditor::saveRecord()
{
    // acceptAll first, so text still in an editor reaches its field before the post.
    m_form->acceptAll();
    // Copied now because edit() below fires beforeEdit, which overwrites m_rememberedKey with the
    // rejected key.
    const QVariant before = m_rememberedKey;
    if (m_dataSet->isEditing() && !m_dataSet->post()) {
        updateActions();
        return false;
    }
    if (!apply()) {
        // The record goes back to edit with the code it had, so the clerk
        // can correct it; nothing is lost.
        if (m_dataSet->edit() && before.isValid())
            setFieldValue(*m_dataSet, m_spec.tree.keyField, before);
        if (QWidget *c = control(m_spec.codeField)) {
            showDetail();
            c->setFocus();
        }
        updateActions();
        return false;
    }
    // The tree is rebuilt and the saved record's node selected again.
    reloadTree(fieldText(*m_dataSet, m_spec.tree.keyField));
    updateActions();
    return true;
}

void TreeEditor::cancelRecord()
{
    // The open edit is cancelled first, then any cached posted changes are discarded.
    if (m_dataSet->isEditing())
        m_dataSet->cancel();
    if (m_dataSet->changeCount() > 0)
        m_dataSet->cancelUpdates();
    syncTreeToRow();
    updateActions();
}

bool TreeEditor::deleteRecord()
{
    if (m_dataSet->isEmpty() || m_dataSet->isEditing())
        return false;
    const QString key = fieldText(*m_dataSet, m_spec.tree.keyField);
    // With rootProtected set, the record whose key is "1" cannot be deleted.
    if (m_spec.rootProtected && key == u"1") {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("根节点不能删除！"));
        return false;
    }
    if (!mayDelete(key))
        return false;
    // A node with children in the tree model cannot be deleted.
    if (const QStandardItem *node = findNode(m_treeModel, key); node && node->hasChildren()) {
        QMessageBox::critical(this, QStringLiteral("删除出错"), QStringLiteral("存在子节点，不能删除！"));
        return false;
    }
    // A true result from deleteGuard blocks the deletion.
    if (!m_spec.guardKind.isEmpty() && deleteGuard(m_session.queries(), m_spec.guardKind, key, this))
        return false;
    if (!askYesNo(this, QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除")))
        return false;
    if (!m_dataSet->remove())
        return false;
    // When the server rejects the delete, cancelUpdates brings the row back.
    if (!apply()) {
        m_dataSet->cancelUpdates();
        updateActions();
        return false;
    }
    // The tree is rebuilt around whichever row is current after the removal.
    reloadTree(fieldText(*m_dataSet, m_spec.tree.keyField));
    updateActions();
    return true;
}

bool TreeEditor::moveRecord(int step)
{
    // With an edit open, yes saves, and a failed save stops the move, while no discards the edit.
    if (m_dataSet->isEditing()) {
        if (askYesNo(this, QStringLiteral("确定要保存吗?"), QStringLiteral("资料保存"))) {
            if (!saveRecord())
                return false;
        } else {
            cancelRecord();
        }
    }
    return step < 0 ? m_dataSet->prior() : m_dataSet->next();
}

bool TreeEditor::chooseParent(const QString &key, const QString &text)
{
    // Own key is empty for an insert; when editing it is the remembered key, so a key changed
    // during the edit is still tested by its stored value.
    const QString own = m_dataSet->state() == DataSetState::Insert ? QString()
                                                                  : (m_rememberedKey.isValid() ? m_rememberedKey.toString()
                                                                                               : fieldText(*m_dataSet, m_spec.tree.keyField));
    // Refuses the record itself or any node below it, which would make a loop.
    if (isSelfOrBelow(m_treeModel, own, key)) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("不能选择自己作为上级节点！"));
        return false;
    }
    if (!m_dataSet->isEditing() && !m_dataSet->edit())
        return false;
    // An empty key clears both parent fields.
    setFieldValue(*m_dataSet, m_spec.tree.parentField, key.isEmpty() ? QVariant() : QVariant(key.toLongLong()));
    setFieldValue(*m_dataSet, m_spec.parentNameField, key.isEmpty() ? QVariant() : QVariant(text));
    return true;
}

bool TreeEditor::parentPicker()
{
    const QString own = m_dataSet->state() == DataSetState::Insert ? QString()
                                                                  : fieldText(*m_dataSet, m_spec.tree.keyField);
    // "-" is passed in place of an empty own key.
    ParentPicker picker(m_session, m_spec.pickerKind, own.isEmpty() ? QStringLiteral("-") : own, this);
    // False when the picker fails to load or is cancelled.
    if (!picker.load() || picker.exec() != QDialog::Accepted)
        return false;
    return chooseParent(picker.chosenKey(), picker.chosenText());
}

void TreeEditor::choose()
{
    if (m_dataSet->isEmpty() || m_dataSet->isEditing())
        return;
    // The chosen key and name stay on the window for the caller after accept().
    m_chosen = true;
    m_chosenId = fieldText(*m_dataSet, m_spec.tree.keyField);
    m_chosenName = fieldText(*m_dataSet, m_spec.nameField);
    accept();
}

void TreeEditor::closeEvent(QCloseEvent *event)
{
    // With unsaved work, no keeps the window open; yes saves, and a failed save keeps it open too.
    if (m_dataSet->isEditing() || m_dataSet->changeCount() > 0) {
        if (!askYesNo(this, QStringLiteral("确定要退出吗?"), QStringLiteral("退出"))) {
            event->ignore();
            return;
        }
        if (!saveRecord()) {
            event->ignore();
            return;
        }
    }
    FormWindow::closeEvent(event);
}

} // namespace qv::client
