// The fingerprints of TLS servers in the client's SysConfig.ini, section
// [ServerFingerprints], one line per server: "host:port=AB:CD:...". No key
// there is named HostName, which the host look-up reads from any section.
#pragma once

#include "client/core/net/ServerConnection.h"

namespace qv::client {

inline constexpr const char *kFingerprintSection = "ServerFingerprints";

FingerprintStore fingerprintFile(const QString &iniPath);

} // namespace qv::client
