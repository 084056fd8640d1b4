/*
 * Keeps a window's named actions, each row pairing a spec (caption, shortcut, right, enable rule,
 * handler) with a QAction the window owns. ActionState::of takes a snapshot of a dataset, and
 * updateActions enables each action only if the user's rights allow its right and its rule accepts
 * that snapshot. Triggering an action, by shortcut or by trigger(), goes through run, which finds
 * the row and calls its handler. Names match without regard to case, and adding a name that
 * already exists updates that row in place.
 */
#include "client/core/forms/ActionTable.h"

#include "client/core/dataset/DataSet.h"

#include <QAction>
#include <QWidget>

namespace qv::client {

// A null or inactive dataset gives the default state. With 10 rows held, recNo 9 is at the end
// only if every row has been fetched.
ActionState ActionState::of(const DataSet *dataSet)
{
    ActionState state;
    if (!dataSet || !dataSet->isActive())
        return state;
    state.dataSet = dataSet->state();
    state.empty = dataSet->isEmpty();
    const int row = dataSet->recNo();
    state.atStart = state.empty || row <= 0;
    // A list not read to its end has rows after the last one held.
    state.atEnd = state.empty || (row >= dataSet->recordCount() - 1 && dataSet->isAllFetched());
    state.canSave = state.editing() || dataSet->changeCount() > 0;
    return state;
}

// Right::None always passes, and an unknown value is refused.
bool hasRight(const ObjectRights &rights, Right right)
{
    switch (right) {
    case Right::None:
        return true;
    case Right::Add:
        return rights.mayAdd;
    case Right::Delete:
        return rights.mayDelete;
    case Right::Audit:
        return rights.mayAudit;
    case Right::UnAudit:
        return rights.mayUnAudit;
    case Right::Print:
        return rights.mayPrint;
    }
    return false;
}

ActionTable::ActionTable(QWidget *owner)
    : QObject(owner)
    , m_owner(owner)
{
}

ActionTable::~ActionTable() = default;

QAction *ActionTable::add(ActionSpec spec)
{
    if (Row *existing = row(spec.name)) {
        // A base row redeclared by a window: the window's declaration wins.
        existing->action->setText(spec.caption);
        existing->action->setShortcut(spec.shortcut);
        existing->spec = std::move(spec);
        return existing->action;
    }
    auto *action = new QAction(spec.caption, m_owner);
    action->setObjectName(spec.name);
    action->setShortcut(spec.shortcut);
    // The shortcut works only inside the owner widget and its children, so two windows can bind
    // the same key.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_owner->addAction(action);
    connect(action, &QAction::triggered, this, [this, action] { run(action); });
    m_rows.push_back(Row{std::move(spec), action});
    return action;
}

void ActionTable::add(const QList<ActionSpec> &specs)
{
    for (const ActionSpec &spec : specs)
        add(spec);
}

ActionTable::Row *ActionTable::row(QStringView name)
{
    for (Row &r : m_rows) {
        if (name.compare(r.spec.name, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

const ActionTable::Row *ActionTable::row(QStringView name) const
{
    return const_cast<ActionTable *>(this)->row(name);
}

QAction *ActionTable::action(QStringView name) const
{
    const Row *r = row(name);
    return r ? r->action : nullptr;
}

QList<QAction *> ActionTable::actions() const
{
    QList<QAction *> list;
    for (const Row &r : m_rows)
        list << r.action;
    return list;
}

bool ActionTable::setHandler(QStringView name, std::function<void()> handler)
{
    Row *r = row(name);
    if (r)
        r->spec.handler = std::move(handler);
    return r != nullptr;
}

bool ActionTable::setRule(QStringView name, ActionRule rule)
{
    Row *r = row(name);
    if (r)
        r->spec.enabled = std::move(rule);
    return r != nullptr;
}

bool ActionTable::setRight(QStringView name, Right right)
{
    Row *r = row(name);
    if (r)
        r->spec.right = right;
    return r != nullptr;
}

// A row with no rule counts as enabled once its right passes.
void ActionTable::updateActions(const ActionState &state, const ObjectRights &rights, WindowMode mode)
{
    for (Row &r : m_rows) {
        const bool enabled = hasRight(rights, r.spec.right)
                             && (!r.spec.enabled || r.spec.enabled(state, rights, mode));
        r.action->setEnabled(enabled);
    }
}

// Returns false for an unknown name or a disabled action, so a disabled action's handler is not
// run this way.
bool ActionTable::trigger(QStringView name)
{
    Row *r = row(name);
    if (!r || !r->action->isEnabled())
        return false;
    r->action->trigger();
    return true;
}

// The row is found by comparing the QAction pointer.
void ActionTable::run(QAction *action)
{
    for (const Row &r : m_rows) {
        if (r.action == action) {
            // A copy: the handler may replace itself or close the window.
            const auto handler = r.spec.handler;
            if (handler)
                handler();
            return;
        }
    }
}

} // namespace qv::client
