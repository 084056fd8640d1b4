/*
 * Small read helpers over QueryService: a single value for an item's price, and the first column
 * of a query as strings for lists.
 */
#include "client/core/util/ListQueries.h"

#include <QComboBox>

namespace qv::client {

double itemPrice(QueryService &queries, qint64 itemId)
{
    const QVariant value = queries.queryValue(QStringLiteral("select JJJ from HP  where ID = ") + QString::number(itemId));
    // No row or a failed query gives an invalid value, which reads as 0.
    return value.isValid() ? value.toDouble() : 0.0;
}

QStringList queryColumn(QueryService &queries, const QString &sql)
{
    QStringList values;
    DataSet *query = queries.openQuery(sql);
    // A query that cannot be opened gives an empty list, and fillList then leaves the combo box
    // empty.
    if (!query)
        return values;
    query->fetchAll();
    if (query->fieldCount() > 0) {
        for (int row = 0; row < query->recordCount(); ++row)
            values << query->textAt(row, *query->field(0));
    }
    query->close();
    return values;
}

void fillList(QComboBox *list, QueryService &queries, const QString &sql)
{
    if (!list)
        return;
    list->clear();
    list->addItems(queryColumn(queries, sql));
}

void fillList(QStringList &list, QueryService &queries, const QString &sql)
{
    list = queryColumn(queries, sql);
}

} // namespace qv::client
