/*
 * The report window itself: a tool bar, the filter bar, a grouping bar, and a grid that can switch
 * to a grouped tree, all configured by a ReportDefinition found by window kind and argument.
 * setBillType picks and applies the definition (filters, columns, extra buttons, grouping list),
 * and load sets the starting date range. runReport gets the statement from the definition through
 * a ReportFrameContext and fetches rows packet by packet under a cancellable wait dialog. It then
 * sets up columns, footers and grouping before calling afterRun. Subclasses hook in through
 * prepareContext, afterRun and definitionChanged; the work tables in m_workTables are dropped on
 * close and on destruction.
 */
#include "client/reports/ReportFrame.h"

#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/net/ServerDataSource.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/util/DateRanges.h"
#include "client/core/views/DbGrid.h"
#include "client/core/views/GridDelegate.h"
#include "client/core/views/GroupingProxyModel.h"
#include "client/reports/ReportFrameContext.h"
#include "client/reports/ReportFrameFilterRow.h"
#include "client/reports/ReportFrameFilters.h"
#include "client/reports/ReportFrameRows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace qv::client {

namespace {

const QString kTotal = QStringLiteral("合计");
const QString kSubtotal = QStringLiteral("小计");

// The wait message of a run: painted before the first call, with a button
// that stops the run after the packet being read.
class RunWaitDialog : public QDialog {
public:
    // The dialog is window-modal and frameless. Its cancel button only sets the caller's flag,
    // which fetch checks between packets.
    RunWaitDialog(QWidget *parent, bool *cancelled) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    {
        setWindowModality(Qt::WindowModal);
        auto *layout = new QVBoxLayout(this);
        m_label = new QLabel(QStringLiteral("正在查询，请稍候..."), this);
        auto *cancel = new QPushButton(QStringLiteral("取消"), this);
        layout->addWidget(m_label);
        layout->addWidget(cancel, 0, Qt::AlignCenter);
        connect(cancel, &QPushButton::clicked, this, [this, cancelled] {
            *cancelled = true;
            m_label->setText(QStringLiteral("正在取消..."));
        });
    }
    void showNow()
    {
        show();
        raise();
        // Paint now: the next call blocks until the server answers.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // repaint() paints synchronously, so the message is visible even though the first open()
        // blocks the event loop.
        repaint();
    }
    void setRows(int rows)
    {
        m_label->setText(QStringLiteral("正在查询，请稍候... 已读取 %1 行").arg(rows));
        // User input is processed here too, so a click on "取消" can be handled between packets.
        QApplication::processEvents();
    }

private:
    QLabel *m_label;
};

// Row colours: the report's rule, blue for "小计" rows.
class ReportDelegate : public GridDelegate {
public:
    ReportDelegate(DbGrid *grid, const ReportFrame *frame) : GridDelegate(grid), m_grid(grid), m_frame(frame) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        GridDelegate::initStyleOption(option, index);
        DataSet *rows = m_grid->dataSet();
        // A model row past the record count gets no colour of its own.
        if (!rows || index.row() >= rows->recordCount())
            return;
        const QColor color = reportRowColor(m_frame->definition(), *rows, index.row());
        if (color.isValid())
            option->palette.setColor(QPalette::Text, color);
    }

private:
    DbGrid *m_grid;
    const ReportFrame *m_frame;
};

} // namespace

// The definition's rowColor wins when it answers a valid colour. Otherwise a row whose first
// field, trimmed, reads "小计" is blue; any other row gets an invalid colour, which means the
// delegate's default. For example, " 小计 " in the first field gives blue.
QColor reportRowColor(const ReportDefinition *definition, DataSet &rows, int row)
{
    const DataSetRow access(rows, row);
    if (definition && definition->rowColor) {
        const QColor color = definition->rowColor(access);
        if (color.isValid())
            return color;
    }
    if (rows.fieldCount() > 0 && rows.valueAt(row, *rows.field(0)).toString().trimmed() == kSubtotal)
        return QColor(Qt::blue);
    return {};
}

ReportFrame::ReportFrame(ClientSession &session, const QString &kind, QWidget *parent)
    : FormWindow(kind, parent), m_session(session)
{
    buildWindow();
}

ReportFrame::~ReportFrame()
{
    // The destructor drops the work tables too; dropWorkTables empties the list, so a window that
    // already closed drops nothing twice.
    dropWorkTables();
}

