// A tree over a table whose rows name their parent: category trees
// (ItemType / ParentCode), department trees (ID / ParentCode), the tree editors
// and the pickers that show them. The rows are read from a dataset when
// load() is called; each node remembers its dataset row.
//
// A row whose parent is empty, zero or not in the table (deleted since) is a
// root, and rows caught in a loop of parents are shown as roots too, so
// damaged data never hides rows or hangs the view.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace qv::client {

class DataSet;

class TreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    enum Role {
        KeyRole = Qt::UserRole + 1, // the row's key as text
        RowRole,                    // the dataset row the node came from
    };

    explicit TreeModel(QObject *parent = nullptr);

    // Reads every row: `keyField` names the row, `parentField` its parent, and
    // `columns` the fields shown (the first is the tree column). The dataset
    // is read to its end and its cursor is left where it was.
    bool load(DataSet &dataSet, const QString &keyField, const QString &parentField,
              const QStringList &columns);
    void clear();
    void setHeaders(const QStringList &titles);

    // Check boxes on every node (rights trees, multi-choice pickers).
    void setCheckable(bool on) { m_checkable = on; }
    QStringList checkedKeys() const;

    QModelIndex indexOfKey(const QString &key) const;
    QString keyOf(const QModelIndex &index) const;
    int dataSetRow(const QModelIndex &index) const;
    // The key and the keys of every node below it ("3", "7", "8").
    QStringList keysBelow(const QString &key) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct Node {
        QString key;
        QString parentKey;
        int parent = -1; // node index; -1 for a root
        int row = 0;     // position among its siblings
        int dataSetRow = -1;
        QVariantList values;
        QList<int> children;
        bool checked = false;
    };

    void link();
    const QList<int> &siblingsOf(int parent) const;
    void collect(int node, QStringList &keys) const;

    std::vector<Node> m_nodes;
    QList<int> m_roots;
    QHash<QString, int> m_byKey;
    QStringList m_headers;
    int m_columns = 0;
    bool m_checkable = false;
};

} // namespace qv::client
