/*
 * Measures what going through the server costs, in four workloads, each against a staged database
 * reached either over a protocol::Channel on loopback or directly in this process. fetchWorkload
 * and stockWorkload run the same statement both ways and check that the row counts agree.
 * applyWorkload saves generated documents as one batched request per document, then writes
 * comparable rows with prepared statements. concurrencyWorkload releases many client threads at
 * once, each running a fixed mix of calls. Every timing lands in a Timings sample list, and the
 * server's processor time comes from before-and-after readings of its process.
 */
#include "Workloads.h"

#include "db/ConnectionFactory.h"
#include "protocol/Channel.h"
#include "schema/Ddl.h"
#include "sql/runner/SqlRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>
#include <ctime>

namespace qv::bench {

namespace {

// Rows asked for per packet, both in server Open/Fetch calls and in the in-process cursor fetch.
constexpr int kPacket = 2000;
// Ten minutes, so a slow workload on a large stage waits rather than times out.
constexpr int kTimeoutMs = 600000;

const QString kFetchStatement = QStringLiteral(
    "select ID, RQ, BillType, DJBH, HPID, CKID, SL, DJ from Inv_ItemList where ID <= 100000 order by ID");

// Converts the timer's nanoseconds to fractional milliseconds, keeping sub-millisecond detail that
// elapsed() would round away.
double ms(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1.0e6;
}

// Processor time of the calling thread, in ms.
double threadCpuMs()
{
    // CLOCK_THREAD_CPUTIME_ID counts only this thread, so other client threads in the bench
    // process do not inflate the client figure.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1.0e6;
}

// Connects and runs ConnectAct on account set 001; fills *error and returns false if the socket
// fails, the reply fails, or the reply's value is not 0.
bool connectClient(protocol::Channel &channel, quint16 port, QString *error)
{
    if (!channel.connectTo(QStringLiteral("127.0.0.1"), port,
                           {QStringLiteral("ZurI.datas"), QStringLiteral("ZurI.DatasBb")}, 10000,
                           QStringLiteral("bench"))) {
        *error = channel.lastError().describe();
        return false;
    }
    protocol::ConnectActArgs connect;
    connect.dataBaseName = QStringLiteral("001");
    const auto reply = channel.request(protocol::RemoteObject::Business, connect, kTimeoutMs);
    if (!reply.ok() || reply->value != 0) {
        *error = QStringLiteral("ConnectAct failed: ") + reply.error.describe();
        return false;
    }
    return true;
}

// Picks the same database the server uses, so the in-process runs read and write the same data.
db::ConnectionDescriptor rawDescriptor(Stage &stage, bool postgres)
{
    return postgres ? db::ConnectionDescriptor::postgres(stage.pgConninfo())
                    : db::ConnectionDescriptor::sqlite(stage.sqlitePath());
}

// Opens the statement for the first packet, then follows its cursor with Fetch calls until a reply
// says endOfData. Returns the total row count, or -1 with *error set on the first failed request.
qint64 fetchThroughServer(protocol::Channel &channel, QString *error)
{
    protocol::OpenArgs open;
    open.dataset = QStringLiteral("pTmp");
    open.statement = kFetchStatement;
    open.packetSize = kPacket;
    const auto first = channel.request(protocol::RemoteObject::Business, open, kTimeoutMs);
    if (!first.ok()) {
        *error = first.error.describe();
        return -1;
    }
    // The Open reply already carries rows, so they count before any Fetch.
    qint64 rows = first->rows.size();
    bool end = first->endOfData;
    while (!end) {
        const auto more = channel.request(protocol::RemoteObject::Business, protocol::FetchArgs{first->cursor, kPacket},
                                          kTimeoutMs);
        if (!more.ok()) {
            *error = more.error.describe();
            return -1;
        }
        rows += more->rows.size();
        end = more->endOfData;
    }
    return rows;
}

// Reads the same statement through SqlRunner in packets of kPacket, returning the row count or -1
// with *error set.
qint64 fetchInProcess(sql::SqlRunner &runner, QString *error)
{
    sql::RunError runError;
    auto cursor = runner.openCursor(kFetchStatement, &runError);
    if (!cursor) {
        *error = runError.text();
        return -1;
    }
    qint64 rows = 0;
    while (!cursor->atEnd()) {
        QList<db::Row> packet;
        if (!cursor->fetch(kPacket, packet, &runError)) {
            *error = runError.text();
            return -1;
        }
        // Stops on an empty packet even if atEnd() is still false, so the loop cannot spin.
        if (packet.isEmpty())
            break;
        rows += packet.size();
    }
    return rows;
}

// One document: 20 lines into LL and the header into LLZB.
struct Document {
    protocol::ChangePacket lines;
    protocol::ChangePacket header;
};

// Builds 20 lines and one header for document id. The warehouse is drawn once, so every line
// shares it. Each line's SL is 1 to 20 and its DJ is 1.0 to 100.9 in steps of 0.1. JE in the
// header is the sum of SL*DJ over the lines. Each Row lists its values in the same order as its
// packet's fields.
Document makeDocument(qint64 id, const QString &number, QRandomGenerator &random, int items, int warehouses)
{
    Document d;
    const QDateTime date(QDate(2024, 1, 15), QTime());
    d.lines.fields = QStringList{QStringLiteral("RECID"), QStringLiteral("ZBID"), QStringLiteral("HH"),
                                 QStringLiteral("RQ"), QStringLiteral("HPID"), QStringLiteral("SL"),
                                 QStringLiteral("DJ"), QStringLiteral("DJBH"), QStringLiteral("CKID")};
    const qint64 warehouse = kFirstWarehouse + random.bounded(warehouses);
    double total = 0;
    for (int line = 1; line <= 20; ++line) {
        const double sl = 1 + random.bounded(20);
        const double dj = 1 + random.bounded(1000) / 10.0;
        total += sl * dj;
        // RECID is "<id>-<line>", e.g. "2024010001-3", so it is unique per line as long as
        // document ids are unique.
        d.lines.inserted << protocol::Row{QStringLiteral("%1-%2").arg(id).arg(line), id, qint64(line), date,
                                          kFirstItem + random.bounded(items), sl, dj, number, warehouse};
    }
    d.header.fields = QStringList{QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"), QStringLiteral("JE"),
                                  QStringLiteral("CZY"), QStringLiteral("uFlag"), QStringLiteral("CKID")};
    d.header.inserted << protocol::Row{id, number, date, total, QStringLiteral("SYS"), qint64(0), warehouse};
    return d;
}

// The same rows written with prepared statements in one transaction.
bool applyRaw(db::Connection &connection, const Document &d, QString *error)
{
    // Table and column names are mapped to the engine's spelling before the INSERT text is built.
    const auto engine = connection.traits().engine == db::Engine::Postgres ? schema::DdlEngine::Postgres
                                                                          : schema::DdlEngine::Sqlite;
    const auto insert = [&](const QString &table, const protocol::ChangePacket &packet) {
        QStringList names;
        QStringList markers;
        for (qsizetype i = 0; i < packet.fields.size(); ++i) {
            names << schema::engineName(packet.fields[i], engine);
            // Parameter markers are numbered from 1, in field order, matching how bindAll binds
            // each row.
            markers << connection.traits().parameter(int(i + 1));
        }
        auto statement = connection.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(schema::engineName(table, engine), names.join(u','), markers.join(u',')));
        if (!statement)
            return false;
        for (const protocol::Row &row : packet.inserted) {
            if (!statement->bindAll(row) || !statement->execute())
                return false;
        }
        return true;
    };
    db::TransactionGuard transaction(connection);
    // Lines go in before the header, and both go into one transaction; any failure leaves the
    // commit unreached and reports the connection's last error.
    if (!insert(QStringLiteral("LL"), d.lines) || !insert(QStringLiteral("LLZB"), d.header) || !transaction.commit()) {
        *error = connection.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// Nearest-rank style: index = floor(p/100 * count), clamped to the last sample. With 10 samples,
// p=50 gives index 5 (the sixth smallest) and p=100 gives 10, clamped to 9. No samples gives 0.
double Timings::percentile(double p) const
{
    if (samples.isEmpty())
        return 0;
    // Sorts a copy, so the stored samples keep their recorded order.
    QList<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype at = std::min<qsizetype>(sorted.size() - 1, qsizetype(p / 100.0 * double(sorted.size())));
    return sorted[at];
}

double Timings::total() const
{
    double sum = 0;
    for (double s : samples)
        sum += s;
    return sum;
}

// Times runs full fetches through the server, then the same number in process, with memory and
// processor-time figures for each side. result.rows keeps the last server count, and each
// in-process run must match it.
FetchResult fetchWorkload(Stage &stage, bool postgres, int runs, QString *error)
{
    FetchResult result;
    protocol::Channel channel;
    if (!connectClient(channel, stage.port(), error))
        return result;
    QString failure;
    // The warm-up result is ignored; only the timed runs can fail the workload.
    fetchThroughServer(channel, &failure); // warm the caches once
    // Memory is read after the warm-up, so the base already includes whatever the first fetch left
    // cached.
    result.serverBaseMiB = residentMiB(stage.serverPid());
    resetPeak(stage.serverPid());
    const double serverCpuBefore = cpuMs(stage.serverPid());
    const double clientCpuBefore = threadCpuMs();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result.rows = fetchThroughServer(channel, &failure);
        result.server.samples << ms(timer);
        if (result.rows < 0) {
            *error = failure;
            return result;
        }
    }
    // Processor time is averaged per run, for the server process and for this client thread.
    result.serverCpuMs = (cpuMs(stage.serverPid()) - serverCpuBefore) / runs;
    result.clientCpuMs = (threadCpuMs() - clientCpuBefore) / runs;
    result.serverPeakMiB = peakResidentMiB(stage.serverPid());

    sql::Translator translator(sql::Catalog::fromSchema(schema::Schema::builtIn(), schema::Database::Business));
    sql::RunError openError;
    auto runner = sql::SqlRunner::open(rawDescriptor(stage, postgres), translator, &openError);
    if (!runner) {
        *error = openError.text();
        return result;
    }
    // Warm-up for the in-process side as well, before its memory baseline is taken.
    fetchInProcess(*runner, &failure);
    resetPeak(QCoreApplication::applicationPid());
    const double before = residentMiB(QCoreApplication::applicationPid());
    const double rawCpuBefore = threadCpuMs();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (fetchInProcess(*runner, &failure) != result.rows) {
            *error = QStringLiteral("in-process fetch: ") + failure;
            return result;
        }
        result.raw.samples << ms(timer);
    }
    result.rawCpuMs = (threadCpuMs() - rawCpuBefore) / runs;
    // The peak is taken relative to the resident size before the runs, so it shows what the
    // fetches added to this process.
    result.rawPeakMiB = peakResidentMiB(QCoreApplication::applicationPid()) - before;
    return result;
}

// Saves documents through the server, then the same number directly. Server failures are counted
// and the loop goes on, keeping only the first error. The first direct failure ends the workload.
ApplyResult applyWorkload(Stage &stage, bool postgres, int documents, QString *error)
{
    ApplyResult result;
    result.documents = documents;
    protocol::Channel channel;
    if (!connectClient(channel, stage.port(), error))
        return result;
    // A fixed seed makes the generated documents the same from run to run.
    QRandomGenerator random(7);
    const int items = stage.shape().items;
    const int warehouses = stage.shape().warehouses;
    QElapsedTimer total;
    const double cpuBefore = cpuMs(stage.serverPid());
    total.start();
    for (int d = 0; d < documents; ++d) {
        // Id and number come from d. For d=0, id is 2024010001, id % 1000000 is 10001, and the
        // number is "LL2024010001".
        const qint64 id = 2024010000 + d + 1;
        const Document doc = makeDocument(id, QStringLiteral("LL2024%1").arg(id % 1000000, 6, 10, QLatin1Char('0')),
                                          random, items, warehouses);
        protocol::BatchArgs batch;
        // Both packets travel in one batch, so each sample is one round trip per document.
        batch.items << protocol::ApplyUpdatesArgs{QStringLiteral("pLl"), doc.lines}
                    << protocol::ApplyUpdatesArgs{QStringLiteral("pLlzb"), doc.header};
        QElapsedTimer timer;
        timer.start();
        const auto reply = channel.request(protocol::RemoteObject::Business, batch, kTimeoutMs);
        result.serverPerDocument.samples << ms(timer);
        if (!reply.ok() || !reply->ok) {
            // Only the first failure's text is kept; later failures just raise the count.
            if (result.failures++ == 0)
                *error = reply.ok() ? reply->error.describe() : reply.error.describe();
        }
    }
    result.serverTotalMs = ms(total);
    result.serverCpuMs = cpuMs(stage.serverPid()) - cpuBefore;

    db::Error openError;
    auto connection = db::openConnection(rawDescriptor(stage, postgres), &openError);
    if (!connection) {
        *error = openError.text();
        return result;
    }
    total.restart();
    for (int d = 0; d < documents; ++d) {
        // The 2025 id range keeps these rows apart from the 2024 rows the server pass already
        // wrote. The generator carries on from the server pass, so these documents differ from
        // those but stay deterministic.
        const qint64 id = 2025010000 + d + 1;
        const Document doc = makeDocument(id, QStringLiteral("LL2025%1").arg(id % 1000000, 6, 10, QLatin1Char('0')),
                                          random, items, warehouses);
        QElapsedTimer timer;
        timer.start();
        QString failure;
        if (!applyRaw(*connection, doc, &failure)) {
            *error = QStringLiteral("raw apply: ") + failure;
            return result;
        }
        result.rawPerDocument.samples << ms(timer);
    }
    result.rawTotalMs = ms(total);
    return result;
}

// Alternates one server call and one in-process run of the same grouped query per round, so load
// changes fall on both alike. It stops when either fails or their row counts differ.
StockResult stockWorkload(Stage &stage, bool postgres, int runs, QString *error)
{
    StockResult result;
    protocol::Channel channel;
    if (!connectClient(channel, stage.port(), error))
        return result;
    // The same text the client's stockQtyOfItems sends for a whole warehouse;
    // the end of 2023-12-31 as a day number.
    const QString statement = QStringLiteral("select hpid, sum(flag*sl) as qty From Inv_ItemList  where RQ <= "
                                             "45291.9999884259 and CKID = %1 group by hpid")
                                  .arg(kFirstWarehouse + 7);
    const auto throughServer = [&]() -> qint64 {
        protocol::OpenArgs open;
        open.dataset = QStringLiteral("pTmp");
        open.statement = statement;
        // No packet limit is set, so the reply's rows are the whole result the count is taken
        // from.
        open.packetSize = -1;
        const auto reply = channel.request(protocol::RemoteObject::Business, open, kTimeoutMs);
        if (!reply.ok()) {
            *error = reply.error.describe();
            return -1;
        }
        return reply->rows.size();
    };
    sql::Translator translator(sql::Catalog::fromSchema(schema::Schema::builtIn(), schema::Database::Business));
    sql::RunError openError;
    auto runner = sql::SqlRunner::open(rawDescriptor(stage, postgres), translator, &openError);
    if (!runner) {
        *error = openError.text();
        return result;
    }
    const auto inProcess = [&]() -> qint64 {
        sql::RunError runError;
        const auto rows = runner->run(statement, &runError);
        if (!rows) {
            *error = runError.text();
            return -1;
        }
        return rows->rows.size();
    };
    // Results ignored; these runs only warm both paths.
    throughServer(); // warm both once
    inProcess();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        result.items = throughServer();
        result.server.samples << ms(timer);
        timer.restart();
        const qint64 raw = inProcess();
        result.raw.samples << ms(timer);
        if (result.items < 0 || raw != result.items) {
            // A message already set by a failing lambda is kept over the generic count mismatch.
            if (error->isEmpty())
                *error = QStringLiteral("the server read %1 items, in-process %2").arg(result.items).arg(raw);
            return result;
        }
    }
    return result;
}

