/*
 * Lets the clerk tick source documents in a date range and copy their lines into a target
 * document's lines. refresh loads the headers with an added Sel yes/no field, then the lines of
 * exactly those headers with an added two-character Mark field, both into local datasets. Ticking
 * a header writes √ into Mark on each of its lines. Moving between headers only relocates the line
 * cursor, since the lines of every listed header are loaded together. 确定 appends each marked line
 * to the target through appendDrawnLine, then empties the line list and clears all ticks.
 */
#include "client/documents/ReferByDocument.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ReferKeys.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace qv::client {
namespace {

const QString kTick = QStringLiteral("Sel");   // the document's 选中 box
const QString kMark = QStringLiteral("Mark");  // a line's "√"
// markedCount and takeMarked count a line as marked only when Mark equals this text exactly;
// unmarking writes an empty string.
const QString kMarked = QStringLiteral("√");

struct Column {
    const char *field;
    const char *title;
    int width;
};

void showColumns(DbGrid *grid, std::initializer_list<Column> columns)
{
    QStringList fields;
    for (const Column &c : columns)
        fields << QString::fromLatin1(c.field);
    grid->setColumns(fields);
    for (const Column &c : columns) {
        grid->setColumnTitle(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
        grid->setColumnWidth(QString::fromLatin1(c.field), c.width);
    }
}

// Enter in a date box lists the range again.
class EnterRefreshes : public QObject {
public:
    EnterRefreshes(QDateEdit *edit, std::function<void()> refresh)
        : QObject(edit), m_refresh(std::move(refresh))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The key is consumed here. Unlike the 刷新 button, a failed refresh from here shows no
        // warning.
        m_refresh();
        return true;
    }

private:
    std::function<void()> m_refresh;
};

} // namespace

ReferByDocumentDialog::ReferByDocumentDialog(ClientSession &session, ReferTables tables, DataSet *target,
                                             QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_tables(std::move(tables))
    , m_target(target)
    , m_headers(std::make_unique<DataSet>(QStringLiteral("ReferHeaders")))
    , m_lines(std::make_unique<DataSet>(QStringLiteral("ReferLines")))
{
    setObjectName(QStringLiteral("ReferBaseFrm"));
    // The title comes from referCaption on the source header table.
    setWindowTitle(referCaption(m_tables.sourceHeader));
    buildLayout();
    connect(m_headers.get(), &DataSet::currentRowChanged, this, [this] { showLinesOfCurrent(); });
}

ReferByDocumentDialog::~ReferByDocumentDialog() = default;

void ReferByDocumentDialog::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        new EnterRefreshes(edit, [this] { refresh(); });
    }
    bar->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(m_to);
    auto *refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    refreshButton->setAutoDefault(false);
    bar->addWidget(refreshButton);
    bar->addStretch();
    m_all = new QCheckBox(QStringLiteral("全选"), this);
    bar->addWidget(m_all);
    layout->addLayout(bar);

    m_headerGrid = new DbGrid(this);
    m_headerGrid->setReadOnly(true);
    m_headerGrid->setSortable(false);
    layout->addWidget(m_headerGrid, 2);
    m_lineGrid = new DbGrid(this);
    m_lineGrid->setReadOnly(true);
    m_lineGrid->setSortable(false);
    layout->addWidget(m_lineGrid, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    // Neither button is auto-default, so Enter in a date box reaches only the refresh filter.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(refreshButton, &QPushButton::clicked, this, [this] {
        if (!refresh())
            QMessageBox::warning(this, windowTitle(), m_error);
    });
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) { tickAll(on); });
    connect(ok, &QPushButton::clicked, this, [this] { takeAndTell(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click in the 选中 column toggles; clicks elsewhere just move the cursor.
    connect(m_headerGrid->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == m_headerGrid->columnOf(kTick))
            toggleDocument(index.row());
    });
    // On the headers, ReferKeys both toggles the current document and takes; on the lines it can
    // only take.
    new ReferKeys(m_headerGrid->view(), [this] { toggleDocument(m_headers->recNo()); }, [this] { takeAndTell(); });
    new ReferKeys(m_lineGrid->view(), {}, [this] { takeAndTell(); });
    resize(760, 520);
}

