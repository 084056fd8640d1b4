/*
 * Builds a report's filter panel from ReportFilter definitions and turns its state into an SQL
 * condition fragment. setFilters lays out the date edits and then the controls, four label and
 * control pairs to a grid row. Each control is kept in m_controls under its upper-case name and in
 * m_order in definition order. Name lists fill themselves when dropped down, and named boxes get a
 * "..." picker. Picked ids and item conditions live as properties on the line edit. The department
 * scope is kept in m_departmentCondition and announced by a signal, apart from the clause.
 * conditions walks m_order adding " and ..." pieces, and stops with an error text on a malformed
 * id list or a failed lookup.
 */
#include "client/reports/ReportFrameFilters.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/forms/Picking.h"
#include "client/core/forms/PickerRegistry.h"
#include "client/core/shell/ClientSession.h"
#include "client/masterdata/ItemPicker.h"
#include "client/masterdata/MultiSelect.h"
#include "client/masterdata/SearchDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>

#include <functional>

namespace qv::client {

namespace {

// The first entry of every name list; it and kAllDepartments both read as no choice.
const QString kAll = QStringLiteral("所有");
const QString kAllDepartments = QStringLiteral("全部");
// The line-edit property that holds the item-information condition; namedCondition reads it
// instead of the box's text.
constexpr const char *kConditionProperty = "qvCondition";
// Four pairs means eight grid columns, 0 to 7; column 8 takes the spare width.
constexpr int kControlsPerRow = 4;

// A name list filled when it drops down, so opening a report costs no query
// per list.
class ListCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before every drop-down, so the list is queried again each time it opens.
    std::function<void(ListCombo *)> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup(this);
        QComboBox::showPopup();
    }
};

enum class Named : quint8 { Unknown, Multi, ItemCode, List, Employee, ItemInfo, Department };

// The check ignores case. Unknown names are built like plain lists, but listSql gives them no
// query and namedCondition adds no condition for them.
Named namedKind(const QString &control)
{
    const QString c = control.toUpper();
    if (c == u"RZBUTTONEDIT_STOCK" || c == u"RZBUTTONEDIT_KH" || c == u"RZBUTTONEDIT_GYS" || c == u"RZBUTTONEDIT_VIP")
        return Named::Multi;
    if (c == u"RZBUTTONEDIT_ITEMNO")
        return Named::ItemCode;
    if (c == u"COMBITEM" || c == u"COMBITEMTYPE" || c == u"COMBVENDOR" || c == u"COMBVENDER" || c == u"COMBDEPT"
        || c == u"COMBSTOCK" || c == u"COMBEMP")
        return Named::List;
    if (c == u"RZBUTTONEDIT_EMP")
        return Named::Employee;
    if (c == u"RZBUTTONEDIT_ITEMINFOR")
        return Named::ItemInfo;
    if (c == u"RZBUTTONEDIT_DEPT")
        return Named::Department;
    return Named::Unknown;
}

// VIP is a multi-select control with no kind here, so pick sends it to the generic picker
// registry.
QString multiSelectKind(const QString &control)
{
    const QString c = control.toUpper();
    if (c == u"RZBUTTONEDIT_STOCK")
        return QStringLiteral("STOCK");
    if (c == u"RZBUTTONEDIT_KH")
        return QStringLiteral("CUST");
    if (c == u"RZBUTTONEDIT_GYS")
        return QStringLiteral("GYS");
    return {};
}

// Blank text, "所有" or "全部" all read as no choice.
bool isEmptyChoice(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t == kAll || t == kAllDepartments;
}

} // namespace

// Takes a single integer or a parenthesised comma list, and spaces are removed: " ( 3, -7 ,12 ) "
// gives "(3,-7,12)". Anything else, such as "3;4", gives an empty result and ok false. Empty input
// counts as good and gives an empty list.
QString checkedIdList(const QString &ids, bool *ok)
{
    static const QRegularExpression list(QStringLiteral(R"(^\s*(\(\s*-?\d+(\s*,\s*-?\d+)*\s*\)|-?\d+)\s*$)"));
    const bool good = ids.trimmed().isEmpty() || list.match(ids).hasMatch();
    if (ok)
        *ok = good;
    return good ? ids.trimmed().remove(u' ') : QString();
}

