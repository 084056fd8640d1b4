// What both sides need of TLS: the fingerprint by which a client recognises
// the server's certificate (self-signed certificates are pinned rather than
// checked against an authority).
#pragma once

#include <QString>

class QSslCertificate;

namespace qv::protocol {

// SHA-256 of the certificate (DER), as upper-case hex pairs joined with ':'.
QString certificateFingerprint(const QSslCertificate &certificate);

} // namespace qv::protocol
