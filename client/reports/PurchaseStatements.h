// Pieces the purchase, requisition and analysis reports share when they
// declare their panels and grids.
#pragma once

#include "client/reports/ReportDefinition.h"

namespace qv::client {

// One of the frame's named filter controls under a caption.
inline ReportFilter namedFilter(const QString &control, const QString &caption)
{
    return {control, caption, ReportFilter::Kind::Named, QString(), QStringList()};
}

// A drop-down of the report's own; the first choice is selected.
inline ReportFilter choiceFilter(const QString &control, const QString &caption, const QStringList &choices)
{
    return {control, caption, ReportFilter::Kind::Choice, QString(), choices};
}

// A text column without a footer.
inline ReportColumn textColumn(const QString &field, const QString &title, int width = 80)
{
    return {field, title, width, ColumnFormat::Text, ColumnSum::None, true};
}

} // namespace qv::client