void ReportFrame::buildWindow()
{
    setWindowTitle(QStringLiteral("报表模板"));
    resize(960, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_toolBar = tools;
    // F5 runs the report as well as the button.
    QAction *find = tools->addAction(QStringLiteral("统计"), this, [this] { runReport(); });
    find->setObjectName(QStringLiteral("btnFind"));
    find->setShortcut(QKeySequence(Qt::Key_F5));
    tools->addAction(QStringLiteral("打印"), this, [this] { printWithPreview(); })->setObjectName(QStringLiteral("btnPrint"));
    tools->addAction(QStringLiteral("导出Excel"), this, [this] { exportWithDialog(); })->setObjectName(QStringLiteral("btnExcel"));
    auto *more = new QMenu(this);
    more->addAction(QStringLiteral("保存表格当前列宽"), this, [this] {
        if (!saveLayout())
            QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("保存列宽失败：") + layoutFile());
    });
    more->addAction(QStringLiteral("选择显示列"), this, [this] { m_grid->showColumnChooser(); });
    more->addAction(QStringLiteral("导出Excel"), this, [this] { exportWithDialog(); });
    auto *moreButton = new QToolButton(tools);
    moreButton->setText(QStringLiteral("操作"));
    moreButton->setMenu(more);
    moreButton->setPopupMode(QToolButton::InstantPopup);
    tools->addWidget(moreButton);
    tools->addSeparator();
    QAction *exitAction = tools->addAction(QStringLiteral("退出"), this, [this] { close(); });
    exitAction->setObjectName(QStringLiteral("btnExit"));
    layout->addWidget(tools);

    m_filters = new ReportFilterBar(m_session, this);
    layout->addWidget(m_filters);

    m_groupBar = new QWidget(this);
    auto *groupRow = new QHBoxLayout(m_groupBar);
    groupRow->setContentsMargins(0, 0, 0, 0);
    groupRow->addWidget(new QLabel(QStringLiteral("分组："), m_groupBar));
    m_groupChoice = new QComboBox(m_groupBar);
    m_groupChoice->setObjectName(QStringLiteral("cbGroup"));
    m_groupChoice->setMinimumWidth(120);
    groupRow->addWidget(m_groupChoice);
    auto *hint = new QLabel(QStringLiteral("（拖动列标题到此处按该列分组）"), m_groupBar);
    hint->setEnabled(false);
    groupRow->addWidget(hint);
    groupRow->addStretch(1);
    layout->addWidget(m_groupBar);
    // activated fires only for user choices. The item data holds the field name, which is empty
    // for "(不分组)" and so ungroups.
    connect(m_groupChoice, &QComboBox::activated, this,
            [this](int index) { setGroupField(m_groupChoice->itemData(index).toString()); });

    m_gridArea = new QWidget(this);
    auto *areaLayout = new QVBoxLayout(m_gridArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(m_gridArea);
    m_grid = new DbGrid(m_stack);
    m_grid->setReadOnly(true);
    m_grid->setAllowInsert(false);
    m_grid->setAllowDelete(false);
    m_grid->setSortable(false); // the frame sorts: several columns, and back to unsorted
    m_grid->view()->setItemDelegate(new ReportDelegate(m_grid, this));
    m_grid->view()->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->view()->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->view()->horizontalHeader(), &QHeaderView::sectionClicked, this, &ReportFrame::onHeaderClicked);
    connect(m_grid->view(), &QTableView::doubleClicked, this, &ReportFrame::onActivated);
    m_grid->view()->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right click on the header offers grouping by that column; a point with no field under it
    // shows no menu.
    connect(m_grid->view()->horizontalHeader(), &QHeaderView::customContextMenuRequested, this, [this](const QPoint &at) {
        const Field *field = m_grid->model()->fieldAt(m_grid->view()->horizontalHeader()->logicalIndexAt(at));
        if (!field)
            return;
        QMenu menu(this);
        menu.addAction(QStringLiteral("按此列分组"), this, [this, name = field->name()] { setGroupField(name); });
        menu.addAction(QStringLiteral("取消分组"), this, [this] { setGroupField({}); });
        menu.exec(m_grid->view()->horizontalHeader()->mapToGlobal(at));
    });
    m_stack->addWidget(m_grid);
    // A title dragged up onto the grouping bar groups by its column.
    m_grid->view()->horizontalHeader()->viewport()->installEventFilter(this);
    m_grouping = new GroupingProxyModel(this);
    m_tree = new QTreeView(m_stack);
    m_tree->setObjectName(QStringLiteral("groupedRows"));
    m_tree->setModel(m_grouping);
    m_tree->setUniformRowHeights(true);
    // Group header rows map to a negative source row and so drill nowhere; data rows drill as in
    // the grid.
    connect(m_tree, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const int row = m_grouping->sourceRow(index);
        if (row >= 0)
            drillRow(row);
    });
    m_stack->addWidget(m_tree);
    m_filterRow = new ReportFilterRow(m_grid, m_gridArea);
    areaLayout->addWidget(m_filterRow);
    areaLayout->addWidget(m_stack);
    layout->addWidget(m_gridArea, 1);

    // Column layouts are kept in System/GridLayout.ini under the program folder; applyDefinition
    // attaches them to the grid by object name.
    m_layout = std::make_unique<IniGridSettings>(layoutFile());
}

