// A grid written to a spreadsheet: the column titles in the first row, then
// every row of the grid as it shows it. Numbers and dates go in as numbers and
// dates, formatted as the grid shows them, so the sheet can sum and sort them;
// everything else goes in as the shown text. With a file name the workbook is
// saved there; without one it goes to a temporary file that the desktop's
// spreadsheet program opens.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QTableView;
class QWidget;

namespace qv::client {

class DbGrid;

// The column letters of a 1-based column number: 1 -> "A", 26 -> "Z",
// 27 -> "AA", 52 -> "AZ", 703 -> "AAA". Empty for 0 or less.
QString spreadsheetColumnName(int column);

// One cell: the text the grid shows and, for a number or a date, the value
// itself with the spreadsheet format that shows it the same way.
struct SheetCell {
    enum class Kind { Text, Number, Date };
    Kind kind = Kind::Text;
    QString text;       // carriage returns removed
    double number = 0;  // Kind::Number
    QDateTime date;     // Kind::Date
    QString format;     // spreadsheet number or date format; empty: General

    static SheetCell ofText(const QString &text);
};

// Rows of cells; the first row is the titles.
using SheetTable = QList<QList<SheetCell>>;
// Rows of texts; the first row is the titles.
using TextTable = QList<QStringList>;

// The cells of a grid: titles (the field name when a title is empty) and every
// row of its dataset from the first (every row is read), columns hidden in
// the grid left out. Number and date fields give typed cells unless the grid
// shows something else in their place (a looked-up name, a text hook, a zero
// shown empty). The grid's current row is kept.
SheetTable gridCells(QTableView *grid);
// The shown texts of the same cells.
TextTable gridTexts(QTableView *grid);

struct SpreadsheetResult {
    bool ok = false;
    QString error;
    QString path;
};

// Writes the table into the first sheet of a new workbook from A1.
SpreadsheetResult writeSpreadsheet(const SheetTable &table, const QString &path);
SpreadsheetResult writeSpreadsheet(const TextTable &table, const QString &path);

// The whole operation. Without a file name the workbook is opened with the
// desktop's program; when none can open it the user sees
// "Could not start Microsoft Excel!". A write failure shows its reason.
bool gridToSpreadsheet(QTableView *grid, const QString &fileName, QWidget *messageParent = nullptr);
bool gridToSpreadsheet(DbGrid *grid, const QString &fileName, QWidget *messageParent = nullptr);

} // namespace qv::client
