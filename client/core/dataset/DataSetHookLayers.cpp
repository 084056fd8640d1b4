// DataSet: the hook layers windows push above the dataset's own hooks, and the
// dispatch of guards and events through every layer.
//
// Windows close in any order, and a window may close from inside an event of
// the dataset (a double-click that opens a document and closes a picker). So a
// layer is never freed while an event runs: removal marks it, and the layers
// are swept once the outermost event returns.
#include "client/core/dataset/DataSet.h"

#include "client/core/dataset/Field.h"

namespace qv::client {

// Counts events under way; sweeps removed layers when the outermost one ends.
class HookDispatch {
public:
    // The count is kept on the dataset in m_dispatching rather than here, so an event fired from
    // inside another event only nests the count, and only the outermost guard's destructor
    // triggers the sweep.
    explicit HookDispatch(DataSet &dataSet) : m_dataSet(dataSet) { ++m_dataSet.m_dispatching; }
    ~HookDispatch()
    {
        // Reaching zero means no dispatch loop is still iterating m_layers, so erasing the marked
        // layers cannot leave a loop holding a reference to a freed HookLayer.
        if (--m_dataSet.m_dispatching == 0)
            m_dataSet.sweepHookLayers();
    }
    // A copy would increment the count once but decrement it twice and sweep while an outer loop
    // is still running.
    HookDispatch(const HookDispatch &) = delete;
    HookDispatch &operator=(const HookDispatch &) = delete;

private:
    DataSet &m_dataSet;
};

// Layers stack in push order, and each one gets the next value of a counter that only grows. The
// returned id is what removeHookLayer takes. A layer with a null owner stays until it is removed
// by id or by removeHooks(nullptr).
quint64 DataSet::pushHooks(QObject *owner, DataSetHooks hooks)
{
    auto layer = std::make_unique<HookLayer>();
    layer->id = m_nextLayerId++;
    layer->owner = owner;
    layer->hooks = std::move(hooks);
    if (owner) {
        // The owner's address is only compared, never used, once it is gone.
        layer->ownerGone = connect(owner, &QObject::destroyed, this,
                                   [this, id = layer->id] { removeHookLayer(id); });
    }
    // The id is read before the move, because after push_back the local pointer is empty.
    const quint64 id = layer->id;
    m_layers.push_back(std::move(layer));
    return id;
}

// Every live layer of that owner is marked, not just the first, and the count is returned.
// Disconnecting keeps the owner's later destroyed signal from marking the layer a second time.
int DataSet::removeHooks(const QObject *owner)
{
    int removed = 0;
    for (auto &layer : m_layers) {
        if (!layer->removed && layer->owner == owner) {
            layer->removed = true;
            disconnect(layer->ownerGone);
            ++removed;
        }
    }
    if (removed && m_dispatching == 0)
        sweepHookLayers();
    return removed;
}

// An unknown id or one already marked returns false, so a second removal of the same layer changes
// nothing.
bool DataSet::removeHookLayer(quint64 id)
{
    for (auto &layer : m_layers) {
        if (layer->id == id && !layer->removed) {
            layer->removed = true;
            disconnect(layer->ownerGone);
            if (m_dispatching == 0)
                sweepHookLayers();
            return true;
        }
    }
    return false;
}

// Layers that are marked but still waiting for the sweep are not counted.
int DataSet::hookLayerCount() const
{
    int count = 0;
    for (const auto &layer : m_layers)
        count += layer->removed ? 0 : 1;
    return count;
}

void DataSet::sweepHookLayers()
{
    std::erase_if(m_layers, [](const std::unique_ptr<HookLayer> &layer) { return layer->removed; });
}

// m_abortMessage is cleared first so that a refusing guard can set it, and an empty message falls
// back to the default text. The base hooks are asked first, then each layer from bottom to top.
// The first refusal stops the walk and returns fail's result.
bool DataSet::runGuard(GuardSlot guard, const QString &operation)
{
    m_abortMessage.clear();
    const auto refused = [&] {
        return fail(operation, m_abortMessage.isEmpty() ? QStringLiteral("操作被取消") : m_abortMessage,
                    QString(), m_current);
    };
    if (m_hooks.*guard && !(m_hooks.*guard)(*this))
        return refused();
    if (m_layers.empty())
        return true;
    HookDispatch dispatch(*this);
    // Layers pushed meanwhile join at the next operation.
    const size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i) {
        HookLayer &layer = *m_layers[i];
        if (!layer.removed && layer.hooks.*guard && !(layer.hooks.*guard)(*this))
            return refused();
    }
    return true;
}

