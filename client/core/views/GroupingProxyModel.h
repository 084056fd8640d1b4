// Rows of a table model grouped by one column: each group is a parent row that
// shows the group's value with its row count and, in the chosen columns, the
// sum over its rows; the source rows are its children, unchanged. A child
// maps back to its source row, so a drill from a grouped grid reaches the
// dataset row behind it (DataSetModel rows are the dataset's rows).
//
// Grouping reads every row: the source is fetched to its end first. Any change
// of the source regroups (a clerk's grid holds hundreds of rows, not millions).
#pragma once

#include <QAbstractProxyModel>
#include <QList>
#include <QSet>
#include <QVariant>

namespace qv::client {

class GroupingProxyModel : public QAbstractProxyModel {
    Q_OBJECT

public:
    explicit GroupingProxyModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    // The source column whose values form the groups; -1 shows the rows ungrouped
    // (every row a top-level row).
    void setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }
    // Columns whose group rows show the sum of their rows' values (EditRole).
    void setSumColumns(const QList<int> &columns);
    const QList<int> &sumColumns() const { return m_sumList; }

    int groupCount() const { return int(m_groups.size()); }
    bool isGroupRow(const QModelIndex &index) const;
    // The source row behind a proxy row; -1 for a group row.
    int sourceRow(const QModelIndex &index) const;
    // The sum of a column over one group (also shown on its row).
    double groupSum(int group, int column) const;
    QVariant groupValue(int group) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    struct Group {
        QVariant value;
        QList<int> rows;     // source rows, in source order
        QList<double> sums;  // per source column (only the sum columns are filled)
    };

    // Rebuilds the groups inside a model reset.
    void regroup();
    void rebuild();
    bool grouped() const { return m_groupColumn >= 0 && sourceModel(); }

    int m_groupColumn = -1;
    QList<int> m_sumList;
    QSet<int> m_sumColumns;
    QList<Group> m_groups;
    QList<int> m_groupOfRow; // source row -> group
    QList<int> m_posInGroup; // source row -> position in its group
    QList<QMetaObject::Connection> m_connections;
    bool m_regrouping = false;
};

} // namespace qv::client
