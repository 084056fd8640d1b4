/*
 * Reads the "Connection" section of the ini file into LinkSettings and writes it back. It also
 * renders the settings as a libpq conninfo string and as a readable description. Passwords are
 * scrambled in the file and plain in memory. A password that cannot be scrambled stops the write.
 */
#include "server/LinkSettings.h"

#include "common/PasswordScramble.h"

namespace qv::server {

namespace {

const QString kSection = QStringLiteral("Connection");

// A conninfo value in single quotes, with quotes and backslashes escaped.
QString conninfoValue(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

bool isLocalDefault(const QString &server)
{
    // For these values no host is written, so libpq falls back to its default server.
    return server.isEmpty() || server == QLatin1String(".") || server.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString LinkSettings::conninfo() const
{
    QStringList parts;
    if (!isLocalDefault(server)) {
        // "host:port" or "host,port" names a port as well.
        QString host = server;
        QString port;
        // The later of the last ':' or ',' splits off the port: "db1,5433" gives separator 3, host
        // 'db1' and port '5433'. A separator at index 0, or none at all, leaves the whole text as
        // the host.
        const qsizetype separator = std::max(host.lastIndexOf(QLatin1Char(':')), host.lastIndexOf(QLatin1Char(',')));
        if (separator > 0) {
            port = host.mid(separator + 1);
            host.truncate(separator);
        }
        parts << QStringLiteral("host=") + conninfoValue(host);
        if (!port.isEmpty())
            parts << QStringLiteral("port=") + conninfoValue(port);
    }
    // Under integrated security neither user nor password is passed. An empty password is left out
    // rather than sent as ''.
    if (!usesIntegratedSecurity()) {
        parts << QStringLiteral("user=") + conninfoValue(user);
        if (!password.isEmpty())
            parts << QStringLiteral("password=") + conninfoValue(password);
    }
    parts << QStringLiteral("dbname=") + conninfoValue(database);
    parts << QStringLiteral("client_encoding='UTF8'");
    parts << QStringLiteral("connect_timeout='10'");
    return parts.join(QLatin1Char(' '));
}

QString LinkSettings::description() const
{
    QStringList parts;
    if (!server.isEmpty())
        parts << QStringLiteral("Data Source=") + server;
    if (usesIntegratedSecurity())
        parts << QStringLiteral("Integrated Security=SSPI");
    else
        parts << QStringLiteral("User ID=") + user;
    parts << QStringLiteral("Initial Catalog=") + database;
    if (!autoTranslate)
        parts << QStringLiteral("Auto Translate=False");
    return parts.join(QLatin1Char(';'));
}

LinkSettings readLinkSettings(common::IniFile &file, bool *badPassword)
{
    // badPassword may be null; clearing it first means true reports only this read.
    if (badPassword)
        *badPassword = false;
    LinkSettings s;
    s.server = file.readString(kSection, u"ServerName");
    if (s.server.isEmpty())
        file.writeString(kSection, u"ServerName", u".");
    s.database = file.readString(kSection, u"DatabaseName", QStringLiteral("QvData"));
    // Only the value 1 means trusted. For a trusted connection, UserId and Password are not read.
    s.trusted = file.readInt(kSection, u"TrustConnect", 0) == 1;
    if (!s.trusted) {
        s.user = file.readString(kSection, u"UserId");
        const QString scrambled = file.readString(kSection, u"Password");
        if (!scrambled.isEmpty()) {
            const auto plain = common::unscramblePasswordText(scrambled);
            if (plain)
                s.password = *plain;
            else if (badPassword)
                *badPassword = true;
        }
    }
    // A missing key reads as 1. saveLinkSettings writes 0, so settings that were saved read back
    // with autoTranslate false.
    s.autoTranslate = file.readInt(kSection, u"Auto Translate", 1) != 0;
    return s;
}

bool storeLinkPassword(common::IniFile &file, const QString &password)
{
    QString scrambled;
    // An empty password is stored as an empty value, which readLinkSettings skips without setting
    // badPassword.
    if (!password.isEmpty()) {
        const auto s = common::scramblePasswordText(password);
        if (!s)
            return false;
        scrambled = *s;
    }
    return file.writeString(kSection, u"Password", scrambled);
}

bool saveLinkSettings(common::IniFile &file, const LinkSettings &settings)
{
    if (settings.database.isEmpty())
        return false;
    // The && chain stops at the first failed write, and keys written before it stay changed.
    bool ok = file.writeString(kSection, u"ServerName", settings.server)
              && file.writeString(kSection, u"DatabaseName", settings.database)
              && file.writeInt(kSection, u"TrustConnect", settings.trusted ? 1 : 0)
              && file.writeInt(kSection, u"Auto Translate", 0);
    // For trusted settings, the UserId and Password already in the file are left as they are.
    if (ok && !settings.trusted) {
        QString scrambled;
        if (!settings.password.isEmpty()) {
            const auto s = common::scramblePasswordText(settings.password);
            if (!s)
                return false;
            scrambled = *s;
        }
        ok = file.writeString(kSection, u"UserId", settings.user) && file.writeString(kSection, u"Password", scrambled);
    }
    return ok;
}

} // namespace qv::server
