// QvServer: the application server.
//
//   QvServer [--headless] [--program-folder DIR] [--address A] [--port N] [--log-file PATH]
//            [--require-login 0|1]
//   QvServer [--program-folder DIR] --set-password
//   QvServer [--program-folder DIR] --create-tables [--demo]
//
// --log-file appends every statement of the log to PATH, oldest first.
// --set-password reads the PostgreSQL password from standard input (without
// echo at a terminal) and stores it scrambled as [Connection] Password.
// --create-tables fills the empty PostgreSQL database of [Connection] with the
// account-set tables and initial rows (--demo: and the demo account set's
// rows) and registers account set 001. Neither starts a server, nor touches a
// running one.
//
// On a desktop it runs hidden with a tray icon; with --headless, or where no
// display exists, it runs without window and tray and writes its messages to
// stderr. See ServerConfig.h for QvServer.ini's [Server] section.
#include "common/Paths.h"
#include "server/LinkSettings.h"
#include "server/Server.h"
#include "server/ServerConfig.h"
#include "server/SignalWatcher.h"
#include "server/SingleInstance.h"
#include "server/desktop/DesktopShell.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace qv;
using namespace qv::server;

namespace {

const QString kSetPassword = QStringLiteral("--set-password");
const QString kCreateTables = QStringLiteral("--create-tables");
const QString kDemo = QStringLiteral("--demo");

bool wantsDesktop(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char *plain : {"--headless", "--set-password", "--create-tables"}) {
            if (std::strcmp(argv[i], plain) == 0)
                return false;
        }
    }
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void toStderr(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// One line from standard input, not shown on a terminal.
QString readPassword()
{
    const bool terminal = isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fprintf(stderr, "PostgreSQL password: ");
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}

int setPassword(const ServerConfig &config)
{
    common::IniFile ini(config.iniPath());
    if (!storeLinkPassword(ini, readPassword())) {
        toStderr(QStringLiteral("QvServer: cannot store the password in %1").arg(config.iniPath()));
        return 1;
    }
    std::printf("%s: [Connection] Password stored\n", qPrintable(config.iniPath()));
    return 0;
}

int createTables(const ServerConfig &config, bool withDemo)
{
    common::IniFile ini(config.iniPath());
    bool badPassword = false;
    const LinkSettings settings = readLinkSettings(ini, &badPassword);
    if (badPassword) {
        toStderr(QStringLiteral("QvServer: [Connection] Password in %1 is not scrambled text; "
                                "store it with QvServer --set-password").arg(config.iniPath()));
        return 1;
    }
    QString done;
    QString error;
    const bool ok = fillPostgresDatabase(settings, withDemo, common::Paths(config.programFolder).registryDatabase(),
                                         &done, &error);
    std::printf("%s", done.toLocal8Bit().constData());
    if (!ok) {
        toStderr(QStringLiteral("QvServer: %1").arg(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Without TZ glibc reads the zone file again for every local-time
    // conversion, which makes packets full of dates several times slower.
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 1);

    const bool desktop = wantsDesktop(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (desktop)
        app = createDesktopApplication(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QvServer"));

    QString error;
    QStringList arguments = app->arguments().mid(1);
    const bool setPasswordOnly = arguments.removeAll(kSetPassword) > 0;
    const bool createTablesOnly = arguments.removeAll(kCreateTables) > 0;
    const bool withDemo = arguments.removeAll(kDemo) > 0;
    auto config = ServerConfig::load(arguments, QCoreApplication::applicationDirPath(), &error);
    if (!config) {
        toStderr(QStringLiteral("QvServer: %1").arg(error));
        return 2;
    }
    if (withDemo && !createTablesOnly) {
        toStderr(QStringLiteral("QvServer: --demo goes with --create-tables"));
        return 2;
    }
    // Tools for setting up PostgreSQL mode: done before the single-instance
    // rule, so a running server goes on serving.
    if (setPasswordOnly)
        return setPassword(*config);
    if (createTablesOnly)
        return createTables(*config, withDemo);
    config->headless = !desktop;

    SingleInstance instance(config->programFolder);
    if (!instance.acquire(&error, [](const QString &note) { toStderr(QStringLiteral("QvServer: ") + note); })) {
        toStderr(QStringLiteral("QvServer: %1").arg(error));
        return 1;
    }

    ServerContext context(*config);
    std::unique_ptr<DesktopShell> shell;
    if (desktop)
        shell = std::make_unique<DesktopShell>(context);
    else
        context.events.setListener(toStderr);
    StatementLogFile logFile(context.statementLog);
    if (!config->logFile.isEmpty() && !logFile.open(config->logFile, &error)) {
        toStderr(QStringLiteral("QvServer: %1").arg(error));
        return 2;
    }

    Server server(context);
    if (!server.listen(&error)) {
        toStderr(QStringLiteral("QvServer: %1").arg(error));
        return 1;
    }
    SignalWatcher stopOnSignal([&](int signal) {
        context.events.add(QStringLiteral("收到信号 %1，服务器关闭").arg(signal));
        QCoreApplication::quit();
    });
    std::printf("QvServer listening on %s:%u (%s mode, folder %s)\n",
                qPrintable(config->address.toString()), unsigned(server.port()),
                qPrintable(databaseModeName(config->databaseMode)), qPrintable(config->programFolder));
    std::fflush(stdout);
    context.events.add(QStringLiteral("服务器启动，端口 %1").arg(server.port()));

    const int rc = app->exec();
    server.closeAll(QStringLiteral("服务器关闭"));
    return rc;
}