QString ReportFrame::layoutFile() const
{
    return QDir(m_session.programFolder()).filePath(QStringLiteral("System/GridLayout.ini"));
}

void ReportFrame::setBillType(const QString &argument)
{
    FormWindow::setBillType(argument);
    // The definition is applied only when it differs from the current one, so reopening with the
    // same argument keeps the columns, grouping and buttons as they are.
    const ReportDefinition *definition = findReportDefinition(kind(), argument);
    if (definition && definition != m_definition)
        applyDefinition(*definition);
    if (m_definition) {
        // The title comes from the definition's title, else the argument, else the title the
        // window already has.
        const QString title = !m_definition->title.isEmpty() ? m_definition->title
                              : !argument.isEmpty()          ? argument
                                                             : windowTitle();
        setWindowTitle(title);
    }
    // A one-shot request: a run asked for before the definition was set happens here once, and the
    // flag is cleared first so it never repeats.
    if (m_runOnTitle) {
        m_runOnTitle = false;
        runReport();
    }
}

void ReportFrame::useDefinition(const ReportDefinition &definition)
{
    // Unlike setBillType, this applies the definition even when it is the current one and sets its
    // title even if that title is empty.
    applyDefinition(definition);
    setWindowTitle(definition.title);
}

void ReportFrame::applyDefinition(const ReportDefinition &definition)
{
    // Only a pointer is kept, so the definition must live as long as the window.
    m_definition = &definition;
    m_columns = definition.columns;
    m_filters->setFilters(definition.filters, definition.dates);
    for (QWidget *button : std::as_const(m_reportButtons))
        delete button;
    m_reportButtons.clear();
    auto *tools = static_cast<QToolBar *>(m_toolBar);
    // The report's buttons go before the last action, the "退出" action, so they appear between the
    // separator and exit.
    QAction *before = tools->actions().isEmpty() ? nullptr : tools->actions().last();
    for (const ReportDefinition::Button &spec : definition.buttons) {
        auto *button = new QToolButton(tools);
        button->setText(spec.caption);
        const auto run = spec.run;
        // The lambda holds its own copy of the action; a button without one does nothing.
        connect(button, &QToolButton::clicked, this, [this, run] {
            if (run)
                run(m_session, this);
        });
        tools->insertWidget(before, button);
        m_reportButtons << button;
    }
    // The grouping returns to the definition's, and the sized-column set is emptied so the next
    // run applies this definition's titles and widths.
    m_groupField = definition.groupColumn;
    m_sizedColumns.clear();
    m_groupChoice->clear();
    m_groupChoice->addItem(QStringLiteral("(不分组)"), QString());
    // Only visible columns can be chosen for grouping. Band titles are shown with a space, so
    // "期初结存|数量" reads "期初结存 数量".
    for (const ReportColumn &column : m_columns) {
        if (column.visible)
            m_groupChoice->addItem(QString(column.title).replace(u'|', u' '), column.field);
    }
    m_grid->setSettings(m_layout.get(), objectName());
    definitionChanged();
}

