// The search dialogs of the lists: the item condition dialog
// (TdlgFilter_New, "选择货品") that builds a condition on the item columns,
// and the grid find dialog (TfrmFindPublic, "万能查找").
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qv::client {

class DataSet;
class DbGrid;

// --- item conditions -----------------------------------------------------------

struct ConditionRow {
    QString logic;  // "或" or "与": how the row joins the rows before it
    QString column; // the item column ("BH")
    QString name;   // what the row shows ("货品编号")
    QString op;     // "=", "<>", ">", "<", ">=", "<=", "包含"
    QString value;
};

// The condition of the filled rows: "(H.BH='01') or (H.PM like '%abc%')".
// "或" joins with or and "与" with and, as the words say; values are quoted.
QString itemConditionText(const QList<ConditionRow> &rows);
// The rows the dialog starts with: code, name and quick code, "或", "包含".
QList<ConditionRow> defaultConditionRows();

class ItemConditionDialog : public QDialog {
    Q_OBJECT

public:
    explicit ItemConditionDialog(QWidget *parent = nullptr);

    QList<ConditionRow> rows() const;
    void setValue(int row, const QString &value);
    void setLogic(int row, const QString &logic);
    void setOperator(int row, const QString &op);
    // The condition of the rows as they stand ("确定").
    QString conditionText() const { return itemConditionText(rows()); }

private:
    QTableWidget *m_table;
};

// --- finding in a grid -----------------------------------------------------------

struct FindOptions {
    QString text;
    QString field;
    bool fromCurrent = false; // "当前行向下"; otherwise "全部数据"
    bool wholeText = false;   // "全字匹配"
    bool caseSensitive = false;
};

// The first row at or after the start whose display text of the field matches;
// -1 when none does. The cursor is left alone.
int findRow(DataSet &dataSet, const FindOptions &options);

class FindDialog : public QDialog {
    Q_OBJECT

public:
    // Offers the grid's visible columns by title; the last text and column
    // are offered again.
    FindDialog(DbGrid *grid, const FindOptions &last, QWidget *parent = nullptr);

    // "查 找(&F)" and "下一个(&D)": moves the grid's cursor to the match, or
    // says "数据没找到，请重新输入条件!"; true when found.
    bool find(bool next);
    FindOptions options() const;
    void setOptions(const FindOptions &options);

private:
    DbGrid *m_grid;
    QLineEdit *m_text;
    QComboBox *m_field;
    QComboBox *m_direction;
    QCheckBox *m_whole;
    QCheckBox *m_case;
    QStringList m_fields;
};

} // namespace qv::client
