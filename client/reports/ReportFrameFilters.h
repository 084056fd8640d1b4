// The filter panel of the report window: the date range and the controls a
// report names. The named controls know their own list, picker and
// condition; a multi-select keeps the chosen ids ("(1,3)") beside the names
// it shows, and no typed text reaches a condition unquoted.
#pragma once

#include "client/reports/ReportDefinition.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace qv::client {

class ClientSession;

class ReportFilterBar : public QWidget {
    Q_OBJECT

public:
    ReportFilterBar(ClientSession &session, QWidget *parent = nullptr);

    // Rebuilds the panel: the dates as asked, then one label and control per filter.
    void setFilters(const QList<ReportFilter> &filters, ReportDates dates);
    ReportDates dates() const { return m_dates; }

    QDateEdit *dateFromEdit() const { return m_from; }
    QDateEdit *dateToEdit() const { return m_to; }

    bool hasControl(const QString &control) const { return m_controls.contains(control.toUpper()); }
    QStringList controlNames() const;
    QWidget *controlWidget(const QString &control) const;

    // The text ("所有" and "全部" read as empty), the ids of a multi-select,
    // whether a check box is ticked.
    QString text(const QString &control) const;
    QString ids(const QString &control) const;
    bool checked(const QString &control) const;
    void setText(const QString &control, const QString &text, const QString &ids = {});
    void setChecked(const QString &control, bool on);

    // The conditions of the controls holding a value, in panel order; false
    // with the reason when a value cannot go into a statement.
    bool conditions(QString &clause, QString &error) const;

    // The department condition the department picker leaves (" and C.ID in (…)").
    const QString &departmentCondition() const { return m_departmentCondition; }
    void setDepartmentCondition(const QString &condition) { m_departmentCondition = condition; }

    // Runs the picker behind a control's button (tests call it directly).
    void pick(const QString &control);

signals:
    void departmentConditionChanged();

private:
    struct Control {
        ReportFilter filter;
        QWidget *widget = nullptr;
        QLineEdit *line = nullptr;
        QComboBox *combo = nullptr;
        QCheckBox *check = nullptr;
    };
    void addControl(const ReportFilter &filter, int index);
    QWidget *makeNamed(Control &control);
    QString listSql(const QString &control) const;
    void fillList(QComboBox *combo, const QString &sql);
    bool namedCondition(const Control &control, QString &clause, QString &error) const;

    ClientSession &m_session;
    ReportDates m_dates = ReportDates::Period;
    QGridLayout *m_grid;
    QLabel *m_fromLabel;
    QLabel *m_toLabel;
    QDateEdit *m_from;
    QDateEdit *m_to;
    QHash<QString, Control> m_controls; // upper-case control name
    QStringList m_order;
    QList<QWidget *> m_built;
    QString m_departmentCondition;
};

// The multi-select boxes keep their ids here.
inline constexpr const char *kIdsProperty = "qvIds";

// "(1,3)", "1" or "" as given; anything else is refused (empty answer, ok false).
QString checkedIdList(const QString &ids, bool *ok);

} // namespace qv::client
