// The data side of a document's life: saving its header and lines, auditing
// and un-auditing it with its inventory posting, and deleting it. Each
// operation is one transaction of the business connection, so a refused
// header never leaves lines behind and an audit never stands without its
// ledger rows. Operations answer by their result and never show a message;
// the document editor decides what the clerk sees.
#pragma once

#include "client/core/data/DataResult.h"

#include <QString>
#include <QStringList>

namespace qv::client {

class DataSet;
class TData;

// The tables and posting identity of one document kind.
struct DocumentTables {
    QString headerTable; // "CGSHZB"
    QString lineTable;   // "CGSH"
    // The ledger key the document posts under ("CS"); empty: the first two
    // characters of its number.
    QString postingKey;
    // The form caption: a stock-taking sheet captioned "盘点单" posts the
    // difference between counted and book quantity.
    QString formCaption;
    // "header,line" pairs separated by ";" ("ID,ZBID; RQ,RQ; CKID,CKID"):
    // header values copied into every line before the lines are sent. ID to
    // ZBID and DJBH to DJBH are always copied when both sides have them.
    QString linkFields;
};

// Which part of a save failed, so the window can say "明细表保存失败！" or
// "主表保存失败！" and dump the lines.
enum class SavePart { None, Number, Lines, Header, Conflict };

struct SaveOutcome {
    SavePart failed = SavePart::None;
    QString error;
    bool ok() const { return failed == SavePart::None; }
};

class DocumentStore {
public:
    DocumentStore(TData &data, DocumentTables tables);

    // Sends the pending line changes and header changes in one transaction,
    // lines first. With drawNumber the header's "新单" is replaced by a number
    // drawn for its date (and ID from it), and the lines take the number and
    // ID before they are sent. The number comes from the server's atomic
    // counter in a call of its own just before the transaction: a save that
    // then fails leaves a gap in the numbers, never a half-saved document,
    // and puts "新单" back so that the next attempt draws a fresh number.
    // A header another clerk audited or deleted since it was read fails as
    // Conflict and nothing is written. A line still being edited is posted
    // first; the header fields of `linkFields` (and ID, DJBH) are copied into
    // every line.
    SaveOutcome save(DataSet &header, DataSet &lines, bool drawNumber);

    // Raises the current header's uFlag by one level and sets AuditName. When
    // the level reached is `levels`, the document's ledger rows and source
    // quantity updates are written in the same transaction. Refused, with
    // nothing written, when the stored uFlag is no longer the one the header
    // shows (another clerk audited, un-audited or deleted it). Answers the
    // new uFlag.
    DataResult<int> audit(DataSet &header, DataSet &lines, int levels, const QString &auditor);

    // Resets uFlag to 0; a document that was at the final level loses its
    // ledger rows and its source quantity updates in the same transaction.
    // Refused like audit() when the stored uFlag changed meanwhile.
    DataResult<int> unaudit(DataSet &header, DataSet &lines, int levels);

    // Deletes the current document's lines (all stored lines of its ID) and
    // header in one transaction. Refused when the document is audited (uFlag
    // above 0), as shown or as stored; a header still being inserted is the
    // window's to cancel. On failure the header row is back as it was read.
    DataResult<bool> remove(DataSet &header, DataSet &lines);

    const DocumentTables &tables() const { return m_tables; }

    // Which part the last failed operation stopped at: Conflict when another
    // clerk audited, un-audited or deleted the document meanwhile (the
    // operations' error text says so too); None after a success.
    SavePart lastFailure() const { return m_lastFailure; }

private:
    SaveOutcome failSave(SavePart part, const QString &error);
    template <typename T>
    DataResult<T> fail(SavePart part, const QString &error);
    bool drawNumber(DataSet &header, QString *error);
    bool copyKeysIntoLines(DataSet &header, DataSet &lines, QString *error);
    QString documentNumber(DataSet &header) const;
    DataResult<int> commitLevel(DataSet &header, int level, const QStringList &ledger, int newLevel);

    TData &m_data;
    DocumentTables m_tables;
    SavePart m_lastFailure = SavePart::None;
};

} // namespace qv::client
