/*
 * Gathers every report definition into one list and gives the menu a window factory per report
 * kind. WindowFactory is a plain function pointer, so each kind is bound to one of kSlots template
 * instances. slotKinds() maps a slot index to its kind. reportWindowFactory assigns a slot on
 * first request, and that slot's function later opens createReportFrame with the kind stored at
 * its index.
 */
#include "client/reports/ReportWindows.h"

#include "client/core/shell/ClientSession.h"
#include "client/reports/BarcodeLabels.h"
#include "client/reports/ReportDefinition.h"
#include "client/reports/ReportFrame.h"

#include <array>
#include <utility>

namespace qv::client {

const QList<ReportDefinition> &reportDefinitions()
{
    // Built once, on the first call; the returned pointers stay valid afterwards. The list order
    // decides which definition counts as a kind's first.
    static const QList<ReportDefinition> all = [] {
        QList<ReportDefinition> list = stockReportDefinitions();
        list += purchaseReportDefinitions();
        list += requisitionReportDefinitions();
        list += analysisReportDefinitions();
        return list;
    }();
    return all;
}

const ReportDefinition *findReportDefinition(const QString &windowKind, const QString &argument)
{
    // The kind is compared case-insensitively and the argument exactly. An argument match wins;
    // otherwise the first definition of the kind with an empty argument is used.
    const ReportDefinition *fallback = nullptr;
    for (const ReportDefinition &definition : reportDefinitions()) {
        if (definition.windowKind.compare(windowKind, Qt::CaseInsensitive) != 0)
            continue;
        if (!argument.isEmpty() && definition.argument == argument)
            return &definition;
        if (definition.argument.isEmpty() && !fallback)
            fallback = &definition;
    }
    if (fallback)
        return fallback;
    // A kind opened with an argument it has no definition for, and no
    // general one: the kind's first definition.
    for (const ReportDefinition &definition : reportDefinitions()) {
        if (definition.windowKind.compare(windowKind, Qt::CaseInsensitive) == 0)
            return &definition;
    }
    return nullptr;
}

namespace {

// The window table holds plain function pointers, so each report kind gets a
// slot whose function knows its kind by its index.
constexpr int kSlots = 96;

// This list only grows, so a slot index keeps its kind once assigned and factories already handed
// out stay bound.
QStringList &slotKinds()
{
    static QStringList kinds;
    return kinds;
}

template <int N>
QWidget *openSlot(ClientSession &session, const QString &argument)
{
    // An unassigned slot reads as an empty kind, because value() returns an empty string for a
    // missing index.
    return createReportFrame(session, slotKinds().value(N), argument);
}

template <int... N>
constexpr std::array<WindowFactory, sizeof...(N)> makeSlots(std::integer_sequence<int, N...>)
{
    return {&openSlot<N>...};
}

// Entry i is &openSlot<i>, for i from 0 to kSlots-1.
constexpr auto kSlotFactories = makeSlots(std::make_integer_sequence<int, kSlots>{});

} // namespace

WindowFactory reportWindowFactory(const QString &windowKind)
{
    bool known = false;
    for (const ReportDefinition &definition : reportDefinitions())
        known = known || definition.windowKind.compare(windowKind, Qt::CaseInsensitive) == 0;
    if (!known)
        return nullptr;
    QStringList &kinds = slotKinds();
    int index = -1;
    for (int i = 0; i < kinds.size(); ++i) {
        if (kinds.at(i).compare(windowKind, Qt::CaseInsensitive) == 0)
            index = i;
    }
    // A new kind takes the next slot; "tfrmrptckkchz" asked after "TFrmRPTCkkcHz" reuses slot 0.
    // Once kSlots distinct kinds hold slots, a further kind gets nullptr.
    if (index < 0) {
        if (kinds.size() >= kSlots)
            return nullptr;
        kinds.append(windowKind);
        index = int(kinds.size()) - 1;
    }
    return kSlotFactories.at(size_t(index));
}

void registerReportWindows(ClientSession &session)
{
    ClientSession *s = &session;
    // The printer holds a raw pointer to the session, so it is valid only while that session
    // lives.
    session.setItemLabelPrinter([s](const QList<qint64> &itemIds, QWidget *parent) {
        return printItemBarcodes(*s, itemIds, parent);
    });
}

} // namespace qv::client
