/*
 * Implements the list window of a register. load checks the configuration, binds the grid, reads
 * the optional tree, runs the search query, applies column titles and visibility, and connects
 * dataset signals to updateActions. Search, refresh and tree clicks all go through runQuery, which
 * in select mode filters out rows whose ZT is set. Editing opens the register's editor over the
 * same dataset. Deleting removes the row and applies at once, and puts the row back if the server
 * refuses. Closing a browse window clears the filter and closes the dataset; a select window keeps
 * it open and clears the filter only when destroyed.
 */
#include "client/masterdata/RegisterList.h"

#include "client/core/forms/StandardActions.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/util/DeleteGuard.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/ListFilter.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/SearchDialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace qv::client {

RegisterList::RegisterList(const QString &kind, ClientSession &session, QWidget *parent)
    : FormWindow(kind, parent)
    , m_session(session)
{
    // Actions come first because buildLayout puts them on the toolbar.
    buildActions();
    buildLayout();
}

RegisterList::~RegisterList()
{
    // Only select mode clears the filter here; a browse window already cleared and closed the
    // dataset in closeEvent. The QPointer is null if the dataset was destroyed.
    if (m_dataSet && m_selectMode)
        m_dataSet->clearFilter();
}

void RegisterList::buildActions()
{
    ActionTable &table = actions();
    table.add(registerActions());
    table.action(u"aOpen")->setText(QStringLiteral("编辑"));
    table.setHandler(u"aOpen", [this] { loadEditForm(u'M'); });
    table.setHandler(u"aNew", [this] { loadEditForm(u'A'); });
    table.setHandler(u"aDelete", [this] { deleteRecord(); });
    table.setHandler(u"aTotal", [this] {
        QMessageBox::information(this, QStringLiteral("资料统计"), totalsText());
    });
    table.setHandler(u"aRefresh", [this] { openDataSet(); });
    table.setHandler(u"aPrint", [this] { printGrid(); });
    table.setHandler(u"aPreview", [this] { close(); });
    table.setHandler(u"aSelect", [this] { choose(); });
    // In select mode Exit rejects, so isChosen stays false for the caller.
    table.setHandler(u"aExit", [this] { m_selectMode ? reject() : (void)close(); });
    table.setHandler(u"aFilter", [this] {
        if (!m_dataSet) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("未设置数据集!"));
            return;
        }
        ListFilterDialog dialog(m_grid, this);
        dialog.exec();
    });
    table.setHandler(u"aSearch", [this] {
        // The find dialog starts from the options of the previous search, and they are kept for
        // the next one.
        FindDialog dialog(m_grid, m_lastFind, this);
        dialog.exec();
        m_lastFind = dialog.options();
    });
}

