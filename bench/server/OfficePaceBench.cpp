// Many clients at once against the real QvServer on the grown demo account set
// (BenchSetup): what one client's calls cost while others work beside it.
//   office pace   50 clients, each one call every 100 ms (look-ups, a list
//                 open of 2 000 rows every 10th call, a 20-line save every
//                 20th), against one
//                 client alone at the same pace: p50 and p99 per kind
//   readers and   14 clients looking up every 50 ms and 2 saving a 20-line
//   writers       document every 200 ms, against one reader alone
//   long report   one client's report of about 2 s: how much later another
//                 client's look-up is answered
//   saturation    30 clients calling back to back, against one
// A plain program, run by hand:
//   build/bench/qv_office_bench [--quick] [--pg CONNINFO] [--only NAME]
// --quick runs each part for a few seconds on a smaller ledger.
#include "BenchSetup.h"

#include "protocol/Channel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::bench;

namespace {

// Each request waits up to 120 s for its reply, so the long report's multi-second statement
// finishes instead of being counted as a timeout.
constexpr int kTimeoutMs = 120000;
// Packet size of the list open; openList counts the call as failed when fewer than min(kListRows,
// items) rows come back, so with 2 000 items the whole list must fit in one packet.
constexpr int kListRows = 2000;

// Nanoseconds as a double of milliseconds, so sub-millisecond look-ups keep their fraction.
double msOf(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1.0e6;
}

struct Samples {
    std::vector<double> ms;
    // Nearest rank on a sorted copy: the index is floor(p/100·n), capped at n-1. For 50 samples,
    // p99 gives 49.5 → 49, the largest value, and p50 gives 25, the 26th smallest. An empty set
    // gives 0, which the ratio prints guard against with "lone > 0".
    double percentile(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        const size_t at = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
        return sorted[at];
    }
};

// Samples by call kind, failures with the first message, from many threads.
class Record {
public:
    // Every call counts, failed or not, and failed calls keep their time as a sample. Only the
    // first failure's text is kept. Connect failures arrive here as kind "connect" with 0 ms, so
    // they show up in printKinds too.
    void add(const QString &kind, double ms, const QString &failure = {})
    {
        std::lock_guard lock(m_mutex);
        m_kinds[kind].ms.push_back(ms);
        ++m_calls;
        // The post-increment tests the count before this failure, so the message is set exactly
        // once.
        if (!failure.isEmpty() && m_failures++ == 0)
            m_firstFailure = kind + QStringLiteral(": ") + failure;
    }
    // operator[] on the mutable map inserts an empty Samples for a kind never recorded, so asking
    // for it returns a set whose percentile is 0. The readers take no lock; callers read only
    // after runClients has joined its threads, or, in longReport, from the one thread that adds.
    const Samples &kind(const QString &name) const { return m_kinds[name]; }
    QStringList kinds() const { return m_kinds.keys(); }
    qint64 calls() const { return m_calls; }
    int failures() const { return m_failures; }
    const QString &firstFailure() const { return m_firstFailure; }

private:
    std::mutex m_mutex;
    mutable QMap<QString, Samples> m_kinds;
    qint64 m_calls = 0;
    int m_failures = 0;
    QString m_firstFailure;
};

// One client's connection with the calls of the workloads.
class Clerk {
public:
    // Seeding with 7000 + number gives each client number its own repeatable sequence of items,
    // warehouses and quantities from run to run.
    Clerk(const Stage &stage, int number) : m_stage(stage), m_random(quint32(7000 + number)), m_number(number) {}

    // Two steps must both succeed: the socket connection with a 30 s timeout, then ConnectAct
    // binding database "001", whose reply value must be 0.
    bool connect(QString *error)
    {
        if (!m_channel.connectTo(QStringLiteral("127.0.0.1"), m_stage.port(), {QStringLiteral("ZurI.datas")}, 30000,
                                 QStringLiteral("office bench"))) {
            *error = m_channel.lastError().describe();
            return false;
        }
        protocol::ConnectActArgs bind;
        bind.dataBaseName = QStringLiteral("001");
        const auto reply = m_channel.request(protocol::RemoteObject::Business, bind, kTimeoutMs);
        if (!reply.ok() || reply->value != 0) {
            *error = QStringLiteral("ConnectAct: ") + reply.error.describe();
            return false;
        }
        return true;
    }

