// The filter panel of the report and list windows, declared as a table: each
// row names a control of the panel, the kind of value it holds, the condition
// it adds (a template whose %1 receives the value, already quoted or turned
// into a day number) and the picker behind it. whereClause() joins the
// conditions of the controls that hold a value; every text value goes through
// quoted(), every date bound through the day-number helpers, picked keys are
// checked to be numbers or quoted, so no typed text ever ends up raw in a
// statement.
#pragma once

#include "client/core/forms/Picking.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

namespace qv::client {

enum class FilterKind : quint8 {
    Text,     // a line edit or an editable combo box: %1 = 'text'
    Contains, // the same, matched anywhere: %1 = '%text%'
    Number,   // %1 = the number; text that is not a number is refused
    DateFrom, // a date edit: %1 = the start of that day as a day number
    DateTo,   // %1 = the end of that day (23:59:59) as a day number
    Keys,     // a picker box: %1 = (k1,k2,...) from the keys it holds
    Check,    // a check box: the condition as written when checked
};

struct FilterSpec {
    QString control;   // object name of the control inside the panel
    FilterKind kind = FilterKind::Text;
    QString condition; // " and C.MC = %1"
    QString picker;    // the picker the control's button runs (Keys); empty: none
};

struct FilterClause {
    QString clause;  // the conditions joined, each starting with " and "
    QString error;   // what was refused ("数量" is not a number); clause empty then
    QString control; // the control whose value was refused
    bool ok() const { return error.isEmpty(); }
};

class FilterPanel : public QWidget {
    Q_OBJECT

public:
    explicit FilterPanel(QWidget *parent = nullptr);

    void setFilters(const QList<FilterSpec> &filters) { m_filters = filters; }
    const QList<FilterSpec> &filters() const { return m_filters; }
    // Pickers by name, run by the Keys controls (setPicker before pick()).
    void setPicker(const QString &name, RowPicker picker);
    // Runs the picker of a Keys control and keeps its choice in the box.
    PickResult pick(const QString &control);

    FilterClause whereClause() const;
    // Empties every control of the table.
    void clearFilters();

private:
    QWidget *control(const QString &name) const;

    QList<FilterSpec> m_filters;
    QHash<QString, RowPicker> m_pickers; // upper-case name
};

// The text values of one filter row as they go into its template; exposed for
// windows that build a clause from values they hold themselves.
FilterClause filterCondition(const FilterSpec &spec, const QString &text);

} // namespace qv::client