ReportFilterBar::ReportFilterBar(ClientSession &session, QWidget *parent)
    : QWidget(parent), m_session(session), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setHorizontalSpacing(6);
    m_fromLabel = new QLabel(QStringLiteral("开始日期："), this);
    m_toLabel = new QLabel(QStringLiteral("结束日期："), this);
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dtpRqa"));
    m_to->setObjectName(QStringLiteral("dtpRqb"));
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setMaximumWidth(130);
    }
    const QDate today = QDate::currentDate();
    // By default the period runs from the first of the current month to today.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(today);
}

void ReportFilterBar::setFilters(const QList<ReportFilter> &filters, ReportDates dates)
{
    // The date edits are not in m_built, so they survive a rebuild and keep their dates.
    qDeleteAll(m_built);
    m_built.clear();
    m_controls.clear();
    m_order.clear();
    m_dates = dates;
    int index = 0;
    // The start date shows only for Period and Unused. The end date shows for every mode but None,
    // and ToOnly only changes its caption.
    const bool from = dates == ReportDates::Period || dates == ReportDates::Unused;
    const bool to = dates != ReportDates::None;
    m_fromLabel->setVisible(from);
    m_from->setVisible(from);
    m_toLabel->setVisible(to);
    m_to->setVisible(to);
    m_toLabel->setText(dates == ReportDates::ToOnly ? QStringLiteral("截止日期：") : QStringLiteral("结束日期："));
    if (from) {
        m_grid->addWidget(m_fromLabel, 0, 0);
        m_grid->addWidget(m_from, 0, 1);
        ++index;
    }
    if (to) {
        // index counts slots of two grid columns. With the start date shown, the end date takes
        // slot 1 (row 0, columns 2 and 3), and slot 4 starts row 1.
        m_grid->addWidget(m_toLabel, index / kControlsPerRow, (index % kControlsPerRow) * 2);
        m_grid->addWidget(m_to, index / kControlsPerRow, (index % kControlsPerRow) * 2 + 1);
        ++index;
    }
    for (const ReportFilter &filter : filters)
        addControl(filter, index++);
    m_grid->setColumnStretch(kControlsPerRow * 2, 1);
}

void ReportFilterBar::addControl(const ReportFilter &filter, int index)
{
    Control control;
    control.filter = filter;
    QWidget *widget = nullptr;
    switch (filter.kind) {
    case ReportFilter::Kind::Named:
        widget = makeNamed(control);
        break;
    case ReportFilter::Kind::Check:
        control.check = new QCheckBox(filter.caption, this);
        widget = control.check;
        break;
    case ReportFilter::Kind::Text:
        control.line = new QLineEdit(this);
        widget = control.line;
        break;
    case ReportFilter::Kind::Choice:
        control.combo = new QComboBox(this);
        control.combo->addItems(filter.choices);
        widget = control.combo;
        break;
    }
    // The control's name goes on the input itself, not on the wrapper box made for picker
    // controls.
    QWidget *named = control.line ? static_cast<QWidget *>(control.line)
                     : control.combo ? static_cast<QWidget *>(control.combo)
                                     : static_cast<QWidget *>(control.check);
    if (named)
        named->setObjectName(filter.control);
    control.widget = widget;
    const int row = index / kControlsPerRow;
    const int column = (index % kControlsPerRow) * 2;
    // A checkbox carries its own caption, so it spans both cells of its slot.
    if (filter.kind != ReportFilter::Kind::Check) {
        auto *label = new QLabel(filter.caption, this);
        m_grid->addWidget(label, row, column);
        m_built << label;
        m_grid->addWidget(widget, row, column + 1);
    } else {
        m_grid->addWidget(widget, row, column, 1, 2);
    }
    m_built << widget;
    // Lookups go by the upper-case name, while m_order keeps the spelling and order that
    // conditions follows. A repeated name replaces the map entry but is listed twice in m_order.
    m_controls.insert(filter.control.toUpper(), control);
    m_order << filter.control;
}

