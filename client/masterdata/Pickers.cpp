// The pickers the registers offer other windows: the vendor, customer and
// department boxes ("RzButtonEdit_GYS", "RzButtonEdit_KH",
// "RzButtonEdit_Dept") open their register in selection mode, the item box
// ("RzButtonEdit_Item") the item picker; the choice goes into the box as its
// text with the key as its hint.
#include "client/core/forms/Picking.h"
#include "client/core/shell/ClientSession.h"
#include "client/masterdata/ItemPicker.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/PartnerWindows.h"
#include "client/masterdata/TreeEditor.h"

#include <QLineEdit>

namespace qv::client {

namespace {

// Wraps one choice as a PickResult with a single key, name and ID/MC row. An empty key marks
// nothing as chosen, though the lists still hold one empty entry.
PickResult picked(const QString &key, const QString &name)
{
    PickResult result;
    result.chosen = !key.isEmpty();
    result.keys << key;
    result.names << name;
    result.rows << QVariantMap{{QStringLiteral("ID"), key}, {QStringLiteral("MC"), name}};
    return result;
}

template <typename List>
bool pickPartner(ClientSession &session, QLineEdit &box)
{
    // The list lives on the stack for this call. Made a dialog child of the box's window, it runs
    // modally over it through exec().
    List list(session);
    list.setParent(box.window(), Qt::Dialog);
    list.setSelectMode(true);
    // The box is left untouched when the load fails, the dialog is cancelled or nothing was
    // chosen.
    if (!openWindowKeep(list, box.window()) || list.exec() != QDialog::Accepted || !list.isChosen())
        return false;
    applyPick(box, picked(list.chosenId(), list.chosenName()));
    return true;
}

bool pickDepartment(ClientSession &session, QLineEdit &box)
{
    std::unique_ptr<QWidget> window(createDepartWindow(session, QString()));
    // The cast relies on createDepartWindow returning a TreeEditor; the unique_ptr deletes it when
    // the function returns.
    auto *tree = static_cast<TreeEditor *>(window.get());
    tree->setParent(box.window(), Qt::Dialog);
    tree->setSelectMode(true);
    if (!openWindowKeep(*tree, box.window()) || tree->exec() != QDialog::Accepted || !tree->isChosen())
        return false;
    applyPick(box, picked(tree->chosenId(), tree->chosenName()));
    return true;
}

bool pickItem(ClientSession &session, QLineEdit &box)
{
    ItemPicker picker(session, box.window());
    picker.setResultMode(true);
    if (!picker.load() || picker.exec() != QDialog::Accepted || !picker.isChosen())
        return false;
    // The item picker's text is split on '|', and its third part goes into the box as the name.
    // With fewer parts, value(2) yields an empty string.
    const QStringList parts = picker.chosenText().split(u'|');
    applyPick(box, picked(picker.chosenId(), parts.value(2)));
    return true;
}

} // namespace

// A failed load only shows the error; the window stays alive, because the caller owns it.
bool openWindowKeep(FormWindow &window, QWidget *parent)
{
    const LoadResult result = window.load();
    if (!result.ok)
        showError(parent, result.message);
    return result.ok;
}

void registerMasterDataWindows(ClientSession &session)
{
    // The lambdas hold the session by pointer, so the session has to outlive the picker
    // registrations.
    ClientSession *s = &session;
    session.pickers().add(QStringLiteral("RzButtonEdit_GYS"), [s](QLineEdit &box) { return pickPartner<VendorList>(*s, box); });
    session.pickers().add(QStringLiteral("RzButtonEdit_KH"), [s](QLineEdit &box) { return pickPartner<CustomerList>(*s, box); });
    session.pickers().add(QStringLiteral("RzButtonEdit_Dept"), [s](QLineEdit &box) { return pickDepartment(*s, box); });
    session.pickers().add(QStringLiteral("RzButtonEdit_Item"), [s](QLineEdit &box) { return pickItem(*s, box); });
}

} // namespace qv::client