bool ReferByDocumentDialog::load()
{
    const QDate today = QDate::currentDate();
    // Opens on yesterday through today.
    setDateRange(today.addDays(-1), today);
    if (!refresh())
        return false;
    m_headerGrid->view()->setFocus();
    return true;
}

void ReferByDocumentDialog::setDateRange(QDate from, QDate to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

bool ReferByDocumentDialog::refresh()
{
    m_error.clear();
    m_all->setChecked(false);
    TData &data = m_session.data();
    // When this load fails, no IDs are collected below, and the lines are still loaded for an
    // empty ID list.
    const DataResult<int> headers =
        loadLocalRows(data, openSourceHeadersSql(m_tables, m_from->date(), m_to->date()),
                      {{kTick, FieldType::YesNo, 0, {}}}, *m_headers);
    // The lines are asked for by the IDs of the headers just listed.
    QList<qint64> ids;
    if (headers) {
        for (int row = 0; row < m_headers->recordCount(); ++row)
            ids << m_headers->valueAt(row, *m_headers->fieldByName(u"ID")).toLongLong();
    }
    const DataResult<int> lines = loadLocalRows(data, openSourceLinesSql(m_tables, ids),
                                                {{kMark, FieldType::Text, 2, {}}}, *m_lines);
    // Grids are bound and titled even when a load failed.
    setUpGrids();
    if (!headers || !lines) {
        // The header error wins, so when both loads fail the headers' message is kept.
        m_error = headers ? lines.error : headers.error;
        return false;
    }
    showLinesOfCurrent();
    return true;
}

void ReferByDocumentDialog::setUpGrids()
{
    for (const char *name : {"SL", "DJ", "HaverefSL"}) {
        if (Field *f = m_lines->fieldByName(QString::fromLatin1(name)))
            f->setDisplayFormat(QStringLiteral("#,0.###"));
    }
    if (Field *f = m_headers->fieldByName(u"JE"))
        f->setDisplayFormat(QStringLiteral("#,0.00"));
    if (Field *f = m_headers->fieldByName(u"RQ"))
        f->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    if (m_headerGrid->dataSet() != m_headers.get())
        m_headerGrid->setDataSet(m_headers.get());
    if (m_lineGrid->dataSet() != m_lines.get())
        m_lineGrid->setDataSet(m_lines.get());
    showColumns(m_headerGrid,
                {{"Sel", "选中", 40}, {"DJBH", "单号", 120}, {"RQ", "日期", 100}, {"JE", "金额", 100}, {"JSR", "经手人", 100}});
    showColumns(m_lineGrid, {{"Mark", "选中", 40},
                             {"aBH", "货品编号", 80},
                             {"aPM", "产品名称", 130},
                             {"aGG", "规格", 130},
                             {"aDW", "单位", 50},
                             {"DJ", "单价", 80},
                             {"HaverefSL", "已引用数量", 80},
                             {"SL", "数量", 80}});
}

void ReferByDocumentDialog::showLinesOfCurrent()
{
    if (!m_headers->isActive() || m_headers->isEmpty() || !m_lines->isActive())
        return;
    // Moves the line cursor to the first line of the current document; the lines of other
    // documents stay listed.
    m_lines->locate(QStringLiteral("ZBID"), {m_headers->fieldByName(u"ID")->value()});
}

bool ReferByDocumentDialog::toggleDocument(int row)
{
    // Out-of-range rows, an inactive list or a failed move answer false with no change. The move
    // also fires currentRowChanged, which relocates the lines.
    if (!m_headers->isActive() || row < 0 || row >= m_headers->recordCount() || !m_headers->moveTo(row))
        return false;
    Field *tick = m_headers->fieldByName(kTick);
    const bool on = !tick->asBool();
    if (!tick->setValue(on) || !m_headers->post())
        return false;
    // Merging the change log keeps no pending change for the tick.
    m_headers->mergeChangeLog();
    // The lines follow the header's new state, whether ticked or not.
    markLines(m_headers->fieldByName(u"ID")->asInteger(), on);
    return true;
}

void ReferByDocumentDialog::tickAll(bool on)
{
    if (!m_headers->isActive())
        return;
    const int current = m_headers->recNo();
    for (int row = 0; row < m_headers->recordCount(); ++row) {
        // Only rows whose tick differs are toggled; with three documents of which one is ticked,
        // tickAll(true) toggles the other two.
        if (m_headers->valueAt(row, *m_headers->fieldByName(kTick)).toBool() != on)
            toggleDocument(row);
    }
    // toggleDocument moves the cursor, so the row the clerk was on is restored here.
    m_headers->moveTo(current);
}

void ReferByDocumentDialog::markLines(qint64 headerId, bool on)
{
    if (!m_lines->isActive())
        return;
    const Field *document = m_lines->fieldByName(u"ZBID");
    Field *mark = m_lines->fieldByName(kMark);
    const int current = m_lines->recNo();
    // Controls are off while every line is walked and posted, and come back on after the cursor is
    // restored.
    m_lines->disableControls();
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        // Each line of the document is marked, wherever it sits in the list.
        if (m_lines->valueAt(row, *document).toLongLong() != headerId || !m_lines->moveTo(row))
            continue;
        mark->setValue(on ? kMarked : QString());
        m_lines->post();
    }
    m_lines->mergeChangeLog();
    m_lines->moveTo(current);
    m_lines->enableControls();
    // Relocating puts the line cursor back on the current document.
    showLinesOfCurrent();
}

