// The document editor: building the window, the action table, the opening and
// the dataset events. Lines, saving and auditing live in the files beside it.
#include "client/documents/DocumentEditor.h"

#include "client/core/data/Numbering.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/forms/EnterMovesFocus.h"
#include "client/core/forms/FieldBinding.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DataAwareEditor.h"
#include "client/core/views/DbButtonEdit.h"
#include "client/core/views/DbComboBox.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ColumnLayout.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/ItemQuickPick.h"
#include "client/documents/LineGridAmounts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::client {

namespace {

QKeySequence keys(const char *text)
{
    // An empty text gives an empty sequence, so actions with "" get no shortcut.
    return QKeySequence(QString::fromLatin1(text));
}

// One action: its object name (used by handlers, enable flags and locks), its menu caption with &
// mnemonic, and its shortcut in portable text.
struct ActionRow {
    const char *name;
    const char *caption;
    const char *shortcut;
};

// Every action of the editor with its caption and shortcut.
const ActionRow kActions[] = {
    {"aNew", "新增(&N)", "Ctrl+N"},
    {"aSave", "保存(&S)", "Ctrl+S"},
    {"aCancel", "取消(&C)", ""},
    {"aDel", "整单删除(&D)", "Ctrl+D"},
    {"aModify", "修改", ""},
    {"aInsert", "增加项目(&A)", "Ins"},
    {"pmnInsert1", "插入明细(&Z)", "Ctrl+Z"},
    {"aDelete", "删除项目(&E)", "Ctrl+Del"},
    {"aAudit", "审核", ""},
    {"aUnAudit", "反审", ""},
    {"aFirst", "第一张单(&F)", "Ctrl+Home"},
    {"aPrior", "前单", "Ctrl+PgUp"},
    {"aNext", "后单", "Ctrl+PgDown"},
    {"aLast", "最后一张单(&L)", "Ctrl+End"},
    {"aRefer", "引入", ""},
    {"aPrint", "打印(&P)", "Ctrl+P"},
    {"aFormat", "格式", ""},
    {"aCalendar", "万年历(&C)", ""},
    {"aCalculator", "计算器(&A)", "F11"},
    // Esc closes through the dialog itself (reject), so that Esc in a grid
    // cell still only cancels the cell.
    {"aExit", "退出", ""},
    {"aPreview", "退出", ""},
    {"aHelp", "帮助", ""},
    {"aCopy", "复制单据", ""},
    {"aExport", "导出Excel", ""},
    {"aImportCds", "导入cds文件", ""},
    {"aSaveLocal", "保存到本地", ""},
    {"aLoadLocal", "从本地加载数据", ""},
};

} // namespace

DocumentEditor::DocumentEditor(ClientSession &session, const QString &kind, QWidget *parent)
    : FormWindow(kind, parent), m_session(session), m_data(session.data())
{
    // A company discount of 0 is taken as 1.0.
    m_discount = session.rights().company.discount;
    if (m_discount == 0)
        m_discount = 1.0;
    // The window comes first: buildActions adds buttons to m_toolBar and a context menu to m_grid,
    // so both must exist.
    buildWindow();
    buildActions();
    installBaseHooks();
}

DocumentEditor::~DocumentEditor()
{
    // The formClose hook runs only when it was set.
    if (m_hooks.formClose)
        m_hooks.formClose();
}

