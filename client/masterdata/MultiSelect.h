// The multi-select dialog (TMultiSelectFrm, "请选择" + kind name) for sets of
// warehouses, customers, vendors or user groups: a check list that starts
// with "所有(0)" (no restriction), one entry "name(id)" per row, the previous
// choice ticked. The result is "(3,5)" for a condition's "in" and the names
// joined by ",".
#pragma once

#include <QDialog>

class QListWidget;
class QListWidgetItem;

namespace qv::client {

class ClientSession;

class MultiSelect : public QDialog {
    Q_OBJECT

public:
    // Kinds: STOCK, CUST, GYS, GROUP (case ignored).
    MultiSelect(ClientSession &session, const QString &kind, QWidget *parent = nullptr);

    // Lists the rows and ticks the ids of `previous` ("(1,3)"); false for an
    // unknown kind or a failed query.
    bool load(const QString &previous = QString());
    void setTicked(int row, bool on);
    // "确定(&O)"; false (with the message) when nothing or, for user groups,
    // "所有(0)" is ticked.
    bool confirm();

    const QString &resultIds() const { return m_ids; }
    const QString &resultNames() const { return m_names; }
    QListWidget *list() const { return m_list; }

private:
    void itemChanged(QListWidgetItem *item);

    ClientSession &m_session;
    QString m_kind;
    QString m_query;
    QListWidget *m_list;
    QString m_ids;
    QString m_names;
    bool m_updating = false;
};

} // namespace qv::client
