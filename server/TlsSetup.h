// The server's TLS identity ([Server] Tls=1): the certificate and key named in
// QvServer.ini, or a self-signed pair made at the first start and kept in the
// program folder (QvServer.crt, and QvServer.key readable by the server's
// user alone). Clients recognise the certificate by its SHA-256 fingerprint,
// which the server logs at every start.
#pragma once

#include "server/ServerConfig.h"

#include <QSslConfiguration>

#include <optional>

namespace qv::server {

inline constexpr const char *kSelfSignedCertificate = "QvServer.crt";
inline constexpr const char *kSelfSignedKey = "QvServer.key";

struct TlsIdentity {
    QSslConfiguration configuration;
    QString fingerprint;
    bool created = false; // a self-signed pair was made just now
};

std::optional<TlsIdentity> loadTlsIdentity(const ServerConfig &config, QString *error);

// Writes a new self-signed certificate (PEM) and its key; the key file is
// created readable and writable by the owner only. False with *error.
bool createSelfSignedPair(const QString &certificatePath, const QString &keyPath, QString *error);

} // namespace qv::server