QWidget *ReportFilterBar::makeNamed(Control &control)
{
    const QString name = control.filter.control;
    const Named kind = namedKind(name);
    // The combo stays editable, so a name can be typed without ever opening the list.
    if (kind == Named::List || kind == Named::Unknown) {
        auto *combo = new ListCombo(this);
        combo->setEditable(true);
        combo->addItem(kAll);
        combo->setMinimumWidth(120);
        const QString sql = listSql(name);
        if (!sql.isEmpty())
            combo->beforePopup = [this, sql](ListCombo *c) { fillList(c, sql); };
        control.combo = combo;
        return combo;
    }
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    control.line = new QLineEdit(box);
    control.line->setMinimumWidth(120);
    // The boxes whose text is not the value itself take it only from their picker.
    control.line->setReadOnly(kind == Named::Multi || kind == Named::ItemInfo || kind == Named::Department);
    auto *button = new QToolButton(box);
    button->setText(QStringLiteral("..."));
    row->addWidget(control.line, 1);
    row->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, name] { pick(name); });
    // Clearing a read-only box drops its ids and condition; for the department it also clears the
    // scope and emits the signal, so the scope never outlives its text.
    if (control.line->isReadOnly()) {
        control.line->setClearButtonEnabled(true);
        QLineEdit *line = control.line;
        connect(line, &QLineEdit::textChanged, this, [this, line, name](const QString &text) {
            if (!text.isEmpty())
                return;
            line->setProperty(kIdsProperty, QString());
            line->setProperty(kConditionProperty, QString());
            if (namedKind(name) == Named::Department) {
                m_departmentCondition.clear();
                emit departmentConditionChanged();
            }
        });
    }
    return box;
}

QString ReportFilterBar::listSql(const QString &control) const
{
    const TSystemFunctionRight &rights = m_session.rights();
    const QString c = control.toUpper();
    // Departments and warehouses read from the user's rights source when one is set, otherwise
    // from the whole table under alias C; employees use the rights query when set.
    if (c == u"COMBITEM")
        return QStringLiteral("select PM from HP order by PM");
    if (c == u"COMBITEMTYPE")
        return QStringLiteral(" select TypeName from Pub_ItemType order by TypeName ");
    if (c == u"COMBVENDOR")
        return QStringLiteral("select MC from GYS  order by MC");
    if (c == u"COMBVENDER")
        return QStringLiteral("select MC from (select MC from KH  union all select MC from GYS) a order by MC");
    if (c == u"COMBDEPT")
        return QStringLiteral("select MC from") + (rights.departmentSource.isEmpty() ? QStringLiteral(" BM C ") : rights.departmentSource)
               + QStringLiteral(" order by MC");
    if (c == u"COMBSTOCK")
        return QStringLiteral("select MC from ") + (rights.warehouseSource.isEmpty() ? QStringLiteral(" CK C ") : rights.warehouseSource)
               + QStringLiteral(" order by MC ");
    if (c == u"COMBEMP")
        return rights.employeeNameQuery.isEmpty() ? QStringLiteral("select XM from YG  order by XM ") : rights.employeeNameQuery;
    return {};
}

void ReportFilterBar::fillList(QComboBox *combo, const QString &sql)
{
    const auto rows = m_session.data().selectRows(sql);
    if (!rows)
        return; // the list stays as it was; the report still runs on the typed text
    // The text is saved before clear and put back, as a list entry when one matches or else as
    // edit text.
    const QString current = combo->currentText();
    combo->clear();
    combo->addItem(kAll);
    for (const auto &row : rows.value) {
        const QString text = row.value(0).toString();
        if (!text.isEmpty())
            combo->addItem(text);
    }
    // Names are compared without regard to case.
    const int at = combo->findText(current, Qt::MatchFixedString);
    if (at >= 0)
        combo->setCurrentIndex(at);
    else
        combo->setEditText(current);
}

