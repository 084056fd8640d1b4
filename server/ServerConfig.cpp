/*
 * Turns the command line and the [Server] section of QvServer.ini into a ServerConfig.
 * parseCommandLine first gathers the options into a CommandLine. load then fixes the program
 * folder, which the ini path depends on, and reads each key, letting a given command-line value
 * win and range-checking the result. The first bad value stops everything with nullopt and its
 * message in *error, so no half-read configuration is ever returned.
 */
#include "server/ServerConfig.h"

#include "common/IniFile.h"
#include "common/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace qv::server {

namespace {

const QString kSection = QStringLiteral("Server");

// An empty string or an unset optional means the option was not given, and load falls back to the
// ini value.
struct CommandLine {
    bool headless = false;
    QString folder;
    QString address;
    std::optional<int> port;
    QString logFile;
    std::optional<bool> requireLogin;
};

std::optional<CommandLine> parseCommandLine(const QStringList &arguments, QString *error)
{
    CommandLine line;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // Takes the next argument as the option's value by advancing the loop's own index, so the
        // loop does not read it again as an option. For ["--port","7000"], i goes from 0 to 1
        // here, and the loop's ++i moves on to 2. A value-taking option given last sets *error.
        const auto value = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return std::nullopt;
            }
            return arguments[++i];
        };
        if (a == QLatin1String("--headless")) {
            line.headless = true;
        } else if (a == QLatin1String("--program-folder")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            line.folder = *v;
        } else if (a == QLatin1String("--address")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            line.address = *v;
        } else if (a == QLatin1String("--port")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            bool ok = false;
            const int port = v->toInt(&ok);
            // Port 0 is accepted here and means any free port. The range check happens before the
            // value reaches the quint16 cast in load.
            if (!ok || port < 0 || port > 65535) {
                *error = QStringLiteral("--port: %1 is not a port number").arg(*v);
                return std::nullopt;
            }
            line.port = port;
        } else if (a == QLatin1String("--require-login")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            if (*v != QLatin1String("0") && *v != QLatin1String("1")) {
                *error = QStringLiteral("--require-login: use 0 or 1, not %1").arg(*v);
                return std::nullopt;
            }
            // Only the exact texts "0" and "1" are taken; "true" or "yes" is refused.
            line.requireLogin = *v == QLatin1String("1");
        } else if (a == QLatin1String("--log-file")) {
            const auto v = value();
            if (!v)
                return std::nullopt;
            line.logFile = *v;
        } else {
            *error = QStringLiteral("unknown option %1").arg(a);
            return std::nullopt;
        }
    }
    return line;
}

} // namespace

QString databaseModeName(DatabaseMode mode)
{
    return mode == DatabaseMode::Postgres ? QStringLiteral("postgres") : QStringLiteral("file");
}

int ServerConfig::defaultWorkers()
{
    // If idealThreadCount reports 1, this gives 2; if it reports 8, it gives 8.
    return std::max(2, QThread::idealThreadCount());
}

QString ServerConfig::iniPath() const
{
    return common::joinPath(programFolder, u"QvServer.ini");
}

