/*
 * Writes a grid snapshot's dataset to an .xlsx file through libxlsxwriter: a row of column titles,
 * one sheet row per dataset record, and an optional footer row of sums, counts or texts. write()
 * checks the dataset, opens an XlsxWorkbook and fills the cells. writeCell() picks a number, date,
 * boolean or text cell from the field's type and shown text, and writeNumber() takes its cell
 * format from the workbook's cache. The first failing write stops the loops, but the workbook is
 * still closed, and any error becomes the single message of the ExportResult.
 */
#include "client/core/views/XlsxExport.h"

#include "client/core/dataset/DisplayFormat.h"
#include "client/core/views/XlsxWorkbook.h"

#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

namespace qv::client {

namespace {

constexpr int kMaxCellText = 32767; // the format's limit for one cell


QString sheetName(const QString &title)
{
    QString name = title;
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        name.remove(c);
    name = name.trimmed().left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Carriage returns are dropped so a CRLF break becomes a single LF; the length is cut in UTF-16
// units before the UTF-8 bytes the C library takes are made.
QByteArray cellText(QString text)
{
    text.remove(u'\r');
    if (text.size() > kMaxCellText)
        text.truncate(kMaxCellText);
    return text.toUtf8();
}

// The format comes from the field's pattern and the value itself (spreadsheetNumberFormat); an
// empty pattern that is not bold gives nullptr, the default style.
lxw_error writeNumber(XlsxWorkbook &book, lxw_worksheet *sheet, int row, int col, double value,
                      const QString &pattern, bool bold = false)
{
    return worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), value,
                                  book.numberFormat(spreadsheetNumberFormat(pattern, value), bold));
}

lxw_error writeCell(XlsxWorkbook &book, lxw_worksheet *sheet, int row, int col, DataSet &ds, int dataRow,
                    const Field &field)
{
    const QVariant v = ds.valueAt(dataRow, field);
    // A null value leaves the cell blank and counts as success, so the export goes on.
    if (!v.isValid())
        return LXW_NO_ERROR;
    const lxw_row_t r = lxw_row_t(row);
    const lxw_col_t c = lxw_col_t(col);
    // Shown texts that replace the value (草稿/审核, looked-up names) are what
    // the reader needs, as is the empty text of a zero shown empty.
    const bool asShown = field.hasGetTextHook() || field.isLookup()
                         || (field.zeroToEmpty() && numericValue(v) == 0.0);
    if (asShown) {
        const QString text = ds.displayTextAt(dataRow, field);
        // An empty shown text, such as a zero shown empty, writes no cell at all.
        return text.isEmpty() ? LXW_NO_ERROR : worksheet_write_string(sheet, r, c, cellText(text).constData(), nullptr);
    }
    switch (field.type()) {
    case FieldType::Integer:
    case FieldType::Double:
        // A numeric field holding text skips the number path and is written as its shown text
        // after the switch.
        if (v.metaType().id() == QMetaType::QString)
            break;
        return writeNumber(book, sheet, row, col, v.toDouble(), field.displayFormat());
    case FieldType::DateTime:
    case FieldType::Date: {
        const QDateTime dt = v.toDateTime();
        // Milliseconds become a fraction of the seconds: 12 s 500 ms gives 12.5.
        lxw_datetime when{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                          dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
        return worksheet_write_datetime(
            sheet, r, c, &when,
            book.numberFormat(spreadsheetDateFormat(field.displayFormat(), field.type(), dt)));
    }
    case FieldType::YesNo:
        return worksheet_write_boolean(sheet, r, c, v.toBool() ? 1 : 0, nullptr);
    case FieldType::Blob:
        // Binary fields are never exported; the cell stays blank.
        return LXW_NO_ERROR;
    default:
        break;
    }
    // Text, other types and numeric fields holding text end here with the dataset's shown text.
    return worksheet_write_string(sheet, r, c, cellText(ds.displayTextAt(dataRow, field)).constData(), nullptr);
}

} // namespace

// On any failure only result.error is set; ok and rows are filled only when every write and the
// close succeeded.
ExportResult XlsxExport::write(const GridSnapshot &grid, const QString &path)
{
    ExportResult result;
    if (!grid.dataSet || !grid.dataSet->isActive()) {
        result.error = QStringLiteral("没有数据,不能导出！");
        return result;
    }
    DataSet &ds = *grid.dataSet;
    XlsxWorkbook book(path);
    // get() is null when workbook_new could not create the workbook for the path.
    if (!book.get()) {
        result.error = QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");
        return result;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(book.get(), sheetName(grid.title).toUtf8().constData());
    if (!sheet) {
        result.error = QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");
        return result;
    }
    // Bold with no number pattern: shared by the column titles and the text footers.
    lxw_format *heading = book.numberFormat(QString(), true);
    QList<const Field *> fields;
    for (int col = 0; col < grid.columns.size(); ++col) {
        const GridColumn &column = grid.columns[col];
        // fieldByName can give nullptr for a column the dataset lacks; that column still gets its
        // title and width, its cells are skipped below, and its Sum footer gets no field format.
        fields << ds.fieldByName(column.field);
        const QString title = column.title.isEmpty() ? column.field : column.title;
        // Pixel widths map to character widths: 140 px gives 20, and anything under 28 px gets the
        // minimum of 4.
        worksheet_write_string(sheet, 0, lxw_col_t(col), cellText(title).constData(), heading);
        // Screen pixels to character widths, roughly.
        worksheet_set_column(sheet, lxw_col_t(col), lxw_col_t(col), std::max(4.0, column.width / 7.0), nullptr);
    }
    lxw_error error = LXW_NO_ERROR;
    const int rows = ds.recordCount();
    for (int row = 0; row < rows && error == LXW_NO_ERROR; ++row) {
        for (int col = 0; col < fields.size() && error == LXW_NO_ERROR; ++col) {
            if (fields[col])
                error = writeCell(book, sheet, row + 1, col, ds, row, *fields[col]);
        }
    }
    if (grid.hasFooter && error == LXW_NO_ERROR) {
        // The footer sits right under the last record: with 10 records it is sheet row 11.
        const int row = rows + 1;
        for (int col = 0; col < grid.columns.size(); ++col) {
            const GridColumn &column = grid.columns[col];
            switch (column.footer.kind) {
            case FooterKind::Sum:
            case FooterKind::Count: {
                // A Count footer is always plain; a Sum uses the footer's own format, else the
                // field's display format, else none. Every footer number is bold.
                const QString pattern = column.footer.kind == FooterKind::Count
                                            ? QString()
                                            : (!column.footer.format.isEmpty() ? column.footer.format
                                               : fields[col] ? fields[col]->displayFormat()
                                                             : QString());
                error = writeNumber(book, sheet, row, col, column.footerValue.toDouble(), pattern, true);
                break;
            }
            case FooterKind::Text:
                error = worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col),
                                               cellText(column.footerText).constData(), heading);
                break;
            case FooterKind::None:
                break;
            }
        }
    }
    // close() runs even after a failed write so the handle is released; its own error is kept only
    // when nothing failed earlier.
    const lxw_error closed = book.close();
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        result.error = QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");
        // The library's text for the error code is appended in parentheses when there is one.
        if (const char *detail = lxw_strerror(error))
            result.error += QStringLiteral(" (%1)").arg(QString::fromUtf8(detail));
        return result;
    }
    result.ok = true;
    // rows counts dataset records only, not the title or footer rows.
    result.rows = rows;
    return result;
}

} // namespace qv::client
