// Amount columns of the document lines drawn as a ledger: the amount with two
// decimals and without its point, one digit per cell from the right, the
// cents parted from the yuan by a red line, every third digit further left by
// a green one, the others by grey lines; negative amounts in red.
#pragma once

#include "client/core/views/GridDelegate.h"

namespace qv::client {

class DbGrid;

class LedgerAmountDelegate : public GridDelegate {
    Q_OBJECT

public:
    explicit LedgerAmountDelegate(DbGrid *grid);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The digits drawn for an amount: "123456" for 1234.56, "5" for 0.05.
    static QString digitsOf(double amount);
    // The colour of the line left of the digit cell `position` (1 = cents).
    static QColor separatorLeftOf(int position);
};

// Every column whose field name contains "JE" gets the ledger drawing.
void drawAmountsAsLedger(DbGrid &grid);

} // namespace qv::client
