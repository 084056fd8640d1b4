/*
 * Makes a FingerprintStore whose load and save open the ini at iniPath anew on each call. They
 * read or write the given host:port key in the fingerprint section.
 */
#include "client/core/net/FingerprintFile.h"

#include "common/IniFile.h"

namespace qv::client {

FingerprintStore fingerprintFile(const QString &iniPath)
{
    const QString section = QString::fromLatin1(kFingerprintSection);
    FingerprintStore store;
    store.load = [iniPath, section](const QString &hostPort) {
        return common::IniFile(iniPath).readString(section, hostPort);
    };
    store.save = [iniPath, section](const QString &hostPort, const QString &fingerprint) {
        common::IniFile(iniPath).writeString(section, hostPort, fingerprint);
    };
    return store;
}

} // namespace qv::client