void DocumentEditor::buildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(m_toolBar);

    auto *titleRow = new QHBoxLayout;
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    QFont big = m_title->font();
    // The title is drawn bold, 6 points larger than the default font.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    m_title->setFont(big);
    // The status starts at "未审核"; enterNewDocumentState switches it to "草稿".
    m_status = new QLabel(QStringLiteral("未审核"), this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    m_status->setStyleSheet(QStringLiteral("color: red;"));
    titleRow->addStretch();
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addWidget(m_status);
    layout->addLayout(titleRow);

    m_headerHost = new QWidget(this);
    auto *hostLayout = new QVBoxLayout(m_headerHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_headerHost);

    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // Enter skips the last column; the lines grid is not sortable and does not delete rows itself.
    m_grid->setEnterSkipsLastColumn(true);
    m_grid->setSortable(false);
    m_grid->setAllowDelete(false);
    layout->addWidget(m_grid, 1);

    m_barcodePanel = new QWidget(this);
    auto *barcodeRow = new QHBoxLayout(m_barcodePanel);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    m_barcode = new QLineEdit(m_barcodePanel);
    m_barcode->setObjectName(QStringLiteral("edtBarCode"));
    // The quantity starts at "1".
    m_quantity = new QLineEdit(QStringLiteral("1"), m_barcodePanel);
    m_quantity->setObjectName(QStringLiteral("edtSL"));
    m_quantity->setMaximumWidth(80);
    auto *barcodeLabel = new QLabel(QStringLiteral("条形码："), m_barcodePanel);
    barcodeLabel->setBuddy(m_barcode);
    auto *quantityLabel = new QLabel(QStringLiteral("数量："), m_barcodePanel);
    quantityLabel->setBuddy(m_quantity);
    barcodeRow->addWidget(barcodeLabel);
    barcodeRow->addWidget(m_barcode, 1);
    barcodeRow->addWidget(quantityLabel);
    barcodeRow->addWidget(m_quantity);
    barcodeRow->addStretch(2);
    layout->addWidget(m_barcodePanel);
    // This editor's eventFilter sees the keys of the barcode and quantity boxes first.
    m_barcode->installEventFilter(this);
    m_quantity->installEventFilter(this);

    m_quickPick = new ItemQuickPick(this);
    // A picked code goes into aBH of the current line, starting an edit when needed, then the
    // cursor moves to that line's SL column and the grid gets focus; nothing happens without a
    // lines dataset, and the move is skipped without an SL column or a current record.
    connect(m_quickPick, &ItemQuickPick::chosen, this, [this](const QString &code) {
        if (!m_lines)
            return;
        if (!m_lines->isEditing())
            m_lines->edit();
        if (Field *f = m_lines->fieldByName(u"aBH"))
            f->setValue(code);
        const int sl = m_grid->columnOf(QStringLiteral("SL"));
        if (sl >= 0 && m_lines->recNo() >= 0)
            m_grid->view()->setCurrentIndex(m_grid->model()->index(m_lines->recNo(), sl));
        m_grid->view()->setFocus();
    });
    m_grid->view()->installEventFilter(this);
    // Edit buttons in grid cells are forwarded to the dbGrid1EditButtonClick hook when it is set.
    connect(m_grid, &DbGrid::editButtonClicked, this, [this](const QString &field) {
        if (m_hooks.dbGrid1EditButtonClick)
            m_hooks.dbGrid1EditButtonClick(field);
    });
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // leavingAmountColumn gets the column left whenever the column changes, also when
                // the row changes with it; moving rows within one column does not call it.
                if (previous.isValid() && previous.column() != current.column())
                    leavingAmountColumn(previous.column());
                // The quick pick closes as soon as the cursor is off the aBH column.
                if (m_quickPick->isVisible() && current.column() != m_grid->columnOf(QStringLiteral("aBH")))
                    m_quickPick->hide();
            });
}

