// The document lists of the client as configuration: one DocumentListSpec per
// list window kind, with its header query, columns and editor.
#pragma once

#include "client/documents/DocumentList.h"

#include <memory>

namespace qv::client {

// Every list window kind, in menu order.
const QList<DocumentListSpec> &documentListSpecs();
// The configuration row of a list window kind (case ignored); nullptr when there is none.
const DocumentListSpec *documentListSpec(const QString &windowKind);

// A list window of the kind, built and not yet loaded; nullptr for an unknown kind.
DocumentList *createDocumentList(ClientSession &session, const QString &windowKind, QWidget *parent = nullptr);

// Replaces the editor a list kind opens (an editor landing later, a test's
// recorder); an empty opener makes the list open nothing.
void setDocumentEditor(const QString &windowKind, DocumentOpener opener);

} // namespace qv::client
