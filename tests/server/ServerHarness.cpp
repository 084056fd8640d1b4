/*
 * Builds throwaway program folders from the built database files, optionally adds a PostgreSQL
 * account set, runs the server as a child process and wraps client connections for the server
 * tests. ProgramFolder copies the databases, clears the registry and can run the demo tool.
 * ServerProcess starts the server on that folder, learns its port from the server's output and
 * stops it with signals. Client turns failed remote calls into test failures plus sentinel return
 * values, while RawClient reads protocol frames straight off a socket. sharedServer builds at most
 * one server per engine and hands the same one to every later caller.
 */
#include "ServerHarness.h"

#include "db/ConnectionFactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace qv::servertest {

QString binPath(const QString &program)
{
    // QV_BIN_DIR is a string literal joined at compile time, so every program and data path here
    // is relative to the build's binary folder.
    return QStringLiteral(QV_BIN_DIR "/") + program;
}

namespace {

// Runs a helper tool and waits up to two minutes; a timeout or a non-zero exit code records a
// non-fatal test failure with the tool's standard error and answers false.
bool run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(binPath(program), arguments);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " failed: " << p.readAllStandardError().constData();
        return false;
    }
    return true;
}

} // namespace

// Valid only when the temporary directory exists, both databases were copied, the registry was
// emptied and, when withDemo is set, the demo tool succeeded; each step runs only if the previous
// ones passed.
ProgramFolder::ProgramFolder(bool withDemo)
{
    if (!m_dir.isValid())
        return;
    QDir(m_dir.path()).mkpath(QStringLiteral("data/Sample"));
    m_valid = QFile::copy(binPath(QStringLiteral("data/Sample/QvData.mdb")), file(QStringLiteral("data/Sample/QvData.mdb")))
              && QFile::copy(binPath(QStringLiteral("data/QvSys.mdb")), file(QStringLiteral("data/QvSys.mdb")));
    // The copies are given owner read and write so the server can change them, whatever
    // permissions the built files had.
    for (const QString &f : {QStringLiteral("data/Sample/QvData.mdb"), QStringLiteral("data/QvSys.mdb")})
        QFile(file(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The built registry may list the demo account set already; start empty.
    if (m_valid) {
        auto registry = db::openConnection(db::ConnectionDescriptor::sqlite(file(QStringLiteral("data/QvSys.mdb"))));
        m_valid = registry && registry->exec(QStringLiteral("DELETE FROM Act_QVSys"));
    }
    // The demo tool fills the folder, and the tests then expect account set 001 to be listed.
    if (m_valid && withDemo)
        m_valid = run(QStringLiteral("qvdemo"), {m_dir.path()});
}

// Opens in append mode, so each call adds its text after anything already in QvServer.ini. A
// failed open ends the call through the assertion and writes nothing.
void ProgramFolder::writeIni(const QString &text) const
{
    QFile ini(file(QStringLiteral("QvServer.ini")));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write(text.toUtf8());
}

// Does nothing unless QV_TEST_PG is set. The database name joins the process id and a counter, so
// separate test processes and several sets in one process never share a database.
PgAccountSet::PgAccountSet()
{
    m_server = qEnvironmentVariable("QV_TEST_PG");
    if (m_server.isEmpty())
        return;
    static int counter = 0;
    m_name = QStringLiteral("qv_server_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_admin = db::openConnection(db::ConnectionDescriptor::postgres(m_server));
    if (!m_admin) {
        ADD_FAILURE() << "QV_TEST_PG does not connect";
        return;
    }
    // Any database left from an earlier run under the same name is dropped before it is created
    // again.
    m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    // A failure while creating the database or running either tool clears m_admin. That marks the
    // set as failed and keeps the destructor from dropping anything.
    if (!m_admin->exec(QStringLiteral("CREATE DATABASE ") + m_name)
        || !run(QStringLiteral("qvtemplate"), {QStringLiteral("--pg"), conninfo()})
        || !run(QStringLiteral("qvdemo"), {QStringLiteral("--pg"), conninfo()}))
        m_admin.reset();
}

// Drops the database only while m_admin is held, that is, only after the constructor fully
// succeeded.
PgAccountSet::~PgAccountSet()
{
    if (m_admin)
        m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
}

QString PgAccountSet::conninfo() const
{
    // Appends the database name to the keyword string taken from QV_TEST_PG.
    return m_server + QStringLiteral(" dbname=") + m_name;
}

// Reads host, port and user out of the QV_TEST_PG keyword string. For example, "host=db port=5433
// user=qv" gives ServerName=db:5433 and UserId=qv. A key that is absent yields an empty value, and
// with no port the host stands alone.
QString PgAccountSet::iniSection() const
{
    const auto value = [this](const QString &key) {
        // The key must start the string or follow whitespace, so a key that merely ends in "host"
        // is not matched.
        const QRegularExpression re(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key));
        return re.match(m_server).captured(1);
    };
    QString server = value(QStringLiteral("host"));
    if (!value(QStringLiteral("port")).isEmpty())
        server += QLatin1Char(':') + value(QStringLiteral("port"));
    return QStringLiteral("[Connection]\nServerName=%1\nDatabaseName=%2\nUserId=%3\nPassword=\nTrustConnect=0\n")
        .arg(server, m_name, value(QStringLiteral("user")));
}

// Asks the server to stop with SIGTERM first and uses SIGKILL only if it is still running after
// that.
ServerProcess::~ServerProcess()
{
    if (isRunning()) {
        stop();
        if (isRunning())
            killHard();
    }
}

// Port 0 lets the system choose a free port, and the chosen port is read back from the server's
// "listening on host:port" line.
bool ServerProcess::start(const QString &programFolder, const QStringList &extra)
{
    QStringList args{QStringLiteral("--headless"), QStringLiteral("--program-folder"), programFolder,
                     QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QStringLiteral("0"), QStringLiteral("--log-file"),
                     QDir(programFolder).filePath(QStringLiteral("statement.log"))};
    // The suites written before logins were checked on the server run as
    // with RequireLogin=0; a test that wants the default says so.
    if (!extra.contains(QStringLiteral("--require-login")))
        args << QStringLiteral("--require-login") << QStringLiteral("0");
    args << extra;
    // Output goes to a file: a pipe nobody reads could fill and stop the server.
    m_output = QDir(programFolder).filePath(QStringLiteral("server.out"));
    // The output file is appended to, so it is removed first; otherwise a listening line from an
    // earlier run could be matched.
    QFile::remove(m_output);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(m_output, QIODevice::Append);
    m_process.start(binPath(QStringLiteral("QvServer")), args);
    if (!m_process.waitForStarted(10000))
        return false;
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    QDeadlineTimer deadline(20000);
    // Polls every 20 ms for up to 20 s, and stops early if the process dies before it prints the
    // line.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        const auto match = listening.match(messages());
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
        QThread::msleep(20);
    }
    ADD_FAILURE() << "QvServer did not start: " << qPrintable(messages());
    return false;
}

// Sends SIGTERM so the server can shut down on its own, then waits up to timeoutMs.
int ServerProcess::stop(int timeoutMs)
{
    if (!isRunning())
        return m_process.exitCode();
    ::kill(pid_t(m_process.processId()), SIGTERM);
    waitForExit(timeoutMs);
    return m_process.exitCode();
}

void ServerProcess::killHard()
{
    if (isRunning()) {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        waitForExit(10000);
    }
}

bool ServerProcess::waitForExit(int timeoutMs)
{
    // Answers true at once when the process is not running, without waiting.
    return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
}

// Re-reads the whole output file on each call, so callers always see everything the server has
// printed so far.
QString ServerProcess::messages()
{
    QFile file(m_output);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

// Waits up to 10 s for the channel to connect; a failure is recorded as a test failure carrying
// the channel's error.
bool Client::connect(quint16 port, const QString &name)
{
    const bool ok = m_channel.connectTo(QStringLiteral("127.0.0.1"), port,
                                        {QStringLiteral("ZurI.datas"), QStringLiteral("ZurI.DatasBb")}, 10000, name);
    if (!ok)
        ADD_FAILURE() << qPrintable(m_channel.lastError().describe());
    return ok;
}

// Answers -99 when the call itself fails, which keeps it apart from the server's own answers such
// as 0 and -1.
qint64 Client::connectAct(const QString &accountNo, int type)
{
    protocol::ConnectActArgs args;
    args.dataBaseType = type;
    args.dataBaseName = accountNo;
    const auto reply = call(args);
    if (!reply.ok()) {
        ADD_FAILURE() << qPrintable(reply.error.describe());
        return -99;
    }
    return reply->value;
}

// An empty statement leaves args.statement unset, so the dataset's own statement is used; kAllRows
// asks for every row in a single reply.
protocol::Outcome<protocol::OpenReply> Client::openAll(const QString &dataset, const QString &statement,
                                                       RemoteObject object)
{
    protocol::OpenArgs args;
    args.dataset = dataset;
    if (!statement.isEmpty())
        args.statement = statement;
    args.packetSize = protocol::kAllRows;
    return call(args, object);
}

// Answers -2 on failure, otherwise the affected-row count, which is 0 for statements such as
// create table.
qint64 Client::exec(const QString &statement)
{
    protocol::ExecuteArgs args;
    args.statement = statement;
    const auto reply = call(args);
    return reply.ok() ? reply->rowsAffected : -2;
}

// Runs the statement through the pTmp dataset and returns the first column of the first row. It
// returns an empty QVariant when there are no rows or the call fails.
QVariant Client::scalar(const QString &statement)
{
    const auto reply = openAll(QStringLiteral("pTmp"), statement);
    if (!reply.ok()) {
        ADD_FAILURE() << qPrintable(statement) << ": " << qPrintable(reply.error.describe());
        return {};
    }
    return reply->rows.isEmpty() ? QVariant() : reply->rows.first().value(0);
}

// Talks to the server over a plain socket, without Client's channel, so tests can send arbitrary
// bytes.
RawClient::RawClient(quint16 port)
{
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    EXPECT_TRUE(m_socket.waitForConnected(5000));
}

void RawClient::send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(5000);
}

std::optional<protocol::Message> RawClient::next(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Each pass first tries to take a frame from the bytes already buffered, so a buffered frame
    // comes back without waiting. Otherwise it waits for more bytes within the remaining time and
    // feeds them to the reader.
    for (;;) {
        QCborValue value;
        const auto status = m_reader.next(&value);
        if (status == protocol::FrameReader::Status::Frame)
            return protocol::decodeMessage(value, nullptr);
        // A framing error or an expired deadline ends the wait with no message.
        if (status == protocol::FrameReader::Status::Error || deadline.hasExpired())
            return std::nullopt;
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(int(deadline.remainingTime())))
            return std::nullopt;
        m_reader.feed(m_socket.readAll());
    }
}

