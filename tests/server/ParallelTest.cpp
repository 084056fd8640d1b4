// Clients served side by side: one client's long statement does not hold up
// another's look-ups, numbers taken from many connections at once stay
// distinct, a write that meets another's lock fails after the busy time-out
// and leaves the data as it was, and a client that leaves during its call
// costs the others nothing.
#include "ServerHarness.h"

#include "db/ConnectionFactory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

using namespace qv;
using namespace qv::servertest;

namespace {

// A ledger of numbered rows made on the server through the dialect, and a
// self-join over it whose cost grows with the square of its size.
class Ledger {
public:
    // Keeps a reference to the client, so the client must outlive the Ledger.
    Ledger(Client &client, QString name) : m_client(client), m_name(std::move(name)) {}

    // A ledger whose self-join takes about `ms` on its own.
    bool create(int ms)
    {
        const QString digits = m_name + QStringLiteral("D");
        // The code treats -2 from exec as failure, and each single-row insert must report exactly
        // 1 row.
        if (m_client.exec(QStringLiteral("create table %1 (d integer)").arg(digits)) == -2)
            return false;
        for (int d = 0; d < 10; ++d) {
            if (m_client.exec(QStringLiteral("insert into %1 (d) values (%2)").arg(digits).arg(d)) != 1)
                return false;
        }
        // Times the self-join on 4000 rows first. Cost grows with the square of the rows, so rows
        // = 4000 × sqrt(ms / took). Aiming for 2000 ms when the probe took 125 ms gives 4000 × 4 =
        // 16000 rows. The result is clamped between 4000 and 99999, the range fill can produce.
        constexpr int kProbeRows = 4000;
        if (!fill(m_name + QStringLiteral("P"), digits, kProbeRows))
            return false;
        QElapsedTimer clock;
        clock.start();
        if (!m_client.scalar(selfJoin(m_name + QStringLiteral("P"))).isValid())
            return false;
        // At least 1 ms, so a very fast probe cannot divide by zero.
        const double took = std::max<qint64>(clock.elapsed(), 1);
        m_rows = std::clamp(int(kProbeRows * std::sqrt(ms / took)), kProbeRows, 99999);
        return fill(m_name, digits, m_rows);
    }

    QString longStatement() const { return selfJoin(m_name); }
    int rows() const { return m_rows; }

private:
    // A five-way cross join of the digits 0 to 9 gives every number below 100000; the where clause
    // keeps those below rows. Success means the insert reported exactly rows rows, so 16000 yields
    // n = 0 to 15999.
    bool fill(const QString &table, const QString &digits, int rows)
    {
        return m_client.exec(QStringLiteral("create table %1 (n integer)").arg(table)) != -2
               && m_client.exec(QStringLiteral("insert into %1 (n) select a.d + 10 * b.d + 100 * c.d + 1000 * e.d "
                                               "+ 10000 * f.d from %2 a, %2 b, %2 c, %2 e, %2 f "
                                               "where a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d < %3")
                                    .arg(table, digits)
                                    .arg(rows))
                      == rows;
    }
    static QString selfJoin(const QString &table)
    {
        // Counts rows × (rows - 1) / 2 pairs, which is 7,998,000 for the 4000-row probe.
        return QStringLiteral("select count(*) from %1 a, %1 b where a.n < b.n").arg(table);
    }

    Client &m_client;
    QString m_name;
    int m_rows = 0;
};

// One document line as a save sends it.
protocol::ChangePacket oneLine(const QString &recid)
{
    // Field names and row values pair up by position. Only RECID varies, so a test can find the
    // row again.
    protocol::ChangePacket packet;
    packet.fields = QStringList{QStringLiteral("RECID"), QStringLiteral("ZBID"), QStringLiteral("HH"),
                                QStringLiteral("HPID"), QStringLiteral("SL"), QStringLiteral("DJ")};
    packet.inserted << protocol::Row{recid, qint64(987654321), qint64(1), qint64(1), 2.0, 3.5};
    return packet;
}

class Parallel : public SharedServerTest {
protected:
    // The stem, the process id modulo 10000 and a per-process counter keep table names and keys
    // unique across tests and runs on the shared server. For pid 123456, the first call with
    // "ParLedger" gives "ParLedger34561".
    static QString uniqueName(const char *stem)
    {
        static int count = 0;
        return QString::fromLatin1(stem) + QString::number(QCoreApplication::applicationPid() % 10000)
               + QString::number(++count);
    }
};

} // namespace