void RegisterList::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const char *name : {"aNew", "aOpen", "aDelete", "aSearch", "aFilter", "aPrint", "aTotal", "aRefresh"})
        m_toolBar->addAction(actions().action(QString::fromLatin1(name)));
    auto *exportButton = new QToolButton(m_toolBar);
    exportButton->setText(QStringLiteral("导出"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto *exportMenu = new QMenu(exportButton);
    exportMenu->addAction(QStringLiteral("导出为Excel"), this, [this] { exportExcel(); });
    exportMenu->addAction(QStringLiteral("导出为Excel2010"), this,
                          [this] { exportGridToSpreadsheet(this, m_grid, windowTitle()); });
    exportMenu->addAction(QStringLiteral("导出为SQL文本"), this, [this] { exportSql(); });
    exportButton->setMenu(exportMenu);
    m_toolBar->addWidget(exportButton);
    auto *otherButton = new QToolButton(m_toolBar);
    otherButton->setText(QStringLiteral("其他"));
    otherButton->setPopupMode(QToolButton::InstantPopup);
    m_otherMenu = new QMenu(otherButton);
    otherButton->setMenu(m_otherMenu);
    // A widget placed on a QToolBar is shown and hidden through the action addWidget returns,
    // which is why that action is kept.
    m_otherButton = m_toolBar->addWidget(otherButton);
    m_otherButton->setVisible(false); // until a register fills the menu
    m_toolBar->addAction(actions().action(u"aSelect"));
    m_toolBar->addAction(actions().action(u"aExit"));
    // Hidden until setSelectMode(true) shows it.
    actions().action(u"aSelect")->setVisible(false);
    layout->addWidget(m_toolBar);

    m_searchBar = new QWidget(this);
    auto *searchRow = new QHBoxLayout(m_searchBar);
    searchRow->setContentsMargins(0, 0, 0, 0);
    searchRow->addWidget(new QLabel(QStringLiteral("请输入编号\\名称\\助记码查找："), m_searchBar));
    m_search = new QLineEdit(m_searchBar);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    searchRow->addWidget(m_search, 1);
    auto *find = new QPushButton(QStringLiteral("查找(&Q)"), m_searchBar);
    find->setAutoDefault(false);
    searchRow->addWidget(find);
    connect(find, &QPushButton::clicked, this, [this] { openDataSet(); });
    // The button and Enter both re-run the search query with the trimmed text.
    connect(m_search, &QLineEdit::returnPressed, this, [this] { openDataSet(); });
    layout->addWidget(m_searchBar);

    m_splitter = new QSplitter(this);
    m_treeView = new QTreeView(m_splitter);
    m_treeView->setHeaderHidden(true);
    m_treeView->setModel(&m_treeModel);
    m_treeView->hide();
    connect(m_treeView, &QTreeView::clicked, this, &RegisterList::treeClicked);
    m_grid = new DbGrid(m_splitter);
    m_grid->setReadOnly(true);
    // The grid, the splitter's second widget, takes any extra width; the tree starts 200 wide
    // against 800.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 800});
    layout->addWidget(m_splitter, 1);
    // Lets eventFilter take Delete, Left and Right before the grid's view does.
    m_grid->view()->installEventFilter(this);
    // In select mode a double click picks the record; otherwise it runs the aOpen action's
    // handler, which edits.
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] {
        if (m_selectMode)
            choose();
        else
            actions().trigger(u"aOpen");
    });
}

QAction *RegisterList::addOtherAction(const QString &caption, std::function<void()> run)
{
    QAction *action = m_otherMenu->addAction(caption, this, std::move(run));
    m_otherButton->setVisible(true);
    return action;
}

void RegisterList::setSearchVisible(bool on)
{
    m_searchBar->setVisible(on);
}

void RegisterList::setTree(const QString &provider, const QString &sql, const TreeSource &source)
{
    // The tree has its own dataset, named after this window, and is read in load.
    m_treeDataSet = m_session.data().createDataSet(objectName() + QStringLiteral("Tree"), provider);
    m_treeSql = sql;
    m_treeSource = source;
    m_treeView->show();
}

void RegisterList::setSelectMode(bool on)
{
    m_selectMode = on;
    QAction *select = actions().action(u"aSelect");
    select->setVisible(on);
    select->setText(QStringLiteral("选中退出"));
    // setMode switches the window between Select and Browse.
    actions().action(u"aExit")->setText(on ? QStringLiteral("取消退出") : QStringLiteral("返回"));
    setMode(on ? WindowMode::Select : WindowMode::Browse);
}