void ReportFilterBar::pick(const QString &name)
{
    // Only controls with a line edit have a picker.
    auto it = m_controls.find(name.toUpper());
    if (it == m_controls.end() || !it->line)
        return;
    QLineEdit *line = it->line;
    switch (namedKind(name)) {
    case Named::Multi: {
        const QString kind = multiSelectKind(name);
        if (kind.isEmpty()) {
            const PickResult result = m_session.pickers().pick(*line);
            // For example, keys 4 and 9 store the ids "(4,9)" next to the joined names.
            if (result.chosen)
                setText(name, result.names.join(u','), u'(' + result.keys.join(u',') + u')');
            return;
        }
        MultiSelect dialog(m_session, kind, window());
        // The current ids go to load. A failed load or a cancel leaves the box unchanged.
        if (!dialog.load(ids(name)) || dialog.exec() != QDialog::Accepted)
            return;
        setText(name, dialog.resultNames(), dialog.resultIds());
        return;
    }
    case Named::ItemCode: {
        ItemPicker picker(m_session, window());
        picker.setResultMode(true);
        if (!picker.load() || picker.exec() != QDialog::Accepted || !picker.isChosen())
            return;
        // The second part of "a|b" becomes the text; with no bar, the text becomes empty.
        line->setText(picker.chosenText().split(u'|').value(1));
        return;
    }
    case Named::Employee: {
        // The same query as the CombEmp list; if it fails, nothing is shown.
        const auto rows = m_session.data().selectRows(listSql(QStringLiteral("CombEmp")));
        if (!rows)
            return;
        QStringList names;
        for (const auto &row : rows.value)
            names << row.value(0).toString();
        bool ok = false;
        // The list cannot be edited, and its first name is preselected.
        const QString chosen = QInputDialog::getItem(window(), QStringLiteral("选择员工"), QStringLiteral("员工："), names,
                                                     0, false, &ok);
        if (ok)
            line->setText(chosen);
        return;
    }
    case Named::ItemInfo: {
        ItemConditionDialog dialog(window());
        if (dialog.exec() != QDialog::Accepted)
            return;
        const QString condition = dialog.conditionText();
        line->setText(condition);
        // The condition is kept as a property, since namedCondition builds the clause from it and
        // not from the box's text.
        line->setProperty(kConditionProperty, condition);
        return;
    }
    case Named::Department: {
        const PickResult result = m_session.pickers().pick(*line);
        if (!result.chosen)
            return;
        // The first key must be a number; it is the root whose scope is looked up.
        const QStringList keys = result.keys.isEmpty() ? pickedKeys(*line) : result.keys;
        bool isNumber = false;
        const qint64 root = keys.value(0).toLongLong(&isNumber);
        if (!isNumber)
            return;
        const auto below = TSystemFunctionRight::scopeList(m_session.data(), root, QStringLiteral("ID"),
                                                           QStringLiteral(" select ID, ParentCode,MC  from bm"));
        if (!below)
            return;
        bool ok = false;
        // The id list that scopeList returns for the root is wrapped in parentheses and checked:
        // "5,8,9" gives " and C.ID in (5,8,9)". An empty or malformed list clears the scope
        // instead of keeping the old one.
        const QString list = checkedIdList(u'(' + below.value + u')', &ok);
        m_departmentCondition = ok && !below.value.isEmpty() ? QStringLiteral(" and C.ID in ") + list : QString();
        emit departmentConditionChanged();
        return;
    }
    case Named::List:
    case Named::Unknown:
        return;
    }
}

QStringList ReportFilterBar::controlNames() const
{
    return m_order;
}

QWidget *ReportFilterBar::controlWidget(const QString &control) const
{
    const auto it = m_controls.constFind(control.toUpper());
    if (it == m_controls.cend())
        return nullptr;
    if (it->line)
        return it->line;
    if (it->combo)
        return it->combo;
    return it->check;
}

QString ReportFilterBar::text(const QString &control) const
{
    const auto it = m_controls.constFind(control.toUpper());
    if (it == m_controls.cend())
        return {};
    // Checkboxes have no text, and "all" choices read as empty.
    const QString t = it->line ? it->line->text() : it->combo ? it->combo->currentText() : QString();
    return isEmptyChoice(t) ? QString() : t.trimmed();
}

QString ReportFilterBar::ids(const QString &control) const
{
    const auto it = m_controls.constFind(control.toUpper());
    if (it == m_controls.cend() || !it->line)
        return {};
    // Only line-edit controls carry ids; any other control gives an empty string.
    return it->line->property(kIdsProperty).toString();
}

bool ReportFilterBar::checked(const QString &control) const
{
    const auto it = m_controls.constFind(control.toUpper());
    return it != m_controls.cend() && it->check && it->check->isChecked();
}

void ReportFilterBar::setText(const QString &control, const QString &text, const QString &ids)
{
    const auto it = m_controls.find(control.toUpper());
    if (it == m_controls.end())
        return;
    if (it->line) {
        it->line->setText(text);
        it->line->setProperty(kIdsProperty, ids);
        if (namedKind(control) == Named::ItemInfo)
            it->line->setProperty(kConditionProperty, text);
    } else if (it->combo) {
        // No value reads as the list's first entry, "所有".
        const int at = text.isEmpty() ? 0 : it->combo->findText(text, Qt::MatchFixedString);
        // The match is exact but ignores case. An unmatched name becomes edit text only in an
        // editable combo; a fixed choice list is left as it was.
        if (at >= 0)
            it->combo->setCurrentIndex(at);
        else if (it->combo->isEditable())
            it->combo->setEditText(text);
    }
}

