/*
 * Turns the document list specs into menu factories and session registrations. A WindowFactory is
 * a plain function pointer, so one function per list index is instantiated at compile time, and
 * documentWindowFactory hands out the one whose index matches the spec's row.
 * registerDocumentWindows installs the purchase receipt editor and the purchasing editors, then
 * one alert list per spec. registerDocumentEditor records an editor for a list kind and,
 * optionally, a drill-down that loads one header and opens that editor without navigation.
 */
#include "client/documents/DocumentWindows.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/documents/DocumentLists.h"
#include "client/documents/PurchaseReceipt.h"
#include "client/documents/PurchasingWindows.h"
#include "client/masterdata/MasterData.h"

#include <array>
#include <memory>
#include <utility>

namespace qv::client {

namespace {

// Menu factories are plain function pointers: one per row of the list table.
template <std::size_t Index>
QWidget *createListAt(ClientSession &session, const QString &)
{
    // Reads the spec at Index on every call; documentWindowFactory hands out index i only while i
    // is below the spec count.
    return createDocumentList(session, documentListSpecs().at(Index).kind);
}

template <std::size_t... Index>
constexpr std::array<WindowFactory, sizeof...(Index)> listFactories(std::index_sequence<Index...>)
{
    // Expands to {&createListAt<0>, &createListAt<1>, …}, one distinct function per index, which
    // is what lets a captureless pointer know its row.
    return {&createListAt<Index>...};
}

// documentWindowFactory searches only the first 24 specs and answers nullptr for a kind found
// later in the table.
constexpr std::size_t kMaxLists = 24;
constexpr auto kListFactories = listFactories(std::make_index_sequence<kMaxLists>());

// The drill-down: the kind's header dataset holds the one document, and the
// editor behind the kind's list shows it without navigation (the editor is
// looked up when it is needed, so a later registration takes effect).
void openDrillDown(ClientSession &session, const BillRequest &request, QWidget *parent)
{
    const BillType &type = *request.type;
    // The list spec is found by the bill type's list window name; without an opener registered for
    // it, the drill-down does nothing.
    const DocumentListSpec *list = documentListSpec(QString::fromUtf8(type.listWindow));
    if (!list || !list->opener)
        return;
    DataSet *headers = session.data().dataSet(QString::fromUtf8(type.headerDataSet));
    if (!headers)
        return;
    if (!session.data().runSql(headers, request.headerQuery, true)) {
        showError(parent, session.data().lastError());
        return;
    }
    if (headers->isEmpty()) {
        showWarning(parent, QStringLiteral("不能打开此单据。"), QStringLiteral("操作失败"));
        return;
    }
    DocumentOpenRequest open;
    // "V" opens the editor view-only and "M" editable; navigation is off because the dataset holds
    // only the one document the query selected.
    open.editMode = request.viewOnly ? QStringLiteral("V") : QStringLiteral("M");
    open.headers = headers;
    open.navigation = false;
    open.billType = request.billType;
    list->opener(session, open, parent);
}

// The alert's list of a kind: modal, documents awaiting audit.
void openAlertList(ClientSession &session, const QString &windowKind, QString billType, QWidget *parent)
{
    const DocumentListSpec *spec = documentListSpec(windowKind);
    if (!spec)
        return;
    if (billType.isEmpty() && spec->typeFilter == ListTypeFilter::TransferType)
        billType = QStringLiteral("CKDB"); // the alert counts every transfer as 仓库调拨
    std::unique_ptr<DocumentList> list(createDocumentList(session, windowKind, parent));
    list->setWindowFlag(Qt::Window);
    if (!billType.isEmpty())
        list->setBillType(billType);
    list->setAwaitingAudit(true);
    if (!openWindow(list.get(), parent)) {
        (void)list.release(); // freed by openWindow
        return;
    }
    // exec() blocks until the list closes, and the unique_ptr then deletes it.
    list->resize(900, 560);
    list->exec();
}

} // namespace

WindowFactory documentWindowFactory(const QString &windowKind)
{
    const QList<DocumentListSpec> &specs = documentListSpecs();
    for (qsizetype i = 0; i < specs.size() && std::size_t(i) < kMaxLists; ++i) {
        // Kinds match case-insensitively, and index i picks the factory instantiated for the same
        // row.
        if (specs[i].kind.compare(windowKind, Qt::CaseInsensitive) == 0)
            return kListFactories[std::size_t(i)];
    }
    return nullptr;
}

void registerDocumentEditor(ClientSession &session, const QString &listKind, const QString &billWindowKind,
                            DocumentOpener opener)
{
    setDocumentEditor(listKind, std::move(opener));
    if (!billWindowKind.isEmpty()) {
        // The lambda keeps a reference to the session, so the session must outlive this
        // registration.
        session.billWindows().addBillWindow(billWindowKind, [&session](const BillRequest &request, QWidget *parent) {
            openDrillDown(session, request, parent);
        });
    }
}

void registerDocumentWindows(ClientSession &session)
{
    BillWindows &bills = session.billWindows();
    registerDocumentEditor(session, QStringLiteral("TfrmPurInWork"), QStringLiteral("TfrmPurIn"), openPurchaseReceipt);
    registerPurchasingDocuments(session);
    for (const DocumentListSpec &spec : documentListSpecs()) {
        const QString kind = spec.kind;
        // kind is copied into the lambda because spec only refers into the list table for this
        // iteration.
        bills.addListWindow(kind, [&session, kind](const QString &billType, QWidget *parent) {
            openAlertList(session, kind, billType, parent);
        });
    }
}

} // namespace qv::client
