#include "client/documents/DocumentWindows.h"

namespace qv::client {

WindowFactory documentWindowFactory(const QString &windowKind)
{
    Q_UNUSED(windowKind);
    return nullptr;
}

void registerDocumentWindows(ClientSession &session)
{
    Q_UNUSED(session);
}

} // namespace qv::client