std::optional<ServerConfig> ServerConfig::load(const QStringList &arguments, const QString &defaultFolder,
                                               QString *error)
{
    const auto line = parseCommandLine(arguments, error);
    if (!line)
        return std::nullopt;
    ServerConfig config;
    config.headless = line->headless;
    // A relative folder becomes absolute against the current directory. It must exist before
    // iniPath and the certificate paths are built from it.
    config.programFolder = QDir(line->folder.isEmpty() ? defaultFolder : line->folder).absolutePath();
    if (!QFileInfo(config.programFolder).isDir()) {
        *error = QStringLiteral("the program folder %1 does not exist").arg(config.programFolder);
        return std::nullopt;
    }
    config.logFile = line->logFile;

    const common::IniFile ini(config.iniPath());
    // A command-line address wins over the ini. When both are empty, the default QHostAddress::Any
    // stays. Text that setAddress cannot parse as an address is refused.
    const QString address = line->address.isEmpty() ? ini.readString(kSection, u"Address") : line->address;
    if (!address.isEmpty() && !config.address.setAddress(address)) {
        *error = QStringLiteral("%1 is not an address to listen on").arg(address);
        return std::nullopt;
    }
    // The command-line port was already checked while parsing. The range check below matters for
    // the ini value.
    const int port = line->port ? *line->port : ini.readInt(kSection, u"Port", kDefaultPort);
    if (port < 0 || port > 65535) {
        *error = QStringLiteral("[Server] Port=%1 is not a port number").arg(port);
        return std::nullopt;
    }
    config.port = quint16(port);

    // The value is trimmed and lowercased, so "PostgreSQL" and " postgres " both select Postgres.
    // A missing key means file.
    const QString mode = ini.readString(kSection, u"Database", QStringLiteral("file")).trimmed().toLower();
    if (mode == QLatin1String("postgres") || mode == QLatin1String("postgresql"))
        config.databaseMode = DatabaseMode::Postgres;
    else if (mode != QLatin1String("file")) {
        *error = QStringLiteral("[Server] Database=%1: use file or postgres").arg(mode);
        return std::nullopt;
    }

    const int frameMb = ini.readInt(kSection, u"MaxFrameMB", 64);
    if (frameMb < 1 || frameMb > 1024) {
        *error = QStringLiteral("[Server] MaxFrameMB=%1: use 1 to 1024").arg(frameMb);
        return std::nullopt;
    }
    // With the default of 64, maxFrameSize is 67,108,864 bytes and maxBuffered is a quarter more,
    // 83,886,080 bytes.
    config.limits.maxFrameSize = qint64(frameMb) * 1024 * 1024;
    config.limits.maxBuffered = config.limits.maxFrameSize + config.limits.maxFrameSize / 4;
    // Out-of-range values are clamped rather than refused: 0 becomes 1, and 100000 becomes 86400.
    config.helloSeconds = std::clamp(ini.readInt(kSection, u"HelloSeconds", 30), 1, 24 * 3600);
    // A negative value becomes 0, which the header gives as never disconnecting.
    config.idleMinutes = std::max(0, ini.readInt(kSection, u"IdleMinutes", 0));
    config.maxConnections = ini.readInt(kSection, u"MaxConnections", 200);
    if (config.maxConnections < 1) {
        *error = QStringLiteral("[Server] MaxConnections=%1: use 1 or more").arg(config.maxConnections);
        return std::nullopt;
    }
    const int requireLogin = ini.readInt(kSection, u"RequireLogin", 1);
    if (requireLogin != 0 && requireLogin != 1) {
        *error = QStringLiteral("[Server] RequireLogin=%1: use 0 or 1").arg(requireLogin);
        return std::nullopt;
    }
    // --require-login overrides the ini, but the ini value is still validated. RequireLogin=2
    // fails even when --require-login 1 is given.
    config.requireLogin = line->requireLogin.value_or(requireLogin == 1);

    config.workers = ini.readInt(kSection, u"Workers", defaultWorkers());
    if (config.workers < 1 || config.workers > 256) {
        *error = QStringLiteral("[Server] Workers=%1: use 1 to 256").arg(config.workers);
        return std::nullopt;
    }
    // 0 is accepted, and so is anything up to ten minutes.
    config.busyTimeoutMs = ini.readInt(kSection, u"BusyTimeoutMs", 5000);
    if (config.busyTimeoutMs < 0 || config.busyTimeoutMs > 600'000) {
        *error = QStringLiteral("[Server] BusyTimeoutMs=%1: use 0 to 600000").arg(config.busyTimeoutMs);
        return std::nullopt;
    }

    const int tls = ini.readInt(kSection, u"Tls", 0);
    if (tls != 0 && tls != 1) {
        *error = QStringLiteral("[Server] Tls=%1: use 0 or 1").arg(tls);
        return std::nullopt;
    }
    config.tls = tls == 1;
    const QDir folder(config.programFolder);
    const QString certificate = ini.readString(kSection, u"Certificate").trimmed();
    const QString key = ini.readString(kSection, u"Key").trimmed();
    // Exactly one of the two being set is refused. When both are empty, certificateFile and
    // keyFile stay empty, which the header gives as the self-signed pair.
    if (certificate.isEmpty() != key.isEmpty()) {
        *error = QStringLiteral("[Server] Certificate and Key go together: give both or neither");
        return std::nullopt;
    }
    if (!certificate.isEmpty()) {
        // absoluteFilePath leaves an absolute path as it is and resolves a relative one against
        // the program folder.
        config.certificateFile = folder.absoluteFilePath(certificate);
        config.keyFile = folder.absoluteFilePath(key);
    }
    return config;
}

} // namespace qv::server
