// What the register windows share besides their bases: the next free number
// of a table, the messages they show, and a dataset's text values.
#pragma once

#include <QString>

class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

// The next number of a register table: the largest key + 1, 1 for an empty
// table, in the dialect of the account set's database kind. 0 when the
// query failed (the caller treats that as "no number").
qint64 nextNumber(ClientSession &session, const QString &table, const QString &keyField = QStringLiteral("ID"));
// The number as a register code: at least four digits, zero-padded ("0007").
QString codeOfNumber(qint64 number);

// The value of a field of the current row as text; empty without the field.
QString fieldText(const DataSet &dataSet, const QString &fieldName);
// Sets a field of the current row when the dataset has it; false otherwise.
bool setFieldValue(DataSet &dataSet, const QString &fieldName, const QVariant &value);

// "导出为Excel": the grid under a name the user gives, as a workbook, CSV,
// a web page, rich text or plain text, as the user chooses.
void exportGridToExcel(QWidget *parent, DbGrid *grid, const QString &title);
// "导出为Excel2010": the grid as a workbook through the spreadsheet output.
void exportGridToSpreadsheet(QWidget *parent, DbGrid *grid, const QString &title);
// "导出为SQL文本": the whole table as statements ("delete from" and one
// "insert into" per row) in a text file the user names.
void exportTableScript(QWidget *parent, ClientSession &session, DataSet &dataSet, const QString &table,
                       const QString &title);

// Message boxes with the captions the registers use.
void showError(QWidget *parent, const QString &text, const QString &caption = QStringLiteral("提示"));
void showWarning(QWidget *parent, const QString &text, const QString &caption);
// Yes/No with No as the default; true for Yes.
bool askYesNo(QWidget *parent, const QString &text, const QString &caption);

} // namespace qv::client