void DocumentEditor::buildActions()
{
    for (const ActionRow &row : kActions) {
        const QString name = QString::fromLatin1(row.name);
        // Enabling is the editor's own (setButton, setAuditButton, setCanSave):
        // every rule reads what they decided.
        actions().add({name, QString::fromUtf8(row.caption), keys(row.shortcut), Right::None,
                       [this, name](const ActionState &, const ObjectRights &, WindowMode) {
                           // An action is enabled only when it is not locked and its flag in
                           // m_enabled is true; names never set count as false.
                           return !m_locked.contains(name) && enabledState(name);
                       },
                       {}});
    }
    actions().setHandler(u"aNew", [this] { newDocument(); });
    actions().setHandler(u"aSave", [this] { save(); });
    actions().setHandler(u"aCancel", [this] { cancelChanges(); });
    actions().setHandler(u"aDel", [this] { deleteDocument(); });
    actions().setHandler(u"aModify", [this] { modify(); });
    actions().setHandler(u"aInsert", [this] { insertLine(); });
    actions().setHandler(u"pmnInsert1", [this] { insertLineBefore(); });
    actions().setHandler(u"aDelete", [this] { deleteLine(); });
    actions().setHandler(u"aAudit", [this] { audit(); });
    actions().setHandler(u"aUnAudit", [this] { unaudit(); });
    actions().setHandler(u"aFirst", [this] { moveFirst(); });
    actions().setHandler(u"aPrior", [this] { movePrior(); });
    actions().setHandler(u"aNext", [this] { moveNext(); });
    actions().setHandler(u"aLast", [this] { moveLast(); });
    actions().setHandler(u"aPrint", [this] { printDocument(); });
    actions().setHandler(u"aFormat", [this] { editColumns(); });
    actions().setHandler(u"aCalendar", [this] { showCalendar(); });
    actions().setHandler(u"aCalculator", [this] { startCalculator(); });
    actions().setHandler(u"aExit", [this] { close(); });
    actions().setHandler(u"aPreview", [this] { close(); });
    actions().setHandler(u"aCopy", [this] { copyDocument(); });
    actions().setHandler(u"aExport", [this] { exportDocument(); });
    actions().setHandler(u"aImportCds", [this] { importLines(QString()); });
    actions().setHandler(u"aSaveLocal", [this] { saveLinesLocally(); });
    actions().setHandler(u"aLoadLocal", [this] { loadLinesLocally(); });
    // These actions are always enabled; aHelp is among them although no handler is set for it
    // here.
    for (const char *always : {"aExit", "aPreview", "aHelp", "aCalendar", "aCalculator", "aFormat", "aExport",
                               "aSaveLocal", "aCopy"})
        m_enabled.insert(QString::fromLatin1(always), true);

    // The toolbar carries short captions; each button follows its action.
    const auto button = [this](const QString &text, const char *name) {
        // Toolbar buttons are separate widgets that copy their action's enabled state on every
        // QAction::changed; a click triggers the action, so the action's handler runs.
        QAction *action = actions().action(QString::fromLatin1(name));
        auto *b = new QToolButton(m_toolBar);
        b->setText(text);
        b->setObjectName(QStringLiteral("tb_") + QString::fromLatin1(name));
        b->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        connect(b, &QToolButton::clicked, action, &QAction::trigger);
        m_toolBar->addWidget(b);
    };
    button(QStringLiteral("新增"), "aNew");
    button(QStringLiteral("保存"), "aSave");
    button(QStringLiteral("取消"), "aCancel");
    button(QStringLiteral("删除"), "aDel");
    button(QStringLiteral("修改"), "aModify");
    m_toolBar->addSeparator();
    button(QStringLiteral("增行"), "aInsert");
    button(QStringLiteral("删行"), "aDelete");
    m_toolBar->addSeparator();
    button(QStringLiteral("审核"), "aAudit");
    button(QStringLiteral("反审"), "aUnAudit");
    m_toolBar->addSeparator();
    button(QStringLiteral("前单"), "aPrior");
    button(QStringLiteral("后单"), "aNext");
    button(QStringLiteral("打印"), "aPrint");
    button(QStringLiteral("格式"), "aFormat");

    m_otherMenu = new QMenu(this);
    // The other menu holds the actions themselves, so the new aRefer text shows in the menu as
    // well; otherAction() must be asked for "选择单据", not the table's caption.
    for (const char *name : {"aCopy", "aExport", "aImportCds", "aRefer"})
        m_otherMenu->addAction(actions().action(QString::fromLatin1(name)));
    actions().action(u"aRefer")->setText(QStringLiteral("选择单据"));
    m_otherButton = new QToolButton(m_toolBar);
    m_otherButton->setObjectName(QStringLiteral("tb_Other"));
    m_otherButton->setText(QStringLiteral("其他"));
    m_otherButton->setMenu(m_otherMenu);
    m_otherButton->setPopupMode(QToolButton::InstantPopup);
    m_toolBar->addWidget(m_otherButton);
    m_toolBar->addSeparator();
    button(QStringLiteral("退出"), "aExit");

    // The line popup: its own captions for the line actions.
    m_linePopup = new QMenu(this);
    // Popup items are separate QActions with their own captions; each copies its action's enabled
    // state and triggers it.
    const auto popupItem = [this](const QString &text, const char *name) {
        QAction *action = actions().action(QString::fromLatin1(name));
        QAction *item = m_linePopup->addAction(text);
        item->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
        connect(item, &QAction::triggered, action, &QAction::trigger);
    };
    popupItem(QStringLiteral("增加明细(&A)"), "aInsert");
    popupItem(QStringLiteral("插入明细(&Z)"), "pmnInsert1");
    popupItem(QStringLiteral("删除明细(&E)"), "aDelete");
    m_linePopup->addSeparator();
    m_linePopup->addAction(actions().action(u"aSaveLocal"));
    m_linePopup->addAction(actions().action(u"aLoadLocal"));
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_linePopup->popup(m_grid->view()->viewport()->mapToGlobal(at)); });
}

