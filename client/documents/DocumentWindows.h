// The windows of the document part: the factories of the menu rows whose
// windows are document lists, and the drill-down and list windows the part
// registers with the session (openBill, openBillList, the pending alert).
#pragma once

#include "client/core/shell/MenuWindows.h"
#include "client/documents/DocumentOpening.h"

namespace qv::client {

// The factory of a menu row's window kind ("TfrmPurInWork"); nullptr when the
// document part has no window of that kind.
WindowFactory documentWindowFactory(const QString &windowKind);

// Registers the document windows for drill-down and lists, and the pickers the
// documents offer.
void registerDocumentWindows(ClientSession &session);

// Installs the editor of a document kind: behind its list ("TfrmPurInWork":
// 增加, 打开, 查看) and as the drill-down window of its bill-window kind
// ("TfrmPurIn"; empty: none), which shows one document without navigation,
// editable or view-only as the bill type says.
void registerDocumentEditor(ClientSession &session, const QString &listKind, const QString &billWindowKind,
                            DocumentOpener opener);

} // namespace qv::client
