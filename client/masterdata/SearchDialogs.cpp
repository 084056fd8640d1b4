/*
 * Builds the SQL condition for the item picker from a table of condition rows, and finds and moves
 * to a matching row in a grid's data set. ItemConditionDialog shows one row per entry of
 * defaultConditionRows, rows() reads the table back into ConditionRow values, and
 * itemConditionText turns those into text. FindDialog gathers FindOptions from its controls, hands
 * them to findRow, and moves the grid's data set cursor to the row it returns. The constructor
 * lays out every table row with combo boxes in the logic and operator columns and plain items in
 * the name and value columns, and each reader of the table relies on that layout.
 */
#include "client/masterdata/SearchDialogs.h"

#include "client/core/data/SqlText.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace qv::client {

// --- item conditions -----------------------------------------------------------

QString itemConditionText(const QList<ConditionRow> &rows)
{
    // Stays empty when every row's trimmed value is blank, so no filled row means an empty
    // condition.
    QString text;
    for (const ConditionRow &row : rows) {
        const QString value = row.value.trimmed();
        // A row with a blank value adds nothing, so a row's logic word only counts once an earlier
        // row has produced text, and the first filled row's logic is never used.
        if (value.isEmpty())
            continue;
        if (!text.isEmpty()) {
            if (row.logic == u"或")
                text += QStringLiteral(" or ");
            else if (row.logic == u"与")
                text += QStringLiteral(" and ");
        }
        // "包含" becomes like with the value wrapped in percent signs, and any other operator is
        // pasted in as written. For example, {BH, "=", "01"} followed by {或, PM, 包含, " abc "}
        // gives "(H.BH='01') or (H.PM like '%abc%')", with the value trimmed before wrapping.
        const bool contains = row.op == u"包含";
        text += QStringLiteral("(H.") + row.column + (contains ? QStringLiteral(" like ") : row.op)
                + quoted(contains ? u'%' + value + u'%' : value) + u')';
    }
    return text;
}

QList<ConditionRow> defaultConditionRows()
{
    const QString orWord = QStringLiteral("或");
    const QString contains = QStringLiteral("包含");
    // Each starting row has 或 and 包含 and no value, so a filled row matches by substring and filled
    // rows join with or.
    return {{orWord, QStringLiteral("BH"), QStringLiteral("货品编号"), contains, QString()},
            {orWord, QStringLiteral("PM"), QStringLiteral("货品名称"), contains, QString()},
            {orWord, QStringLiteral("ZJM"), QStringLiteral("助记码"), contains, QString()}};
}

namespace {

// Column indexes into the table; the order must match the header labels set in the constructor.
enum Column { LogicColumn, NameColumn, OperatorColumn, ValueColumn };

// addItems on a new combo makes the first text current, so when current is not among the texts,
// the non-editable combo keeps the first item.
QComboBox *choices(const QStringList &texts, const QString &current, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->addItems(texts);
    combo->setCurrentText(current);
    return combo;
}

} // namespace

ItemConditionDialog::ItemConditionDialog(QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(this))
{
    setObjectName(QStringLiteral("dlgFilter_New"));
    setWindowTitle(QStringLiteral("选择货品"));
    // One table row per default row, in the same order, so the row numbers given to setValue,
    // setLogic and setOperator refer to the rows of defaultConditionRows.
    const QList<ConditionRow> rows = defaultConditionRows();
    m_table->setColumnCount(4);
    m_table->setRowCount(int(rows.size()));
    m_table->setHorizontalHeaderLabels({QStringLiteral("逻辑"), QStringLiteral("名称"), QStringLiteral("比较关系"),
                                        QStringLiteral("数值")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < rows.size(); ++r) {
        m_table->setCellWidget(r, LogicColumn, choices({QStringLiteral("或"), QStringLiteral("与")}, rows[r].logic, m_table));
        auto *name = new QTableWidgetItem(rows[r].name);
        // The name cell is read-only and carries the column code in Qt::UserRole, so rows() can
        // return the code while the cell shows the caption.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setData(Qt::UserRole, rows[r].column);
        m_table->setItem(r, NameColumn, name);
        m_table->setCellWidget(r, OperatorColumn,
                               choices({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<"),
                                        QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("包含")},
                                       rows[r].op, m_table));
        // Every value cell gets an item, so rows() and setValue always find one.
        m_table->setItem(r, ValueColumn, new QTableWidgetItem());
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK only accepts the dialog; callers read rows() or conditionText() afterwards.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QList<ConditionRow> ItemConditionDialog::rows() const
{
    QList<ConditionRow> rows;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        // The static_casts rely on the constructor having put a QComboBox in both combo columns of
        // every row.
        rows.append({static_cast<QComboBox *>(m_table->cellWidget(r, LogicColumn))->currentText(),
                     m_table->item(r, NameColumn)->data(Qt::UserRole).toString(), m_table->item(r, NameColumn)->text(),
                     static_cast<QComboBox *>(m_table->cellWidget(r, OperatorColumn))->currentText(),
                     m_table->item(r, ValueColumn)->text()});
    }
    return rows;
}

void ItemConditionDialog::setValue(int row, const QString &value)
{
    // item() gives null for a row outside the table, so an out-of-range row is ignored; setLogic
    // and setOperator do the same through qobject_cast.
    if (QTableWidgetItem *item = m_table->item(row, ValueColumn))
        item->setText(value);
}

void ItemConditionDialog::setLogic(int row, const QString &logic)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_table->cellWidget(row, LogicColumn)))
        combo->setCurrentText(logic);
}

