/*
 * Draws amount cells as ledger digit columns. The delegate first has the style draw the cell
 * without its text. It then draws separator lines leftward from the right edge, coloured by
 * separatorLeftOf, and puts each digit from digitsOf in its own cell. drawAmountsAsLedger installs
 * one delegate for each grid column whose field name contains JE.
 */
#include "client/documents/LineGridAmounts.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DataSetModel.h"
#include "client/core/views/DbGrid.h"

#include <QApplication>
#include <QPainter>
#include <QTableView>

#include <cmath>

namespace qv::client {

LedgerAmountDelegate::LedgerAmountDelegate(DbGrid *grid) : GridDelegate(grid) {}

QString LedgerAmountDelegate::digitsOf(double amount)
{
    // Rounds the magnitude to cents: 1234.567 gives "123457" and -3.5 gives "350". The sign shows
    // only as colour, and zero leaves the cell blank.
    const qint64 cents = std::llround(std::fabs(amount) * 100);
    return cents == 0 ? QString() : QString::number(cents);
}

QColor LedgerAmountDelegate::separatorLeftOf(int position)
{
    // The line left of cell 2 parts the two decimal digits from the yuan. Lines left of cells 5,
    // 8, 11… mark thousands: for "123456" (1234.56) green falls between 1 and 2.
    if (position == 2)
        return Qt::red;
    if (position > 2 && (position - 2) % 3 == 0)
        return Qt::darkGreen;
    return Qt::lightGray;
}

void LedgerAmountDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const QVariant value = index.data(DataSetModel::ValueRole);
    const double amount = value.toDouble();
    const QString digits = digitsOf(amount);
    // Each cell is one '8' wide plus 4 pixels.
    const int cell = option.fontMetrics.horizontalAdvance(u'8') + 4;
    const QRect r = option.rect;
    painter->save();
    // The cell lines, right to left, as far as the column is wide.
    for (int position = 1; r.right() - position * cell > r.left(); ++position) {
        const int x = r.right() - position * cell;
        painter->setPen(separatorLeftOf(position));
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    const bool selected = option.state & QStyle::State_Selected;
    // Negative amounts stay red even when selected; others use the palette text colour,
    // highlighted when selected.
    painter->setPen(amount < 0 ? QColor(Qt::red)
                               : option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    for (int i = 0; i < digits.size(); ++i) {
        const int position = int(digits.size()) - i; // 1 = the rightmost cell
        // A digit cell starts one pixel right of the line on its left.
        const QRect digitCell(r.right() - position * cell + 1, r.top(), cell, r.height());
        painter->drawText(digitCell, Qt::AlignCenter, QString(digits.at(i)));
    }
    painter->restore();
}

void drawAmountsAsLedger(DbGrid &grid)
{
    DataSet *ds = grid.dataSet();
    if (!ds)
        return;
    for (Field *f : ds->fields()) {
        const int column = grid.columnOf(f->name());
        // Only columns the grid shows count, matched case-insensitively, so "cJE" qualifies; the
        // grid becomes each delegate's parent.
        if (column >= 0 && f->name().contains(u"JE", Qt::CaseInsensitive))
            grid.view()->setItemDelegateForColumn(column, new LedgerAmountDelegate(&grid));
    }
}

} // namespace qv::client
