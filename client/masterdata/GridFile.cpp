/*
 * Turns a grid snapshot into the bytes of a CSV, HTML, RTF or plain-text file, and writes those
 * bytes or hands the workbook to the grid itself. gridTexts flattens the snapshot into rows of
 * strings: the titles first, then one row per record, then the footer. Each format function only
 * escapes and joins those rows, and html and rtf also read the snapshot's title, fields and
 * widths. writeGridFile is the entry point: the workbook goes through DbGrid's export, every other
 * format through gridFileContent and a QSaveFile.
 */
#include "client/masterdata/GridFile.h"

#include "client/core/views/DbGrid.h"

#include <QFile>
#include <QSaveFile>

namespace qv::client {

// A function-local static built once on first use; its order is the dialog's order, and its first
// entry is gridFileType's fallback.
const QList<GridFileType> &gridFileTypes()
{
    static const QList<GridFileType> types{
        {GridFileFormat::Excel, QStringLiteral("Excel(*.xlsx)"), QStringLiteral(".xlsx")},
        {GridFileFormat::Csv, QStringLiteral("CSV(*.csv)"), QStringLiteral(".csv")},
        {GridFileFormat::Html, QStringLiteral("HTML(*.htm)"), QStringLiteral(".htm")},
        {GridFileFormat::Rtf, QStringLiteral("RTF(*.rtf)"), QStringLiteral(".rtf")},
        {GridFileFormat::Text, QStringLiteral("文本文件(*.txt)"), QStringLiteral(".txt")},
    };
    return types;
}

// The filter must match exactly and case-sensitively; an empty or unknown filter yields the first
// entry, the workbook.
GridFileType gridFileType(const QString &filter)
{
    for (const GridFileType &type : gridFileTypes()) {
        if (type.filter == filter)
            return type;
    }
    return gridFileTypes().first();
}

// "a.CSV" with ".csv" stays as it is, while "a.csv.txt" with ".csv" becomes "a.csv.txt.csv".
QString withExtension(const QString &path, const QString &extension)
{
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

namespace {

// A null field, as for a grid without a data set, counts as not a number.
bool isNumber(const Field *field)
{
    return field && (field->type() == FieldType::Integer || field->type() == FieldType::Double);
}

// Quotes only cells holding a comma, quote or line break, and doubles inner quotes: a"b,c becomes
// "a""b,c".
QString csvCell(const QString &text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quotedText = text;
    quotedText.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quotedText + u'"';
}

// Plain text keeps one row per line and one tab between cells.
QString textCell(QString text)
{
    // A \r\n break becomes two spaces, not one.
    for (const QChar c : {QChar(u'\t'), QChar(u'\r'), QChar(u'\n')})
        text.replace(c, u' ');
    return text;
}

// RTF is 7-bit: everything else travels as \uN? with N a signed 16-bit unit.
QString rtfText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Backslash and braces are RTF control characters and take a backslash; \r is dropped so
        // that a \r\n break yields a single \line.
        if (c == u'\\' || c == u'{' || c == u'}')
            out += u'\\' + QString(c);
        else if (c == u'\n')
            out += QStringLiteral("\\line ");
        else if (c == u'\r')
            continue;
        else if (u < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(u));
    }
    return out;
}

// Every row ends with CRLF, the last one included.
QByteArray csv(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &text : row)
            cells << csvCell(text);
        out += cells.join(u',') + QStringLiteral("\r\n");
    }
    // The mark lets spreadsheet programs read the Chinese texts as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Laid out like csv, but tab-separated, with line breaks and tabs flattened instead of quoted, and
// prefixed with the same mark.
QByteArray plainText(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &text : row)
            cells << textCell(text);
        out += cells.join(u'\t') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Well-formed XHTML, so any reader (and an XML parser) takes it.
