/*
 * Builds a tree model from a flat dataset of key, parent-key and text rows, all under one caption
 * node, and finds nodes by key. fillTree reads every row, then places the rows in passes, each
 * child after its parent, storing keys in kNodeKeyRole. findNode, keysBelow and isSelfOrBelow
 * search that role through the whole tree. topNode returns the caption node, which has no key.
 */
#include "client/masterdata/NodeTree.h"

#include "client/core/dataset/DataSet.h"

#include <QHash>
#include <QStandardItemModel>

namespace qv::client {

namespace {

struct Row {
    QString key;
    QString parent;
    QString text;
};

QString keyText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    const QString text = value.toString().trimmed();
    // A missing value and "0" both mean no key, so a parent of 0 marks a top-level row.
    return text == QStringLiteral("0") ? QString() : text;
}

QList<Row> readRows(DataSet &dataSet, const TreeSource &source)
{
    QList<Row> rows;
    if (!dataSet.isActive())
        return rows;
    // All records are fetched first, so recordCount covers the whole table.
    dataSet.fetchAll();
    const Field *key = dataSet.fieldByName(source.keyField);
    const Field *parent = dataSet.fieldByName(source.parentField);
    const Field *text = dataSet.fieldByName(source.textField);
    // Without a key or text field nothing is read; without a parent field every row becomes
    // top-level.
    if (!key || !text)
        return rows;
    for (int r = 0; r < dataSet.recordCount(); ++r) {
        rows.append({keyText(dataSet.valueAt(r, *key)),
                     parent ? keyText(dataSet.valueAt(r, *parent)) : QString(),
                     dataSet.valueAt(r, *text).toString()});
    }
    return rows;
}

void collect(const QStandardItem *item, QStringList &keys)
{
    // Pre-order: the node's own key first, then each child's subtree.
    keys << item->data(kNodeKeyRole).toString();
    for (int i = 0; i < item->rowCount(); ++i)
        collect(item->child(i), keys);
}

} // namespace

void fillTree(QStandardItemModel &model, DataSet &dataSet, const TreeSource &source)
{
    model.clear();
    auto *top = new QStandardItem(source.topCaption);
    top->setEditable(false);
    model.appendRow(top);
    const QList<Row> rows = readRows(dataSet, source);
    QHash<QString, int> byKey;
    for (int i = 0; i < rows.size(); ++i)
        byKey.insert(rows[i].key, i);
    // Place each row under its parent once the parent is placed; rows left
    // over (missing parent, loops) go under the top node.
    QHash<QString, QStandardItem *> placed;
    QList<int> pending;
    for (int i = 0; i < rows.size(); ++i)
        pending << i;
    const auto place = [&](int i, QStandardItem *under) {
        auto *item = new QStandardItem(rows[i].text);
        item->setEditable(false);
        item->setData(rows[i].key, kNodeKeyRole);
        under->appendRow(item);
        placed.insert(rows[i].key, item);
    };
    bool progress = true;
    // Each pass places rows whose parent is absent or already placed, and the loop stops when a
    // pass places nothing. A row A whose parent B is listed after it goes under B on pass two.
    // Rows in a loop, such as A under B and B under A, never find a placed parent and go under the
    // top node.
    while (progress && !pending.isEmpty()) {
        progress = false;
        QList<int> next;
        for (int i : std::as_const(pending)) {
            const Row &row = rows[i];
            // Rows that name themselves or an unknown key as parent count as orphans.
            const bool orphan = row.parent.isEmpty() || row.parent == row.key || !byKey.contains(row.parent);
            if (orphan) {
                place(i, top);
                progress = true;
            } else if (QStandardItem *parent = placed.value(row.parent)) {
                place(i, parent);
                progress = true;
            } else {
                next << i;
            }
        }
        pending = next;
    }
    for (int i : std::as_const(pending))
        place(i, top);
}

QStandardItem *topNode(const QStandardItemModel &model)
{
    return model.item(0);
}

QString nodeKey(const QModelIndex &index)
{
    return index.data(kNodeKeyRole).toString();
}

QStandardItem *findNode(const QStandardItemModel &model, const QString &key)
{
    // An empty key returns null instead of matching the keyless top node.
    if (key.isEmpty())
        return nullptr;
    // Searches the whole tree and stops at the first match.
    const QModelIndexList found = model.match(model.index(0, 0), kNodeKeyRole, key, 1,
                                              Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : model.itemFromIndex(found.first());
}

QStringList keysBelow(const QStandardItemModel &model, const QString &key)
{
    QStringList keys;
    // The list includes the key itself; an unknown key gives an empty list.
    if (const QStandardItem *node = findNode(model, key))
        collect(node, keys);
    return keys;
}

bool isSelfOrBelow(const QStandardItemModel &model, const QString &key, const QString &candidate)
{
    // True when the candidate is the key itself or any key below it; false for an empty key.
    return !key.isEmpty() && keysBelow(model, key).contains(candidate);
}

} // namespace qv::client
