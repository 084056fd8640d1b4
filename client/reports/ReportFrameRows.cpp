/*
 * Row readers and column rules for the report frame. DataSetRow reads a field of a numbered row
 * and CurrentRow reads the dataset's record in context. The free functions choose a column's
 * display format, whether its footer sums it, the footer's format, and the sort keys left after a
 * title click.
 */
#include "client/reports/ReportFrameRows.h"

namespace qv::client {

QVariant DataSetRow::value(const QString &field) const
{
    const Field *f = m_rows.fieldByName(field);
    // An unknown field or a row number outside 0..recordCount()-1 gives an invalid QVariant rather
    // than reading past the rows.
    return f && m_row >= 0 && m_row < m_rows.recordCount() ? m_rows.valueAt(m_row, *f) : QVariant();
}

QVariant CurrentRow::value(const QString &field) const
{
    const Field *f = m_rows.fieldByName(field);
    return f ? f->value() : QVariant();
}

QString columnFormat(const ReportColumn &column, FieldType type)
{
    switch (column.format) {
    case ColumnFormat::Text:
        return {};
    case ColumnFormat::Integer:
        return QStringLiteral("0");
    case ColumnFormat::Money:
        return QStringLiteral("#,0.00");
    case ColumnFormat::Price:
        return QStringLiteral("0.00");
    case ColumnFormat::Quantity:
        return QStringLiteral("#,0.###");
    case ColumnFormat::Date:
        return QStringLiteral("yyyy-MM-dd");
    case ColumnFormat::Auto:
        break;
    }
    // Only Auto columns get here; among them only Double and Integer fields get a format by name,
    // so text and dates show as they come.
    if (type != FieldType::Double && type != FieldType::Integer)
        return {};
    const QString field = column.field.toUpper();
    // The tests run in order, so a field such as "JESL" gets "#,0.00" from the JE test before the
    // SL test is reached.
    if (field.contains(u"DJ") || field.contains(u"AMOUNT") || field.contains(u"JE"))
        return QStringLiteral("#,0.00");
    if (field.contains(u"SL") || field.contains(u"NZK"))
        return QStringLiteral("#,0.###");
    if (column.title.contains(u'价') || column.title.contains(QStringLiteral("金额")) || field.contains(u"PRICE"))
        return QStringLiteral("0.00");
    return {};
}

bool columnHasSum(const ReportColumn &column)
{
    switch (column.sum) {
    case ColumnSum::Sum:
        return true;
    case ColumnSum::None:
        return false;
    case ColumnSum::Auto:
        break;
    }
    // An Auto column is summed only when its upper-cased field contains JE: "je" is summed, "SL"
    // is not.
    return column.field.toUpper().contains(u"JE");
}

QString footerFormat(const ReportColumn &column)
{
    // An Integer column's footer gets "0" and a Quantity column's gets "#,0.###", both from the
    // switch; every other column's footer shows money.
    return column.format == ColumnFormat::Quantity || column.format == ColumnFormat::Integer
               ? columnFormat(column, FieldType::Double)
               : QStringLiteral("#,0.00");
}

QList<SortKey> nextSortKeys(const QList<SortKey> &current, const QString &field, bool adding)
{
    // The field is matched case-insensitively; if several keys match, the last match is the one
    // used.
    int at = -1;
    for (int i = 0; i < current.size(); ++i) {
        if (current[i].field.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (!adding) {
        // Example: [SL asc] clicked on SL gives [SL desc], then []; a click on any other field, or
        // on a list of several keys, gives [field asc] alone.
        if (current.size() == 1 && at == 0)
            return current[0].descending ? QList<SortKey>{} : QList<SortKey>{SortKey{current[0].field, true, true}};
        return {SortKey{field, false, true}};
    }
    QList<SortKey> next = current;
    if (at < 0)
        next << SortKey{field, false, true};
    else if (!next[at].descending)
        next[at].descending = true;
    else
        next.removeAt(at);
    return next;
}

} // namespace qv::client