QByteArray html(const GridSnapshot &grid, const QList<QStringList> &rows)
{
    QString out = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"/><title>") + grid.title.toHtmlEscaped()
                  + QStringLiteral("</title></head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    // The <title> is always written, even when empty; the caption is written only for a non-empty
    // title.
    if (!grid.title.isEmpty())
        out += QStringLiteral("<caption>") + grid.title.toHtmlEscaped() + QStringLiteral("</caption>\n");
    // Only row 0, the titles, uses th cells; the record rows and the footer use td.
    for (int r = 0; r < rows.size(); ++r) {
        const bool head = r == 0;
        out += QStringLiteral("<tr>");
        for (int c = 0; c < rows[r].size(); ++c) {
            // The field is looked up per cell by column position, so numeric columns are
            // right-aligned in the record and footer rows.
            const Field *f = grid.dataSet ? grid.dataSet->fieldByName(grid.columns.value(c).field) : nullptr;
            const QString tag = head ? QStringLiteral("th") : QStringLiteral("td");
            out += u'<' + tag + (!head && isNumber(f) ? QStringLiteral(" align=\"right\"") : QString()) + u'>'
                   + rows[r][c].toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>")) + QStringLiteral("</") + tag + u'>';
        }
        out += QStringLiteral("</tr>\n");
    }
    out += QStringLiteral("</table>\n</body></html>\n");
    return out.toUtf8();
}

QByteArray rtf(const GridSnapshot &grid, const QList<QStringList> &rows)
{
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\\uc1\\f0\\fs20\n");
    if (!grid.title.isEmpty())
        out += QStringLiteral("{\\pard\\qc\\b\\fs24 ") + rtfText(grid.title) + QStringLiteral("\\par}\n");
    QString cellBounds;
    int right = 0;
    for (const GridColumn &column : grid.columns) {
        // \cellx takes cumulative right edges, and each column counts at least 20 pixels. Columns
        // of 100 and 10 pixels give edges at 1500 and 1800.
        right += qMax(column.width, 20) * 15; // pixels to twips
        cellBounds += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx%1").arg(right);
    }
    for (int r = 0; r < rows.size(); ++r) {
        // Every row repeats the same cell definition; row 0 is set bold and switched back with
        // \b0.
        out += QStringLiteral("\\trowd\\trgaph60") + cellBounds + u'\n';
        for (const QString &text : rows[r])
            out += QStringLiteral("\\pard\\intbl ") + (r == 0 ? QStringLiteral("\\b ") : QString()) + rtfText(text)
                   + (r == 0 ? QStringLiteral("\\b0") : QString()) + QStringLiteral("\\cell ");
        out += QStringLiteral("\\row\n");
    }
    out += QStringLiteral("}\n");
    // Latin-1 conversion loses nothing here, since rtfText leaves only 7-bit characters and the
    // literals are ASCII.
    return out.toLatin1();
}

} // namespace

// An empty cell stands for a blob field, a field name the data set lacks, or a grid without a data
// set. A missing or inactive data set leaves only the title row and the footer.
QList<QStringList> gridTexts(const GridSnapshot &grid)
{
    QList<QStringList> rows;
    QStringList titles;
    QList<const Field *> fields;
    for (const GridColumn &column : grid.columns) {
        titles << column.title;
        fields << (grid.dataSet ? grid.dataSet->fieldByName(column.field) : nullptr);
    }
    rows << titles;
    DataSet *ds = grid.dataSet;
    if (ds && ds->isActive()) {
        for (int r = 0; r < ds->recordCount(); ++r) {
            QStringList cells;
            for (const Field *f : std::as_const(fields))
                cells << (f && f->type() != FieldType::Blob ? ds->displayTextAt(r, *f) : QString());
            rows << cells;
        }
    }
    if (grid.hasFooter) {
        QStringList footer;
        for (const GridColumn &column : grid.columns)
            footer << column.footerText;
        rows << footer;
    }
    return rows;
}

// The workbook case yields an empty array; writeGridFile handles that format before calling here.
QByteArray gridFileContent(const GridSnapshot &grid, GridFileFormat format)
{
    const QList<QStringList> rows = gridTexts(grid);
    switch (format) {
    case GridFileFormat::Csv:
        return csv(rows);
    case GridFileFormat::Html:
        return html(grid, rows);
    case GridFileFormat::Rtf:
        return rtf(grid, rows);
    case GridFileFormat::Text:
        return plainText(rows);
    case GridFileFormat::Excel:
        break;
    }
    return {};
}

bool writeGridFile(DbGrid &grid, const QString &path, GridFileFormat format, const QString &title, QString *error)
{
    if (format == GridFileFormat::Excel) {
        // The grid writes the workbook itself; the error text is copied only on failure and only
        // when a pointer is given.
        const ExportResult result = grid.exportXlsx(path, title);
        if (!result.ok && error)
            *error = result.error;
        return result.ok;
    }
    const QByteArray content = gridFileContent(grid.snapshot(title), format);
    // QSaveFile replaces the target only on commit, so a failed open, short write or failed commit
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qv::client
