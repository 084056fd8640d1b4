// What a document kind declares on the document editor before it opens: its
// tables, its field lists, how its lines are read and what the editor offers
// it. The editor reads nothing else about the document.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace qv::client {

// Which kinds the item picker shows when a document opens it from a line.
enum class PickerKinds : quint8 {
    Defaults,  // the picker's own presets
    Products,  // finished products only (sales documents, product intake)
    Materials, // materials only
};

struct DocumentSettings {
    QString headerTable;    // strZbTable: "CGSHZB"; selects the number prefix
    QString lineTable;      // strMxDetailTables: "CGSH"; whole-document delete
    QString objectName;     // FObjectName: "mnuCgsh"; rights and column layout
    QString linkFields;     // strMxLinkFields: "ID,ZBID; RQ,RQ; ..." header,line pairs
    QString headerMustFields; // strZbMustFields
    QString lineMustFields;   // strMxMustFields; empty: the first grid column's field
    QString headerLookupFields; // strZbLookupFields
    QString lineLookupFields;   // strMxLookupFields
    QString lineNoField = QStringLiteral("HH"); // strLineNoField
    QString editMode = QStringLiteral("M"); // FEditMode: "A"/"I" new, "M" modify, "V" view
    QString formCaption;    // "采购入库单": title label, print template, stock-taking
    QString postingKey;     // ledger key; empty: the first two characters of DJBH
    QStringList gridColumns; // the line grid's fields in order; empty: every visible one
    // The columns' own titles and widths; a layout stored with "格式" wins over them.
    QHash<QString, QString> columnTitles;
    QHash<QString, int> columnWidths;

    // The line statement of a header ID (IniRecord), ordered by line number.
    std::function<QString(qint64 headerId)> lineQuery;

    // What differs between document kinds.
    bool blankLines = true;        // 15 empty lines on a new document
    bool dropsBlankLines = true;   // lines without an item code are removed at save
    bool barcode = true;           // the barcode and quantity boxes
    bool refer = false;            // "选择单据" is offered
    bool quickPickButton = true;   // the aBH cell button posts and shows the quick-pick
    PickerKinds pickerKinds = PickerKinds::Materials;
    // Issues that may take stock below zero: the warning before saving
    // (with fIsFSCK) reads the stock of this header warehouse field.
    bool warnsNegativeStock = false;
    QString issueWarehouseField = QStringLiteral("CKID");
    bool recostsRequisition = false; // first-in-first-out lines priced at save
};

} // namespace qv::client