QAction *DocumentEditor::otherAction(const QString &text) const
{
    // The text must match exactly, mnemonic & included; nullptr when no menu entry has it.
    for (QAction *a : m_otherMenu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void DocumentEditor::setEnabledState(const QString &name, bool on)
{
    m_enabled.insert(name, on);
}

bool DocumentEditor::enabledState(const QString &name) const
{
    return m_enabled.value(name, false);
}

void DocumentEditor::refreshActions()
{
    updateActions();
}

// Both datasets must be set before load(), which fails without them.
void DocumentEditor::setDataSets(DataSet *header, DataSet *lines)
{
    m_header = header;
    m_lines = lines;
}

void DocumentEditor::setHeaderPanel(QWidget *panel)
{
    m_headerPanel = panel;
    // The panel is reparented into the header host, below the title row.
    panel->setParent(m_headerHost);
    m_headerHost->layout()->addWidget(panel);
}

Field *DocumentEditor::headerField(QStringView name) const
{
    // nullptr without a header dataset, when it is not active, or when it has no such field.
    return m_header && m_header->isActive() ? m_header->fieldByName(name) : nullptr;
}

Field *DocumentEditor::lineField(QStringView name) const
{
    return m_lines && m_lines->isActive() ? m_lines->fieldByName(name) : nullptr;
}

QString DocumentEditor::numberPrefix() const
{
    // The bill prefix comes from the upper-cased header table name.
    return billPrefix(m_settings.headerTable.toUpper());
}

int DocumentEditor::auditLevels() const
{
    // At least one audit level, even when the company has 0 or fewer.
    return std::max(1, m_session.rights().company.auditLevels);
}

int DocumentEditor::auditFlag() const
{
    const Field *f = headerField(u"uFlag");
    // 0 without a uFlag field or without any header row.
    return f && m_header->recordCount() > 0 ? int(f->asInteger()) : 0;
}

bool DocumentEditor::headerEditing() const
{
    return m_header && m_header->isEditing();
}

LoadResult DocumentEditor::load()
{
    // 1. Window size and the date box.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Three quarters of the width and four fifths of the height: a 1920×1040 area gives
        // 1440×832.
        resize(area.width() * 3 / 4, area.height() * 4 / 5);
    }
    // 3. Settings the document forgot: said, and the opening goes on.
    if (m_settings.lineTable.isEmpty())
        tell(this, QStringLiteral("请设置明细表(strMxDetailTables)的表名称！"));
    if (m_settings.objectName.isEmpty())
        tell(this, QStringLiteral("请设置FObjectName的名称！"));
    // 4. Rights of the document's function.
    if (!m_settings.objectName.isEmpty())
        checkRights(m_data, m_session.rights(), m_settings.objectName);
    // 5. Dataset events.
    if (!m_lines || !m_header)
        return LoadResult::failure(QStringLiteral("DBGrid1没有设置数据集！"));
    // The store is built only once both datasets are known to exist.
    m_store = std::make_unique<DocumentStore>(
        m_data, DocumentTables{m_settings.headerTable, m_settings.lineTable, m_settings.postingKey,
                               m_settings.formCaption, m_settings.linkFields});
    bindDataSetEvents();
    if (m_headerPanel) {
        bindFields(m_headerPanel, m_header);
        installEnterMovesFocus(m_headerPanel);
        // 8. Picker boxes answer F4, and Enter while empty, with their picker
        // (after the Enter filter above, so this one sees the key first).
        if (!isViewOnly())
            for (DbButtonEdit *box : m_headerPanel->findChildren<DbButtonEdit *>())
                box->installEventFilter(this);
        // Enter from the last header control goes on to the lines.
        QWidget *lastShown = nullptr;
        // The last shown bound editor in boundEditors order passes Tab to the grid, then to the
        // barcode and the quantity.
        for (DataAwareEditor *editor : boundEditors(m_headerPanel))
            if (auto *control = dynamic_cast<QWidget *>(editor); control && !control->isHidden()
                                                                   && control->isVisibleTo(m_headerPanel))
                lastShown = control;
        if (lastShown)
            QWidget::setTabOrder(lastShown, m_grid->view());
        QWidget::setTabOrder(m_grid->view(), m_barcode);
        QWidget::setTabOrder(m_barcode, m_quantity);
    }
    // 7. The title.
    m_title->setText(m_settings.formCaption.trimmed());
    setWindowTitle(m_settings.formCaption.trimmed());
    // 9.
    setCanSave(false);
    if (isViewOnly()) {
        m_header->setReadOnly(true);
        m_lines->setReadOnly(true);
    }
    // From here on closing asks formCloseQuery; a failure before this point closes without asking.
    m_loaded = true;
    // 12. The lines of the current header; a new document starts empty and
    // gets its blank lines from newDocument() (10).
    if (!m_hooks.iniRecord())
        return LoadResult::failure(m_data.lastError());
    // Defaults first, then attribute columns, then the stored layout, so stored titles, widths and
    // order override the defaults.
    setGridDefaults();
    addAttributeColumns();
    // 17. The stored column layout, then the columns the Enter walk counts.
    if (!m_settings.objectName.isEmpty())
        applyColumnLayout(m_data, m_settings.objectName, *m_grid);
    drawAmountsAsLedger(*m_grid);
    // Counted after the stored layout has hidden or shown columns.
    m_visibleColumns = 0;
    for (int c = 0; c < m_grid->model()->columnCount(); ++c)
        m_visibleColumns += m_grid->view()->isColumnHidden(c) ? 0 : 1;
    // 11. Editable grid, or a view that changes nothing.
    m_grid->setReadOnly(isViewOnly());
    if (isViewOnly()) {
        // Locked names stay disabled whatever m_enabled says, and the other-menu button is
        // disabled with them.
        for (const char *name : {"aSave", "aCancel", "aNew", "aDel", "aInsert", "aDelete", "pmnInsert1",
                                 "aUnAudit", "aModify", "aAudit", "aImportCds", "aLoadLocal", "aRefer", "aCopy"})
            m_locked.insert(QString::fromLatin1(name));
        m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_otherButton->setEnabled(false);
    }
    // 14. The item quick-pick's list.
    m_quickPick->load(m_data, m_session.rights().categorySource);
    // 15.
    m_barcodePanel->setVisible(m_settings.barcode);
    actions().action(u"aRefer")->setVisible(m_settings.refer);
    // Edit modes "A" and "I" mean a new document; a view-only editor shows the opened state even
    // in those modes.
    const bool isNew = m_settings.editMode == u"A" || m_settings.editMode == u"I";
    if (isNew && !isViewOnly()) {
        if (!newDocument())
            return LoadResult::failure(m_data.lastError());
    } else {
        showOpenedState();
    }
    if (m_hooks.formShow)
        m_hooks.formShow();
    return LoadResult::success();
}

void DocumentEditor::setGridDefaults()
{
    // The settings' column list, when given, replaces the grid's columns.
    if (!m_settings.gridColumns.isEmpty())
        m_grid->setColumns(m_settings.gridColumns);
    for (const char *name : {"HH", "aPM", "aGG", "aDW", "TypeName"})
        m_grid->setColumnReadOnly(QString::fromLatin1(name), true);
    m_grid->setColumnButton(QStringLiteral("aBH"), true);
    for (auto it = m_settings.columnTitles.cbegin(); it != m_settings.columnTitles.cend(); ++it)
        m_grid->setColumnTitle(it.key(), it.value());
    for (auto it = m_settings.columnWidths.cbegin(); it != m_settings.columnWidths.cend(); ++it)
        m_grid->setColumnWidth(it.key(), it.value());
    m_grid->clearFooters();
    bool first = true;
    for (Field *f : m_lines->fields()) {
        if (m_grid->columnOf(f->name()) < 0)
            continue;
        // The first line field found at grid column 0 gets the "合计" footer text.
        if (first && m_grid->columnOf(f->name()) == 0) {
            m_grid->setFooterText(f->name(), QStringLiteral("合计"));
            first = false;
        }
        // Any field whose name holds "JE" in any case, such as "ZJE" or "je", gets a sum footer
        // formatted "#,0.00".
        if (f->name().contains(u"JE", Qt::CaseInsensitive))
            m_grid->setFooter(f->name(), FooterKind::Sum, QStringLiteral("#,0.00"));
    }
    // With a column list, its first entry also gets "合计".
    if (!m_settings.gridColumns.isEmpty())
        m_grid->setFooterText(m_settings.gridColumns.first(), QStringLiteral("合计"));
}

void DocumentEditor::addAttributeColumns()
{
    // Defined item attributes get a column right after the size column (aGG).
    const QList<ItemAttribute> &attributes = m_session.rights().company.itemAttributes;
    if (attributes.isEmpty() || m_settings.gridColumns.isEmpty())
        return;
    // A copy, so m_settings.gridColumns keeps the list without attributes.
    QStringList columns = m_settings.gridColumns;
    const int gg = int(columns.indexOf(QStringLiteral("aGG")));
    // aGG must be at index 2 or later; otherwise no attribute columns are added.
    if (gg < 2)
        return;
    int at = gg + 1;
    for (const ItemAttribute &a : attributes) {
        if (!m_lines->fieldByName(a.name) || columns.contains(a.name))
            continue;
        // Attributes go in their own order right after aGG, skipping those the lines lack or the
        // list has: HH, aBH, aPM, aGG, SL with SX1, SX2 gives HH, aBH, aPM, aGG, SX1, SX2, SL.
        columns.insert(at++, a.name);
    }
    m_grid->setColumns(columns);
    for (const ItemAttribute &a : attributes) {
        m_grid->setColumnTitle(a.name, a.caption);
        // SX4 and SX5 get 40 pixels, every other attribute 130.
        m_grid->setColumnWidth(a.name, a.name == u"SX4" || a.name == u"SX5" ? 40 : 130);
    }
}

void DocumentEditor::showOpenedState()
{
    // setButton runs before setAuditButton; both hooks are called without null checks.
    m_hooks.setButton();
    m_hooks.setAuditButton();
}

void DocumentEditor::enterNewDocumentState()
{
    setHeaderEditable(true);
    for (const char *name : {"aNew", "aDel", "aModify", "aAudit", "aUnAudit"})
        setEnabledState(QString::fromLatin1(name), false);
    setEnabledState(QStringLiteral("aInsert"), true);
    setEnabledState(QStringLiteral("aDelete"), true);
    setEnabledState(QStringLiteral("pmnInsert1"), true);
    m_status->setText(QStringLiteral("草稿"));
    refreshActions();
}

void DocumentEditor::setHeaderEditable(bool on)
{
    // A view-only editor always keeps the header read-only, whatever is asked.
    m_headerEditable = on && !isViewOnly();
    if (!m_headerPanel)
        return;
    for (DataAwareEditor *editor : boundEditors(m_headerPanel))
        editor->link()->setControlReadOnly(!m_headerEditable);
}

void DocumentEditor::keyPressEvent(QKeyEvent *event)
{
    // A formKeyDown hook returning true consumes the key.
    if (m_hooks.formKeyDown && m_hooks.formKeyDown(event))
        return;
    FormWindow::keyPressEvent(event);
}

void DocumentEditor::reject()
{
    // Esc, the close box and "退出" all end here or in closeEvent(): unsaved
    // changes are asked about once.
    if (!m_closing && m_loaded && !m_hooks.formCloseQuery())
        return;
    m_closing = true;
    FormWindow::reject();
}

void DocumentEditor::closeEvent(QCloseEvent *event)
{
    if (!m_closing && m_loaded && !m_hooks.formCloseQuery()) {
        event->ignore();
        return;
    }
    m_closing = true;
    FormWindow::closeEvent(event);
}

void openDocumentEditor(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent,
                        const QString &headerDataSet, const QString &lineDataSet,
                        const std::function<QString(const QString &)> &headerQuery,
                        const DocumentEditorFactory &factory)
{
    TData &data = session.data();
    // Headers come from the request or the named dataset, lines always from their named dataset;
    // if either is missing nothing opens and nothing is said.
    DataSet *headers = request.headers ? request.headers : data.dataSet(headerDataSet);
    DataSet *lines = data.dataSet(lineDataSet);
    if (!headers || !lines)
        return;
    if (!request.headers) {
        const bool isNew = request.editMode == u"A" || request.editMode == u"I";
        // New modes query with the condition Z.ID = -1; other modes query every header and move to
        // the last.
        const QString condition = isNew ? QStringLiteral(" where Z.ID = -1") : QString();
        if (!data.runSql(headers, headerQuery(condition), true)) {
            tell(parent, data.lastError());
            return;
        }
        if (!isNew)
            headers->last();
    }
    DocumentEditor *editor = factory(session, parent);
    // The editor is not deleted on close, so it lives through exec() and is deleted here.
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    // load() reads settings().editMode and fails without both datasets, so they are set before the
    // window opens.
    editor->settings().editMode = request.editMode;
    editor->setNavigation(request.navigation);
    editor->setDataSets(headers, lines);
    if (openWindow(editor, parent)) {
        editor->exec();
        delete editor;
    }
}


} // namespace qv::client
