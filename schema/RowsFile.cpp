/*
 * Loads blocks of initial rows from a tab-separated text into m_blocks, turning each field into a
 * QVariant by the type of its schema column. parse() walks the lines: a "rows TABLE COL,COL"
 * header opens a block, each following line is one row, and a blank line closes the block.
 * parseBuiltIn() reads the same text from the library's resources. Every error goes through
 * fail(), which records "file:line: message" in m_error and returns false, so parsing stops at the
 * first bad line.
 */
#include "schema/RowsFile.h"

#include <QDateTime>
#include <QFile>

namespace qv::schema {

bool rowValue(const Column &column, const QString &text, QVariant &out, QString *error)
{
    // The two characters \N mark a null value; yes/no columns refuse it, so a yes/no value is
    // always true or false.
    if (text == QLatin1String("\\N")) {
        out = QVariant();
        if (column.type == ColumnType::YesNo) {
            *error = QStringLiteral("%1 is yes/no: 1 or 0, never \\N").arg(column.name);
            return false;
        }
        return true;
    }
    bool ok = true;
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        out = text;
        if (column.type == ColumnType::Text && text.size() > column.size) {
            *error = QStringLiteral("%1 is longer than %2 characters").arg(column.name).arg(column.size);
            return false;
        }
        return true;
    case ColumnType::Integer:
    case ColumnType::SmallInt:
    case ColumnType::AutoNumber:
        // All integer kinds read as a 64-bit value, e.g. "12" gives 12, while "1.5" or an empty
        // field clears ok and reports the error below.
        out = text.toLongLong(&ok);
        break;
    case ColumnType::Double:
    case ColumnType::Decimal:
    case ColumnType::Currency:
        out = text.toDouble(&ok);
        break;
    case ColumnType::YesNo:
        ok = text == QLatin1String("0") || text == QLatin1String("1");
        out = text == QLatin1String("1");
        break;
    case ColumnType::Date:
    case ColumnType::DateTime: {
        // The full date-time form is tried first; a date-only text "YYYY-MM-DD" fails it and is
        // then read as the start of that day, both in local time.
        QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            dt = QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).startOfDay();
        ok = dt.isValid();
        out = dt;
        break;
    }
    case ColumnType::Blob:
        ok = false;
        break;
    }
    if (!ok)
        *error = QStringLiteral("\"%1\" is not a valid %2 for %3")
                     .arg(text, columnTypeName(column.type), column.name);
    return ok;
}

bool RowsFile::fail(const QString &fileName, int line, const QString &message)
{
    m_error = QStringLiteral("%1:%2: %3").arg(fileName).arg(line).arg(message);
    return false;
}

bool RowsFile::parseBuiltIn(const QString &name, const Schema &schema)
{
    ensureSchemaResource();
    QFile file(QStringLiteral(":/qv/schema/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return fail(name, 0, QStringLiteral("not built into the program"));
    return parse(QString::fromUtf8(file.readAll()), schema, name);
}

bool RowsFile::parse(const QString &text, const Schema &schema, const QString &fileName)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    RowsBlock *block = nullptr;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const int lineNo = i + 1;
        // Only a '#' in the first column marks a comment; such a line is skipped without closing
        // the block, so it may sit between rows.
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.trimmed().isEmpty()) {
            block = nullptr;
            continue;
        }
        if (!block) {
            // simplified() collapses runs of blanks, so a header needs exactly three words and its
            // column list may hold no spaces, e.g. "rows T A,B"; table and column names are looked
            // up without regard to case.
            const QStringList words = line.simplified().split(QLatin1Char(' '));
            if (words.size() != 3 || words[0] != QLatin1String("rows"))
                return fail(fileName, lineNo, QStringLiteral("expected: rows TABLE COL,COL"));
            RowsBlock b;
            b.line = lineNo;
            b.table = schema.table(words[1]);
            if (!b.table)
                return fail(fileName, lineNo, QStringLiteral("unknown table %1").arg(words[1]));
            for (const QString &name : words[2].split(QLatin1Char(','))) {
                const Column *c = b.table->column(name.trimmed());
                if (!c)
                    return fail(fileName, lineNo, QStringLiteral("%1 has no column %2").arg(b.table->name, name));
                b.columns << c;
            }
            m_blocks.append(b);
            // block points into m_blocks; it stays valid because m_blocks grows only while block
            // is null, and block is reassigned right after.
            block = &m_blocks.last();
            continue;
        }
        const QStringList values = line.split(QLatin1Char('\t'));
        // Empty fields count, so for a header naming A,B the line "5\t" gives two values, the
        // second empty.
        if (values.size() != block->columns.size())
            return fail(fileName, lineNo, QStringLiteral("%1 values for %2 columns")
                                              .arg(values.size()).arg(block->columns.size()));
        QVariantList row;
        for (int c = 0; c < values.size(); ++c) {
            QVariant v;
            QString error;
            if (!rowValue(*block->columns[c], values[c], v, &error))
                return fail(fileName, lineNo, error);
            row << v;
        }
        block->rows << row;
    }
    return true;
}

} // namespace qv::schema
