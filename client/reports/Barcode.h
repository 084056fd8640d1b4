// Code 128 barcodes: the symbol values of a text (code set B for text, code
// set C for runs of digits, which halves their width), the check symbol, and
// the modules (bars and spaces one unit wide) a printer draws.
#pragma once

#include <QList>
#include <QString>

class QPainter;
class QRectF;

namespace qv::client {

struct Code128 {
    QList<int> values;  // start, data, check and stop symbol values
    QList<bool> modules; // true: a bar one module wide
    QString error;       // a character outside printable ASCII; everything empty then
    bool ok() const { return error.isEmpty(); }
};

// The symbols and modules of the text; quiet zones are the painter's.
Code128 encodeCode128(const QString &text);

// The bar and space widths of a symbol value (0-106), e.g. "212222".
const char *code128Pattern(int value);

// Draws the bars into the rectangle, scaled to its width (the quiet zone of
// ten modules on either side included); false when the text cannot be coded.
bool paintCode128(QPainter &painter, const QRectF &area, const QString &text);

} // namespace qv::client
