// Which reference actions each purchasing and requisition document offers,
// and what they open: the receipt draws from purchase requisitions, the item
// application from purchase plans, the requisition from purchase receipts and
// the return from requisitions (by document or by item), and the purchase
// return copies a receipt through the receipt picker. A document replaces
// its "选择单据" handler (aRefer) or adds the rows to its "其他" menu:
//
//   for (const ReferChoice &choice : referChoices(u"TfrmStockLl"))
//       actions().add({choice.name, choice.caption, choice.shortcut, Right::None, referRule,
//                      [this, choice] { runReferChoice(m_session, choice, *m_header, *m_lines, this); }});
#pragma once

#include "client/documents/SourceLines.h"

#include <QKeySequence>
#include <QList>
#include <QString>

class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;

enum class ReferKind : quint8 {
    ByDocument, // TReferBaseFrm
    ByItem,     // TReferItemFrm
    Receipt,    // the receipt picker "选择收货单"
};

struct ReferChoice {
    QString name;    // "aRefer" replaces the editor's own action; others are new rows
    QString caption; // "引用采购入库单_按单据"
    QKeySequence shortcut;
    ReferKind kind = ReferKind::ByDocument;
    ReferTables tables; // empty for the receipt picker
};

// The choices of a document window kind ("TfrmPurIn", "TfrmCgdd",
// "TfrmStockLl", "TfrmStockTl", "TfrmPurOut"); none for any other kind.
QList<ReferChoice> referChoices(QStringView windowKind);

// Opens what the choice names on the document's header and lines, modally.
// The receipt picker answers false when the document has no supplier yet (the
// caller puts the focus on the supplier code); every other choice answers true.
bool runReferChoice(ClientSession &session, const ReferChoice &choice, DataSet &header, DataSet &lines,
                    QWidget *parent);

} // namespace qv::client
