// Inventory posting: the statements that copy an audited document's lines into
// the ledger Inv_ItemList with the sign of its bill type, that remove them
// again, and that keep the drawn quantity (RefSL) of the receipt rows a
// requisition's first-in-first-out lines were taken from.
//
// Every statement works on the whole document at once (one insert per row
// kind, one RefSL update), so a document of thousands of lines costs a few
// statements. The statements read the header and lines as stored on the
// server; the caller runs them in the same transaction as the audit that
// makes the document final (see DocumentStore), or alone with post()/unpost().
#pragma once

#include "client/core/data/DataResult.h"

#include <QString>
#include <QStringList>

namespace qv::client {

class TData;

struct PostingDocument {
    QString number;      // DJBH
    // The ledger key: "CS", "LL", ...; empty: the first two characters of
    // the number. Product intake, purchase return and sales return number
    // their documents without a recognised prefix and set "CJ", "CT", "XT".
    QString key;
    // "盘点单": a stock-taking sheet posts counted minus book quantity.
    QString formCaption;

    QString effectiveKey() const;
};

namespace posting {

// The keys the posting routine knows. Only some of them write rows (CS, CT,
// XS, XT, LL, TL, PD, CJ, DB, QB); the others are known but write nothing.
bool isRecognisedKey(const QString &key);

// The insert statement(s) of the document's key, in order (a transfer: the
// receiving row, then the issuing row); empty for a key that writes nothing.
QStringList ledgerInserts(const PostingDocument &document);
// Removes every ledger row of the document.
QString removal(const PostingDocument &document);
// Adds sign × quantity of the document's first-in-first-out requisition lines
// to RefSL of the receipt rows they were drawn from (SRCNO, SRCSEQ); empty
// for any key but LL.
QString sourceQuantityUpdate(const PostingDocument &document, int sign);

// What an audit to the final level adds to its transaction: rows the number
// may still hold are removed first, so posting twice never doubles them.
QStringList postStatements(const PostingDocument &document);
// What an un-audit from the final level adds to its transaction.
QStringList unpostStatements(const PostingDocument &document);

// Runs postStatements / unpostStatements in one transaction of their own.
DataResult<bool> post(TData &data, const PostingDocument &document);
DataResult<bool> unpost(TData &data, const PostingDocument &document);

} // namespace posting
} // namespace qv::client