    // The stock of one item in one warehouse at a date, as a document line asks it.
    QString lookUp()
    {
        // The item ID is kFirstItem + bounded(items), so 20 000 items give 1001..21000; warehouses
        // run 101..120. kAllRows asks for the whole result in one reply, so no cursor stays open.
        protocol::OpenArgs open;
        open.dataset = QStringLiteral("pTmp");
        open.packetSize = protocol::kAllRows;
        open.statement = QStringLiteral("select sum(flag*sl) as qty From Inv_ItemList  where 1=1  and hpid =%1"
                                        " and RQ <= 44926.9999884259 and CKID = %2")
                             .arg(kFirstItem + m_random.bounded(m_stage.shape().items))
                             .arg(kFirstWarehouse + m_random.bounded(m_stage.shape().warehouses));
        return failureOf(m_channel.call(protocol::RemoteObject::Business, open, kTimeoutMs));
    }

    // The item list's first packet, then its cursor closed.
    QString openList()
    {
        protocol::OpenArgs open;
        open.dataset = QStringLiteral("pHp");
        open.packetSize = kListRows;
        const auto reply = m_channel.request(protocol::RemoteObject::Business, open, kTimeoutMs);
        if (!reply.ok())
            return reply.error.describe();
        if (reply->rows.size() < std::min(kListRows, m_stage.shape().items))
            return QStringLiteral("the list gave %1 rows").arg(reply->rows.size());
        // A cursor in the reply means more rows remain. It is closed inside the timed call, so
        // each list sample includes the close.
        if (reply->cursor)
            return failureOf(m_channel.call(protocol::RemoteObject::Business, protocol::CloseCursorArgs{reply->cursor},
                                            kTimeoutMs));
        return {};
    }

    // A document's 20 lines in one change packet.
    QString save()
    {
        // Within a 32-bit integer: the line table's ZBID is one on PostgreSQL.
        const qint64 id = 1500000000LL + qint64(m_number) * 10000 + ++m_saved;
        protocol::ChangePacket lines;
        // The field order must match the value order of each Row below.
        lines.fields = QStringList{QStringLiteral("RECID"), QStringLiteral("ZBID"), QStringLiteral("HH"),
                                   QStringLiteral("RQ"),    QStringLiteral("HPID"), QStringLiteral("SL"),
                                   QStringLiteral("DJ"),    QStringLiteral("DJBH"), QStringLiteral("CKID")};
        const QDateTime date(QDate(2024, 2, 1), QTime());
        const qint64 warehouse = kFirstWarehouse + m_random.bounded(m_stage.shape().warehouses);
        const QString number = QStringLiteral("BP%1").arg(id);
        for (int line = 1; line <= 20; ++line) {
            // Each line's values, in order: RECID "id-line"; ZBID the document ID; HH 1..20; a
            // fixed date; a random item; quantity 1..20; price 1 + bounded(1000)/10, that is
            // 1.0..100.9; the document number "BP<id>"; and one warehouse for the whole document.
            lines.inserted << protocol::Row{QStringLiteral("%1-%2").arg(id).arg(line), id, qint64(line), date,
                                            kFirstItem + m_random.bounded(m_stage.shape().items),
                                            double(1 + m_random.bounded(20)), 1 + m_random.bounded(1000) / 10.0,
                                            number, warehouse};
        }
        protocol::ApplyUpdatesArgs apply;
        apply.dataset = QStringLiteral("pLl");
        apply.packet = lines;
        const auto reply = m_channel.request(protocol::RemoteObject::Business, apply, kTimeoutMs);
        if (!reply.ok())
            return reply.error.describe();
        // A save counts only when the packet was committed and no row failed.
        if (!reply->committed || reply->errorCount > 0)
            return QStringLiteral("not saved: %1 failed rows").arg(reply->errorCount);
        return {};
    }