LoadResult ReportFrame::load()
{
    // Called before a title was given, this tries the current argument once more; with no
    // definition, the window fails to open with the message below.
    if (!m_definition)
        setBillType(billType());
    if (!m_definition)
        return LoadResult::failure(QStringLiteral("该报表尚未提供"));
    // Table windows keep their current dates unless the system settings file exists, in which case
    // the user's default range applies. Chart windows always start at 1 January of the current
    // year and end today.
    if (m_definition->window == ReportWindowKind::Table) {
        // The month so far, unless the user has set a default range of their own.
        if (QFile::exists(systemSetFile(m_session.programFolder())))
            defaultListRange(m_filters->dateFromEdit(), m_filters->dateToEdit(), m_session.programFolder());
    } else {
        const QDate today = QDate::currentDate();
        setDateRange(QDate(today.year(), 1, 1), today);
    }
    // The window is added to the recent reports once per window, however often it loads.
    if (!m_recentAdded) {
        m_recentAdded = true;
        if (MainWindow *main = m_session.mainWindow())
            main->addRecentReport(windowTitle());
    }
    return LoadResult::success();
}

// --- running -------------------------------------------------------------------------

bool ReportFrame::failRun(const QString &message, bool showMessage)
{
    // Always answers false so callers can return it directly. The message is stored either way and
    // shown only when asked for and not empty.
    m_lastError = message;
    if (showMessage && !message.isEmpty())
        QMessageBox::warning(this, QStringLiteral("提示"), message);
    return false;
}

bool ReportFrame::runReport(bool showMessage)
{
    // fetch processes events while it reads, so F5 or a chart control could otherwise start a
    // second run in the middle of one.
    if (m_running)
        return false;
    if (!m_definition || !m_definition->statement)
        return failRun(QStringLiteral("该报表尚未提供"), showMessage);
    ReportFrameContext context(*this);
    prepareContext(context);
    // prepareContext may already stop the run through fail(), before any statement is built.
    if (!context.failure().isEmpty())
        return failRun(context.failure(), showMessage);
    const QString sql = m_definition->statement(context);
    // An empty statement without a failure message is reported with the generic "统计失败".
    if (!context.failure().isEmpty() || sql.isEmpty())
        return failRun(context.failure().isEmpty() ? QStringLiteral("统计失败") : context.failure(), showMessage);
    m_lastStatement = sql;
    std::unique_ptr<DataSet> rows;
    if (!fetch(sql, rows)) {
        // A cancelled run stores its message without showing it, and the grid keeps its old rows.
        if (m_cancelled) {
            m_lastError = QStringLiteral("查询已取消");
            return false;
        }
        return failRun(m_lastError, showMessage);
    }
    // Columns set through the context apply to this run only; otherwise the definition's columns
    // are restored.
    m_columns = context.columns().value_or(m_definition->columns);
    // The grid lets go of the old rows before they go.
    m_grid->setDataSet(rows.get());
    // The previous DataSet is destroyed here, after the grid has switched to the new one.
    m_rows = std::move(rows);
    applyColumns();
    m_filterRow->rebuild();
    m_lastError.clear();
    // Grouping is reapplied to the new model; if the group field is missing from the new rows, the
    // flat grid shows and groupField() answers empty.
    setGroupField(m_groupField);
    afterRun();
    emit reportRun(rowCount());
    return true;
}

bool ReportFrame::fetch(const QString &sql, std::unique_ptr<DataSet> &rows)
{
    // Each run gets a new read-only DataSet. open() reads the first packet of up to 10000 rows,
    // and the loop reads the rest until all are fetched, a read fails or the user cancels.
    rows = std::make_unique<DataSet>(QStringLiteral("QryPub"));
    rows->setProviderName(QStringLiteral("pQryPub"));
    bindToServer(*rows, m_session.data().cn());
    rows->setPacketSize(10000);
    rows->setReadOnly(true);
    rows->setCommandText(sql);
    m_running = true;
    m_cancelled = false;
    RunWaitDialog wait(this, &m_cancelled);
    wait.showNow();
    bool ok = rows->open();
    while (ok && !rows->isAllFetched() && !m_cancelled) {
        wait.setRows(rows->recordCount());
        if (m_cancelled)
            break;
        // A negative answer from fetchMore means the read failed; the loop then ends with the
        // server's error.
        ok = rows->fetchMore() >= 0;
    }
    m_running = false;
    if (!ok)
        m_lastError = rows->lastError().message;
    // A cancelled fetch answers false even when every read succeeded, and leaves m_lastError
    // untouched for runReport to set.
    return ok && !m_cancelled;
}