TEST_P(Parallel, LookUpsFinishWhileAnotherClientsLongStatementRuns)
{
    Ledger ledger(client(), uniqueName("ParLedger"));
    ASSERT_TRUE(ledger.create(2000));

    auto reporter = connectedClient(*m_server);
    ASSERT_TRUE(reporter);
    std::atomic<bool> reportStarted{false};
    qint64 reportMs = 0;
    QVariant reportValue;
    QElapsedTimer clock;
    clock.start();
    // The reporter runs the long self-join on its own connection. reportMs is measured from the
    // same clock start as the look-ups.
    std::thread report([&] {
        reportStarted = true;
        reportValue = reporter->scalar(ledger.longStatement());
        reportMs = clock.elapsed();
    });
    // Spins until the thread has started, then waits 150 ms so the statement is already running
    // when the look-ups begin.
    while (!reportStarted)
        std::this_thread::yield();
    QThread::msleep(150); // the statement is running on the server by now

    qint64 slowest = 0;
    int answered = 0;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer one;
        one.start();
        if (client().scalar(QStringLiteral("select count(*) from AppUser")).toLongLong() > 0)
            ++answered;
        slowest = std::max(slowest, one.elapsed());
    }
    const qint64 lookUpsMs = clock.elapsed();
    report.join();

    EXPECT_EQ(answered, 20);
    EXPECT_TRUE(reportValue.isValid());
    // All 20 look-ups must finish before the report does, and even the slowest must take less than
    // half of the report's time.
    EXPECT_LT(lookUpsMs, reportMs) << "the look-ups waited for the long statement; slowest " << slowest << " ms";
    EXPECT_LT(slowest, reportMs / 2) << "one look-up waited " << slowest << " ms";
}