void ReportFilterBar::setChecked(const QString &control, bool on)
{
    const auto it = m_controls.find(control.toUpper());
    if (it != m_controls.end() && it->check)
        it->check->setChecked(on);
}

bool ReportFilterBar::conditions(QString &clause, QString &error) const
{
    clause.clear();
    for (const QString &name : m_order) {
        // Every name in m_order was inserted into m_controls, so the lookup finds it.
        const Control &control = m_controls[name.toUpper()];
        switch (control.filter.kind) {
        case ReportFilter::Kind::Named:
            if (!namedCondition(control, clause, error))
                return false;
            break;
        case ReportFilter::Kind::Check:
            // A checked box adds its condition word for word; an unchecked one adds nothing.
            if (control.check->isChecked())
                clause += control.filter.condition;
            break;
        case ReportFilter::Kind::Text:
            if (!control.filter.condition.isEmpty() && !text(name).isEmpty())
                clause += control.filter.condition.arg(quoted(text(name)));
            break;
        case ReportFilter::Kind::Choice:
            break;
        }
    }
    return true;
}

bool ReportFilterBar::namedCondition(const Control &control, QString &clause, QString &error) const
{
    const QString name = control.filter.control;
    const QString value = text(name);
    // An empty or "all" value adds nothing, whatever ids are stored.
    if (value.isEmpty())
        return true;
    const QString c = name.toUpper();
    switch (namedKind(name)) {
    case Named::Multi: {
        bool ok = false;
        QString list = checkedIdList(ids(name), &ok);
        if (!ok) {
            error = control.filter.caption + QStringLiteral("的选择无效");
            return false;
        }
        // A valid but empty id list adds nothing, even when the box shows text.
        if (list.isEmpty())
            return true;
        // Stock and VIP always get a parenthesised list, on alias C or V. Customers and suppliers
        // use K, with "=" for one id: "7" gives " and K.Id = 7", and "(7,9)" gives " and K.Id in
        // (7,9)".
        if (c == u"RZBUTTONEDIT_STOCK" || c == u"RZBUTTONEDIT_VIP") {
            if (!list.startsWith(u'('))
                list = u'(' + list + u')';
            clause += (c == u"RZBUTTONEDIT_STOCK" ? QStringLiteral(" and C.Id in ") : QStringLiteral(" and V.Id in ")) + list;
        } else {
            clause += list.contains(u'(') ? QStringLiteral(" and K.Id in ") + list : QStringLiteral(" and K.Id = ") + list;
        }
        return true;
    }
    case Named::ItemCode:
        clause += QStringLiteral(" and H.BH =") + quoted(value);
        return true;
    case Named::Employee:
        clause += QStringLiteral(" and Y.XM  = ") + quoted(value);
        return true;
    case Named::ItemInfo: {
        const QString condition = control.line->property(kConditionProperty).toString();
        if (!condition.isEmpty())
            clause += QStringLiteral(" and ") + condition;
        return true;
    }
    case Named::Department:
        return true; // the department condition is kept apart
    case Named::List:
    case Named::Unknown:
        break;
    }
    // Among the lists, only these three add a condition; the stock, department, employee and
    // customer-or-supplier lists and unknown names add none.
    if (c == u"COMBITEM") {
        // The item name matches as a part anywhere, so "bolt" finds "hex bolt".
        clause += QStringLiteral(" and H.PM like ") + quoted(u'%' + value + u'%');
    } else if (c == u"COMBVENDOR") {
        clause += QStringLiteral(" and K.MC = ") + quoted(value);
    } else if (c == u"COMBITEMTYPE") {
        // A failed lookup stops the run with its error. A code that is not a number becomes 0. The
        // clause matches the type and its direct children only.
        const auto type = m_session.data().queryValue(
            QStringLiteral("select ItemType from Pub_ItemType where TypeName = ") + quoted(value));
        if (!type) {
            error = type.error;
            return false;
        }
        bool isNumber = false;
        const qint64 code = type.value.toLongLong(&isNumber);
        const QString c0 = isNumber ? QString::number(code) : QStringLiteral("0");
        clause += QStringLiteral(" and  (L.ItemType= ") + c0
                  + QStringLiteral(" or L.ItemType In( select ItemType from Pub_ItemType where ParentCode=") + c0
                  + QStringLiteral("))");
    }
    return true;
}

} // namespace qv::client
