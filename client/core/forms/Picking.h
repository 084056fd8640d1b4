// What a picker hands back: not only whether the user chose, but what. A
// picker of one register returns the chosen rows with their keys and names; a
// picker that builds a condition (the item-information search) returns the
// condition for the caller's WHERE clause.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QLineEdit;

namespace qv::client {

struct PickResult {
    bool chosen = false;
    QList<QVariantMap> rows; // the chosen rows, field name -> value
    QStringList keys;        // their keys ("ID"), as text
    QStringList names;       // what the box shows for them
    QString condition;       // " and ..." for the caller's statement; may be empty

    static PickResult cancelled() { return {}; }
};

using RowPicker = std::function<PickResult(QLineEdit &box)>;

// Puts a choice into a named edit box the way the pickers always have: the
// names joined by "," as its text and the keys joined by "," as its tool tip.
// A cancelled pick leaves the box as it was.
void applyPick(QLineEdit &box, const PickResult &pick);
// Empties the box: text, keys and condition.
void clearPick(QLineEdit &box);
// The keys a box holds (its tool tip), and the condition a pick left on it.
QStringList pickedKeys(const QLineEdit &box);
QString pickedCondition(const QLineEdit &box);

} // namespace qv::client
