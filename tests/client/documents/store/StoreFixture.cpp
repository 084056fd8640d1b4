/*
 * Runs one server program per engine for the whole test program and gives each test a TData of its
 * own, logged in. engineServer starts a server on first use and caches either the running process
 * or the reason it could not run. SetUp turns a reason beginning with FAILED: into a failure and
 * any other reason into a skip, then connects through connectAnother. The query helpers go through
 * the test's TData, and rows renders each cell with cellText so tests compare plain strings.
 */
#include "StoreFixture.h"

#include "client/core/net/UserLogin.h"
#include "db/Connection.h"
#include "db/ConnectionFactory.h"
#include "tests/server/ServerHarness.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <csignal>
#include <thread>

namespace qv::client::test {

namespace {

// The cached outcome for one engine. skip stays empty while the server runs, and tried keeps a
// failed start from being tried again by each later test.
struct EngineServer {
    std::unique_ptr<servertest::PgAccountSet> pg;
    std::unique_ptr<ServerProcess> process;
    QString skip;
    bool tried = false;
};

EngineServer &engineServer(StoreEngine engine)
{
    // Slot 0 is SQLite and slot 1 is PostgreSQL. The statics live until the program ends, so one
    // server serves every test of its engine.
    static EngineServer servers[2];
    EngineServer &s = servers[engine == StoreEngine::Postgres ? 1 : 0];
    if (s.tried)
        return s;
    s.tried = true;
    ensureApplication();
    // The process object exists before any early return, so server() can dereference it even for
    // an engine that is skipped.
    s.process = std::make_unique<ServerProcess>();
    if (engine == StoreEngine::Postgres) {
        // An unset QV_TEST_PG is an ordinary skip. A set variable with no usable account set is
        // reported as FAILED.
        if (qEnvironmentVariableIsEmpty("QV_TEST_PG")) {
            s.skip = QStringLiteral("QV_TEST_PG is not set");
            return s;
        }
        s.pg = std::make_unique<servertest::PgAccountSet>();
        if (!s.pg->available()) {
            s.skip = QStringLiteral("FAILED: no PostgreSQL account set");
            return s;
        }
        s.process->setServerIni(QStringLiteral("[Server]\nDatabase=postgres\n") + s.pg->iniSection());
    }
    // The process's own skip reason, when it gives one, wins over its error; the error is reported
    // as a failure.
    if (!s.process->start())
        s.skip = s.process->skipReason().isEmpty() ? QStringLiteral("FAILED: ") + s.process->error()
                                                   : s.process->skipReason();
    return s;
}

// The server program's process, found by the program folder it was given.
qint64 serverPid(const QString &folder)
{
    // Only numeric /proc entries are processes, and entries that cannot be opened are passed over.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // cmdline holds the arguments separated by NUL bytes. A match needs a program name ending
        // in QvServer and the folder as one whole argument. 0 is returned when nothing matches.
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (!args.isEmpty() && args.first().endsWith("QvServer") && args.contains(folder.toLocal8Bit()))
            return pid;
    }
    return 0;
}

QString cellText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("-");
    switch (v.typeId()) {
    case QMetaType::Double:
        // Twelve significant digits hide binary rounding beyond that point, so a computed amount
        // prints in its short form and 25.0 prints as 25.
        return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        // Leading and trailing spaces are dropped, so text stored with padding compares equal to
        // the expected string.
        return v.toString().trimmed();
    }
}

} // namespace

std::string storeEngineName(const ::testing::TestParamInfo<StoreEngine> &info)
{
    return info.param == StoreEngine::Postgres ? "Postgres" : "Sqlite";
}

void StoreTest::SetUp()
{
    EngineServer &s = engineServer(GetParam());
    // FAIL() and GTEST_SKIP() both return from SetUp, so no connection is made and the test body
    // does not run.
    if (!s.skip.isEmpty()) {
        if (s.skip.startsWith(QStringLiteral("FAILED: ")))
            FAIL() << s.skip.toStdString();
        GTEST_SKIP() << s.skip.toStdString();
    }
    // If this assertion fails, SetUp ends with a fatal failure and the test body is not run.
    m_data = connectAnother();
    ASSERT_TRUE(m_data);
}

void StoreTest::TearDown()
{
    // Releases the test's TData before the next test's SetUp connects again.
    m_data.reset();
}

ServerProcess &StoreTest::server()
{
    return *engineServer(GetParam()).process;
}

std::unique_ptr<TData> StoreTest::connectAnother()
{
    auto data = std::make_unique<TData>();
    // Three steps in order: reach the server's address, bind account set 001 (which must answer
    // 0), and log in as SYS with an empty password. Any failure is recorded and gives nullptr.
    if (!data->connectToServer(server().address())) {
        ADD_FAILURE() << data->lastError().toStdString();
        return nullptr;
    }
    const auto bound = data->connectAct(QStringLiteral("001"));
    if (!bound || bound.value != 0) {
        ADD_FAILURE() << "ConnectAct 001: " << bound.error.toStdString();
        return nullptr;
    }
    const auto login = logIn(data->cn(), QStringLiteral("SYS"), QString());
    if (!login.ok() || !login->loggedIn()) {
        ADD_FAILURE() << "Login SYS failed";
        return nullptr;
    }
    return data;
}

bool StoreTest::restartAfterKill(int killAfterMs, const std::function<void()> &whileRunning)
{
    // Returns false without killing anything when no QvServer process for this program folder is
    // found.
    const qint64 pid = serverPid(server().programFolder());
    if (pid <= 0)
        return false;
    // The kill comes from a second thread so that it can land while whileRunning is in the middle
    // of its work. If whileRunning finishes sooner, join still waits out the delay and the kill.
    std::thread killer([pid, killAfterMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
        ::kill(pid_t(pid), SIGKILL);
    });
    whileRunning();
    killer.join();
    server().kill(); // reaps the process
    // The restart uses the same data, and its success is the return value.
    return server().start();
}

std::unique_ptr<db::Connection> StoreTest::directConnection()
{
    EngineServer &s = engineServer(GetParam());
    // Goes to PostgreSQL with the account set's conninfo when one was made, otherwise to the
    // server's SQLite file.
    if (s.pg)
        return db::openConnection(db::ConnectionDescriptor::postgres(s.pg->conninfo()));
    return db::openConnection(db::ConnectionDescriptor::sqlite(server().accountDatabase()));
}

void StoreTest::exec(const QString &sql)
{
    exec(*m_data, sql);
}

void StoreTest::exec(TData &data, const QString &sql)
{
    // A failed ASSERT here returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(data.tryExecSql(sql)) << sql.toStdString() << "\n" << data.lastError().toStdString();
}

QVariant StoreTest::value(const QString &sql)
{
    const auto v = m_data->queryValue(sql);
    // A failure is recorded, and whatever value came back is still returned.
    EXPECT_TRUE(v.ok()) << sql.toStdString() << "\n" << v.error.toStdString();
    return v.value;
}

QStringList StoreTest::rows(const QString &sql)
{
    const auto read = m_data->selectRows(sql);
    EXPECT_TRUE(read.ok()) << sql.toStdString() << "\n" << read.error.toStdString();
    QStringList out;
    for (const RowValues &row : read.value) {
        QStringList cells;
        for (const QVariant &v : row)
            cells << cellText(v);
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

} // namespace qv::client::test
