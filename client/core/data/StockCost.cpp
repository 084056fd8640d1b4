/*
 * Computes stock quantities and cost prices by building SQL over the inventory ledger, running it
 * through TData and reading numbers from the first cells. Every date first passes through bound,
 * which fails with a message when the text is not a valid date. FIFO costing works in two steps:
 * fifoIssueCost reads one row of totals, then a FifoLayerReader feeds layers newest first into
 * fifoUnitCostFromNewest. The reader fetches growing windows of rows only when the walk asks for
 * more. Failures travel as DataResult errors, except in the reader, which keeps its error for the
 * caller to check after the walk.
 */
#include "client/core/data/StockCost.h"

#include "client/core/data/FifoCost.h"
#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"

namespace qv::client {

namespace {

// The end of the given day as the numeric text the statements compare RQ with.
DataResult<QString> bound(const QString &dateText)
{
    const auto end = endOfDayNumber(dateText);
    if (!end)
        return DataResult<QString>::failure(QStringLiteral("日期“%1”不是有效的日期").arg(dateText));
    return DataResult<QString>::success(*end);
}

QString id(qint64 value)
{
    return QString::number(value);
}

// The first column of the first row as a number: a sum over no rows (null) or
// no row at all reads 0.
DataResult<double> firstNumber(TData &data, const QString &sql, DataSet *dataSet)
{
    // A null sum and an empty result both read 0 here, so "no movements" and "sum is zero" cannot
    // be told apart.
    if (!dataSet) {
        // Straight from the connection: a sum needs no dataset around it.
        const auto rows = data.selectRows(sql);
        if (!rows)
            return DataResult<double>::failure(rows.error);
        return DataResult<double>::success(
            rows.value.isEmpty() ? 0.0 : numericValue(rows.value.first().value(0)));
    }
    if (!data.runSql(dataSet, sql, true))
        return DataResult<double>::failure(data.lastError());
    // An empty dataset, or one without columns, also reads 0 rather than failing.
    const double n = dataSet->isEmpty() || dataSet->fieldCount() == 0
                         ? 0.0
                         : numericValue(dataSet->field(0)->value());
    return DataResult<double>::success(n);
}

DataResult<double> purchasePrice(TData &data, qint64 itemId)
{
    // The item's JJ; an unknown item ID gives no row and so 0.
    return firstNumber(data, QStringLiteral("select JJ from hp where id=") + id(itemId), nullptr);
}

} // namespace

DataResult<QString> stockQtySql(qint64 itemId, const QString &dateText, qint64 warehouseId)
{
    const auto end = bound(dateText);
    if (!end)
        return end;
    return DataResult<QString>::success(
        QStringLiteral("select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =")
        + id(itemId) + QStringLiteral(" and RQ <= ") + end.value + QStringLiteral(" and CKID = ")
        + id(warehouseId));
}

DataResult<double> stockQty(TData &data, qint64 itemId, const QString &dateText,
                            qint64 warehouseId, DataSet *dataSet)
{
    const auto sql = stockQtySql(itemId, dateText, warehouseId);
    if (!sql)
        return DataResult<double>::failure(sql.error);
    return firstNumber(data, sql.value, dataSet);
}

DataResult<QString> stockQtyOfItemsSql(const QList<qint64> &itemIds, const QString &dateText,
                                       qint64 warehouseId)
{
    const auto end = bound(dateText);
    if (!end)
        return end;
    QString sql = QStringLiteral("select hpid, sum(flag*sl) as qty From Inv_ItemList  where RQ <= ") + end.value
                  + QStringLiteral(" and CKID = ") + id(warehouseId);
    // An empty list adds no IN clause, so the statement covers every item that moved in the
    // warehouse; stockQtyOfItems relies on this for long lists.
    if (!itemIds.isEmpty()) {
        QStringList ids;
        ids.reserve(itemIds.size());
        for (qint64 item : itemIds)
            ids << id(item);
        sql += QStringLiteral(" and hpid in (") + ids.join(u',') + u')';
    }
    return DataResult<QString>::success(sql + QStringLiteral(" group by hpid"));
}

DataResult<QHash<qint64, double>> stockQtyOfItems(TData &data, const QList<qint64> &itemIds,
                                                  const QString &dateText, qint64 warehouseId)
{
    using Result = DataResult<QHash<qint64, double>>;
    QHash<qint64, double> stock;
    stock.reserve(itemIds.size());
    for (qint64 item : itemIds)
        stock.insert(item, 0.0);
    // No query is run for an empty list; the answer is an empty hash.
    if (itemIds.isEmpty())
        return Result::success(stock);
    // A long list as text would cost more to send and translate than the
    // movements of items nobody asked for.
    const bool wholeWarehouse = stock.size() > kStockListLimit;
    const auto sql = stockQtyOfItemsSql(wholeWarehouse ? QList<qint64>() : stock.keys(), dateText, warehouseId);
    if (!sql)
        return Result::failure(sql.error);
    const auto rows = data.selectRows(sql.value);
    if (!rows)
        return Result::failure(rows.error);
    // Rows for items not asked for (whole-warehouse reads) are dropped, and items without a row
    // keep the 0 set above.
    for (const RowValues &row : rows.value) {
        const auto found = stock.find(row.value(0).toLongLong());
        if (found != stock.end())
            *found = numericValue(row.value(1));
    }
    return Result::success(stock);
}

DataResult<double> costPrice(TData &data, const QString &method, qint64 itemId,
                             const QString &dateText, qint64 warehouseId)
{
    // An empty date answers 0 before any date check; a non-empty invalid date fails.
    if (method == u"YDJQPJ") {
        if (dateText.trimmed().isEmpty())
            return DataResult<double>::success(0);
        const auto end = bound(dateText);
        if (!end)
            return DataResult<double>::failure(end.error);
        auto average = firstNumber(
            data,
            QStringLiteral("select sum(sl*dj)/sum(sl) From Inv_ItemList  where flag=1  and hpid =")
                + id(itemId) + QStringLiteral(" and RQ <= ") + end.value
                + QStringLiteral(" and CKID = ") + id(warehouseId),
            nullptr);
        // An average of 0, including the 0 that firstNumber gives for a null sum, falls back to
        // JJ, which is then rounded like the average.
        if (average && average.value == 0)
            average = purchasePrice(data, itemId);
        if (!average)
            return average;
        return DataResult<double>::success(roundTo2(average.value));
    }
    // Neither date nor warehouse limits this statement, only the item and BillType 'CS'; with no
    // such row the price is 0.
    if (method == u"LASTCGJJ") {
        const auto last = firstNumber(
            data,
            QStringLiteral("select top 1 dj From Inv_ItemList  where BillType='CS'  and hpid =")
                + id(itemId) + QStringLiteral(" order by rq desc"),
            nullptr);
        if (!last)
            return last;
        return DataResult<double>::success(roundTo2(last.value));
    }
    return DataResult<double>::success(0);
}

namespace {

// Quoted, comma-separated lists, ready to splice into IN (...) clauses.
const QString kIssueTypes = QStringLiteral("'LL','XS'");
const QString kLayerTypes = QStringLiteral("'aExport','CS','KCPD','KCTZ','TL'");

QString itemWhere(const QString &bound, qint64 warehouseId, qint64 itemId)
{
    return QStringLiteral(" and RQ <=") + bound + QStringLiteral(" and ckid=") + id(warehouseId)
           + QStringLiteral(" and hpid=") + id(itemId);
}

// A date and time as the dialect writes it between "#" signs.
QString dateTimeLiteral(const QDateTime &when)
{
    // Seconds are the finest unit written, so keys are compared to the second.
    return u'#' + when.toString(u"yyyy-MM-dd HH:mm:ss") + u'#';
}

} // namespace

DataResult<QString> fifoTotalsSql(qint64 warehouseId, const QString &dateText, const QString &billNo,
                                  qint64 itemId)
{
    const auto end = bound(dateText);
    if (!end)
        return end;
    QString issued = QStringLiteral("BillType in (") + kIssueTypes + u')';
    // Document numbers are compared as text, so only issues whose DJBH sorts before billNo count
    // as earlier.
    if (!billNo.isEmpty())
        issued += QStringLiteral(" and DJBH <") + quoted(billNo);
    const QString layer = QStringLiteral("BillType in (") + kLayerTypes + u')';
    // One pass over the rows of both kinds, with iif choosing which sum each row feeds; lastid,
    // the largest layer ID, later caps the reader so that it sees exactly the layers these totals
    // counted.
    return DataResult<QString>::success(
        QStringLiteral("select sum(iif(") + issued + QStringLiteral(",sl,0)) as issued, sum(iif(") + layer
        + QStringLiteral(",sl,0)) as received, sum(iif(") + layer
        + QStringLiteral(",1,0)) as layers, max(iif(") + layer
        + QStringLiteral(",ID,0)) as lastid From Inv_ItemList where BillType in (") + kIssueTypes + u','
        + kLayerTypes + u')' + itemWhere(end.value, warehouseId, itemId));
}

DataResult<QString> fifoLayersSql(qint64 warehouseId, const QString &dateText, qint64 itemId, int top)
{
    const auto end = bound(dateText);
    if (!end)
        return end;
    // A top of 0 or less adds no limit and reads every layer.
    const QString limit = top > 0 ? QStringLiteral("top %1 ").arg(top) : QString();
    return DataResult<QString>::success(QStringLiteral("select ") + limit
                                        + QStringLiteral("sl,dj from Inv_ItemList where BillType in(")
                                        + kLayerTypes + u')' + itemWhere(end.value, warehouseId, itemId)
                                        + QStringLiteral(" order by rq desc,id desc"));
}

DataResult<QString> fifoLayersSql(qint64 warehouseId, const QString &dateText, qint64 itemId, int top,
                                  qint64 lastId, const std::optional<FifoLayerKey> &after)
{
    const auto end = bound(dateText);
    if (!end)
        return end;
    const QString limit = top > 0 ? QStringLiteral("top %1 ").arg(top) : QString();
    QString sql = QStringLiteral("select ") + limit
                  + QStringLiteral("sl,dj,rq,id from Inv_ItemList where BillType in(") + kLayerTypes + u')'
                  + itemWhere(end.value, warehouseId, itemId) + QStringLiteral(" and ID <=") + id(lastId);
    if (after) {
        const QString when = dateTimeLiteral(after->date);
        // Strictly older in the same order the statement sorts by (rq desc, id desc): an earlier
        // date, or the same date with a smaller ID.
        sql += QStringLiteral(" and (RQ <") + when + QStringLiteral(" or (RQ =") + when
               + QStringLiteral(" and ID <") + id(after->id) + QStringLiteral("))");
    }
    return DataResult<QString>::success(sql + QStringLiteral(" order by rq desc,id desc"));
}

FifoLayerReader::FifoLayerReader(TData &data, qint64 warehouseId, const QString &dateText, qint64 itemId,
                                 qint64 lastId)
    : m_data(data)
    , m_warehouseId(warehouseId)
    , m_dateText(dateText)
    , m_itemId(itemId)
    , m_lastId(lastId)
{
}

bool FifoLayerReader::next(ReceiptLayer &layer)
{
    // More rows are fetched only once the current window is used up; a window known to be the
    // last, a failed read or an empty window ends the walk.
    if (m_next >= m_rows.size()) {
        if (m_complete || !readWindow() || m_rows.isEmpty())
            return false;
    }
    const RowValues &row = m_rows[m_next++];
    layer = {numericValue(row.value(0)), numericValue(row.value(1))};
    // The key of the layer just handed out, from which the next window continues.
    m_after = FifoLayerKey{row.value(2).toDateTime(), qint64(numericValue(row.value(3)))};
    return true;
}

bool FifoLayerReader::readWindow()
{
    // Windows grow eightfold: 64, 512, 4096, so an issue that reaches deep costs few statements.
    m_window = m_window == 0 ? kFirstWindow : m_window * 8;
    const auto sql = fifoLayersSql(m_warehouseId, m_dateText, m_itemId, m_window, m_lastId, m_after);
    if (!sql) {
        m_error = sql.error;
        m_complete = true;
        return false;
    }
    const auto rows = m_data.selectRows(sql.value);
    ++m_windowsRead;
    if (!rows) {
        m_error = rows.error;
        m_complete = true;
        return false;
    }
    m_rows = rows.value;
    m_next = 0;
    // A window shorter than asked means the oldest layer has been reached, so no further statement
    // is run.
    m_complete = m_rows.size() < m_window;
    return true;
}

DataResult<double> fifoIssueCost(TData &data, qint64 warehouseId, const QString &dateText,
                                 const QString &billNo, double quantity, qint64 itemId)
{
    const auto totalsSql = fifoTotalsSql(warehouseId, dateText, billNo, itemId);
    if (!totalsSql)
        return DataResult<double>::failure(totalsSql.error);
    const auto sums = data.selectRows(totalsSql.value);
    if (!sums)
        return DataResult<double>::failure(sums.error);
    // The sums give one row even over no rows, so value(0) reads that row.
    const RowValues row = sums.value.value(0);
    const FifoTotals totals{numericValue(row.value(0)), numericValue(row.value(1)),
                            qint64(numericValue(row.value(2)))};
    // Without layers the cost is JJ as stored, not rounded.
    if (totals.layers == 0)
        return purchasePrice(data, itemId);

    FifoLayerReader layers(data, warehouseId, dateText, itemId, qint64(numericValue(row.value(3))));
    const double unit = fifoUnitCostFromNewest(totals, quantity,
                                               [&layers](ReceiptLayer &layer) { return layers.next(layer); });
    // next answers false both at the oldest layer and on failure, so the error must be checked
    // after the walk, or a failed read would pass for a short history.
    if (!layers.error().isEmpty())
        return DataResult<double>::failure(layers.error());
    return DataResult<double>::success(roundTo2(unit));
}

} // namespace qv::client