    QString run(const QString &statement)
    {
        protocol::OpenArgs open;
        open.dataset = QStringLiteral("pTmp");
        open.packetSize = protocol::kAllRows;
        open.statement = statement;
        return failureOf(m_channel.call(protocol::RemoteObject::Business, open, kTimeoutMs));
    }

private:
    // An empty string means success throughout this file; Record::add treats it as no failure.
    static QString failureOf(const protocol::Result &result)
    {
        return result.ok ? QString() : result.error.describe();
    }

    const Stage &m_stage;
    protocol::Channel m_channel;
    QRandomGenerator m_random;
    int m_number;
    qint64 m_saved = 0;
};

using Step = std::function<void(Clerk &, Record &, int call)>;

// Clients that each run `step` every periodMs (back to back with 0) for the
// given time; each calls on its own connection from a thread of its own.
bool runClients(const Stage &stage, int clients, int firstNumber, int periodMs, int seconds, Record &record,
                const std::function<Step(int client)> &stepOf)
{
    // The barrier holds clients + 1 parties because the calling thread also arrives. Every client
    // therefore starts its timed window only after all have tried to connect, so connecting never
    // falls inside the measurement.
    std::barrier start(clients + 1);
    // Read only after the barrier, which orders it after every increment. One failed connection
    // makes every client return without calling.
    std::atomic<int> notConnected{0};
    std::vector<std::thread> threads;
    // A hard stop 5 s past the requested time, counted from launch, ends a client whose calls
    // overrun the window.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds) + std::chrono::seconds(5);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            Clerk clerk(stage, firstNumber + c);
            QString error;
            if (!clerk.connect(&error)) {
                record.add(QStringLiteral("connect"), 0, error);
                ++notConnected;
            }
            const Step step = stepOf(c);
            start.arrive_and_wait();
            if (notConnected > 0)
                return;
            // Clients start spread over one period, as an office's would.
            auto next = std::chrono::steady_clock::now()
                        + std::chrono::milliseconds(periodMs > 0 ? (periodMs * c) / clients : 0);
            const auto end = next + std::chrono::seconds(seconds);
            // The schedule advances by a fixed period from the start rather than from each call's
            // end. A call that overruns leaves next in the past, so the following calls run back
            // to back until the schedule catches up. The call counter drives the step's mix.
            for (int call = 0; std::chrono::steady_clock::now() < end; ++call) {
                if (periodMs > 0) {
                    std::this_thread::sleep_until(next);
                    next += std::chrono::milliseconds(periodMs);
                }
                step(clerk, record, call);
                if (std::chrono::steady_clock::now() > until)
                    break;
            }
        });
    }
    start.arrive_and_wait();
    for (std::thread &thread : threads)
        thread.join();
    // False when any client failed to connect; the connect failures stay in the record.
    return notConnected == 0;
}

// The sample is wall time, including calls that failed.
void timed(Record &record, const QString &kind, const std::function<QString()> &call)
{
    QElapsedTimer clock;
    clock.start();
    const QString failure = call();
    record.add(kind, msOf(clock), failure);
}

// A look-up most of the time, a list every 10th call, a save every 20th.
Step officeStep()
{
    return [](Clerk &clerk, Record &record, int call) {
        // Calls 19, 39, … save and calls 4, 14, 24, … open the list. Since 19 mod 10 is 9, the two
        // never clash, so every 20 calls hold 1 save, 2 lists and 17 look-ups.
        if (call % 20 == 19)
            timed(record, QStringLiteral("save"), [&] { return clerk.save(); });
        else if (call % 10 == 4)
            timed(record, QStringLiteral("list"), [&] { return clerk.openList(); });
        else
            timed(record, QStringLiteral("look-up"), [&] { return clerk.lookUp(); });
    };
}

void printKinds(const char *title, const Record &record)
{
    std::printf("  %s: %lld calls, %d failed%s%s\n", title, record.calls(), record.failures(),
                record.failures() ? ", first: " : "", qPrintable(record.firstFailure()));
    // Kinds print in the map's sorted key order.
    for (const QString &kind : record.kinds()) {
        const Samples &s = record.kind(kind);
        std::printf("    %-8s n=%-6zu p50 %8.2f ms   p99 %8.2f ms\n", qPrintable(kind), s.ms.size(), s.percentile(50),
                    s.percentile(99));
    }
}

