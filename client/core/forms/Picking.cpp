/*
 * Keeps a pick on the box itself and reads it back from there: the names in its text, the keys in
 * its tool tip, and the condition in a dynamic property.
 */
#include "client/core/forms/Picking.h"

#include <QLineEdit>

namespace qv::client {

namespace {
constexpr const char *kConditionProperty = "pickedCondition";
}

void applyPick(QLineEdit &box, const PickResult &pick)
{
    if (!pick.chosen)
        return;
    box.setText(pick.names.join(u','));
    box.setToolTip(pick.keys.join(u','));
    box.setProperty(kConditionProperty, pick.condition);
}

void clearPick(QLineEdit &box)
{
    box.clear();
    box.setToolTip(QString());
    box.setProperty(kConditionProperty, QString());
}

QStringList pickedKeys(const QLineEdit &box)
{
    QStringList keys;
    // For example, the tool tip "3, ,5" gives {"3","5"}: the blank middle part survives the split
    // but is dropped after trimming.
    for (const QString &key : box.toolTip().split(u',', Qt::SkipEmptyParts)) {
        if (!key.trimmed().isEmpty())
            keys << key.trimmed();
    }
    return keys;
}

QString pickedCondition(const QLineEdit &box)
{
    return box.property(kConditionProperty).toString();
}

} // namespace qv::client