LoadResult RegisterList::load()
{
    if (!m_dataSet)
        return LoadResult::failure(QStringLiteral("没有设置数据集！"));
    // A table name is required even though only the SQL export uses it.
    if (m_tableName.isEmpty())
        return LoadResult::failure(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
    if (!m_rightsObject.isEmpty())
        checkRights(m_session.data(), m_session.rights(), m_rightsObject); // unknown rights allow nothing
    DataSetHooks hooks;
    // Installs empty hooks on the list's dataset.
    hookDataSet(*m_dataSet, hooks);
    m_grid->setDataSet(m_dataSet);
    QStringList fields;
    for (const ListColumn &c : std::as_const(m_columns))
        fields << c.field;
    // The grid gets its column list before the dataset opens; titles and visibility are set after
    // the open succeeds.
    m_grid->setColumns(fields);
    if (m_treeDataSet)
        loadTree();
    if (!openDataSet()) {
        const QString why = m_dataSet->lastError().message;
        // Falls back to the session's last error when the dataset reports none.
        return LoadResult::failure(why.isEmpty() ? m_session.data().lastError() : why);
    }
    for (const ListColumn &c : std::as_const(m_columns)) {
        m_grid->setColumnTitle(c.field, c.title);
        m_grid->setColumnVisible(c.field, c.visible);
    }
    for (auto signal : {&DataSet::wasReset, &DataSet::refreshed})
        connect(m_dataSet, signal, this, [this] { updateActions(); });
    connect(m_dataSet, &DataSet::rowsInserted, this, [this] { updateActions(); });
    connect(m_dataSet, &DataSet::rowsRemoved, this, [this] { updateActions(); });
    connect(m_dataSet, &DataSet::stateChanged, this, [this] { updateActions(); });
    updateActions();
    return LoadResult::success();
}

void RegisterList::loadTree()
{
    // If the tree query fails, the tree model is left unchanged.
    if (!m_session.data().runSql(m_treeDataSet.get(), m_treeSql, true))
        return;
    fillTree(m_treeModel, *m_treeDataSet, m_treeSource);
    m_treeView->expandAll();
    // Selects the first top-level node.
    m_treeView->setCurrentIndex(m_treeModel.index(0, 0));
}

bool RegisterList::runQuery(const QString &sql)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    // With an empty statement, the command text is cleared before open, so the dataset runs its
    // provider's own statement.
    if (sql.isEmpty()) {
        // The provider's own statement.
        m_dataSet->close();
        m_dataSet->setCommandText(QString());
        ok = m_dataSet->open();
    } else {
        ok = m_session.data().runSql(m_dataSet, sql, true);
    }
    // The filter is added only in select mode and only when the dataset has a ZT field.
    if (ok && m_selectMode && m_dataSet->fieldByName(u"ZT")) {
        // Records out of use are kept, never offered for new work.
        m_dataSet->setFilter([](DataSet &ds) { return !ds.fieldByName(u"ZT")->asBool(); });
    }
    // The wait cursor is restored on both the success and the failure path.
    QApplication::restoreOverrideCursor();
    updateActions();
    return ok;
}

bool RegisterList::openDataSet()
{
    return runQuery(searchQuery(m_search->text().trimmed()));
}

bool RegisterList::openTreeNode(const QString &key)
{
    // An empty key passes an empty list, which treeNodeQuery takes as every record; any other key
    // passes that node's keys and those below it.
    return runQuery(treeNodeQuery(key.isEmpty() ? QStringList() : keysBelow(m_treeModel, key)));
}

void RegisterList::treeClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QString key = nodeKey(index);
    // A top-level node always opens a list, even with an empty key; a child node without a key
    // does nothing.
    if (!index.parent().isValid() || !key.isEmpty())
        openTreeNode(key);
}

std::unique_ptr<RegisterEditor> RegisterList::openEditor(QChar mode)
{
    RegisterEditor *editor = createEditor();
    if (!editor)
        return nullptr;
    editor->setEditMode(mode);
    if (!openWindow(editor, this))
        return nullptr; // freed by openWindow
    // The caller owns the loaded editor from here on.
    return std::unique_ptr<RegisterEditor>(editor);
}

void RegisterList::loadEditForm(QChar mode)
{
    // Editing needs a current record; adding does not.
    if (mode == u'M' && (!m_dataSet || m_dataSet->isEmpty()))
        return;
    if (std::unique_ptr<RegisterEditor> editor = openEditor(mode))
        editor->exec();
    updateActions();
}

bool RegisterList::mayDelete()
{
    if (m_guardKind.isEmpty())
        return true;
    // Without a guard kind nothing blocks. Otherwise deleteGuard checks the current record's ID,
    // and a true result stops the delete.
    return !deleteGuard(m_session.queries(), m_guardKind, fieldText(*m_dataSet, QStringLiteral("ID")), this);
}