// The lone client runs first, then 50 clients numbered 100..149, so their save IDs never meet. The
// 20x goal is only printed; failures are reported but do not make the part fail.
bool officePace(const Stage &stage, int seconds)
{
    std::printf("office pace: one call every 100 ms per client, %d s\n", seconds);
    Record alone;
    Record office;
    if (!runClients(stage, 1, 0, 100, seconds, alone, [](int) { return officeStep(); })
        || !runClients(stage, 50, 100, 100, seconds, office, [](int) { return officeStep(); }))
        return false;
    printKinds("1 client", alone);
    printKinds("50 clients", office);
    const double lone = alone.kind(QStringLiteral("look-up")).percentile(50);
    // The spread is measured as the loaded p99 against the lone p50.
    const double many = office.kind(QStringLiteral("look-up")).percentile(99);
    std::printf("  look-up p99 with 50 clients / lone look-up p50: %.1fx (goal <= 20x), failed calls: %d\n",
                lone > 0 ? many / lone : 0.0, office.failures());
    return true;
}

bool readersAndWriters(const Stage &stage, int seconds)
{
    std::printf("readers and writers: 14 look-ups every 50 ms, 2 saves every 200 ms, %d s\n", seconds);
    const Step reader = [](Clerk &clerk, Record &record, int) {
        timed(record, QStringLiteral("read"), [&] { return clerk.lookUp(); });
    };
    const Step writer = [](Clerk &clerk, Record &record, int) {
        timed(record, QStringLiteral("write"), [&] { return clerk.save(); });
    };
    Record alone;
    if (!runClients(stage, 1, 200, 50, seconds, alone, [&](int) { return reader; }))
        return false;
    Record readers;
    Record writers;
    // The two writers, numbered 300..301, run from a separate thread alongside the 14 readers
    // (400..413). The function goes on only after both groups have been joined.
    std::thread writing([&] { runClients(stage, 2, 300, 200, seconds, writers, [&](int) { return writer; }); });
    const bool ok = runClients(stage, 14, 400, 50, seconds, readers, [&](int) { return reader; });
    writing.join();
    if (!ok)
        return false;
    printKinds("1 reader alone", alone);
    printKinds("14 readers", readers);
    printKinds("2 writers", writers);
    // Unlike officePace, this compares p99 with p99.
    const double lone = alone.kind(QStringLiteral("read")).percentile(99);
    const double shared = readers.kind(QStringLiteral("read")).percentile(99);
    std::printf("  reader p99 / lone reader p99: %.2fx (goal <= 2x); failed calls: %d reads, %d writes\n",
                lone > 0 ? shared / lone : 0.0, readers.failures(), writers.failures());
    return true;
}

bool longReport(const Stage &stage)
{
    // Every ledger row against every warehouse: a report that takes a while
    // on the full ledger.
    const QString report = QStringLiteral("select count(*) from Inv_ItemList a, CK b where a.SL >= b.ID - b.ID");
    // This client measures the look-ups. The reporter uses number 500 on a connection of its own.
    Clerk clerk(stage, 501);
    QString error;
    if (!clerk.connect(&error)) {
        std::fprintf(stderr, "long report: %s\n", qPrintable(error));
        return false;
    }
    Record alone;
    // Fifty look-ups on an idle server give the baseline p50.
    for (int i = 0; i < 50; ++i)
        timed(alone, QStringLiteral("look-up"), [&] { return clerk.lookUp(); });
    QElapsedTimer clock;
    clock.start();
    std::atomic<bool> done{false};
    double reportMs = 0;
    QString reportFailure;
    // The reporter's connection belongs to its own thread.
    std::thread running([&] {
        Clerk reporter(stage, 500);
        QString why;
        if (!reporter.connect(&why)) {
            reportFailure = why;
            done = true;
            return;
        }
        QElapsedTimer own;
        own.start();
        reportFailure = reporter.run(report);
        reportMs = msOf(own);
        done = true;
    });
    // Gives the report 100 ms to reach the server before look-ups start, so the samples fall while
    // it runs.
    QThread::msleep(100);
    Record during;
    // About one look-up every 20 ms plus its own time, until the reporter sets done. reportMs and
    // reportFailure are read only after the join.
    while (!done) {
        timed(during, QStringLiteral("look-up"), [&] { return clerk.lookUp(); });
        QThread::msleep(20);
    }
    running.join();
    const double lone = alone.kind(QStringLiteral("look-up")).percentile(50);
    const Samples &d = during.kind(QStringLiteral("look-up"));
    const double worst = d.ms.empty() ? 0 : *std::max_element(d.ms.begin(), d.ms.end());
    std::printf("long report: the report took %.0f ms%s%s\n", reportMs, reportFailure.isEmpty() ? "" : ", failed: ",
                qPrintable(reportFailure));
    std::printf("  another client's look-up: alone p50 %.2f ms; during the report n=%zu p50 %.2f ms, worst %.2f ms;"
                " delay %.1f ms (goal <= 50 ms)\n",
                lone, d.ms.size(), d.percentile(50), worst, worst - lone);
    // Success needs the report to finish without error and no look-up beside it to fail.
    return reportFailure.isEmpty() && during.failures() == 0;
}

