/*
 * Renders a certificate's SHA-256 digest as upper-case hex pairs joined with colons, as Latin-1
 * text.
 */
#include "protocol/Tls.h"

#include <QCryptographicHash>
#include <QSslCertificate>

namespace qv::protocol {

QString certificateFingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace qv::protocol
