/*
 * Reads the configured host, records it on the session card and drops any old connection. It then
 * backs the connection's certificate fingerprints with SysConfig.ini, parses the host and connects
 * under a wait cursor. Failures are sorted into three messages, and each failure path disconnects
 * again before returning false.
 */
#include "client/core/shell/ServerConnect.h"

#include "client/core/shell/ClientSession.h"

#include "client/core/net/FingerprintFile.h"
#include "common/Paths.h"

#include <QApplication>
#include <QMessageBox>

namespace qv::client {

bool connectToConfiguredServer(ClientSession &session, QWidget *messageParent)
{
    session.settings().prepareForConnect();
    const QString host = session.settings().hostName().trimmed();
    session.card().serverHost = host;

    TData &data = session.data();
    data.disconnectFromServer();
    data.cn().setFingerprintStore(fingerprintFile(common::joinPath(session.programFolder(), u"SysConfig.ini")));
    // A host that does not parse skips the connect entirely, and the message then shows the
    // HostName text instead of a server error.
    const std::optional<ServerAddress> address = ServerAddress::parse(host);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool connected = address && data.connectToServer(*address);
    QApplication::restoreOverrideCursor();
    // Certificate failures are tested first and shown with the connection's own text.
    if (!connected && data.cn().lastError().phase == QLatin1String("tls")) {
        // A server whose certificate changed: the message names both fingerprints.
        QMessageBox::critical(messageParent, QString(), data.cn().lastError().text);
        data.disconnectFromServer();
        return false;
    }
    if (!connected) {
        QMessageBox box(QMessageBox::Critical, QString(), QString::fromUtf8(kServerNotFoundMessage),
                        QMessageBox::Ok, messageParent);
        box.setDetailedText(address ? data.lastError() : QStringLiteral("SysConfig.ini: HostName=") + host);
        box.exec();
        data.disconnectFromServer();
        return false;
    }
    // Even after a successful connect call, the connection's own state is checked once more.
    if (!data.cn().isConnected()) {
        QMessageBox::critical(messageParent, QString(), QString::fromUtf8(kConnectFailedMessage));
        data.disconnectFromServer();
        return false;
    }
    return true;
}

} // namespace qv::client
