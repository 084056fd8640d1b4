// Actions as a table: each row names an action, its caption and shortcut, the
// right it needs and a rule that says when it is enabled; one updateActions()
// evaluates every rule, so a window never enables buttons one by one in its
// handlers. A window may replace the handler or the rule of a row by name.
#pragma once

#include "client/core/dataset/DataSetHooks.h"
#include "client/core/rights/SystemFunctionRight.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace qv::client {

class DataSet;

// The operation right an action needs besides its rule.
enum class Right : quint8 { None, Add, Delete, Audit, UnAudit, Print };

// What the window is doing: browsing a list, entering a new record, changing
// one, only looking at one, or choosing records for a caller.
enum class WindowMode : quint8 { Browse, New, Modify, View, Select };

// The state the rules read: the main dataset's and the window's own.
struct ActionState {
    DataSetState dataSet = DataSetState::Inactive;
    bool empty = true;
    bool atStart = true;  // the cursor is on the first row
    bool atEnd = true;    // ... on the last row
    bool canSave = false; // changes wait to be saved
    int auditFlag = 0;    // uFlag of the current document
    int auditLevels = 1;  // fAuditNum of the company

    // The dataset part, read from the dataset (nullptr: inactive and empty).
    static ActionState of(const DataSet *dataSet);
    bool editing() const { return dataSet == DataSetState::Edit || dataSet == DataSetState::Insert; }
};

using ActionRule = std::function<bool(const ActionState &, const ObjectRights &, WindowMode)>;

struct ActionSpec {
    QString name;    // "aSave": also the QAction's object name
    QString caption; // "保存(&S)"
    QKeySequence shortcut;
    Right right = Right::None;
    ActionRule enabled; // empty: enabled whenever the right allows
    std::function<void()> handler;
};

bool hasRight(const ObjectRights &rights, Right right);

class ActionTable : public QObject {
    Q_OBJECT

public:
    // The actions are added to `owner` so their shortcuts work in the window.
    explicit ActionTable(QWidget *owner);
    ~ActionTable() override;

    QAction *add(ActionSpec spec);
    void add(const QList<ActionSpec> &specs);

    QAction *action(QStringView name) const;
    QList<QAction *> actions() const;
    bool contains(QStringView name) const { return action(name) != nullptr; }

    // Replace what a row does or when it is enabled; false for an unknown name.
    bool setHandler(QStringView name, std::function<void()> handler);
    bool setRule(QStringView name, ActionRule rule);
    bool setRight(QStringView name, Right right);

    // Sets every action's enabled state from its right and its rule.
    void updateActions(const ActionState &state, const ObjectRights &rights, WindowMode mode);
    // Runs the handler when the action is enabled; false otherwise.
    bool trigger(QStringView name);

private:
    struct Row {
        ActionSpec spec;
        QAction *action = nullptr;
    };
    Row *row(QStringView name);
    const Row *row(QStringView name) const;
    void run(QAction *action);

    QWidget *m_owner;
    std::vector<Row> m_rows;
};

} // namespace qv::client
