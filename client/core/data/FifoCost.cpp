#include "client/core/data/FifoCost.h"

#include "client/core/dataset/DisplayFormat.h"

#include <algorithm>
#include <cmath>

namespace qv::client {

QuantityUnits quantityUnits(double quantity)
{
    // Far beyond any stock quantity, and still inside what llround can answer.
    constexpr double kLimit = 4e18;
    const double units = quantity * kUnitsPerQuantity;
    if (std::isnan(units))
        return 0;
    return QuantityUnits(std::llround(std::clamp(units, -kLimit, kLimit)));
}

namespace {

double quantityOf(QuantityUnits units)
{
    return double(units) / kUnitsPerQuantity;
}

// The walk itself, on exact quantities.
double walkLayers(const QList<ReceiptLayer> &layers, QuantityUnits alreadyIssued, QuantityUnits wanted)
{
    QuantityUnits toCost = wanted; // R
    double cost = 0;               // C
    double unit = 0;               // U
    QuantityUnits toSkip = alreadyIssued;
    bool skipping = true;
    for (const ReceiptLayer &layer : layers) {
        const QuantityUnits size = quantityUnits(layer.quantity);
        if (skipping) {
            if (size <= toSkip) {
                toSkip -= size;
                continue;
            }
            const QuantityUnits left = size - toSkip;
            if (toCost <= left)
                return layer.price;
            cost = layer.price * quantityOf(left);
            unit = layer.price;
            toCost -= left;
            skipping = false;
            continue;
        }
        if (size > toCost) {
            cost += layer.price * quantityOf(toCost);
            return cost / quantityOf(wanted);
        }
        cost += layer.price * quantityOf(size);
        toCost -= size;
        const QuantityUnits covered = wanted - toCost;
        unit = covered == 0 ? 0 : cost / quantityOf(covered);
    }
    return unit;
}

} // namespace

double fifoUnitCost(const QList<ReceiptLayer> &layers, double alreadyIssued, double quantity)
{
    return walkLayers(layers, quantityUnits(alreadyIssued), quantityUnits(quantity));
}

double fifoUnitCostFromNewest(const FifoTotals &totals, double quantity,
                              const std::function<bool(ReceiptLayer &)> &next)
{
    // Layers read past the one where what is left begins: the sums come from
    // the server as doubles, and a margin keeps a last-digit difference
    // between its sum and the layers' own from cutting the read short.
    constexpr int kMargin = 2;
    const QuantityUnits issued = quantityUnits(totals.issued);
    const QuantityUnits left = quantityUnits(totals.received) - issued;
    QList<ReceiptLayer> newestFirst;
    QuantityUnits read = 0;
    int beyond = -1;
    bool atOldest = false;
    ReceiptLayer layer;
    while (beyond < kMargin) {
        if (!next(layer)) {
            atOldest = true;
            break;
        }
        newestFirst.append(layer);
        read += quantityUnits(layer.quantity);
        if (beyond >= 0 || read >= left)
            ++beyond;
    }
    const QList<ReceiptLayer> oldestFirst(newestFirst.crbegin(), newestFirst.crend());
    // The layers not read were all used up by earlier issues.
    const QuantityUnits skip = atOldest ? issued : issued - (quantityUnits(totals.received) - read);
    return walkLayers(oldestFirst, skip, quantityUnits(quantity));
}

double roundTo2(double value)
{
    // Read with 12 significant digits first: sums and quotients of quantities
    // with a few decimals carry noise in the 15th digit (7.745 arrives as
    // 7.7449999999999912), which must not decide the rounding.
    const double settled = QString::number(value, 'g', 12).toDouble();
    return formatNumber(settled, u"0.00").toDouble();
}

} // namespace qv::client
