// The trees of the registers (areas, departments, item categories, code
// lists): rows of a dataset that name their parent, under one top node that
// has no key ("全部" or the company name). A row whose parent is missing, or
// that sits in a loop of parents, hangs under the top node, so damaged data
// never hides a row.
#pragma once

#include <QString>
#include <QStringList>

class QModelIndex;
class QStandardItem;
class QStandardItemModel;

namespace qv::client {

class DataSet;

struct TreeSource {
    QString keyField = QStringLiteral("ID");
    QString parentField = QStringLiteral("ParentCode");
    QString textField = QStringLiteral("MC");
    QString topCaption = QStringLiteral("全部");
};

inline constexpr int kNodeKeyRole = 0x0100 + 1; // Qt::UserRole + 1

// Reads every row of the open dataset (its cursor stays where it was).
void fillTree(QStandardItemModel &model, DataSet &dataSet, const TreeSource &source);
QStandardItem *topNode(const QStandardItemModel &model);
QString nodeKey(const QModelIndex &index);
// The node of a key; nullptr when none has it.
QStandardItem *findNode(const QStandardItemModel &model, const QString &key);
// The key and the keys of every node below it.
QStringList keysBelow(const QStandardItemModel &model, const QString &key);
// True when `candidate` is `key` itself or a node below it: a record may not
// take such a node as its parent.
bool isSelfOrBelow(const QStandardItemModel &model, const QString &key, const QString &candidate);

} // namespace qv::client