bool RegisterList::deleteRecord()
{
    if (!m_dataSet || m_dataSet->isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("资料删除"), QStringLiteral("请选择网格内一条记录！"));
        return false;
    }
    if (!mayDelete())
        return false;
    if (!askYesNo(this, QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除")))
        return false;
    if (!m_dataSet->remove()) {
        showError(this, m_dataSet->lastError().message);
        return false;
    }
    // A refused deletion puts the row back: the list shows what the database holds.
    if (m_dataSet->applyUpdates(0) > 0) {
        m_dataSet->cancelUpdates();
        updateActions();
        return false;
    }
    updateActions();
    return true;
}

QString RegisterList::totalsText()
{
    QString text = QStringLiteral("总记录数 : %1").arg(m_dataSet ? m_dataSet->recordCount() : 0);
    // "EMPTY", in any case, asks for the record count alone.
    if (!m_dataSet || m_totalFields.compare(QStringLiteral("EMPTY"), Qt::CaseInsensitive) == 0)
        return text;
    const FieldNames wanted(m_totalFields);
    for (const ListColumn &c : std::as_const(m_columns)) {
        const Field *f = m_dataSet->fieldByName(c.field);
        if (!c.visible || !f || f->isCalculated() || !isNumeric(f->type()))
            continue;
        // An empty total-field list sums every visible, non-calculated numeric column; a non-empty
        // list keeps only the columns it names.
        if (!wanted.isEmpty() && !wanted.contains(c.field))
            continue;
        double sum = 0;
        // Sums rows 0 to recordCount-1. With three rows of 1, 2 and 3 in a column titled 金额, the
        // text gets "金额 : 6" in the field's format.
        for (int r = 0; r < m_dataSet->recordCount(); ++r)
            sum += m_dataSet->valueAt(r, *f).toDouble();
        text += QStringLiteral("\r\n\r\n") + c.title + QStringLiteral(" : ") + f->formatValue(sum, true);
    }
    return text;
}

void RegisterList::choose()
{
    if (!m_dataSet || m_dataSet->isEmpty())
        return;
    // m_chosen and the chosen values are set before accept, so the caller reads them once exec
    // returns.
    m_chosen = true;
    takeChoice();
    accept();
}

void RegisterList::takeChoice()
{
    m_chosenId = fieldText(*m_dataSet, QStringLiteral("ID"));
    m_chosenCode = fieldText(*m_dataSet, QStringLiteral("BH"));
    m_chosenName = fieldText(*m_dataSet, QStringLiteral("MC"));
}

bool RegisterList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only keys without modifiers are taken. Left and Right scroll by one default column width
        // instead of moving the cell; every other event goes to the base class.
        if (key->modifiers() == Qt::NoModifier) {
            if (key->key() == Qt::Key_Delete) {
                actions().trigger(u"aDelete");
                return true;
            }
            if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
                QScrollBar *bar = m_grid->view()->horizontalScrollBar();
                const int step = m_grid->view()->horizontalHeader()->defaultSectionSize();
                bar->setValue(bar->value() + (key->key() == Qt::Key_Left ? -step : step));
                return true;
            }
        }
    }
    return FormWindow::eventFilter(watched, event);
}

void RegisterList::closeEvent(QCloseEvent *event)
{
    FormWindow::closeEvent(event);
    // Acts only when the base class let the close go ahead and the window is in browse mode.
    if (event->isAccepted() && m_dataSet && !m_selectMode) {
        m_dataSet->clearFilter(); // the next window of this dataset starts unfiltered
        m_dataSet->close();
    }
}

void RegisterList::printGrid()
{
    PrintOptions options;
    options.title = windowTitle();
    m_grid->printPreview(options);
}

void RegisterList::exportExcel()
{
    exportGridToExcel(this, m_grid, windowTitle());
}

void RegisterList::exportSql()
{
    // Without a dataset there is nothing to export, and nothing is shown.
    if (m_dataSet)
        exportTableScript(this, m_session, *m_dataSet, m_tableName, windowTitle());
}

} // namespace qv::client
