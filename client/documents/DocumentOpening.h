// How a document list or a drill-down opens a document editor. The caller opens
// the header dataset with the wanted headers and puts its cursor on the
// document; the editor works on that dataset (documents saved, audited or
// deleted in it appear in the list at once) and is shown modally.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;

struct DocumentOpenRequest {
    QString editMode = QStringLiteral("M"); // "A" or "I": new, "M": modify, "V": view only
    DataSet *headers = nullptr;             // opened by the caller, positioned on the document
    bool navigation = true;                 // false: one document shown for a drill-down
    QString billType;                       // sub-type ("KCPD", "KCTZ") or transfer type ("CKDB")
};

// Creates the editor of one document kind, loads it, shows it modally and
// frees it when it closes.
using DocumentOpener =
    std::function<void(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)>;

} // namespace qv::client
