// The source lines a document can still draw from: lines of earlier documents
// (purchase requisitions for a receipt, receipts for a requisition,
// requisitions for a return) whose quantity is not yet covered by saved lines
// of the drawing document's kind that name them by SRCNO (source number) and
// SRCSEQ (source line number). Here are the statements of the reference
// dialogs, the local lists they tick and edit, and the copying of a chosen
// source line into the drawing document's lines. Nothing here shows a message.
#pragma once

#include "client/core/data/DataResult.h"
#include "client/core/dataset/FieldDef.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace qv::client {

class DataSet;
class TData;

// Where lines come from and where they go.
struct ReferTables {
    QString sourceHeader; // "CGSHZB"
    QString sourceLines;  // "CGSH"
    QString targetLines;  // "LL": its saved lines say how much is drawn already
};

// The reference dialog's caption by source header table; the dialog's default
// caption "ReferBaseFrm" for any other source.
QString referCaption(const QString &sourceHeader);

// Source documents at the first audit level (uFlag 1), dated within the days
// from .. to (both whole days), that still have a line with quantity left:
// ID, DJBH, RQ, JE, JSR, by date and number.
QString openSourceHeadersSql(const ReferTables &tables, QDate from, QDate to);

// The lines with quantity left of the listed source documents (ZBID, SL, DJ,
// HPID, DJBH, HH, SRCNO, SRCSEQ, HaverefSL, aBH, aPM, aDW, aGG), by document
// and line number. No document gives no line.
QString openSourceLinesSql(const ReferTables &tables, const QList<qint64> &headerIds);

// The search of the by-item dialog: lines with quantity left of source
// documents at any audit state, of items whose code, quick code and name
// start with the texts given (empty texts are left out). Adds refSL (the
// quantity left) and aZJM to the columns above.
struct ItemSearch {
    QString code;
    QString quickCode;
    QString name;
    bool isEmpty() const { return code.trimmed().isEmpty() && quickCode.trimmed().isEmpty() && name.trimmed().isEmpty(); }
};
QString openSourceLinesByItemSql(const ReferTables &tables, const ItemSearch &search);

// Runs a query and keeps its rows in `local`, a dataset of the caller's with
// no server behind it: the query's columns after the `leading` columns of the
// caller's own (a tick box, a quantity to take), which start empty (a
// yes/no column unticked). Nothing is
// ever sent back from it.
DataResult<int> loadLocalRows(TData &data, const QString &sql, const FieldDefs &leading, DataSet &local);

// One line to add to the drawing document.
struct DrawnLine {
    QString itemCode; // aBH: setting it runs the document's item look-up
    double quantity = 0;
    QVariant price;
    QString sourceNo; // SRCNO: the source document's number; empty: not set
    QVariant sourceLine; // SRCSEQ: the source line's HH
    QVariant taxRate;    // NSL; null: the document's own default
};

// Appends a line to the document's lines, sets aBH (the document fills the
// item's fields and default price from it), then SL, DJ, SRCNO, SRCSEQ and NSL
// as given, and posts it. A line the document refuses is cancelled; the error
// says why. A source line without an item code is refused before anything is
// added.
DataResult<bool> appendDrawnLine(DataSet &target, const DrawnLine &line);

} // namespace qv::client