bool RawClient::closedByServer(int timeoutMs)
{
    if (m_socket.state() == QAbstractSocket::UnconnectedState)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_socket.state() != QAbstractSocket::UnconnectedState) {
        // The wait is kept at 1 ms or more so it never passes 0 or a negative time. Incoming bytes
        // are discarded, since only the socket's state matters here.
        m_socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        m_socket.readAll();
    }
    return m_socket.state() == QAbstractSocket::UnconnectedState;
}

void RawClient::hello(int version)
{
    // Sends Hello with the given protocol version and asserts that the server answers with
    // HelloReply.
    sendMessage(protocol::Hello{version, {QStringLiteral("ZurI.datas")}, QStringLiteral("raw")});
    const auto reply = next();
    ASSERT_TRUE(reply && std::holds_alternative<protocol::HelloReply>(*reply));
}

std::string engineLabel(const ::testing::TestParamInfo<Engine> &info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

// Slot 0 holds the SQLite server and slot 1 the PostgreSQL server. Once a slot has been tried it
// is never tried again, so a server that failed to start turns every later call for that engine
// into a skip with a reason.
SharedServer *sharedServer(Engine engine, QString *skip)
{
    static std::unique_ptr<SharedServer> servers[2];
    static bool tried[2] = {false, false};
    const int slot = engine == Engine::Postgres ? 1 : 0;
    if (tried[slot]) {
        if (!servers[slot])
            *skip = QStringLiteral("the %1 server did not start").arg(slot ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"));
        return servers[slot].get();
    }
    tried[slot] = true;
    // Without QV_TEST_PG the PostgreSQL engine is skipped on the first call, before any folder is
    // made.
    if (engine == Engine::Postgres && qEnvironmentVariableIsEmpty("QV_TEST_PG")) {
        *skip = QStringLiteral("QV_TEST_PG is not set");
        return nullptr;
    }
    auto server = std::make_unique<SharedServer>();
    if (!server->folder.isValid())
        return nullptr;
    if (engine == Engine::Postgres) {
        server->pg = std::make_unique<PgAccountSet>();
        if (!server->pg->available())
            return nullptr;
        // Written before the server starts, so it opens the PostgreSQL account set instead of the
        // file databases.
        server->folder.writeIni(QStringLiteral("[Server]\nDatabase=postgres\n") + server->pg->iniSection());
    }
    if (!server->process.start(server->folder.path()))
        return nullptr;
    servers[slot] = std::move(server);
    return servers[slot].get();
}

std::unique_ptr<Client> connectedClient(SharedServer &server)
{
    auto client = std::make_unique<Client>();
    // Returns null unless the client both connects and binds to account set 001.
    if (!client->connect(server.port()) || client->connectAct(QStringLiteral("001")) != 0)
        return nullptr;
    return client;
}

int fieldIndex(const QList<protocol::FieldInfo> &fields, const QString &name)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Field names are compared case-insensitively; the result is -1 when no field matches.
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString readText(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace qv::servertest