void ReportFrame::applyColumns()
{
    QStringList fields;
    for (const ReportColumn &column : std::as_const(m_columns)) {
        // Only fields present in the rows become columns, in definition order, under the DataSet's
        // own spelling of each name.
        if (m_rows->fieldByName(column.field))
            fields << m_rows->fieldByName(column.field)->name();
    }
    m_grid->setColumns(fields);
    formatFields();
    m_grid->clearFooters();
    bool newColumns = false;
    QString first;
    for (const ReportColumn &column : std::as_const(m_columns)) {
        const Field *field = m_rows->fieldByName(column.field);
        if (!field)
            continue;
        // The report's title and width once; after that the user's, kept by the grid.
        if (!m_sizedColumns.contains(field->name().toUpper())) {
            m_grid->setColumnTitle(field->name(), QString(column.title).replace(u'|', u'\n'));
            if (column.width > 0)
                m_grid->setColumnWidth(field->name(), column.width);
            // Keys are upper-case because the statement's field names are compared without case.
            m_sizedColumns.insert(field->name().toUpper());
            newColumns = true;
        }
        m_grid->setColumnVisible(field->name(), column.visible);
        if (column.visible && first.isEmpty())
            first = field->name();
        if (columnHasSum(column))
            m_grid->setFooter(field->name(), FooterKind::Sum, footerFormat(column));
    }
    // "合计" goes into the first visible column's footer unless that column already shows a sum.
    if (!first.isEmpty() && m_grid->footer(first).kind == FooterKind::None)
        m_grid->setFooterText(first, kTotal);
    // The saved layout for columns seen the first time; later the grid keeps
    // what the user did with them.
    if (newColumns)
        m_grid->restoreLayout();
}

void ReportFrame::formatFields()
{
    const ReportDefinition *definition = m_definition;
    for (const ReportColumn &column : std::as_const(m_columns)) {
        Field *field = m_rows->fieldByName(column.field);
        if (!field)
            continue;
        field->setDisplayLabel(QString(column.title).replace(u'|', u' '));
        // The display format depends on both the column's format setting and the field's type.
        field->setDisplayFormat(columnFormat(column, field->type()));
        // The chart windows' tables never show zeros.
        const bool chart = definition->window != ReportWindowKind::Table;
        if (definition->hideZeroCells || definition->hideZeroCell || chart) {
            // The hook captures the definition pointer. It touches only display text of non-null
            // Double or Integer fields whose value is exactly 0. It blanks them always in chart
            // windows and when hideZeroCells is set; otherwise it asks hideZeroCell for the
            // current row.
            field->setGetTextHook([definition](const Field &f, QString &text, bool displayText) {
                if (!displayText || f.isNull() || (f.type() != FieldType::Double && f.type() != FieldType::Integer))
                    return;
                if (f.asDouble() != 0.0)
                    return;
                if (definition->hideZeroCells || definition->window != ReportWindowKind::Table
                    || (definition->hideZeroCell && definition->hideZeroCell(CurrentRow(*f.dataSet()), f.name())))
                    text.clear();
            });
        }
    }
}

// --- sorting and grouping ----------------------------------------------------------

