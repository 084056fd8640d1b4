/*
 * Builds a filter dialog that collects conditions on a grid's visible columns and installs them on
 * the grid's dataset as a row test. conditionHolds checks one condition: codes 6 to 11 match on
 * text, and codes 0 to 5 use compareValues' typed ordering. rowPasses chains the conditions from
 * left to right with no precedence. The dialog edits m_conditions and shows it through
 * refreshList. On confirm it stores the list in a program-wide table keyed by the dataset, so the
 * next dialog on that dataset starts with it.
 */
#include "client/masterdata/ListFilter.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHash>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

namespace qv::client {

namespace {

// What each list filtered by, while the program runs.
QHash<QString, QList<FilterCondition>> &keptConditions()
{
    // Created on first use and shared by every dialog. Nothing removes entries, so a key keeps its
    // last confirmed list until the program ends.
    static QHash<QString, QList<FilterCondition>> kept;
    return kept;
}

// Parentless datasets get an empty prefix, e.g. ".Items", so two parentless datasets with the same
// name share one entry.
QString keyOf(const DataSet &dataSet)
{
    const QObject *owner = dataSet.parent();
    return (owner ? owner->objectName() : QString()) + u'.' + dataSet.name();
}

// Returns the sign of the field against the value, by field type. It sets *comparable to false
// when the value cannot be read as that type.
int compareValues(const Field &field, const QString &value, bool *comparable)
{
    *comparable = true;
    if (field.type() == FieldType::Integer || field.type() == FieldType::Double) {
        // Numbers compare as numbers: "9" is less than "10".
        bool ok = false;
        const double wanted = value.trimmed().toDouble(&ok);
        if (!ok) {
            *comparable = false;
            return 0;
        }
        const double have = field.asDouble();
        return have < wanted ? -1 : (have > wanted ? 1 : 0);
    }
    if (field.type() == FieldType::YesNo) {
        const QString v = value.trimmed().toLower();
        // Any text other than these three spellings counts as true, including an empty value.
        // Field false against "True" gives 0 - 1 = -1.
        const bool wanted = !(v == u"false" || v == u"0" || v == u"否");
        return int(field.asBool()) - int(wanted);
    }
    if (isTemporal(field.type())) {
        // Only the first ten characters are parsed, and only the date part of the field is used,
        // so any time of day is ignored on both sides.
        const QDate wanted = QDate::fromString(value.trimmed().left(10), Qt::ISODate);
        const QDate have = field.asDateTime().date();
        if (!wanted.isValid()) {
            *comparable = false;
            return 0;
        }
        return have < wanted ? -1 : (have > wanted ? 1 : 0);
    }
    // Text and other types compare the trimmed display text with the untrimmed value,
    // case-sensitively. Callers use only the sign.
    return QString::compare(field.displayText().trimmed(), value);
}

bool conditionHolds(DataSet &dataSet, const FilterCondition &c)
{
    const Field *field = dataSet.fieldByName(c.field);
    // A condition on a field the dataset lacks never holds, not even a negated one.
    if (!field)
        return false;
    const QString text = field->displayText().trimmed();
    switch (c.op) {
    case 6: return text.startsWith(c.value);
    case 7: return !text.startsWith(c.value);
    case 8: return text.endsWith(c.value);
    case 9: return !text.endsWith(c.value);
    case 10: return text.contains(c.value);
    case 11: return !text.contains(c.value);
    default: break;
    }
    bool comparable = true;
    const int order = compareValues(*field, c.value, &comparable);
    // An unreadable value, e.g. "abc" against a number field, fails every comparison except code
    // 1.
    if (!comparable)
        return c.op == 1;
    switch (c.op) {
    case 0: return order == 0;
    case 1: return order != 0;
    case 2: return order > 0;
    case 3: return order >= 0;
    case 4: return order < 0;
    case 5: return order <= 0;
    // Reached for codes outside 0 to 11, such as -1 from defined() when the operator box is empty.
    default: return false;
    }
}

} // namespace

QString FilterCondition::stored() const
{
    return QStringLiteral("%1;%2;%3;%4;").arg(int(link)).arg(field).arg(op).arg(value);
}

FilterCondition FilterCondition::fromStored(const QString &text)
{
    // Missing parts read as empty. Link "1" means Or and anything else means And; a non-numeric
    // operator reads as 0.
    const QStringList parts = text.split(u';');
    return {parts.value(0) == u"1" ? FilterLink::Or : FilterLink::And, parts.value(1), parts.value(2).toInt(),
            parts.value(3)};
}

const QStringList &filterOperatorNames()
{
    // The index is the operator code. columnChosen offers a prefix of this list, so comparisons
    // must stay at 0 to 5.
    static const QStringList names{QStringLiteral("等于"),     QStringLiteral("不等于"),   QStringLiteral("大于"),
                                   QStringLiteral("大于或等于"), QStringLiteral("小于"),     QStringLiteral("小于或等于"),
                                   QStringLiteral("始于"),     QStringLiteral("并非起始于"), QStringLiteral("止于"),
                                   QStringLiteral("并非结束于"), QStringLiteral("包含"),     QStringLiteral("不包含")};
    return names;
}

bool rowPasses(DataSet &dataSet, const QList<FilterCondition> &conditions)
{
    // An empty list passes every row. The first link is ignored. After that, an And condition is
    // checked only while the result is true and an Or condition only while it is false. For "A or
    // B and C" with A true, B is skipped and the result is C.
    bool result = true;
    for (int i = 0; i < conditions.size(); ++i) {
        const FilterCondition &c = conditions[i];
        if (i == 0)
            result = conditionHolds(dataSet, c);
        else if (c.link == FilterLink::And && result)
            result = conditionHolds(dataSet, c);
        else if (c.link == FilterLink::Or && !result)
            result = conditionHolds(dataSet, c);
    }
    return result;
}

void applyListFilter(DataSet &dataSet, const QList<FilterCondition> &conditions)
{
    if (conditions.isEmpty()) {
        dataSet.clearFilter();
        return;
    }
    // The lambda holds its own copy of the list, so later edits by the caller do not change the
    // installed filter.
    dataSet.setFilter([conditions](DataSet &ds) { return rowPasses(ds, conditions); });
}

ListFilterDialog::ListFilterDialog(DbGrid *grid, QWidget *parent)
    : QDialog(parent)
    , m_grid(grid)
    , m_list(new QListWidget(this))
    , m_column(new QComboBox(this))
    , m_operator(new QComboBox(this))
    , m_value(new QComboBox(this))
    , m_link(new QComboBox(this))
{
    setObjectName(QStringLiteral("KingFilterDialog"));
    setWindowTitle(QStringLiteral("万能过滤"));
    // m_fields and the column box are filled together, so one index names the same column in both.
    for (const ColumnLayout &column : grid->layout()) {
        if (column.visible) {
            m_fields << column.field;
            m_column->addItem(column.title.isEmpty() ? column.field : column.title);
        }
    }
    m_value->setEditable(true);
    m_link->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    auto *layout = new QVBoxLayout(this);
    auto *listBox = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    (new QVBoxLayout(listBox))->addWidget(m_list);
    layout->addWidget(listBox);
    auto *define = new QGroupBox(this);
    auto *form = new QFormLayout(define);
    form->addRow(QStringLiteral("条件项目"), m_column);
    form->addRow(QStringLiteral("条件符号"), m_operator);
    form->addRow(QStringLiteral("条件值"), m_value);
    form->addRow(QString(), m_link);
    layout->addWidget(define);
    auto *buttons = new QHBoxLayout;
    const struct {
        const char *caption;
        std::function<void()> run;
    } actions[] = {
        {"添加条件", [this] {
             m_conditions << defined();
             refreshList();
             m_list->setCurrentRow(m_list->count() - 1);
         }},
        {"删除条件", [this] {
             if (m_list->currentRow() >= 0)
                 m_conditions.removeAt(m_list->currentRow());
             refreshList();
             m_list->setCurrentRow(m_list->count() - 1);
         }},
        {"替换条件", [this] {
             // Removes the selected condition and appends the new one, so a replaced condition
             // moves to the end. With no selection this acts like adding.
             if (m_list->currentRow() >= 0)
                 m_conditions.removeAt(m_list->currentRow());
             m_conditions << defined();
             refreshList();
         }},
        {"清除条件", [this] {
             m_conditions.clear();
             refreshList();
         }},
        {"确    定", [this] { confirm(); }},
        {"取    消", [this] { reject(); }},
    };
    for (const auto &a : actions) {
        auto *button = new QPushButton(QString::fromUtf8(a.caption), this);
        // Keeps buttons from becoming the default on focus, so Enter in the editable value box
        // presses none.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, a.run);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(m_column, &QComboBox::currentIndexChanged, this, [this] { columnChosen(); });
    // The column box was filled before the connection, so this call fills the operator and value
    // boxes for the first column.
    columnChosen();
    if (DataSet *ds = grid->dataSet())
        setConditions(keptConditions().value(keyOf(*ds)));
}

void ListFilterDialog::columnChosen()
{
    m_operator->clear();
    m_value->clear();
    DataSet *ds = m_grid->dataSet();
    // An empty column box gives index -1 and an empty field name, so no field is found and both
    // boxes stay empty.
    const Field *field = ds ? ds->fieldByName(m_fields.value(m_column->currentIndex())) : nullptr;
    if (!field)
        return;
    const QStringList &names = filterOperatorNames();
    // Yes/no fields get codes 0 and 1, numbers and dates get 0 to 5, and other fields get all
    // twelve.
    if (field->type() == FieldType::YesNo) {
        m_operator->addItems(names.mid(0, 2));
        m_value->addItems({QStringLiteral("True"), QStringLiteral("False")});
    } else if (isNumeric(field->type()) || isTemporal(field->type())) {
        m_operator->addItems(names.mid(0, 6));
    } else {
        m_operator->addItems(names);
    }
    QStringList seen;
    // Offers at most 200 distinct display texts, in record order. For yes/no fields they come
    // after True and False.
    for (int r = 0; r < ds->recordCount() && seen.size() < 200; ++r) {
        const QString text = ds->displayTextAt(r, *field);
        if (!seen.contains(text))
            seen << text;
    }
    m_value->addItems(seen);
}

FilterCondition ListFilterDialog::defined() const
{
    // The operator code is the chosen text's position in the full list, which matches because the
    // box holds a prefix of it.
    return {m_link->currentIndex() == 1 ? FilterLink::Or : FilterLink::And, m_fields.value(m_column->currentIndex()),
            int(filterOperatorNames().indexOf(m_operator->currentText())), m_value->currentText()};
}

void ListFilterDialog::setConditions(const QList<FilterCondition> &conditions)
{
    m_conditions = conditions;
    refreshList();
}

void ListFilterDialog::refreshList()
{
    m_list->clear();
    for (int i = 0; i < m_conditions.size(); ++i) {
        const FilterCondition &c = m_conditions[i];
        const qsizetype column = m_fields.indexOf(c.field);
        // The first entry shows no link word, since rowPasses ignores the first link.
        QString text = i == 0 ? QString() : (c.link == FilterLink::Or ? QStringLiteral("或者 ") : QStringLiteral("并且 "));
        text += (column >= 0 ? m_column->itemText(int(column)) : c.field) + u' ' + filterOperatorNames().value(c.op)
                + u' ' + c.value + QStringLiteral(" ;");
        m_list->addItem(text);
    }
}

void ListFilterDialog::confirm()
{
    // With an empty list, offers to add the condition set in the boxes. On No, the empty list is
    // kept and the filter is cleared.
    if (m_conditions.isEmpty()
        && QMessageBox::question(this, QStringLiteral("提示"), QStringLiteral("是否将定义的条件添加至列表？"),
                                 QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes) {
        m_conditions << defined();
    }
    if (DataSet *ds = m_grid->dataSet()) {
        // Stored before it is applied, so even an empty list replaces the one kept for this
        // dataset.
        keptConditions().insert(keyOf(*ds), m_conditions);
        applyListFilter(*ds, m_conditions);
    }
    accept();
}

} // namespace qv::client
