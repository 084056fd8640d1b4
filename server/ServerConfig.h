// What the server needs to know before it listens: its program folder, where
// to listen, which database mode it runs in and the limits it holds clients
// to. Read from the command line and from QvServer.ini, section [Server]:
//
//   [Server]
//   Address=0.0.0.0        listening address (any interface by default)
//   Port=6601              TCP port
//   Database=file          file: ConnectAct's type chooses; postgres: every
//                          account set is the PostgreSQL database of [Connection]
//   MaxFrameMB=64          largest frame either side sends: a client's request,
//                          the server's reply
//   HelloSeconds=30        a connection that has not said hello by then is closed
//   MaxConnections=200     connections served at once; one more is refused
//   IdleMinutes=0          a client silent this long is disconnected (0: never)
//   RequireLogin=1         1: a client must Login before it reads or writes
//                          anything but the account-set list, the user list's
//                          codes and names and the client versions; 0: the
//                          login is the client's business alone (version-1
//                          clients are served only then)
//   Workers=N              threads that run clients' calls (default: the
//                          number of cores, at least 2); one client's calls
//                          run one at a time, different clients' side by side
//   BusyTimeoutMs=5000     how long a write waits for another client's write
//                          to the same account-set file before it fails
//   Tls=0                  1: TLS only (a plain-text peer is dropped)
//   Certificate=, Key=     PEM files of the server's certificate and key,
//                          relative to the program folder; empty: a
//                          self-signed pair made at first start
//                          (QvServer.crt, QvServer.key)
//
// The command line wins over the file:
//   --headless             no window and no tray icon (service managers, tests)
//   --program-folder DIR   the folder holding data/ and the .ini files
//   --address A, --port N  where to listen (port 0: any free port, printed on start)
//   --log-file PATH        appends every statement of the log to PATH, oldest first
//   --require-login 0|1    overrides [Server] RequireLogin
#pragma once

#include "protocol/Frame.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::server {

inline constexpr quint16 kDefaultPort = 6601;
// A peer's first frame is its hello, a few hundred bytes: until it has been
// read, nobody unknown can make the server hold more than this.
inline constexpr qint64 kHelloFrameLimit = 64 * 1024;
// Until a peer has logged in (RequireLogin=1) its calls are small: a login, a
// statement on the account-set or user list, a look-up of the client versions.
inline constexpr qint64 kBeforeLoginFrameLimit = 256 * 1024;

enum class DatabaseMode {
    File,     // file databases; ConnectAct with a type other than 0 uses PostgreSQL
    Postgres, // the one PostgreSQL database of QvServer.ini for every account set
};

struct ServerConfig {
    QString programFolder;
    QHostAddress address = QHostAddress::Any;
    quint16 port = kDefaultPort;
    bool headless = false;
    DatabaseMode databaseMode = DatabaseMode::File;
    QString logFile;
    int helloSeconds = 30;
    int idleMinutes = 0;
    int maxConnections = 200;
    bool requireLogin = true;
    int workers = defaultWorkers();
    int busyTimeoutMs = 5000;
    bool tls = false;
    QString certificateFile; // absolute; empty: the self-signed pair
    QString keyFile;
    protocol::FrameLimits limits;

    // Reads the command line (arguments without the program name) and then
    // QvServer.ini in the program folder; nullopt with *error for a bad option.
    static std::optional<ServerConfig> load(const QStringList &arguments, const QString &defaultFolder,
                                            QString *error);

    QString iniPath() const;
    // The number of cores, at least 2.
    static int defaultWorkers();
};

QString databaseModeName(DatabaseMode mode);

} // namespace qv::server
