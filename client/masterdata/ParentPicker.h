// The tree picker of a parent or a category (TSearchModalFrm): areas
// ("Dq"), departments ("Depart") or item categories ("ItemType"). Given the
// key of the record whose parent is chosen, it refuses that record and every
// node below it ("不能选择自己作为上级节点！": a record under its own
// descendant would drop out of the tree with its whole branch) and accepts the
// top node (no parent). Without a record key the top node is refused.
#pragma once

#include "client/masterdata/NodeTree.h"

#include <QDialog>
#include <QStandardItemModel>

#include <memory>

class QTreeView;

namespace qv::client {

class ClientSession;
class DataSet;

class ParentPicker : public QDialog {
    Q_OBJECT

public:
    // False from load() for an unknown kind.
    ParentPicker(ClientSession &session, const QString &kind, const QString &recordKey = QString(),
                 QWidget *parent = nullptr);
    ~ParentPicker() override;

    bool load();
    // "选中退出" on the selected node; false (with the message) when refused.
    bool choose();
    bool selectKey(const QString &key);
    void selectTop();

    const QString &chosenKey() const { return m_key; }
    const QString &chosenText() const { return m_text; }
    QTreeView *treeView() const { return m_view; }
    QStandardItemModel &model() { return m_model; }

private:
    ClientSession &m_session;
    QString m_kind;
    QString m_recordKey;
    QString m_provider;
    QString m_sql;
    TreeSource m_source;
    std::unique_ptr<DataSet> m_dataSet;
    QStandardItemModel m_model;
    QTreeView *m_view;
    QString m_key;
    QString m_text;
};

} // namespace qv::client
