/*
 * Maps a document window kind to the reference actions it offers, and runs the chosen one.
 * Document and item choices carry the names of the source header, source lines and target tables,
 * and open the matching dialog on the target lines. The purchase return's choice carries no tables
 * and opens the receipt picker on the header and the lines.
 */
#include "client/documents/ReferActions.h"

#include "client/documents/ReceiptPicker.h"
#include "client/documents/ReferByDocument.h"
#include "client/documents/ReferByItem.h"

namespace qv::client {
namespace {

// Neither of these two helpers sets a shortcut.
ReferChoice byDocument(const char *name, const char *caption, ReferTables tables)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), QKeySequence(), ReferKind::ByDocument, std::move(tables)};
}

ReferChoice byItem(const char *name, const char *caption, ReferTables tables)
{
    return {QString::fromLatin1(name), QString::fromUtf8(caption), QKeySequence(), ReferKind::ByItem, std::move(tables)};
}

ReferTables tables(const char *header, const char *lines, const char *target)
{
    return {QString::fromLatin1(header), QString::fromLatin1(lines), QString::fromLatin1(target)};
}

} // namespace

QList<ReferChoice> referChoices(QStringView windowKind)
{
    // Kinds match without regard to case, so tfrmpurout picks the purchase return's choice.
    const auto is = [windowKind](const char *kind) { return windowKind.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0; };
    if (is("TfrmPurIn"))
        return {byDocument("aRefer", "选择单据", tables("CGSQZB", "CGSQ", "CGSH"))};
    if (is("TfrmCgdd"))
        return {byDocument("aRefer", "选择单据", tables("SC_CGJHZB", "SC_CGJH", "CGDD"))};
    if (is("TfrmStockLl")) {
        // Both choices of one kind share the same tables and differ only in the dialog they open.
        const ReferTables receipts = tables("CGSHZB", "CGSH", "LL");
        return {byDocument("aReferReceipt", "引用采购入库单_按单据", receipts),
                byItem("aReferReceiptItem", "引用采购入库单_按货品", receipts)};
    }
    if (is("TfrmStockTl")) {
        const ReferTables requisitions = tables("LLZB", "LL", "TL");
        return {byDocument("aReferRequisition", "引用物品领用单_按单据", requisitions),
                byItem("aReferRequisitionItem", "引用物品领用单_按货品", requisitions)};
    }
    if (is("TfrmPurOut"))
        return {{QStringLiteral("aReferCgsh"), QStringLiteral("引用收货单(&Z)"), QKeySequence(QStringLiteral("Ctrl+Z")),
                 ReferKind::Receipt, {}}};
    return {};
}

bool runReferChoice(ClientSession &session, const ReferChoice &choice, DataSet &header, DataSet &lines, QWidget *parent)
{
    switch (choice.kind) {
    case ReferKind::ByDocument:
        referByDocument(session, choice.tables, lines, parent);
        return true;
    case ReferKind::ByItem:
        referByItem(session, choice.tables, lines, parent);
        return true;
    case ReferKind::Receipt:
        return referReceiptToReturn(session, header, lines, parent);
    }
    // Reached only by a value outside the listed kinds; it opens nothing.
    return true;
}

} // namespace qv::client