// Starts clients threads that each connect and then run a fixed mix of calls. wallMs covers the
// span from their release until the last one finishes.
ConcurrencyResult concurrencyWorkload(Stage &stage, int clients, QString *error)
{
    ConcurrencyResult result;
    result.clients = clients;
    QMutex mutex;
    // Counts clients plus the main thread, so no client starts until the main thread arrives and
    // starts the wall clock.
    std::barrier start(clients + 1);
    std::vector<std::thread> threads;
    const int items = stage.shape().items;
    const int warehouses = stage.shape().warehouses;
    const quint16 port = stage.port();
    // Every call goes into the overall samples and into its step's samples, under one mutex shared
    // by all threads.
    const auto record = [&](const QString &step, double sample, const QString &failure) {
        QMutexLocker lock(&mutex);
        result.calls.samples << sample;
        result.byStep[step].samples << sample;
        ++result.callCount;
        if (!failure.isEmpty() && result.failures++ == 0)
            result.firstFailure = failure;
    };
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            // Each client gets its own seed, so clients look up different items but each run
            // repeats the same sequence.
            QRandomGenerator random(quint32(1000 + c));
            protocol::Channel channel;
            start.arrive_and_wait();
            QElapsedTimer timer;
            timer.start();
            QString failure;
            const bool connected = connectClient(channel, port, &failure);
            // Connection time counts as a step even when it fails; a failed client stops there.
            record(QStringLiteral("connect + ConnectAct"), ms(timer), connected ? QString() : failure);
            if (!connected)
                return;
            const auto call = [&](const protocol::Arguments &arguments) {
                QElapsedTimer t;
                t.start();
                const protocol::Result r = channel.call(protocol::RemoteObject::Business, arguments, kTimeoutMs);
                record(protocol::operationName(protocol::operationOf(arguments)), ms(t),
                       r.ok ? QString() : r.error.describe());
                return r;
            };
            protocol::OpenArgs open;
            open.dataset = QStringLiteral("pHp");
            open.packetSize = kPacket;
            const protocol::Result opened = call(open);
            if (opened.ok) {
                // The cursor is closed only when Open returned one, so the server does not keep it
                // open.
                if (const auto reply = protocol::decodeReply<protocol::OpenReply>(opened); reply && reply->cursor)
                    call(protocol::CloseCursorArgs{reply->cursor});
            }
            for (int l = 0; l < 20; ++l) {
                protocol::OpenArgs lookup;
                lookup.dataset = QStringLiteral("pTmp");
                lookup.packetSize = -1;
                lookup.statement = QStringLiteral("select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =%1"
                                                  " and RQ <= 44926.9999884259 and CKID = %2")
                                       .arg(kFirstItem + random.bounded(items))
                                       .arg(kFirstWarehouse + random.bounded(warehouses));
                call(lookup);
            }
            // Blocks of 100 per client keep document ids apart between clients.
            const qint64 id = 2026000000 + qint64(c) * 100;
            protocol::ApplyUpdatesArgs apply;
            apply.dataset = QStringLiteral("pLl");
            apply.packet = makeDocument(id, QStringLiteral("LL2026%1").arg(id % 1000000, 6, 10, QLatin1Char('0')),
                                        random, items, warehouses)
                               .lines;
            const protocol::Result saved = call(apply);
            if (saved.ok) {
                const auto reply = protocol::decodeReply<protocol::ApplyUpdatesReply>(saved);
                // A call that succeeds but whose packet was not committed, or that reports errors,
                // adds an extra record with sample 0 and a failure. That record also raises
                // callCount.
                if (!reply || !reply->committed || reply->errorCount > 0)
                    record(QStringLiteral("ApplyUpdates"), 0, QStringLiteral("change packet not saved"));
            }
        });
    }
    QElapsedTimer wall;
    start.arrive_and_wait();
    wall.start();
    for (std::thread &t : threads)
        t.join();
    result.wallMs = ms(wall);
    // Only the first failure's text is returned; result.failures holds the count.
    if (result.failures > 0)
        *error = result.firstFailure;
    return result;
}

} // namespace qv::bench
