#include "client/reports/ReportWindows.h"

namespace qv::client {

WindowFactory reportWindowFactory(const QString &windowKind)
{
    Q_UNUSED(windowKind);
    return nullptr;
}

void registerReportWindows(ClientSession &session)
{
    Q_UNUSED(session);
}

} // namespace qv::client
