/*
 * Supplies the server's TLS configuration from a PEM certificate and an unencrypted private key.
 * When no certificate is configured and none is on disk, it makes a self-signed pair with OpenSSL.
 * loadTlsIdentity settles the two paths and calls createSelfSignedPair only when both default
 * files are absent; it then reads both files and parses them with Qt. createSelfSignedPair builds
 * the key and certificate in memory BIOs and hands their bytes to writeFile. A failure returns
 * false or nullopt with a message in *error.
 */
#include "server/TlsSetup.h"

#include "common/Paths.h"
#include "protocol/Tls.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace qv::server {

namespace {

// Lets unique_ptr release OpenSSL objects through their own free functions.
template <typename T, void (*Free)(T *)>
struct Deleter {
    void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

// Copies the memory BIO's contents; the BIO keeps its buffer, which goes when the BIO is freed.
QByteArray bioBytes(BIO *bio)
{
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, int(size));
}

// Ten years: a certificate that expires unnoticed would stop every client.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

bool writeFile(const QString &path, const QByteArray &bytes, bool secret, QString *error)
{
    // The key is born private: created with mode 0600, never widened later.
    const QByteArray name = QFile::encodeName(path);
    // O_EXCL makes the call fail when the file exists, so nothing already there is overwritten.
    // The mode applies only at creation, less the process umask.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0644);
    if (fd < 0) {
        *error = QStringLiteral("不能创建 %1：%2").arg(path, QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    qsizetype written = 0;
    // write may take fewer bytes than offered; the loop goes on from where it stopped and fails on
    // zero or an error.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n <= 0) {
            *error = QStringLiteral("不能写入 %1").arg(path);
            ::close(fd);
            return false;
        }
        written += n;
    }
    ::fsync(fd);
    ::close(fd);
    return true;
}

std::optional<QByteArray> readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读取 %1：%2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.readAll();
}

QSslKey readKey(const QByteArray &pem)
{
    // The PEM is tried as EC, then RSA, then DSA, and the first that parses wins. A key that needs
    // a passphrase parses as none of them and yields a null key.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

bool createSelfSignedPair(const QString &certificatePath, const QString &keyPath, QString *error)
{
    // A P-256 elliptic-curve key; if it or the certificate cannot be allocated, nothing is
    // written.
    KeyPtr key(EVP_EC_gen("P-256"));
    CertPtr certificate(X509_new());
    if (!key || !certificate) {
        *error = QStringLiteral("不能生成密钥");
        return false;
    }
    // A version field of 2 means an X.509 v3 certificate, since the field counts from zero.
    X509_set_version(certificate.get(), 2);
    unsigned char serial[8];
    RAND_bytes(serial, sizeof serial);
    // Eight random bytes form the serial; clearing the top bit keeps it below 2^63.
    serial[0] &= 0x7f;
    quint64 serialValue = 0;
    for (unsigned char b : serial)
        serialValue = (serialValue << 8) | b;
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serialValue);
    // Valid from an hour ago, so a peer whose clock lags by up to an hour still accepts it, until
    // kValiditySeconds from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME *name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("QvServer"), -1, -1, 0);
    // Issuer equals subject: the certificate names itself, as a self-signed one does.
    X509_set_issuer_name(certificate.get(), name);
    if (X509_sign(certificate.get(), key.get(), EVP_sha256()) <= 0) {
        *error = QStringLiteral("不能签署证书");
        return false;
    }
    BioPtr certificatePem(BIO_new(BIO_s_mem()));
    BioPtr keyPem(BIO_new(BIO_s_mem()));
    // The key is written without encryption, which readKey needs in order to load it.
    if (!PEM_write_bio_X509(certificatePem.get(), certificate.get())
        || !PEM_write_bio_PrivateKey(keyPem.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr)) {
        *error = QStringLiteral("不能写出证书");
        return false;
    }
    // The key first: a certificate without its key would be taken next time.
    if (!writeFile(keyPath, bioBytes(keyPem.get()), true, error))
        return false;
    if (!writeFile(certificatePath, bioBytes(certificatePem.get()), false, error)) {
        // Removing the key leaves neither file, so the next start makes a fresh pair instead of
        // stopping on a lone key.
        QFile::remove(keyPath);
        return false;
    }
    return true;
}

std::optional<TlsIdentity> loadTlsIdentity(const ServerConfig &config, QString *error)
{
    TlsIdentity identity;
    QString certificatePath = config.certificateFile;
    QString keyPath = config.keyFile;
    // With no certificate configured, the default pair in the program folder is used and any
    // configured key path is ignored. Exactly one of the two present is an error; neither present
    // makes a new pair.
    if (certificatePath.isEmpty()) {
        certificatePath = common::joinPath(config.programFolder, QString::fromLatin1(kSelfSignedCertificate));
        keyPath = common::joinPath(config.programFolder, QString::fromLatin1(kSelfSignedKey));
        const bool haveCertificate = QFileInfo::exists(certificatePath);
        if (haveCertificate != QFileInfo::exists(keyPath)) {
            *error = QStringLiteral("%1 和 %2 只有一个：请恢复缺少的文件，或把两个都删除以生成新的证书")
                         .arg(certificatePath, keyPath);
            return std::nullopt;
        }
        if (!haveCertificate) {
            if (!createSelfSignedPair(certificatePath, keyPath, error))
                return std::nullopt;
            identity.created = true;
        }
    }
    const auto certificatePem = readFile(certificatePath, error);
    if (!certificatePem)
        return std::nullopt;
    const auto keyPem = readFile(keyPath, error);
    if (!keyPem)
        return std::nullopt;
    // A file may hold several certificates; all of them form the chain sent to clients, and the
    // first is the one fingerprinted.
    const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificatePem, QSsl::Pem);
    if (chain.isEmpty()) {
        *error = QStringLiteral("%1 不是 PEM 格式的证书").arg(certificatePath);
        return std::nullopt;
    }
    const QSslKey key = readKey(*keyPem);
    if (key.isNull()) {
        *error = QStringLiteral("%1 不是 PEM 格式的私钥（不能带口令）").arg(keyPath);
        return std::nullopt;
    }
    identity.configuration = QSslConfiguration::defaultConfiguration();
    identity.configuration.setLocalCertificateChain(chain);
    identity.configuration.setPrivateKey(key);
    identity.configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // The server asks clients for no certificate of their own.
    identity.configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    identity.fingerprint = protocol::certificateFingerprint(chain.first());
    return identity;
}

} // namespace qv::server
