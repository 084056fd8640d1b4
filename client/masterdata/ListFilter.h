// The list filter (TKingFilterDialog, "万能过滤") behind the lists' "过滤":
// conditions on the grid's columns joined by 并且 / 或者, evaluated left to
// right (a 并且 condition is looked at only while the result is true, an 或者
// condition only while it is false), kept per dataset while the program runs.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QListWidget;

namespace qv::client {

class DataSet;
class DbGrid;

enum class FilterLink { And = 0, Or = 1 };

struct FilterCondition {
    FilterLink link = FilterLink::And;
    QString field;
    int op = 0; // 0 等于 ... 11 不包含
    QString value;

    // "0;MC;10;笔;": how a condition is kept.
    QString stored() const;
    static FilterCondition fromStored(const QString &text);
};

// The operator names by code.
const QStringList &filterOperatorNames();
// Whether the current row of the dataset passes the conditions.
bool rowPasses(DataSet &dataSet, const QList<FilterCondition> &conditions);
// Sets (or, for no conditions, clears) the dataset's record filter.
void applyListFilter(DataSet &dataSet, const QList<FilterCondition> &conditions);

class ListFilterDialog : public QDialog {
    Q_OBJECT

public:
    ListFilterDialog(DbGrid *grid, QWidget *parent = nullptr);

    void setConditions(const QList<FilterCondition> &conditions);
    QList<FilterCondition> conditions() const { return m_conditions; }
    // "确    定": keeps the list for the dataset and filters it.
    void confirm();

private:
    FilterCondition defined() const;
    void refreshList();
    void columnChosen();

    DbGrid *m_grid;
    QList<FilterCondition> m_conditions;
    QStringList m_fields;
    QListWidget *m_list;
    QComboBox *m_column;
    QComboBox *m_operator;
    QComboBox *m_value;
    QComboBox *m_link;
};

} // namespace qv::client