void ReportFrame::onHeaderClicked(int section)
{
    if (!m_rows)
        return;
    const Field *field = m_grid->model()->fieldAt(section);
    if (!field)
        return;
    // Ctrl or Shift adds this column to the existing sort keys instead of starting a new sort.
    const bool adding = QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const QList<SortKey> next = nextSortKeys(m_rows->sortKeys(), field->name(), adding);
    m_rows->setSortKeys(next);
    QHeaderView *header = m_grid->view()->horizontalHeader();
    header->setSortIndicatorShown(!next.isEmpty());
    if (!next.isEmpty()) {
        const SortKey &last = next.last();
        // The header can show one indicator only, so it shows the last key's column and direction.
        header->setSortIndicator(m_grid->columnOf(last.field), last.descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void ReportFrame::setGroupField(const QString &field)
{
    m_groupField = field;
    // MatchFixedString compares without case. A field that is not in the list shows "(不分组)" but
    // stays stored in m_groupField.
    const int at = m_groupChoice->findData(field, Qt::UserRole, Qt::MatchFixedString);
    m_groupChoice->setCurrentIndex(at >= 0 ? at : 0);
    // An empty field, no rows yet, or a field that is not a grid column all give the flat grid.
    const int column = field.isEmpty() || !m_rows ? -1 : m_grid->columnOf(field);
    if (column < 0) {
        m_grouping->setSourceModel(nullptr);
        m_grouping->setGroupColumn(-1);
        m_stack->setCurrentWidget(m_grid);
        return;
    }
    // Group subtotals are kept for every summed column that is also a grid column.
    QList<int> sums;
    for (const ReportColumn &c : std::as_const(m_columns)) {
        if (columnHasSum(c) && m_grid->columnOf(c.field) >= 0)
            sums << m_grid->columnOf(c.field);
    }
    m_grouping->setSourceModel(m_grid->model());
    m_grouping->setGroupColumn(column);
    m_grouping->setSumColumns(sums);
    m_stack->setCurrentWidget(m_tree);
}

bool ReportFrame::eventFilter(QObject *watched, QEvent *event)
{
    QHeaderView *header = m_grid->view()->horizontalHeader();
    if (watched != header->viewport())
        return FormWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Remembers the header section under a left press; any other button clears it, so only a
        // left drag can group.
        m_pressedSection = mouse->button() == Qt::LeftButton ? header->logicalIndexAt(mouse->position().toPoint()) : -1;
    } else if (event->type() == QEvent::MouseButtonRelease && m_pressedSection >= 0) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int section = std::exchange(m_pressedSection, -1);
        const QPoint at = m_groupBar->mapFromGlobal(mouse->globalPosition().toPoint());
        const Field *field = m_grid->model()->fieldAt(section);
        // The header finishes its own drag as well; released off the
        // titles, it is no click.
        if (field && m_groupBar->isVisible() && m_groupBar->rect().contains(at))
            setGroupField(field->name());
    }
    // Every event still reaches the header, so sorting and column dragging keep working.
    return FormWindow::eventFilter(watched, event);
}

QString ReportFrame::groupField() const
{
    // While the flat grid shows, the answer is empty even if m_groupField holds a name.
    return m_grouping->groupColumn() >= 0 ? m_groupField : QString();
}

// --- the panel -------------------------------------------------------------------------

void ReportFrame::setDateRange(QDate from, QDate to)
{
    m_filters->dateFromEdit()->setDate(from);
    m_filters->dateToEdit()->setDate(to);
}

QDate ReportFrame::dateFrom() const
{
    return m_filters->dateFromEdit()->date();
}

QDate ReportFrame::dateTo() const
{
    return m_filters->dateToEdit()->date();
}

QString ReportFrame::filterText(const QString &control) const
{
    return m_filters->text(control);
}

QString ReportFrame::filterIds(const QString &control) const
{
    return m_filters->ids(control);
}

void ReportFrame::setFilterText(const QString &control, const QString &text, const QString &ids)
{
    m_filters->setText(control, text, ids);
}

void ReportFrame::setChecked(const QString &control, bool checked)
{
    m_filters->setChecked(control, checked);
}

void ReportFrame::setDepartmentCondition(const QString &condition)
{
    m_departmentCondition = condition;
}

// --- the rows ------------------------------------------------------------------------------

int ReportFrame::rowCount() const
{
    return m_rows ? m_rows->recordCount() : 0;
}

QVariant ReportFrame::value(int row, const QString &field) const
{
    const Field *f = m_rows ? m_rows->fieldByName(field) : nullptr;
    // An unknown field or a row outside 0..rowCount()-1 gives an invalid QVariant.
    return f && row >= 0 && row < rowCount() ? m_rows->valueAt(row, *f) : QVariant();
}

double ReportFrame::columnSum(const QString &field) const
{
    const Field *f = m_rows ? m_rows->fieldByName(field) : nullptr;
    double sum = 0;
    // Null or non-numeric values add 0, and an unknown field sums to 0.
    for (int row = 0; f && row < rowCount(); ++row)
        sum += m_rows->valueAt(row, *f).toDouble();
    return sum;
}

void ReportFrame::closeEvent(QCloseEvent *event)
{
    dropWorkTables();
    FormWindow::closeEvent(event);
}

void ReportFrame::dropWorkTables()
{
    for (const QString &table : std::as_const(m_workTables))
        m_session.data().tryExecSql(QStringLiteral("drop table ") + table);
    m_workTables.clear();
}

ReportFrame *createReportFrame(ClientSession &session, const QString &kind, const QString &argument, QWidget *parent)
{
    // Non-Table definitions get the chart window. An unknown kind gets the plain frame, which
    // reports "该报表尚未提供" when it loads.
    const ReportDefinition *definition = findReportDefinition(kind, argument);
    ReportFrame *frame = definition && definition->window != ReportWindowKind::Table
                             ? createChartFrame(session, kind, parent)
                             : new ReportFrame(session, kind, parent);
    frame->setBillType(argument);
    return frame;
}

} // namespace qv::client
