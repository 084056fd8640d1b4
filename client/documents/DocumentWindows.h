// The windows of the document part: the factories of the menu rows whose
// windows are document lists, and the drill-down and list windows the part
// registers with the session (openBill, openBillList, the pending alert).
#pragma once

#include "client/core/shell/MenuWindows.h"

namespace qv::client {

// The factory of a menu row's window kind ("TfrmPurInWork"); nullptr when the
// document part has no window of that kind.
WindowFactory documentWindowFactory(const QString &windowKind);

// Registers the document windows for drill-down and lists, and the pickers the
// documents offer.
void registerDocumentWindows(ClientSession &session);

} // namespace qv::client
