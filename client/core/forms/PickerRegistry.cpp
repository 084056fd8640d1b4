/*
 * Keeps one picker per upper-cased box name and stores both kinds as row pickers, so lookup is a
 * single hash; pick() and onPickerButton() find the entry by the box's object name and run it.
 */
#include "client/core/forms/PickerRegistry.h"

#include <QLineEdit>

namespace qv::client {

void PickerRegistry::add(const QString &boxName, Picker picker)
{
    // An empty picker unregisters the name rather than storing something that cannot be called.
    if (!picker) {
        m_pickers.remove(boxName.toUpper());
        return;
    }
    // The picker writes into the box itself; only the answer is known here.
    m_pickers.insert(boxName.toUpper(), [picker = std::move(picker)](QLineEdit &box) {
        PickResult result;
        result.chosen = picker(box);
        return result;
    });
}

void PickerRegistry::addRowPicker(const QString &boxName, RowPicker picker)
{
    if (!picker) {
        m_pickers.remove(boxName.toUpper());
        return;
    }
    // What the picker hands back goes into the box as the pickers always put it.
    m_pickers.insert(boxName.toUpper(), [picker = std::move(picker)](QLineEdit &box) {
        PickResult result = picker(box);
        // Because the box is filled inside the stored wrapper, both pick() and picker() fill it
        // whenever they run this entry.
        applyPick(box, result);
        return result;
    });
}

PickResult PickerRegistry::pick(QLineEdit &box) const
{
    const RowPicker picker = m_pickers.value(box.objectName().toUpper());
    return picker ? picker(box) : PickResult::cancelled();
}

bool PickerRegistry::contains(const QString &boxName) const
{
    return m_pickers.contains(boxName.toUpper());
}

PickerRegistry::Picker PickerRegistry::picker(const QString &boxName) const
{
    const RowPicker picker = m_pickers.value(boxName.toUpper());
    if (!picker)
        return {};
    // Reduces the entry to a yes or no. For a row picker the rows are dropped, but by then the
    // wrapper has already filled the box.
    return [picker](QLineEdit &box) { return picker(box).chosen; };
}

const QStringList &PickerRegistry::knownBoxNames()
{
    static const QStringList names{
        QStringLiteral("RzButtonEdit_Dept"),  QStringLiteral("RzButtonEdit_Emp"),
        QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("RzButtonEdit_KH"),
        QStringLiteral("RzButtonEdit_GYS"),   QStringLiteral("RzButtonEdit_VIP"),
        QStringLiteral("RzDBButtonEdit_Group"), QStringLiteral("RzButtonEdit_Item"),
        QStringLiteral("RzButtonEdit_ItemInfor"),
    };
    return names;
}

bool onPickerButton(const PickerRegistry &registry, QLineEdit *box)
{
    if (!box)
        return false;
    const PickerRegistry::Picker picker = registry.picker(box->objectName());
    return picker ? picker(*box) : false;
}

} // namespace qv::client
