/*
 * Turns the contents of a table view into typed spreadsheet cells and writes them to an .xlsx file
 * with libxlsxwriter. gridCells looks through proxies for the dataset model: with one, it reads
 * each field's value and display text straight from the dataset; otherwise it reads the view's
 * model by display role. In both cases the first row holds the visible columns' titles, and hidden
 * columns are dropped. writeSpreadsheet writes the table cell by cell and closes the workbook.
 * gridToSpreadsheet ties both to a named file, or to a temporary file opened with the desktop's
 * handler.
 */
#include "client/core/util/Spreadsheet.h"

#include "client/core/dataset/DisplayFormat.h"
#include "client/core/views/DataSetModel.h"
#include "client/core/views/DbGrid.h"
#include "client/core/views/XlsxWorkbook.h"

#include <QAbstractProxyModel>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableView>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <utility>

namespace qv::client {

QString spreadsheetColumnName(int column)
{
    QString name;
    while (column > 0) {
        // Bijective base 26 counting from 1: 1 gives A and 26 gives Z. For 28, (27 % 26) gives B,
        // then 27 / 26 = 1 gives A, so the name is AB; 0 or less gives an empty name.
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

SheetCell SheetCell::ofText(const QString &text)
{
    SheetCell cell;
    cell.text = text;
    // Carriage returns are dropped, so Windows line ends leave only the newline in the cell.
    cell.text.remove(QLatin1Char('\r'));
    return cell;
}

namespace {

constexpr int kMaxCellText = 32767; // the format's limit for one cell

// The dataset model under any proxies, or nullptr.
DataSetModel *dataSetModelOf(QAbstractItemModel *model)
{
    // Walks down the chain of proxy models until a DataSetModel turns up or a model is not a
    // proxy.
    while (model) {
        if (auto *dataSetModel = qobject_cast<DataSetModel *>(model))
            return dataSetModel;
        auto *proxy = qobject_cast<QAbstractProxyModel *>(model);
        model = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

SheetCell dateCell(SheetCell cell, const QDateTime &when, const QString &pattern, FieldType type)
{
    // An invalid date leaves the cell as text.
    if (!when.isValid())
        return cell;
    cell.kind = SheetCell::Kind::Date;
    cell.date = when;
    cell.format = spreadsheetDateFormat(pattern, type, when);
    return cell;
}

SheetCell numberCell(SheetCell cell, double value, const QString &pattern)
{
    cell.kind = SheetCell::Kind::Number;
    cell.number = value;
    cell.format = spreadsheetNumberFormat(pattern, value);
    return cell;
}

// A field's cell: typed for numbers and dates, unless the grid shows something
// other than the value there (a looked-up name, 草稿/审核 from a text hook, the
// empty text of a zero shown empty); then the shown text is what the reader needs.
SheetCell fieldCell(DataSet &dataSet, int row, const Field &field)
{
    SheetCell cell = SheetCell::ofText(dataSet.displayTextAt(row, field));
    const QVariant value = dataSet.valueAt(row, field);
    // Null values keep the shown text and get no type.
    if (!value.isValid() || value.isNull())
        return cell;
    if (field.hasGetTextHook() || field.isLookup() || (field.zeroToEmpty() && numericValue(value) == 0.0))
        return cell;
    switch (field.type()) {
    case FieldType::Integer:
    case FieldType::Double:
        // A numeric field that holds a string value is written as its shown text rather than
        // converted.
        if (value.metaType().id() == QMetaType::QString)
            return cell;
        return numberCell(cell, value.toDouble(), field.displayFormat());
    case FieldType::Date:
    case FieldType::DateTime:
        return dateCell(cell, value.toDateTime(), field.displayFormat(), field.type());
    default:
        return cell;
    }
}

SheetTable datasetCells(QTableView *grid, DataSetModel *model)
{
    DataSet *dataSet = model->dataSet();
    SheetTable table;
    QList<SheetCell> titles;
    QList<Field *> fields;
    for (int column = 0; column < model->columnCount(); ++column) {
        Field *field = model->fieldAt(column);
        if (!field || grid->isColumnHidden(column))
            continue;
        QString title = model->headerData(column, Qt::Horizontal).toString();
        if (title.trimmed().isEmpty())
            title = field->name();
        titles << SheetCell::ofText(title);
        fields << field;
    }
    table << titles;
    // The title row is emitted even when the dataset is closed, so the sheet still has its
    // headers.
    if (!dataSet || !dataSet->isActive())
        return table;

    // Remembers the current record and turns bound controls off before fetching every record, then
    // goes back to that record and turns them on again, so the export leaves the grid where it
    // was.
    const Bookmark current = dataSet->bookmark();
    dataSet->disableControls();
    dataSet->fetchAll();
    for (int row = 0; row < dataSet->recordCount(); ++row) {
        QList<SheetCell> cells;
        for (Field *field : std::as_const(fields))
            cells << fieldCell(*dataSet, row, *field);
        table << cells;
    }
    if (current.isValid())
        dataSet->gotoBookmark(current);
    dataSet->enableControls();
    return table;
}

// A cell of any other model: its shown value, typed when the model hands out
// a number or a date rather than a text.
SheetCell modelCell(const QModelIndex &index)
{
    const QVariant shown = index.data(Qt::DisplayRole);
    SheetCell cell = SheetCell::ofText(shown.toString());
    switch (shown.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return numberCell(cell, shown.toDouble(), QString());
    case QMetaType::QDate:
        return dateCell(cell, shown.toDate().startOfDay(), QString(), FieldType::Date);
    case QMetaType::QDateTime:
        return dateCell(cell, shown.toDateTime(), QString(), FieldType::DateTime);
    default:
        return cell;
    }
}

SheetTable modelCells(QTableView *grid, QAbstractItemModel *model)
{
    SheetTable table;
    QList<int> columns;
    QList<SheetCell> titles;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (grid->isColumnHidden(column))
            continue;
        columns << column;
        titles << SheetCell::ofText(model->headerData(column, Qt::Horizontal).toString());
    }
    table << titles;
    // Rows the model loads lazily are all fetched first, so the sheet holds the whole result
    // rather than only what the view has loaded.
    while (model->canFetchMore({}))
        model->fetchMore({});
    for (int row = 0; row < model->rowCount(); ++row) {
        QList<SheetCell> cells;
        for (int column : std::as_const(columns))
            cells << modelCell(model->index(row, column));
        table << cells;
    }
    return table;
}


lxw_error writeCell(XlsxWorkbook &book, lxw_worksheet *sheet, int row, int column, const SheetCell &cell)
{
    const lxw_row_t r = lxw_row_t(row);
    const lxw_col_t c = lxw_col_t(column);
    switch (cell.kind) {
    case SheetCell::Kind::Number:
        return worksheet_write_number(sheet, r, c, cell.number, book.numberFormat(cell.format));
    case SheetCell::Kind::Date: {
        const QDate day = cell.date.date();
        const QTime time = cell.date.time();
        // Milliseconds go into fractional seconds, e.g. 12.250 for 12 s 250 ms.
        lxw_datetime when{day.year(), day.month(), day.day(), time.hour(), time.minute(),
                          time.second() + time.msec() / 1000.0};
        return worksheet_write_datetime(sheet, r, c, &when, book.numberFormat(cell.format));
    }
    case SheetCell::Kind::Text:
        break;
    }
    QString text = cell.text;
    // Text beyond the per-cell limit is cut rather than failing the write.
    if (text.size() > kMaxCellText)
        text.truncate(kMaxCellText);
    return worksheet_write_string(sheet, r, c, text.toUtf8().constData(), nullptr);
}

SheetTable textCells(const TextTable &texts)
{
    SheetTable table;
    table.reserve(texts.size());
    for (const QStringList &row : texts) {
        QList<SheetCell> cells;
        cells.reserve(row.size());
        for (const QString &text : row)
            cells << SheetCell::ofText(text);
        table << cells;
    }
    return table;
}

} // namespace

SheetTable gridCells(QTableView *grid)
{
    if (!grid || !grid->model())
        return {};
    if (DataSetModel *model = dataSetModelOf(grid->model()))
        return datasetCells(grid, model);
    return modelCells(grid, grid->model());
}

TextTable gridTexts(QTableView *grid)
{
    TextTable texts;
    // Takes each cell's shown text, so typed numbers and dates come back as the grid displays
    // them.
    for (const QList<SheetCell> &row : gridCells(grid)) {
        QStringList line;
        for (const SheetCell &cell : row)
            line << cell.text;
        texts << line;
    }
    return texts;
}

SpreadsheetResult writeSpreadsheet(const SheetTable &table, const QString &path)
{
    SpreadsheetResult result;
    result.path = path;
    XlsxWorkbook book(path);
    lxw_worksheet *sheet = book.get() ? workbook_add_worksheet(book.get(), nullptr) : nullptr;
    if (!sheet) {
        result.error = QStringLiteral("cannot create %1").arg(path);
        return result;
    }
    lxw_error status = LXW_NO_ERROR;
    // Writing stops at the first failing cell, and that error is the one reported.
    for (int row = 0; row < table.size() && status == LXW_NO_ERROR; ++row) {
        const QList<SheetCell> &cells = table.at(row);
        for (int column = 0; column < cells.size() && status == LXW_NO_ERROR; ++column)
            status = writeCell(book, sheet, row, column, cells.at(column));
    }
    // The workbook is closed even after a failed write; its own error is reported only when every
    // cell was written.
    const lxw_error closed = book.close();
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        result.error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(status)));
        return result;
    }
    result.ok = true;
    return result;
}

SpreadsheetResult writeSpreadsheet(const TextTable &table, const QString &path)
{
    return writeSpreadsheet(textCells(table), path);
}

bool gridToSpreadsheet(QTableView *grid, const QString &fileName, QWidget *messageParent)
{
    const SheetTable table = gridCells(grid);
    QString path = fileName;
    if (path.isEmpty()) {
        // With no file name, the sheet goes to a new, uniquely named temporary file. Auto-remove
        // is off so the file outlives the QTemporaryFile at the end of this block and can then be
        // written and opened.
        QTemporaryFile temporary(QDir::tempPath() + QStringLiteral("/QvGrid_XXXXXX.xlsx"));
        temporary.setAutoRemove(false);
        if (!temporary.open()) {
            QMessageBox::critical(messageParent, QString(), temporary.errorString());
            return false;
        }
        path = temporary.fileName();
    }
    const SpreadsheetResult written = writeSpreadsheet(table, path);
    if (!written.ok) {
        QMessageBox::critical(messageParent, QString(), written.error);
        return false;
    }
    // Only a temporary file is opened for viewing; a named file is just written.
    if (fileName.isEmpty() && !QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        QMessageBox::critical(messageParent, QString(), QStringLiteral("Could not start Microsoft Excel!"),
                              QMessageBox::Cancel);
        return false;
    }
    return true;
}

bool gridToSpreadsheet(DbGrid *grid, const QString &fileName, QWidget *messageParent)
{
    // A null grid reaches the view overload as a null view and yields an empty table; without a
    // message parent, the grid itself parents the message boxes.
    return gridToSpreadsheet(grid ? grid->view() : nullptr, fileName, messageParent ? messageParent : grid);
}

} // namespace qv::client