// The order is the same as in runGuard, but no event can stop the ones after it.
void DataSet::fire(EventSlot event)
{
    if (m_hooks.*event)
        (m_hooks.*event)(*this);
    if (m_layers.empty())
        return;
    HookDispatch dispatch(*this);
    const size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i) {
        HookLayer &layer = *m_layers[i];
        if (!layer.removed && layer.hooks.*event)
            (layer.hooks.*event)(*this);
    }
}

// The field pointer is passed through as given; the callers in this document pass nullptr after
// whole-dataset changes.
void DataSet::fireDataChange(Field *field)
{
    if (m_hooks.dataChange)
        m_hooks.dataChange(*this, field);
    if (m_layers.empty())
        return;
    HookDispatch dispatch(*this);
    const size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i) {
        HookLayer &layer = *m_layers[i];
        if (!layer.removed && layer.hooks.dataChange)
            layer.hooks.dataChange(*this, field);
    }
}

void DataSet::fireStateChange()
{
    if (m_hooks.stateChange)
        m_hooks.stateChange(*this, m_state);
    if (m_layers.empty())
        return;
    HookDispatch dispatch(*this);
    const size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i) {
        HookLayer &layer = *m_layers[i];
        if (!layer.removed && layer.hooks.stateChange)
            layer.hooks.stateChange(*this, m_state);
    }
}

// Single-answer slots are not run through every layer. The most recently pushed live layer that
// sets the slot wins. If none sets it, the base m_hooks is returned even when it lacks the slot
// too, so callers still test the slot.
template <typename Slot>
const DataSetHooks &DataSet::topmost(Slot slot) const
{
    for (auto it = m_layers.rbegin(); it != m_layers.rend(); ++it) {
        if (!(*it)->removed && (*it)->hooks.*slot)
            return (*it)->hooks;
    }
    return m_hooks;
}

// handled tells the caller whether any hook took the text. The guard defers any removal made
// inside the handler, so the returned hooks reference stays alive while it runs.
bool DataSet::dispatchSetText(Field &field, const QString &text, bool &handled)
{
    HookDispatch dispatch(*this);
    const DataSetHooks &hooks = topmost(&DataSetHooks::setText);
    handled = bool(hooks.setText);
    return handled ? hooks.setText(field, text) : false;
}

QString DataSet::requiredText(const Field &field)
{
    HookDispatch dispatch(*this);
    const DataSetHooks &hooks = topmost(&DataSetHooks::requiredMessage);
    return hooks.requiredMessage ? hooks.requiredMessage(field)
                                 : QStringLiteral("'%1'未录入, 请继续录入!").arg(field.displayLabel());
}

// No guard is needed here because no hook is called.
bool DataSet::hasReconcileHandler() const
{
    return bool(topmost(&DataSetHooks::reconcileError).reconcileError);
}

// If no handler exists, the result is Skip and handled is false.
ReconcileAction DataSet::dispatchReconcile(ReconcileError &error, bool &handled)
{
    HookDispatch dispatch(*this);
    const DataSetHooks &hooks = topmost(&DataSetHooks::reconcileError);
    handled = bool(hooks.reconcileError);
    return handled ? hooks.reconcileError(*this, error) : ReconcileAction::Skip;
}

void DataSet::fireCalcFields()
{
    if (m_hooks.calcFields)
        m_hooks.calcFields(*this);
    if (m_layers.empty())
        return;
    HookDispatch dispatch(*this);
    const size_t count = m_layers.size();
    for (size_t i = 0; i < count; ++i) {
        HookLayer &layer = *m_layers[i];
        if (!layer.removed && layer.hooks.calcFields)
            layer.hooks.calcFields(*this);
    }
}

} // namespace qv::client
