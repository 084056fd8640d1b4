// The windows of the report part: the factories of the menu rows whose
// windows are reports (chart windows included), and what the part registers
// with the session.
#pragma once

#include "client/core/shell/MenuWindows.h"

namespace qv::client {

// The factory of a menu row's window kind ("TFrmRPTCkkcHz"); nullptr when the
// report part has no window of that kind.
WindowFactory reportWindowFactory(const QString &windowKind);

// Registers what the reports offer the rest of the client (recent reports,
// drill targets).
void registerReportWindows(ClientSession &session);

} // namespace qv::client