bool saturation(const Stage &stage, int seconds)
{
    std::printf("saturation: look-ups back to back, %d s\n", seconds);
    // Period 0 in runClients means back to back: each client calls again as soon as its reply
    // arrives.
    const auto lookUps = [](int) -> Step {
        return [](Clerk &clerk, Record &record, int) {
            timed(record, QStringLiteral("look-up"), [&] { return clerk.lookUp(); });
        };
    };
    Record one;
    Record thirty;
    if (!runClients(stage, 1, 600, 0, seconds, one, lookUps)
        || !runClients(stage, 30, 700, 0, seconds, thirty, lookUps))
        return false;
    // The rate counts every call, failed ones included, over the requested seconds. Client numbers
    // 600 and 700..729 keep it apart from the other parts.
    const double oneRate = double(one.calls()) / seconds;
    const double manyRate = double(thirty.calls()) / seconds;
    std::printf("  1 client: %.0f calls/s; 30 clients: %.0f calls/s (x%.2f), p99 %.2f ms, failed %d\n", oneRate,
                manyRate, oneRate > 0 ? manyRate / oneRate : 0.0,
                thirty.kind(QStringLiteral("look-up")).percentile(99), thirty.failures());
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool quick = args.contains(QStringLiteral("--quick"));
    const auto valueOf = [&](const char *option) {
        const qsizetype at = args.indexOf(QString::fromLatin1(option));
        // Index 0 is the program name, so an option is taken only from index 1 on, and only when a
        // value follows it.
        return at > 0 && at + 1 < args.size() ? args[at + 1] : QString();
    };
    const QString pg = valueOf("--pg");
    const QString only = valueOf("--only");
    const auto wanted = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };

    DataShape shape;
    // Quick mode shrinks items and ledger rows but keeps 20 warehouses.
    if (quick) {
        shape.items = 2000;
        shape.ledgerRows = 120000;
    }
    Stage stage;
    QString error;
    if (!stage.prepare(shape, pg, &error)) {
        std::fprintf(stderr, "prepare: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("data: %d ledger rows, %d items, %d warehouses; %d cores here\n", shape.ledgerRows, shape.items,
                shape.warehouses, QThread::idealThreadCount());
    bool ok = true;
    // SQLite first, then PostgreSQL only when --pg was given. The folder and database are prepared
    // once and shared by both passes.
    for (const bool postgres : {false, true}) {
        if (postgres && pg.isEmpty())
            break;
        if (!stage.startServer(postgres, &error)) {
            std::fprintf(stderr, "server: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("== %s\n", postgres ? "PostgreSQL" : "SQLite");
        const int seconds = quick ? 4 : 60;
        if (wanted("office"))
            ok = officePace(stage, seconds) && ok;
        // The readers-and-writers part runs only in file mode.
        if (wanted("readers") && !postgres)
            ok = readersAndWriters(stage, quick ? 4 : 120) && ok;
        if (wanted("report"))
            ok = longReport(stage) && ok;
        if (wanted("saturation"))
            ok = saturation(stage, quick ? 4 : 20) && ok;
        stage.stopServer();
    }
    return ok ? 0 : 1;
}
