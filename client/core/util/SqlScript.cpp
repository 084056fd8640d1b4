/*
 * Builds statement text for the lists and the data export. iifColumn picks an iif or a case form
 * by database kind. tableInsertScript reads a whole table, keeps its stored fields and writes a
 * delete followed by one insert per row. Each value comes from scriptValue, which renders it by
 * field type and passes quoted text through oneLine so no statement spans lines.
 */
#include "client/core/util/SqlScript.h"

#include "client/core/dataset/DisplayFormat.h"

#include <QTime>

namespace qv::client {

QString iifColumn(int databaseKind, const QString &column, const QString &whenTrue,
                  const QString &alias, const QString &otherwise)
{
    // Kind 0 gets iif(column,whenTrue,otherwise) as alias, with both texts passed through
    // quoted().
    if (databaseKind == 0) {
        return QStringLiteral("iif(") + column + QLatin1Char(',') + quoted(whenTrue) + QLatin1Char(',')
               + quoted(otherwise) + QStringLiteral(") as ") + alias;
    }
    // Other kinds compare the column with 1, so only a stored 1 gives whenTrue; any other value,
    // null included, falls to the else branch.
    return QStringLiteral("case ") + column + QStringLiteral(" when 1 then ") + quoted(whenTrue)
           + QStringLiteral(" else ") + quoted(otherwise) + QStringLiteral(" end as ") + alias;
}

bool isSkippedByTableScript(const QString &table)
{
    // The first two tests match anywhere in the name and are case-sensitive; the two query names
    // must match whole but ignore case.
    return table.contains(QStringLiteral("MSys")) || table.contains(QStringLiteral("vi_"))
           || table.compare(QStringLiteral("QY3"), Qt::CaseInsensitive) == 0
           || table.compare(QStringLiteral("QY1"), Qt::CaseInsensitive) == 0;
}

namespace {

// A statement is one line of the script: line breaks inside text become chr().
QString oneLine(QString text)
{
    // The text is already quoted, so each break closes the literal, appends chr() and reopens it:
    // 'a\nb' becomes 'a' & chr(10) & 'b'. The pair goes first so a CR LF becomes one chr(13) &
    // chr(10) piece.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("' & chr(13) & chr(10) & '"));
    text.replace(QLatin1Char('\n'), QStringLiteral("' & chr(10) & '"));
    text.replace(QLatin1Char('\r'), QStringLiteral("' & chr(13) & '"));
    // A NUL inside quotes is a token no reader accepts.
    text.replace(QChar(u'\0'), QStringLiteral("' & chr(0) & '"));
    return text;
}

QString dateText(const QDateTime &value)
{
    // A value at exactly midnight is written as a date alone; any other time is written with
    // seconds.
    if (value.time() == QTime(0, 0))
        return value.date().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

QString scriptValue(const Field &field)
{
    const QVariant value = field.value();
    // An invalid variant means the field holds no value.
    if (!value.isValid())
        return QStringLiteral("Null");
    switch (field.type()) {
    case FieldType::Text:
        // Each statement is one line of the script, whatever the text holds.
        return oneLine(quoted(field.asString().trimmed()));
    case FieldType::Memo:
        // Memo text is kept as typed, line breaks included.
        return oneLine(quoted(field.asString()));
    case FieldType::Date:
    case FieldType::DateTime:
        return quoted(dateText(field.asDateTime()));
    case FieldType::Blob:
        return QStringLiteral("null");
    case FieldType::YesNo:
        return field.asBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Integer:
        return QString::number(field.asInteger());
    case FieldType::Double:
        return plainNumber(field.asDouble());
    }
    // A type outside the switch also gives Null.
    return QStringLiteral("Null");
}

bool tableInsertScript(QueryService &queries, DataSet &dataSet, const QString &table,
                       QStringList &lines)
{
    // A skipped table counts as success, so the caller goes on to the next table.
    if (isSkippedByTableScript(table))
        return true;
    if (!queries.runSql(dataSet, QStringLiteral("select * from ") + table, true))
        return false;
    if (!dataSet.fetchAll())
        return false;
    // An empty table writes no delete line either, so running the script leaves that table as it
    // is.
    if (dataSet.isEmpty())
        return true;

    QStringList names;
    QList<Field *> fields;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        Field *field = dataSet.field(i);
        // Calculated fields are dropped from both the names and the values, so the two lists stay
        // aligned.
        if (field->isCalculated())
            continue;
        names << field->name();
        fields << field;
    }
    const QString head = QStringLiteral("insert into ") + table + QLatin1Char('(')
                         + names.join(QLatin1Char(',')) + QStringLiteral(") ");

    // The delete comes first, so running the script replaces the table's rows rather than adding
    // to them.
    QStringList script{QStringLiteral("delete from ") + table};
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        QStringList values;
        // The values are read inside withRecordAt for this row, in the order of the names in head.
        dataSet.withRecordAt(row, [&] {
            for (const Field *field : fields)
                values << scriptValue(*field);
        });
        script << head + QStringLiteral("Values(") + values.join(QLatin1Char(',')) + QStringLiteral(") ");
    }
    // lines changes only here, after the whole script is built.
    lines << script;
    return true;
}

} // namespace qv::client
