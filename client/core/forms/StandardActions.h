// The action tables of the generic bases, with their enable rules as data: the
// register list's and the document editor's. A base adds these rows and sets
// the handlers by name; a concrete window changes a row only when it must.
#pragma once

#include "client/core/forms/ActionTable.h"

namespace qv::client {

// The register list: open (edit), new, delete, search, filter, print,
// preview, totals, refresh, exit, select. Rows are needed for open and delete;
// select shows only while choosing for a caller.
QList<ActionSpec> registerActions();

// The document editor, with S = changes wait to be saved and n = the audit
// counter of the current document, L = the company's audit levels:
//   save, cancel          S
//   print                 not S, Print right
//   new                   not S, Insert right
//   whole delete          not S, Delete right, n = 0, a document present
//   modify                not S, n < L, a document present
//   audit                 not S, n < L, the right for level n + 1
//   un-audit              not S, UnAudit right, n > 0
//   line insert/delete    S, or (new allowed and n = 0), and n = 0
//   first/prior, next     a document present, not at the start / end, not S
// In view mode nothing that changes the document is enabled.
QList<ActionSpec> documentActions();

} // namespace qv::client
