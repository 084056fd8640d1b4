// Small look-ups every layer may use: the first column of a query as a list,
// an item's purchase price.
#pragma once

#include "client/core/util/QueryService.h"

#include <QString>
#include <QStringList>

class QComboBox;

namespace qv::client {

// The item's purchase price ("select JJJ from HP  where ID = "); 0 without a row.
double itemPrice(QueryService &queries, qint64 itemId);

// The first column of every row of the query.
QStringList queryColumn(QueryService &queries, const QString &sql);
// Clears the list and adds the first column of every row of the query.
void fillList(QComboBox *list, QueryService &queries, const QString &sql);
void fillList(QStringList &list, QueryService &queries, const QString &sql);

} // namespace qv::client
