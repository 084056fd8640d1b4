/*
 * Shows a flat source model as two levels: group rows at the top and the source rows as their
 * children. regroup fills m_groups and two reverse maps from source row to group and position.
 * rebuild wraps regroup in a model reset and runs on each setter and on every source signal
 * connected in setSourceModel. m_regrouping blocks re-entry: while it is set, rebuild returns at
 * once. An index's internal id is 0 for a top-level row and group + 1 for a child, and with no
 * group column every row is top-level.
 */
#include "client/core/views/GroupingProxyModel.h"

#include <QHash>

#include <utility>

namespace qv::client {

namespace {

// Group rows carry no parent pointer; a child row carries its group + 1.
constexpr quintptr kTopLevel = 0;

// Values group by their text, so 3 and 3.0 (or a code read as number and as
// text) fall into one group; a null is its own group.
QString groupKey(const QVariant &value)
{
    // The "v:" prefix keeps a value whose text is "null" apart from the group of real nulls.
    return value.isValid() && !value.isNull() ? QStringLiteral("v:") + value.toString() : QStringLiteral("null");
}

} // namespace

GroupingProxyModel::GroupingProxyModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void GroupingProxyModel::setSourceModel(QAbstractItemModel *source)
{
    // The guard covers the whole swap, so signals from the new source cannot start a nested reset.
    // Its previous value is restored rather than cleared.
    const bool wasRegrouping = std::exchange(m_regrouping, true);
    beginResetModel();
    // Dropping the old connections stops a detached source from triggering rebuilds.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        const auto again = [this] { rebuild(); };
        // dataChanged regroups too, since an edit can move a row to another group or change a sum.
        m_connections << connect(source, &QAbstractItemModel::modelReset, this, again)
                      << connect(source, &QAbstractItemModel::layoutChanged, this, again)
                      << connect(source, &QAbstractItemModel::rowsInserted, this, again)
                      << connect(source, &QAbstractItemModel::rowsRemoved, this, again)
                      << connect(source, &QAbstractItemModel::rowsMoved, this, again)
                      << connect(source, &QAbstractItemModel::columnsInserted, this, again)
                      << connect(source, &QAbstractItemModel::columnsRemoved, this, again)
                      << connect(source, &QAbstractItemModel::dataChanged, this, again);
    }
    // regroup is called directly because rebuild would return early while the guard is set.
    regroup();
    endResetModel();
    m_regrouping = wasRegrouping;
}

void GroupingProxyModel::setGroupColumn(int column)
{
    // Any negative column turns grouping off through grouped().
    m_groupColumn = column;
    rebuild();
}

void GroupingProxyModel::setSumColumns(const QList<int> &columns)
{
    m_sumList = columns;
    // The list gives the order of summing; the set serves the lookups in data().
    m_sumColumns = QSet<int>(columns.begin(), columns.end());
    rebuild();
}

void GroupingProxyModel::rebuild()
{
    // Views reading the new groups while the reset ends may make the source
    // announce things (a row read on demand); that is this same rebuild.
    if (m_regrouping)
        return;
    m_regrouping = true;
    beginResetModel();
    regroup();
    endResetModel();
    m_regrouping = false;
}

void GroupingProxyModel::regroup()
{
    // The maps are cleared before the grouped() test, so ungrouping leaves nothing stale behind.
    m_groups.clear();
    m_groupOfRow.clear();
    m_posInGroup.clear();
    QAbstractItemModel *source = sourceModel();
    if (!grouped())
        return;
    // Fetching announces rows; those announcements must not regroup inside a
    // regroup. A fetch that brings nothing (failed, or put off by the source)
    // ends the loop: the rows held are grouped, and the fetched ones regroup.
    const bool wasRegrouping = std::exchange(m_regrouping, true);
    // Each fetch must grow rowCount or the loop stops. A source with 100 rows held and more to
    // come is fetched until canFetchMore is false or a fetch adds nothing.
    while (source->canFetchMore(QModelIndex())) {
        const int before = source->rowCount();
        source->fetchMore(QModelIndex());
        if (source->rowCount() == before)
            break;
    }
    m_regrouping = wasRegrouping;
    const int rows = source->rowCount();
    const int columns = source->columnCount();
    QHash<QString, int> groupOf;
    m_groupOfRow.resize(rows);
    m_posInGroup.resize(rows);
    for (int row = 0; row < rows; ++row) {
        // Grouping uses EditRole, so display formatting cannot split one value into two groups.
        const QVariant value = source->index(row, m_groupColumn).data(Qt::EditRole);
        const QString key = groupKey(value);
        auto found = groupOf.constFind(key);
        int g;
        if (found == groupOf.constEnd()) {
            g = int(m_groups.size());
            groupOf.insert(key, g);
            // Groups appear in order of first occurrence. sums is sized to every source column and
            // zero-filled, so it is indexed by the source column directly.
            m_groups.append(Group{value, {}, QList<double>(columns, 0.0)});
        } else {
            g = *found;
        }
        Group &group = m_groups[g];
        m_groupOfRow[row] = g;
        // For example, rows 0, 2 and 5 holding one value form group [0,2,5], and row 5 gets
        // position 2.
        m_posInGroup[row] = int(group.rows.size());
        group.rows << row;
        for (int c : std::as_const(m_sumList)) {
            // Sum columns outside the source's range are ignored.
            if (c >= 0 && c < columns)
                group.sums[c] += source->index(row, c).data(Qt::EditRole).toDouble();
        }
    }
}

