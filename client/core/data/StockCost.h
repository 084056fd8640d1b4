// Stock on hand and cost prices, computed from the inventory ledger
// (Inv_ItemList: one row per stock movement, Flag 1 into stock, -1 out). Nothing
// of this is stored; every figure is a sum over the ledger rows posted so far.
//
// A date is the document date as "YYYY-MM-DD"; it bounds the movements by the
// end of that day (a day number at 23:59:59), so every movement of the day
// counts whatever its time. Prices are rounded to two decimals.
#pragma once

#include "client/core/data/DataResult.h"
#include "client/core/data/FifoCost.h"
#include "client/core/dataset/DataSource.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qv::client {

class DataSet;
class TData;

// The statement StockQty runs, for the benchmark and the reports that repeat it.
DataResult<QString> stockQtySql(qint64 itemId, const QString &dateText, qint64 warehouseId);

// Quantity of the item in the warehouse at the end of the date (0 without rows).
// The query runs on `dataSet` when given (as a rule Tmp), else on a pool dataset.
DataResult<double> stockQty(TData &data, qint64 itemId, const QString &dateText,
                            qint64 warehouseId, DataSet *dataSet = nullptr);

// Stock of many items in one warehouse at the end of the date, in one grouped
// statement over the ledger instead of one statement per item: the book
// quantities of a stock-taking sheet filled for a whole warehouse. Each item
// of the list is in the answer, 0 when it has no movement. A long list (more
// than kStockListLimit items) reads the whole warehouse once and keeps the
// items asked for; a short one names its items.
inline constexpr int kStockListLimit = 500;
DataResult<QHash<qint64, double>> stockQtyOfItems(TData &data, const QList<qint64> &itemIds,
                                                  const QString &dateText, qint64 warehouseId);
// Its statement: item ID and quantity per item that moved, for the items
// listed (every item of the warehouse with an empty list).
DataResult<QString> stockQtyOfItemsSql(const QList<qint64> &itemIds, const QString &dateText,
                                       qint64 warehouseId);

// The unit cost by method: "YDJQPJ" the weighted average of all receipts into
// the warehouse up to the date (the item's JJ when there is none, or with an
// empty date 0), "LASTCGJJ" the price of the item's latest purchase receipt in
// any warehouse (0 without one); any other method 0.
DataResult<double> costPrice(TData &data, const QString &method, qint64 itemId,
                             const QString &dateText, qint64 warehouseId);

// The first-in-first-out unit cost of issuing `quantity` of the item from the
// warehouse on the date: receipts (opening stock, purchase receipts,
// stock-taking, adjustments, returns) form layers oldest first, earlier
// requisitions and sales use them up, and the issue is costed over what is
// left. With a document number only the issues of earlier numbers count. No
// layer at all gives the item's JJ (unrounded). The ledger is read as one sum
// and the newest layers the issue can reach (see fifoUnitCostFromNewest).
DataResult<double> fifoIssueCost(TData &data, qint64 warehouseId, const QString &dateText,
                                 const QString &billNo, double quantity, qint64 itemId);

// The statements of fifoIssueCost: the quantities issued and received, the
// number of layers and the ID of the newest layer in one row, and the layers
// newest first (the newest `top` of them when top > 0).
DataResult<QString> fifoTotalsSql(qint64 warehouseId, const QString &dateText,
                                  const QString &billNo, qint64 itemId);
DataResult<QString> fifoLayersSql(qint64 warehouseId, const QString &dateText, qint64 itemId,
                                  int top = 0);

// A position in the layers read newest first: the date and ID of a layer.
struct FifoLayerKey {
    QDateTime date;
    qint64 id = 0;
};

// The layers newest first with their date and ID (sl, dj, rq, id), the newest
// `top`, only those the totals counted (ID up to `lastId`: the ledger's IDs
// only grow) and, with `after`, only those older than that layer.
DataResult<QString> fifoLayersSql(qint64 warehouseId, const QString &dateText, qint64 itemId,
                                  int top, qint64 lastId, const std::optional<FifoLayerKey> &after);

// Reads the receipt layers of an item in a warehouse up to a date, newest
// first, in growing windows (64 layers, then 512, ...), each read whole in one
// call: a walk that stops early never leaves a cursor open on the server, and
// a long history is read only as far back as the issue reaches. Each window
// continues after the last layer read, by its date and ID, and sees no layer
// newer than the totals counted: a receipt posted between two reads is never
// read, never read twice, and never makes another layer be skipped.
class FifoLayerReader {
public:
    FifoLayerReader(TData &data, qint64 warehouseId, const QString &dateText, qint64 itemId,
                    qint64 lastId);

    // The next older layer; false at the oldest or on a failure (error()).
    bool next(ReceiptLayer &layer);
    const QString &error() const { return m_error; }
    int windowsRead() const { return m_windowsRead; }

private:
    bool readWindow();

    static constexpr int kFirstWindow = 64;
    TData &m_data;
    qint64 m_warehouseId;
    QString m_dateText;
    qint64 m_itemId;
    qint64 m_lastId;
    QList<RowValues> m_rows;
    qsizetype m_next = 0;
    int m_window = 0;
    int m_windowsRead = 0;
    bool m_complete = false;
    std::optional<FifoLayerKey> m_after;
    QString m_error;
};

} // namespace qv::client