int ReferByDocumentDialog::markedCount() const
{
    int marked = 0;
    if (!m_lines->isActive())
        return 0;
    for (int row = 0; row < m_lines->recordCount(); ++row)
        marked += m_lines->valueAt(row, *m_lines->fieldByName(kMark)).toString() == kMarked ? 1 : 0;
    return marked;
}

DataResult<int> ReferByDocumentDialog::takeMarked()
{
    if (!m_target)
        return DataResult<int>::failure(QStringLiteral("没有要引入的单据"));
    if (!m_lines->isActive())
        return DataResult<int>::success(0);
    DataSet &lines = *m_lines;
    // Values are read by row index with valueAt instead of moving the cursor.
    auto value = [&lines](int row, QStringView name) { return lines.valueAt(row, *lines.fieldByName(name)); };
    int added = 0;
    for (int row = 0; row < lines.recordCount(); ++row) {
        if (value(row, kMark).toString() != kMarked)
            continue;
        // Each taken line carries its document's number DJBH and its line number HH as its source;
        // the last value is left empty.
        const DrawnLine line{value(row, u"aBH").toString(), value(row, u"SL").toDouble(), value(row, u"DJ"),
                             value(row, u"DJBH").toString(), value(row, u"HH"), {}};
        const DataResult<bool> appended = appendDrawnLine(*m_target, line);
        // The first failing line stops the take. Lines appended before it stay in the target, and
        // the list keeps its marks.
        if (!appended) {
            m_error = appended.error;
            return DataResult<int>::failure(appended.error);
        }
        ++added;
    }
    // What was taken leaves the list; the documents stay listed until they
    // are refreshed, so nothing is taken twice by a second "确定".
    lines.createDataSet(lines.fieldDefs());
    // With the lines already gone, this untick pass clears the 选中 boxes and finds no lines to
    // unmark.
    tickAll(false);
    // The target's cursor goes back to its first line.
    m_target->first();
    return DataResult<int>::success(added);
}

void ReferByDocumentDialog::takeAndTell()
{
    const DataResult<int> taken = takeMarked();
    // After a take the dialog stays open; only failures are reported.
    if (!taken)
        QMessageBox::warning(this, windowTitle(), taken.error);
}

void referByDocument(ClientSession &session, const ReferTables &tables, DataSet &targetLines, QWidget *parent)
{
    ReferByDocumentDialog dialog(session, tables, &targetLines, parent);
    // A failed first load is reported, and the dialog is not shown.
    if (!dialog.load()) {
        QMessageBox::warning(parent, dialog.windowTitle(), dialog.lastError());
        return;
    }
    dialog.exec();
}

} // namespace qv::client
