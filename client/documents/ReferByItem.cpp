/*
 * A dialog that finds open source lines by item code, quick code or name, lets the clerk tick
 * lines and set a quantity for each, and appends the ticked lines to a target line set. A search
 * fills m_found with the found lines plus a YesNo "Sel" column, lays out the grid and ticks the
 * first row. Each tick or quantity change is posted and merged into the set at once. Adding reads
 * the rows in order and appends one DrawnLine per qualifying row, then recreates m_found empty.
 * Buttons, Enter in a search box, clicks on the 选中 column, and Space and Enter in the grid
 * (through ReferKeys) all lead to the same search, toggle and add methods.
 */
#include "client/documents/ReferByItem.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ReferKeys.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace qv::client {
namespace {

// Field name of the YesNo column that each search adds to the loaded lines; the grid column, the
// click handler and toggleLine all find the tick by this name.
const QString kTick = QStringLiteral("Sel");
const QString kToTake = QStringLiteral("refSL"); // the rest at first, then what the clerk sets
const QString kEmptySearch = QStringLiteral("货品编号、助记码、品  名，不能全部为空！");

} // namespace

ReferByItemDialog::ReferByItemDialog(ClientSession &session, ReferTables tables, DataSet *target, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_tables(std::move(tables))
    , m_target(target)
    , m_found(std::make_unique<DataSet>(QStringLiteral("ReferItems")))
{
    setObjectName(QStringLiteral("ReferItemFrm"));
    setWindowTitle(QStringLiteral("引用"));
    buildLayout();
}

ReferByItemDialog::~ReferByItemDialog() = default;

void ReferByItemDialog::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // Each entry holds a label and the address of the member to fill, so the loop creates m_code,
    // m_quickCode and m_name and connects each box's Enter to the same search.
    const struct {
        const char *label;
        QLineEdit **box;
    } boxes[] = {{"货品编号", &m_code}, {"助记码", &m_quickCode}, {"品  名", &m_name}};
    for (const auto &b : boxes) {
        bar->addWidget(new QLabel(QString::fromUtf8(b.label), this));
        *b.box = new QLineEdit(this);
        connect(*b.box, &QLineEdit::returnPressed, this, [this] { searchAndTell(); });
        bar->addWidget(*b.box);
    }
    auto *find = new QPushButton(QStringLiteral("查找"), this);
    // With auto-default off on every button, Enter in a search box is handled only by its
    // returnPressed connection and does not also press a button.
    find->setAutoDefault(false);
    bar->addWidget(find);
    layout->addLayout(bar);

    m_grid = new DbGrid(this);
    m_grid->setSortable(false);
    m_grid->setAllowInsert(false);
    m_grid->setAllowDelete(false);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *add = new QPushButton(QStringLiteral("添加到单据"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    for (QPushButton *b : {add, close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, [this] { searchAndTell(); });
    connect(add, &QPushButton::clicked, this, [this] { addAndTell(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Only a click in the 选中 column toggles; a click elsewhere just moves the cursor or starts an
    // edit.
    connect(m_grid->view(), &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == m_grid->columnOf(kTick))
            toggleLine(index.row());
    });
    // ReferKeys is parented to the view, so the view deletes it. Space toggles the cursor's
    // current record, and Enter adds the ticked lines.
    new ReferKeys(m_grid->view(), [this] { toggleLine(m_found->recNo()); }, [this] { addAndTell(); });
    resize(940, 480);
}

QLineEdit *ReferByItemDialog::searchBox(int box) const
{
    // Index 0 is the code box, 1 the quick code and 2 the name; any other index gives nullptr
    // through value().
    const QList<QLineEdit *> boxes{m_code, m_quickCode, m_name};
    return boxes.value(box);
}

void ReferByItemDialog::setSearch(const ItemSearch &search)
{
    m_code->setText(search.code);
    m_quickCode->setText(search.quickCode);
    m_name->setText(search.name);
}

DataResult<int> ReferByItemDialog::search()
{
    // The search uses the boxes' current text, so setSearch followed by search works the same as
    // typing.
    const ItemSearch wanted{m_code->text(), m_quickCode->text(), m_name->text()};
    if (wanted.isEmpty())
        return DataResult<int>::failure(kEmptySearch);
    // The extra definition adds the Sel column to whatever the SQL returns.
    const DataResult<int> rows = loadLocalRows(m_session.data(), openSourceLinesByItemSql(m_tables, wanted),
                                               {{kTick, FieldType::YesNo, 0, {}}}, *m_found);
    // Runs on every search, even after a failed load, so the display formats apply to the fields
    // just loaded.
    setUpGrid();
    // The first row is ticked only when the load succeeded and returned at least one row.
    if (rows && rows.value > 0)
        toggleLine(0);
    return rows;
}

void ReferByItemDialog::setUpGrid()
{
    // Only the quantity and price fields that the result actually contains get the grouped format;
    // a missing name is skipped.
    for (const char *name : {"SL", "DJ", "HaverefSL", "refSL"}) {
        if (Field *f = m_found->fieldByName(QString::fromLatin1(name)))
            f->setDisplayFormat(QStringLiteral("#,0.###"));
    }
    // The grid is rebound only on the first search; later searches reload the same set.
    if (m_grid->dataSet() != m_found.get())
        m_grid->setDataSet(m_found.get());
    static const struct {
        const char *field;
        const char *title;
        int width;
    } columns[] = {
        {"Sel", "选中", 40},      {"DJBH", "单号", 110},   {"HH", "序号", 40},  {"aBH", "货品编号", 70},
        {"aPM", "产品名称", 110}, {"aGG", "规格", 110},    {"aZJM", "助记码", 60}, {"aDW", "单位", 40},
        {"DJ", "单价", 65},       {"SL", "数量", 65},      {"HaverefSL", "已引用数量", 75}, {"refSL", "可引用数量", 75},
    };
    QStringList fields;
    for (const auto &c : columns)
        fields << QString::fromLatin1(c.field);
    m_grid->setColumns(fields);
    for (const auto &c : columns) {
        const QString field = QString::fromLatin1(c.field);
        m_grid->setColumnTitle(field, QString::fromUtf8(c.title));
        m_grid->setColumnWidth(field, c.width);
        // Only the quantity to take is typed; the box follows clicks and Space.
        m_grid->setColumnReadOnly(field, field != kToTake);
    }
}

bool ReferByItemDialog::toggleLine(int row)
{
    // An inactive set, a row outside 0..recordCount-1, or an edit that cannot be posted (a refused
    // typed quantity) returns false with the tick unchanged.
    if (!m_found->isActive() || row < 0 || row >= m_found->recordCount() || !m_found->checkBrowseMode()
        || !m_found->moveTo(row))
        return false;
    Field *tick = m_found->fieldByName(kTick);
    // Flips the current value, so a second toggle on the same row unticks it.
    if (!tick->setValue(!tick->asBool()) || !m_found->post())
        return false;
    m_found->mergeChangeLog();
    return true;
}

bool ReferByItemDialog::setQuantityToTake(int row, double quantity)
{
    // checkBrowseMode ends any edit in progress first, so the new quantity is posted on its own.
    if (!m_found->isActive() || !m_found->checkBrowseMode() || !m_found->moveTo(row))
        return false;
    if (!m_found->fieldByName(kToTake)->setValue(quantity) || !m_found->post())
        return false;
    m_found->mergeChangeLog();
    return true;
}

DataResult<int> ReferByItemDialog::addToDocument()
{
    // m_target is a QPointer, so a target line set that has been destroyed reads as null here and
    // nothing is added.
    if (!m_target)
        return DataResult<int>::failure(QStringLiteral("没有要引入的单据"));
    // Before any search the set is inactive: nothing is added, and this is not an error.
    if (!m_found->isActive())
        return DataResult<int>::success(0);
    DataSet &found = *m_found;
    // A quantity still being typed counts.
    if (!found.checkBrowseMode())
        return DataResult<int>::failure(found.lastError().toString());
    // valueAt reads by row index without moving the cursor, so every posted change must be merged
    // first.
    found.mergeChangeLog();
    auto value = [&found](int row, QStringView name) { return found.valueAt(row, *found.fieldByName(name)); };
    int added = 0;
    for (int row = 0; row < found.recordCount(); ++row) {
        const double quantity = value(row, kToTake).toDouble();
        // A ticked row with 0 or, for example, -2 left to take is skipped, just like an unticked
        // row.
        if (!value(row, kTick).toBool() || quantity <= 0)
            continue;
        // The item code, the quantity typed, the price DJ, and the source document number DJBH
        // with its line number HH.
        const DrawnLine line{value(row, u"aBH").toString(), quantity, value(row, u"DJ"),
                             value(row, u"DJBH").toString(), value(row, u"HH"), {}};
        const DataResult<bool> appended = appendDrawnLine(*m_target, line);
        // Returning here skips the reset below, so the list and its ticks remain for another try.
        if (!appended)
            return DataResult<int>::failure(appended.error);
        ++added;
    }
    // Recreating the set from its own field definitions drops every row but keeps the columns, so
    // the grid stays bound to it.
    found.createDataSet(found.fieldDefs());
    return DataResult<int>::success(added);
}

void ReferByItemDialog::searchAndTell()
{
    // A failed search, including all three boxes empty, shows the error and returns focus to the
    // code box for retyping.
    const DataResult<int> rows = search();
    if (!rows) {
        QMessageBox::warning(this, QStringLiteral("提示"), rows.error);
        m_code->setFocus();
        return;
    }
    m_grid->view()->setFocus();
}

void ReferByItemDialog::addAndTell()
{
    const DataResult<int> added = addToDocument();
    if (!added)
        QMessageBox::warning(this, windowTitle(), added.error);
    // Runs whether or not adding failed, with the code text selected so the next search can be
    // typed straight over it.
    m_code->setFocus();
    m_code->selectAll();
}

void referByItem(ClientSession &session, const ReferTables &tables, DataSet &targetLines, QWidget *parent)
{
    // exec blocks until 关闭 rejects the dialog; adding does not close it.
    ReferByItemDialog dialog(session, tables, &targetLines, parent);
    dialog.exec();
}

} // namespace qv::client