void ItemConditionDialog::setOperator(int row, const QString &op)
{
    if (auto *combo = qobject_cast<QComboBox *>(m_table->cellWidget(row, OperatorColumn)))
        combo->setCurrentText(op);
}

// --- finding in a grid -----------------------------------------------------------

int findRow(DataSet &dataSet, const FindOptions &options)
{
    const Field *field = dataSet.fieldByName(options.field);
    // An unknown field or empty search text finds nothing and leaves the data set as it was.
    if (!field || options.text.isEmpty())
        return -1;
    // Fetches every record so recordCount covers the whole result and not only the packets loaded
    // so far.
    dataSet.fetchAll();
    const Qt::CaseSensitivity sensitivity = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // With fromCurrent the scan starts on the row after recNo(), e.g. recNo() 3 starts at row 4;
    // it does not wrap, so matches above the start are not found.
    for (int row = options.fromCurrent ? dataSet.recNo() + 1 : 0; row < dataSet.recordCount(); ++row) {
        const QString text = dataSet.displayTextAt(row, *field);
        // Whole-text mode compares the full display text; otherwise any substring matches. Both
        // follow the chosen case sensitivity.
        const bool match = options.wholeText ? text.compare(options.text, sensitivity) == 0
                                             : text.contains(options.text, sensitivity);
        if (match)
            return row;
    }
    return -1;
}

FindDialog::FindDialog(DbGrid *grid, const FindOptions &last, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_text(new QLineEdit(this))
    , m_field(new QComboBox(this))
    , m_direction(new QComboBox(this))
    , m_whole(new QCheckBox(QStringLiteral("全字匹配"), this))
    , m_case(new QCheckBox(QStringLiteral("区分大小写"), this))
{
    setObjectName(QStringLiteral("frmFindPublic"));
    setWindowTitle(QStringLiteral("万能查找"));
    // m_fields gets one field name per combo item, in the same order, so a combo index maps
    // straight to a field; hidden columns are left out and a column without a title shows its
    // field name.
    for (const ColumnLayout &column : grid->layout()) {
        if (column.visible) {
            m_fields << column.field;
            m_field->addItem(column.title.isEmpty() ? column.field : column.title);
        }
    }
    m_direction->addItems({QStringLiteral("全部数据"), QStringLiteral("当前行向下")});
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容："), m_text);
    form->addRow(QStringLiteral("查找字段："), m_field);
    form->addRow(QStringLiteral("搜索方向："), m_direction);
    form->addRow(m_whole);
    form->addRow(m_case);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *findButton = new QPushButton(QStringLiteral("查 找(&F)"), this);
    auto *nextButton = new QPushButton(QStringLiteral("下一个(&D)"), this);
    auto *cancel = new QPushButton(QStringLiteral("取 消(&F)"), this);
    buttons->addWidget(findButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Find closes the dialog only on a match; on failure it stays open after the message.
    connect(findButton, &QPushButton::clicked, this, [this] {
        if (find(false))
            accept();
    });
    // Next forces fromCurrent, so each click continues below the row the previous search moved to.
    connect(nextButton, &QPushButton::clicked, this, [this] { find(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after m_fields is filled, so the last field can be matched against it.
    setOptions(last);
}

void FindDialog::setOptions(const FindOptions &options)
{
    m_text->setText(options.text);
    for (int i = 0; i < m_fields.size(); ++i) {
        // Matching ignores case; when no name matches, the combo keeps its current item.
        if (m_fields[i].compare(options.field, Qt::CaseInsensitive) == 0)
            m_field->setCurrentIndex(i);
    }
    m_direction->setCurrentIndex(options.fromCurrent ? 1 : 0);
    m_whole->setChecked(options.wholeText);
    m_case->setChecked(options.caseSensitive);
}

FindOptions FindDialog::options() const
{
    FindOptions options;
    options.text = m_text->text();
    // QList::value gives an empty name when the index is -1, as with no visible columns.
    options.field = m_fields.value(m_field->currentIndex());
    options.fromCurrent = m_direction->currentIndex() == 1;
    options.wholeText = m_whole->isChecked();
    options.caseSensitive = m_case->isChecked();
    return options;
}

bool FindDialog::find(bool next)
{
    FindOptions options = this->options();
    if (next)
        options.fromCurrent = true;
    DataSet *ds = m_grid->dataSet();
    // A grid without a data set counts as not found and shows the same message.
    const int row = ds ? findRow(*ds, options) : -1;
    if (row < 0) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("数据没找到，请重新输入条件!"));
        return false;
    }
    // The cursor moves only on a match.
    ds->moveTo(row);
    return true;
}

} // namespace qv::client