TEST_P(Parallel, SixteenConnectionsTakingNumbersAtOnceNeverShareOne)
{
    constexpr int kThreads = 16;
    constexpr int kCalls = 500;
    const QString key = uniqueName("PX");
    std::mutex mutex;
    QList<qint64> numbers;
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread opens its own connection. If that fails, all 500 of its calls count as
        // failures, so the totals below still add up to 8000.
        threads.emplace_back([&] {
            auto own = connectedClient(*m_server);
            if (!own) {
                failed += kCalls;
                return;
            }
            QList<qint64> taken;
            for (int i = 0; i < kCalls; ++i) {
                const auto reply = own->call(protocol::NextBillNoArgs{key});
                if (reply.ok())
                    taken.append(reply->value);
                else
                    ++failed;
            }
            // Each thread's numbers are merged under the mutex once, after its loop, so the
            // threads do not contend for the lock while calling.
            std::lock_guard lock(mutex);
            numbers += taken;
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    EXPECT_EQ(failed.load(), 0);
    const QSet<qint64> distinct(numbers.cbegin(), numbers.cend());
    // 8000 distinct numbers from 1 to 8000, with the counter left at 8001, the next number.
    EXPECT_EQ(distinct.size(), kThreads * kCalls);
    EXPECT_EQ(*std::min_element(numbers.cbegin(), numbers.cend()), 1);
    EXPECT_EQ(*std::max_element(numbers.cbegin(), numbers.cend()), kThreads * kCalls);
    EXPECT_EQ(client().scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName = '%1'").arg(key)).toLongLong(),
              kThreads * kCalls + 1);
}

TEST_P(Parallel, AClientThatLeavesDuringItsCallCostsTheOthersNothing)
{
    Ledger ledger(client(), uniqueName("ParGone"));
    ASSERT_TRUE(ledger.create(1000));
    {
        // Talks the raw protocol so the connection can be cut in mid-call. It binds to 001 as call
        // 1 and waits for the reply, then sends the long statement as call 2. Once the bytes are
        // written it waits 100 ms and aborts the socket.
        RawClient leaving(m_server->port());
        leaving.hello(2);
        protocol::ConnectActArgs bind;
        bind.dataBaseName = QStringLiteral("001");
        leaving.sendMessage(protocol::Call{1, RemoteObject::Business, bind});
        ASSERT_TRUE(leaving.next().has_value());
        protocol::OpenArgs open;
        open.dataset = QStringLiteral("pTmp");
        open.statement = ledger.longStatement();
        leaving.sendMessage(protocol::Call{2, RemoteObject::Business, open});
        leaving.socket().waitForBytesWritten(1000);
        QThread::msleep(100);
        leaving.socket().abort();
    }
    // Served at once meanwhile, and afterwards as ever.
    QElapsedTimer clock;
    clock.start();
    // Must answer within 500 ms even while the abandoned statement may still be running on the
    // server.
    EXPECT_GT(client().scalar(QStringLiteral("select count(*) from AppUser")).toLongLong(), 0);
    EXPECT_LT(clock.elapsed(), 500);
    // After 1.5 s, fresh connections are still served and the server process is still alive.
    QThread::msleep(1500);
    for (int i = 0; i < 3; ++i) {
        auto again = connectedClient(*m_server);
        ASSERT_TRUE(again);
        EXPECT_GT(again->scalar(QStringLiteral("select count(*) from AppUser")).toLongLong(), 0);
    }
    EXPECT_TRUE(m_server->process.isRunning());
}

INSTANTIATE_TEST_SUITE_P(Engines, Parallel, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineLabel);

// A write that meets another connection's write lock on the account-set file
// waits [Server] BusyTimeoutMs and then fails with a message that says so;
// reads go on meanwhile, and nothing is lost either way.
TEST(BusyTimeout, AWriteBlockedPastTheTimeOutFailsClearlyAndTheDataStays)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    // A 400 ms busy time-out keeps the blocked writes short.
    folder.writeIni(QStringLiteral("[Server]\nBusyTimeoutMs=400\n"));
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path()));
    Client writer;
    ASSERT_TRUE(writer.connect(server.port()));
    ASSERT_EQ(writer.connectAct(QStringLiteral("001")), 0);
    const qint64 before = writer.scalar(QStringLiteral("select count(*) from MaxBillNo")).toLongLong();

    // Another program holds the file's write lock with work of its own.
    db::Error openError;
    // Opens the same SQLite file directly and keeps a transaction open after an insert. This holds
    // the file's write lock until the commit below.
    auto holder = db::openConnection(db::ConnectionDescriptor::sqlite(folder.file(QStringLiteral("data/001/QvData.mdb"))),
                                     &openError);
    ASSERT_TRUE(holder) << qPrintable(openError.text());
    ASSERT_TRUE(holder->beginTransaction());
    ASSERT_TRUE(holder->exec(QStringLiteral("INSERT INTO MaxBillNo (TableName, MaxNo) VALUES ('HELD', 7)")));

    struct Case {
        const char *what;
        std::function<QString()> write; // the error text, empty when it succeeded
    };
    const std::vector<Case> cases = {
        {"statement", [&] {
             protocol::ExecuteArgs args;
             args.statement = QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('BLOCKED', 1)");
             const auto reply = writer.call(args);
             return reply.ok() ? QString() : reply.error.text;
         }},
        {"save", [&] {
             protocol::ApplyUpdatesArgs save;
             save.dataset = QStringLiteral("pLl");
             save.packet = oneLine(QStringLiteral("BLOCKED-1"));
             const auto reply = writer.call(save);
             return reply.ok() ? QString() : reply.error.text;
         }},
        {"number", [&] {
             const auto reply = writer.call(protocol::NextBillNoArgs{QStringLiteral("BLOCKED")});
             return reply.ok() ? QString() : reply.error.text;
         }},
    };
    // Each kind of write must fail with the busy message, after at least 350 ms (the 400 ms
    // time-out less timing slack) but well under 5 s.
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();
        const QString error = c.write();
        const qint64 took = clock.elapsed();
        EXPECT_TRUE(error.contains(QStringLiteral("数据库正忙"))) << c.what << ": " << qPrintable(error);
        EXPECT_GE(took, 350) << c.what << " gave up before the time-out";
        EXPECT_LT(took, 5000) << c.what;
    }
    // Readers are not held up by a writer.
    QElapsedTimer clock;
    clock.start();
    // The holder's uncommitted row is invisible, so the count is unchanged, and it comes back
    // quickly.
    EXPECT_EQ(writer.scalar(QStringLiteral("select count(*) from MaxBillNo")).toLongLong(), before);
    EXPECT_LT(clock.elapsed(), 300);

    // After the commit, the held row is there with MaxNo 7 and none of the blocked writes left a
    // row.
    ASSERT_TRUE(holder->commit());
    EXPECT_EQ(writer.scalar(QStringLiteral("select count(*) from MaxBillNo")).toLongLong(), before + 1);
    EXPECT_EQ(writer.scalar(QStringLiteral("select MaxNo from MaxBillNo where TableName = 'HELD'")).toLongLong(), 7);
    EXPECT_EQ(writer.scalar(QStringLiteral("select count(*) from MaxBillNo where TableName = 'BLOCKED'")).toLongLong(), 0);
    // Once the lock is gone the same writes go through.
    EXPECT_EQ(writer.exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('AFTER', 1)")), 1);
    protocol::ApplyUpdatesArgs save;
    save.dataset = QStringLiteral("pLl");
    save.packet = oneLine(QStringLiteral("AFTER-1"));
    const auto saved = writer.call(save);
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.error.text);
    EXPECT_TRUE(saved->committed);
    EXPECT_EQ(writer.scalar(QStringLiteral("select count(*) from LL where RECID = 'BLOCKED-1'")).toLongLong(), 0);
    EXPECT_EQ(writer.scalar(QStringLiteral("select count(*) from LL where RECID = 'AFTER-1'")).toLongLong(), 1);
    // A fresh key starts at 1 once the lock is gone.
    const auto number = writer.call(protocol::NextBillNoArgs{QStringLiteral("AFTER2")});
    ASSERT_TRUE(number.ok()) << qPrintable(number.error.text);
    EXPECT_EQ(number->value, 1);
}
