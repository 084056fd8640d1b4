/*
 * Builds a tree from a dataset that holds a key field and a parent-key field. load reads every row
 * into a flat m_nodes list and records the first row of each key. link then resolves the parents,
 * cuts parent loops and fills the root and children lists. An index's internal id is its node
 * number in m_nodes. Column 0 can carry checkboxes, and checkedKeys, indexOfKey and keysBelow
 * answer by key text.
 */
#include "client/core/views/TreeModel.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/dataset/Field.h"

namespace qv::client {

namespace {

QString keyText(const QVariant &value)
{
    // Keys compare as trimmed text, so a numeric 12 and the text " 12" both become "12"; a null
    // becomes empty.
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString().trimmed();
}

bool isRootKey(const QString &key)
{
    // A parent key that is empty, "0" or "-1" makes the row a root.
    return key.isEmpty() || key == u"0" || key == u"-1";
}

} // namespace

TreeModel::TreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TreeModel::clear()
{
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_byKey.clear();
    endResetModel();
}

void TreeModel::setHeaders(const QStringList &titles)
{
    m_headers = titles;
    // Only columns the model already has are announced; titles set before load show once load
    // resets.
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

bool TreeModel::load(DataSet &dataSet, const QString &keyField, const QString &parentField,
                     const QStringList &columns)
{
    const Field *key = dataSet.fieldByName(keyField);
    const Field *parent = dataSet.fieldByName(parentField);
    QList<const Field *> shown;
    for (const QString &name : columns) {
        // Unknown column names are skipped; load fails only when none is left.
        if (const Field *f = dataSet.fieldByName(name))
            shown << f;
    }
    if (!dataSet.isActive() || !key || !parent || shown.isEmpty())
        return false;
    // Every check comes before beginResetModel, so a failed load leaves the old tree in place.
    if (!dataSet.fetchAll())
        return false;
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    m_byKey.clear();
    m_columns = int(shown.size());
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        Node node;
        node.key = keyText(dataSet.valueAt(row, *key));
        node.parentKey = keyText(dataSet.valueAt(row, *parent));
        node.dataSetRow = row;
        for (const Field *f : shown)
            node.values << dataSet.displayTextAt(row, *f);
        // A key seen twice keeps its first row; the second still shows.
        if (!m_byKey.contains(node.key))
            m_byKey.insert(node.key, int(m_nodes.size()));
        m_nodes.push_back(std::move(node));
    }
    link();
    endResetModel();
    return true;
}

void TreeModel::link()
{
    const int count = int(m_nodes.size());
    for (int i = 0; i < count; ++i) {
        Node &n = m_nodes[size_t(i)];
        const auto p = m_byKey.constFind(n.parentKey);
        // A row becomes a root when its parent key is a root marker, is unknown, or is its own
        // key.
        n.parent = (isRootKey(n.parentKey) || p == m_byKey.constEnd() || *p == i) ? -1 : *p;
    }
    // Rows in a loop of parents reach no root: cut the loop where it is found.
    std::vector<int> state(size_t(count), 0); // 0 unknown, 1 on the path, 2 reaches a root
    // Each walk follows parents until it reaches a root or a node already checked. For example,
    // with A under B, B under C and C under A, the walk from A marks A, B and C, then meets A
    // again and cuts A's link. A becomes a root with C below it and B below C.
    for (int i = 0; i < count; ++i) {
        QList<int> path;
        int at = i;
        while (at >= 0 && state[size_t(at)] == 0) {
            state[size_t(at)] = 1;
            path << at;
            at = m_nodes[size_t(at)].parent;
        }
        // Reaching state 2 means this path joined a chain already known to end at a root, so there
        // is no loop.
        if (at >= 0 && state[size_t(at)] == 1)
            m_nodes[size_t(at)].parent = -1; // back on the path: a loop
        for (int p : std::as_const(path))
            state[size_t(p)] = 2;
    }
    // Children keep dataset order, and row is each node's place among its siblings, which parent()
    // and indexOfKey use.
    for (int i = 0; i < count; ++i) {
        Node &n = m_nodes[size_t(i)];
        QList<int> &siblings = n.parent < 0 ? m_roots : m_nodes[size_t(n.parent)].children;
        n.row = int(siblings.size());
        siblings << i;
    }
}

const QList<int> &TreeModel::siblingsOf(int parent) const
{
    return parent < 0 ? m_roots : m_nodes[size_t(parent)].children;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const int p = parent.isValid() ? int(parent.internalId()) : -1;
    return createIndex(row, column, quintptr(siblingsOf(p).at(row)));
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const int p = m_nodes[child.internalId()].parent;
    if (p < 0)
        return {};
    return createIndex(m_nodes[size_t(p)].row, 0, quintptr(p));
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(siblingsOf(parent.isValid() ? int(parent.internalId()) : -1).size());
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return m_columns;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const Node &n = m_nodes[index.internalId()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // A column past the shown values gives an empty variant.
        return n.values.value(index.column());
    case Qt::CheckStateRole:
        if (m_checkable && index.column() == 0)
            return n.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case KeyRole:
        return n.key;
    case RowRole:
        return n.dataSetRow;
    default:
        return {};
    }
}

bool TreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || !m_checkable || index.column() != 0)
        return false;
    // Any value other than Qt::Checked unchecks the node; checks do not spread to its children.
    m_nodes[index.internalId()].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_checkable && index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QStringList TreeModel::checkedKeys() const
{
    QStringList keys;
    for (const Node &n : m_nodes) {
        if (n.checked)
            keys << n.key;
    }
    return keys;
}

QModelIndex TreeModel::indexOfKey(const QString &key) const
{
    // The key is trimmed as keyText does, and a duplicated key finds its first row.
    const auto found = m_byKey.constFind(key.trimmed());
    if (found == m_byKey.constEnd())
        return {};
    return createIndex(m_nodes[size_t(*found)].row, 0, quintptr(*found));
}

QString TreeModel::keyOf(const QModelIndex &index) const
{
    return index.isValid() ? m_nodes[index.internalId()].key : QString();
}

int TreeModel::dataSetRow(const QModelIndex &index) const
{
    return index.isValid() ? m_nodes[index.internalId()].dataSetRow : -1;
}

// Depth-first, each node before its children; it ends because link leaves no loops.
void TreeModel::collect(int node, QStringList &keys) const
{
    keys << m_nodes[size_t(node)].key;
    for (int child : m_nodes[size_t(node)].children)
        collect(child, keys);
}

QStringList TreeModel::keysBelow(const QString &key) const
{
    QStringList keys;
    const auto found = m_byKey.constFind(key.trimmed());
    // An unknown key gives an empty list; a known one includes the key itself.
    if (found != m_byKey.constEnd())
        collect(*found, keys);
    return keys;
}

} // namespace qv::client
