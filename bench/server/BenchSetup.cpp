/*
 * Builds a benchmark stage in a temporary program folder and runs QvServer against it. prepare
 * copies the template databases, runs qvdemo, then fills the SQLite account with generated
 * warehouses, items and ledger rows, either freshly or from a per-shape cache file. When a
 * PostgreSQL conninfo is given, it also creates a database named after the process ID and fills
 * that the same way. fill writes through BlockInserter inside one transaction. startServer must
 * follow prepare, because it writes a QvServer.ini describing the chosen engine and learns the
 * listening port from the server's first line. The /proc readers report memory and CPU for any
 * process ID.
 */
#include "BenchSetup.h"

#include "db/ConnectionFactory.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <cstdio>

namespace qv::bench {

namespace {

QString bin(const QString &program)
{
    // QV_BIN_DIR is fixed at build time, so every tool and template is found beside the built
    // binaries.
    return QStringLiteral(QV_BIN_DIR "/") + program;
}

bool runTool(const QString &program, const QStringList &args, QString *error)
{
    QProcess p;
    p.start(bin(program), args);
    // A tool gets up to 600 000 ms. A timeout or a non-zero exit code yields the program name
    // followed by its standard error.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        *error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

// libpq refuses a statement whose parameter description (four bytes a
// parameter) passes 30 000 bytes, and SQLite finds a numbered parameter by
// walking the list of them, so a block costs the square of its parameters:
// blocks of about 2000 parameters stay well clear of both.
constexpr int kMaxParameters = 2000;

// Inserts rows many at a time: one statement with bound values per block.
class BlockInserter {
public:
    // Rows per block are capped so that rows × columns stays within kMaxParameters. For example,
    // 11 ledger columns with 1000 requested gives 2000 / 11 = 181 rows, and the block always holds
    // at least 1 row.
    BlockInserter(db::Connection &connection, const QString &table, const QStringList &columns, int rowsPerBlock)
        : m_connection(connection), m_table(table), m_columns(columns),
          m_rowsPerBlock(std::max(1, std::min(rowsPerBlock, kMaxParameters / int(columns.size()))))
    {
    }
    bool add(const db::Row &row, QString *error)
    {
        m_values.append(row);
        // The row's values are queued behind the earlier pending rows. A statement is sent only
        // when the block fills, and callers must call flush afterward for the remainder.
        return ++m_pending < m_rowsPerBlock || flush(error);
    }
    bool flush(QString *error)
    {
        // Markers are numbered on through every tuple; for example 2 rows × 2 columns give
        // (p1,p2),(p3,p4), with traits.parameter picking the engine's syntax. A new statement is
        // prepared on each flush because the last block may hold fewer rows. On failure the
        // pending values are kept.
        if (m_pending == 0)
            return true;
        const db::EngineTraits &traits = m_connection.traits();
        QStringList tuples;
        int n = 0;
        for (int r = 0; r < m_pending; ++r) {
            QStringList markers;
            for (qsizetype c = 0; c < m_columns.size(); ++c)
                markers << traits.parameter(++n);
            tuples << QLatin1Char('(') + markers.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                .arg(m_table, m_columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
        auto statement = m_connection.prepare(sql);
        if (!statement || !statement->bindAll(m_values) || !statement->execute()) {
            *error = statement ? statement->lastError().text() : m_connection.lastError().text();
            return false;
        }
        m_values.clear();
        m_pending = 0;
        return true;
    }

private:
    db::Connection &m_connection;
    QString m_table;
    QStringList m_columns;
    int m_rowsPerBlock;
    int m_pending = 0;
    db::Row m_values;
};

// Finds the line that starts with key, for example "VmRSS:   20480 kB", and returns the first
// number after it (20480). A missing file or key gives 0.
qint64 statusValue(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

double residentMiB(qint64 pid)
{
    // The kB figures are divided by 1024, so 20480 kB gives 20.0 MiB.
    return statusValue(pid, "VmRSS:") / 1024.0;
}

double peakResidentMiB(qint64 pid)
{
    // This is the peak that resetPeak clears.
    return statusValue(pid, "VmHWM:") / 1024.0;
}

double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The fields after the command name (which may hold spaces): utime and
    // stime are the 12th and 13th of them, in clock ticks.
    const QByteArray line = stat.readAll();
    // lastIndexOf skips past a command name that may itself contain ')' or spaces, and +2 steps
    // over ") ". Indices 11 and 12 of what remains are utime and stime. For example, 250 ticks at
    // 100 ticks per second give 2500 ms.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / ticks;
}

void resetPeak(qint64 pid)
{
    QFile clear(QStringLiteral("/proc/%1/clear_refs").arg(pid));
    // Failing to open clear_refs is ignored, so peakResidentMiB then keeps reporting the older
    // peak.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

Stage::~Stage()
{
    // The server is stopped first, so its own sessions end before the PostgreSQL database is
    // dropped; FORCE also disconnects any sessions that remain.
    stopServer();
    if (hasPostgres()) {
        auto admin = db::openConnection(db::ConnectionDescriptor::postgres(m_pgServer));
        if (admin)
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
    }
}

QString Stage::sqlitePath() const
{
    return m_dir.filePath(QStringLiteral("data/001/QvData.mdb"));
}

QString Stage::pgConninfo() const
{
    // m_pgServer holds the server part of the conninfo, and the stage's own database name is
    // appended to it.
    return m_pgServer + QStringLiteral(" dbname=") + m_pgDatabase;
}

bool Stage::fill(db::Connection &connection, QString *error)
{
    // A fixed seed produces the same data on every call. All three tables are written inside this
    // single transaction.
    QRandomGenerator random(20240115);
    db::TransactionGuard transaction(connection);
    BlockInserter warehouses(connection, QStringLiteral("CK"), {QStringLiteral("ID"), QStringLiteral("MC")}, 100);
    for (int w = 0; w < m_shape.warehouses; ++w) {
        if (!warehouses.add({kFirstWarehouse + w, QStringLiteral("仓库%1").arg(w + 1)}, error))
            return false;
    }
    BlockInserter items(connection, QStringLiteral("HP"),
                        {QStringLiteral("ID"), QStringLiteral("BH"), QStringLiteral("PM"), QStringLiteral("GG"),
                         QStringLiteral("DW"), QStringLiteral("JJ"), QStringLiteral("HPLBID"), QStringLiteral("ZT")},
                        500);
    for (int i = 0; i < m_shape.items; ++i) {
        // Item i gets ID kFirstItem + i and BH "H" plus i + 1 padded to six digits, for example
        // "H000001". JJ cycles from 1 to 50, HPLBID is 2 and ZT is false.
        if (!items.add({kFirstItem + i, QStringLiteral("H%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                        QStringLiteral("物品%1").arg(i + 1), QStringLiteral("规格%1").arg(i % 37),
                        QStringLiteral("个"), double(1 + i % 50), qint64(2), false},
                       error))
            return false;
    }
    BlockInserter ledger(connection, QStringLiteral("Inv_ItemList"),
                         {QStringLiteral("RQ"), QStringLiteral("BillType"), QStringLiteral("Flag"),
                          QStringLiteral("DJBH"), QStringLiteral("HPID"), QStringLiteral("HH"), QStringLiteral("SL"),
                          QStringLiteral("DJ"), QStringLiteral("CBDJ"), QStringLiteral("JE"), QStringLiteral("CKID")},
                         1000);
    const QDate first(2021, 1, 1);
    // days counts the real calendar days in shape.years; for example 3 years from 2021 gives 1095.
    const int days = int(first.daysTo(first.addYears(m_shape.years)));
    for (int r = 0; r < m_shape.ledgerRows; ++r) {
        // Rows are spread evenly in order, and the product is computed in 64 bits. For example, 1
        // 095 000 rows over 1095 days gives 1000 rows a day.
        const int day = int(qint64(r) * days / m_shape.ledgerRows);
        // About two rows in three are 'CS' with Flag 1; the rest are 'LL' with Flag -1.
        const bool receipt = random.bounded(3) != 0;
        const double sl = 1 + random.bounded(100);
        const double dj = 1 + random.bounded(5000) / 100.0;
        const QDate date = first.addDays(day);
        // DJBH is the type, yyyyMM and r % 10000 padded to four digits, so numbers repeat across
        // rows. For example, receipt row 12345 in June 2021 gives "CS2021062345".
        if (!ledger.add({QDateTime(date, QTime()), receipt ? QStringLiteral("CS") : QStringLiteral("LL"),
                         qint64(receipt ? 1 : -1),
                         (receipt ? QStringLiteral("CS") : QStringLiteral("LL")) + date.toString(QStringLiteral("yyyyMM"))
                             + QStringLiteral("%1").arg(r % 10000, 4, 10, QLatin1Char('0')),
                         kFirstItem + random.bounded(m_shape.items), qint64(1 + r % 20), sl, dj, dj, sl * dj,
                         kFirstWarehouse + random.bounded(m_shape.warehouses)},
                        error))
            return false;
    }
    // Each table's partial last block is written here, before the commit.
    if (!warehouses.flush(error) || !items.flush(error) || !ledger.flush(error))
        return false;
    if (!transaction.commit()) {
        *error = connection.lastError().text();
        return false;
    }
    return true;
}

bool Stage::prepare(const DataShape &shape, const QString &pgConninfo, QString *error)
{
    m_shape = shape;
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("data/Sample"));
    if (!QFile::copy(bin(QStringLiteral("data/Sample/QvData.mdb")), dir.filePath(QStringLiteral("data/Sample/QvData.mdb")))
        || !QFile::copy(bin(QStringLiteral("data/QvSys.mdb")), dir.filePath(QStringLiteral("data/QvSys.mdb")))) {
        *error = QStringLiteral("cannot copy the template databases");
        return false;
    }
    // The copied templates are made owner-writable so qvdemo and fill can write to them.
    for (const QString &f : {QStringLiteral("data/Sample/QvData.mdb"), QStringLiteral("data/QvSys.mdb")})
        QFile(dir.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!runTool(QStringLiteral("qvdemo"), {m_dir.path(), QStringLiteral("--force")}, error))
        return false;
    // QV_BENCH_CACHE names a folder that keeps the generated SQLite account
    // set between runs, one file per data shape; each run works on a copy.
    const QString cacheFolder = qEnvironmentVariable("QV_BENCH_CACHE");
    // For example, 20 000 items, 20 warehouses, 1 000 000 rows and 3 years give
    // "QvData-20000-20-1000000-3.mdb".
    const QString cacheFile = cacheFolder.isEmpty()
        ? QString()
        : QDir(cacheFolder).filePath(QStringLiteral("QvData-%1-%2-%3-%4.mdb")
                                         .arg(shape.items)
                                         .arg(shape.warehouses)
                                         .arg(shape.ledgerRows)
                                         .arg(shape.years));
    const bool cached = !cacheFile.isEmpty() && QFile::exists(cacheFile);
    if (cached) {
        // Old -wal and -shm files are removed so that SQLite does not replay a stale journal onto
        // the copied file.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(sqlitePath() + suffix);
        if (!QFile::copy(cacheFile, sqlitePath())) {
            *error = QStringLiteral("cannot copy %1").arg(cacheFile);
            return false;
        }
        QFile(sqlitePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    {
        // The connection lives only inside this block, so it is closed before the file is copied
        // into the cache.
        db::Error openError;
        auto sqlite = db::openConnection(db::ConnectionDescriptor::sqlite(sqlitePath()), &openError);
        if (!sqlite) {
            *error = openError.text();
            return false;
        }
        if (!cached) {
            std::fprintf(stderr, "generating %d ledger rows in SQLite...\n", shape.ledgerRows);
            if (!fill(*sqlite, error))
                return false;
            sqlite->exec(QStringLiteral("ANALYZE"));
        }
    }
    if (!cached && !cacheFile.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the old cache file is removed first.
        // The cache is written only after a fresh fill.
        QFile::remove(cacheFile);
        QFile::copy(sqlitePath(), cacheFile);
    }
    // An empty conninfo leaves the stage on SQLite alone.
    if (pgConninfo.isEmpty())
        return true;
    m_pgServer = pgConninfo;
    auto admin = db::openConnection(db::ConnectionDescriptor::postgres(m_pgServer));
    if (!admin) {
        *error = QStringLiteral("PostgreSQL does not connect");
        return false;
    }
    // The database name includes the process ID, so separate runs use separate databases. Any
    // leftover database with the same name is dropped first.
    m_pgDatabase = QStringLiteral("qv_server_bench_%1").arg(QCoreApplication::applicationPid());
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
    if (!admin->exec(QStringLiteral("CREATE DATABASE ") + m_pgDatabase)) {
        *error = admin->lastError().text();
        m_pgDatabase.clear();
        return false;
    }
    // qvtemplate builds the schema and qvdemo the demo data in the new database, before fill adds
    // the generated rows.
    if (!runTool(QStringLiteral("qvtemplate"), {QStringLiteral("--pg"), this->pgConninfo()}, error)
        || !runTool(QStringLiteral("qvdemo"), {QStringLiteral("--pg"), this->pgConninfo()}, error))
        return false;
    auto pg = db::openConnection(db::ConnectionDescriptor::postgres(this->pgConninfo()));
    std::fprintf(stderr, "generating %d ledger rows in PostgreSQL...\n", shape.ledgerRows);
    if (!pg || !fill(*pg, error))
        return false;
    pg->exec(QStringLiteral("ANALYZE"));
    return true;
}

bool Stage::startServer(bool postgres, QString *error)
{
    // Any earlier server is stopped, and the ini is rewritten on each start.
    stopServer();
    QFile ini(m_dir.filePath(QStringLiteral("QvServer.ini")));
    if (!ini.open(QIODevice::WriteOnly)) {
        *error = ini.errorString();
        return false;
    }
    // The workloads measure the calls of a logged-in clerk, not the login.
    ini.write("[Server]\nRequireLogin=0\n");
    if (postgres) {
        // Pulls key=value tokens out of the conninfo; for example "host=db port=5432 user=bench"
        // gives ServerName db:5432. A missing key yields an empty value.
        const auto value = [this](const QString &key) {
            return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(key)).match(m_pgServer).captured(1);
        };
        ini.write(QStringLiteral("Database=postgres\n[Connection]\nServerName=%1:%2\nDatabaseName=%3\nUserId=%4\n")
                      .arg(value(QStringLiteral("host")), value(QStringLiteral("port")), m_pgDatabase,
                           value(QStringLiteral("user")))
                      .toUtf8());
    }
    ini.close();
    // The server's standard error passes straight through, while standard output is read below for
    // the port.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the server choose a free port, which it reports on its first line.
    m_server.start(bin(QStringLiteral("QvServer")),
                   {QStringLiteral("--headless"), QStringLiteral("--program-folder"), m_dir.path(),
                    QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
    if (!m_server.waitForStarted(10000) || !m_server.waitForReadyRead(20000)) {
        *error = QStringLiteral("QvServer did not start");
        return false;
    }
    const QString line = QString::fromUtf8(m_server.readLine());
    const auto match = QRegularExpression(QStringLiteral("listening on [^:]+:(\\d+)")).match(line);
    if (!match.hasMatch()) {
        *error = QStringLiteral("QvServer said: ") + line;
        return false;
    }
    m_port = quint16(match.captured(1).toUInt());
    return true;
}

void Stage::stopServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    ::kill(pid_t(m_server.processId()), SIGTERM);
    if (!m_server.waitForFinished(10000))
        m_server.kill();
}

} // namespace qv::bench
