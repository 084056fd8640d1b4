// The purchase receipt ("采购入库单", window kind TfrmPurIn): goods come into a
// warehouse from a supplier; at the final audit level its lines post as "CS"
// rows into the inventory ledger.
#pragma once

#include "client/documents/DocumentOpening.h"

class QWidget;

namespace qv::client {

class ClientSession;

// Creates the purchase receipt editor on the request's headers, loads it,
// shows it modally and frees it when it closes.
void openPurchaseReceipt(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
