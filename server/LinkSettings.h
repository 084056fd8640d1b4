// The server database settings of QvServer.ini, section "Connection", and the
// PostgreSQL connection they describe. Every client in server database mode
// uses the one database named here.
#pragma once

#include "common/IniFile.h"
#include "db/Connection.h"

#include <optional>

#include <QString>

namespace qv::server {

class Session;

struct LinkSettings {
    QString server;            // host; "." (or empty) is the local default server
    QString database = QStringLiteral("QvData");
    bool trusted = false;      // the operating system login instead of a user name
    QString user;
    QString password;          // plain; scrambled in the file
    bool autoTranslate = true;

    // Integrated security when asked for or when no user is named.
    bool usesIntegratedSecurity() const { return trusted || user.isEmpty(); }
    // The libpq connection string.
    QString conninfo() const;
    // The same settings as a readable description for the log and messages,
    // without the password.
    QString description() const;
};

// Reads the section; writes "." as ServerName when it is empty, as the server
// always has. A password that is not valid scrambled text reads as empty and
// sets *badPassword.
LinkSettings readLinkSettings(common::IniFile &file, bool *badPassword = nullptr);

// Saves what the link dialog chose; nothing is saved without a database name.
// "Auto Translate" is written as 0 and the password scrambled.
bool saveLinkSettings(common::IniFile &file, const LinkSettings &settings);

// Writes the password alone, scrambled (QvServer --set-password); false when
// it cannot be scrambled (a character beyond the one-byte range of UTF-8
// never is) or the file cannot be written.
bool storeLinkPassword(common::IniFile &file, const QString &password);

// The account-set tables of the schema the database lacks (all of them for an
// empty database); nullopt with *error when they cannot be listed.
std::optional<QStringList> missingAccountTables(db::Connection &connection, QString *error);

// QvServer --create-tables [--demo]: fills the PostgreSQL database of the
// settings, which must hold none of the account-set tables, with the tables and
// initial rows of the template and, with withDemo, the rows of the demo account
// set; registers account set 001 in the registry at registryPath (made when
// missing) unless it is listed already. *done says what was done.
bool fillPostgresDatabase(const LinkSettings &settings, bool withDemo, const QString &registryPath, QString *done,
                          QString *error);

// For ConnectAct in PostgreSQL mode, once the business connection has opened:
// true (and the connection let go, the log told what to run) when the database
// lacks the account-set tables, so the call answers -1 instead of a first read
// failing on a missing table.
bool refuseWithoutTables(Session &session);

} // namespace qv::server