bool GroupingProxyModel::isGroupRow(const QModelIndex &index) const
{
    // The grouped() test matters because ungrouped rows also carry id 0 but are source rows.
    return grouped() && index.isValid() && index.internalId() == kTopLevel;
}

int GroupingProxyModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    if (!grouped())
        return index.row();
    if (index.internalId() == kTopLevel)
        return -1;
    const int g = int(index.internalId() - 1);
    // value() returns defaults for an out-of-range group or row, so a stale index maps to -1.
    return m_groups.value(g).rows.value(index.row(), -1);
}

double GroupingProxyModel::groupSum(int group, int column) const
{
    if (group < 0 || group >= m_groups.size())
        return 0;
    return m_groups[group].sums.value(column, 0.0);
}

QVariant GroupingProxyModel::groupValue(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups[group].value : QVariant();
}

QModelIndex GroupingProxyModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!grouped() || !parent.isValid())
        return createIndex(row, column, kTopLevel);
    // A child's id is its parent's row + 1, and a group's proxy row is its group number.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex GroupingProxyModel::parent(const QModelIndex &child) const
{
    if (!grouped() || !child.isValid() || child.internalId() == kTopLevel)
        return {};
    // A group row's proxy row equals its group number, so the id minus 1 rebuilds the parent
    // index.
    return createIndex(int(child.internalId() - 1), 0, kTopLevel);
}

int GroupingProxyModel::rowCount(const QModelIndex &parent) const
{
    if (!sourceModel() || parent.column() > 0)
        return 0;
    if (!grouped())
        return parent.isValid() ? 0 : sourceModel()->rowCount();
    if (!parent.isValid())
        return int(m_groups.size());
    // Children have no children of their own.
    if (parent.internalId() != kTopLevel)
        return 0;
    return int(m_groups.value(parent.row()).rows.size());
}

int GroupingProxyModel::columnCount(const QModelIndex &) const
{
    return sourceModel() ? sourceModel()->columnCount() : 0;
}

bool GroupingProxyModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant GroupingProxyModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (!isGroupRow(index))
        return QAbstractProxyModel::data(index, role);
    const Group &group = m_groups[index.row()];
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == m_groupColumn) {
            // The label is the first row's shown text with the count, for example "North (3)".
            const QString text = sourceModel()->index(group.rows.first(), column).data(Qt::DisplayRole).toString();
            return QStringLiteral("%1 (%2)").arg(text).arg(group.rows.size());
        }
        if (m_sumColumns.contains(column))
            return group.sums.value(column);
        return {};
    }
    if (role == Qt::EditRole) {
        if (column == m_groupColumn)
            return group.value;
        if (m_sumColumns.contains(column))
            return group.sums.value(column);
        return {};
    }
    if (role == Qt::TextAlignmentRole && m_sumColumns.contains(column))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags GroupingProxyModel::flags(const QModelIndex &index) const
{
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return QAbstractProxyModel::flags(index);
}

QModelIndex GroupingProxyModel::mapToSource(const QModelIndex &proxyIndex) const
{
    const int row = sourceRow(proxyIndex);
    if (row < 0 || !sourceModel())
        return {};
    return sourceModel()->index(row, proxyIndex.column());
}

QModelIndex GroupingProxyModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || !sourceModel())
        return {};
    if (!grouped())
        return index(sourceIndex.row(), sourceIndex.column());
    const int row = sourceIndex.row();
    // A row beyond the maps, such as one the source added before the next regroup, maps to
    // nothing.
    if (row < 0 || row >= m_groupOfRow.size())
        return {};
    return createIndex(m_posInGroup[row], sourceIndex.column(), quintptr(m_groupOfRow[row]) + 1);
}

} // namespace qv::client
