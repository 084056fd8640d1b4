// The stock summary ("库存总帐") and the stock per warehouse ("分仓库存汇总表")
// for one month over a generated ledger of 1 000 000 rows (20 000 items, 20
// warehouses, three years): through the client's report window and the real
// server, against the same statements (as the server translates them) run
// directly on the SQLite file, every row and column read. Each is run several
// times; the medians are compared.
//   S/R  client frame / raw SQLite, goal at most 1.15
//   and each report through the frame under one second.
// Run by hand: build/bench/reports/qv_report_bench [runs]
#include "ServerProcess.h"

#include "client/core/data/TData.h"
#include "client/core/net/UserLogin.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/ServerConnect.h"
#include "common/DayNumber.h"
#include "common/IniFile.h"
#include "schema/Schema.h"
#include "sql/Catalog.h"
#include "sql/SqliteFunctions.h"
#include "sql/Translator.h"
#include "client/reports/ReportFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace qv;
using namespace qv::client;

namespace {

// Ledger dates start at kFirstDay and spread over kDays. random.bounded(kDays) gives offsets 0 to
// 1094, so the latest date is 2025-12-30 and the June 2025 month lies inside the data.
constexpr int kLedgerRows = 1'000'000;
constexpr int kItems = 20'000;
constexpr int kWarehouses = 20;
const QDate kFirstDay(2023, 1, 1);
constexpr int kDays = 3 * 365;
const QDate kMonthFrom(2025, 6, 1);
const QDate kMonthTo(2025, 6, 30);

// OK, DONE and ROW all count as success, so one helper serves open, exec, prepare and step. On
// failure the message is read from the connection handle.
bool check(int rc, sqlite3 *db, QString *error)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    *error = QString::fromUtf8(sqlite3_errmsg(db));
    return false;
}

bool execRaw(sqlite3 *db, const char *sql, QString *error)
{
    // sqlite3_exec runs every semicolon-separated statement in sql. With no callback, any rows it
    // returns are discarded.
    return check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, error);
}

// Items, warehouses and the ledger; purchases and sales carry a discount
// factor and a tax rate, the other rows none.
bool generate(const QString &path, QString *error)
{
    sqlite3 *db = nullptr;
    if (!check(sqlite3_open(path.toUtf8().constData(), &db), db, error))
        return false;
    // WAL mode and synchronous=OFF speed up the bulk load. A single BEGIN, closed by the COMMIT
    // below, wraps every insert, and the deletes leave only generated rows in the three tables.
    // Each later step is chained on ok, so the first failure skips the rest while finalize and
    // close still run.
    bool ok = execRaw(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN; delete from Inv_ItemList;"
                          " delete from HP; delete from CK;", error);
    sqlite3_stmt *item = nullptr;
    sqlite3_stmt *store = nullptr;
    sqlite3_stmt *row = nullptr;
    ok = ok && check(sqlite3_prepare_v2(db, "insert into HP(ID,BH,PM,GG,DW,JJ,HPLBID,SX,XX) values (?,?,?,?,'个',?,?,0,0)",
                                        -1, &item, nullptr), db, error);
    ok = ok && check(sqlite3_prepare_v2(db, "insert into CK(ID,MC) values (?,?)", -1, &store, nullptr), db, error);
    ok = ok && check(sqlite3_prepare_v2(db,
                                        "insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,NZK,NSL,CKID) "
                                        "values (?,?,?,?,?,1,?,?,?,?,?,?,?)",
                                        -1, &row, nullptr), db, error);
    // A fixed seed produces the same data on every run.
    QRandomGenerator random(20251201);
    for (int i = 1; ok && i <= kItems; ++i) {
        // For example, i = 42 gives "H000042", which is bound as both BH and GG.
        const QByteArray bh = QStringLiteral("H%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
        const QByteArray pm = QStringLiteral("货品%1").arg(i).toUtf8();
        sqlite3_bind_int(item, 1, i);
        // SQLITE_TRANSIENT makes SQLite take its own copy, because bh and pm go out of scope at
        // the end of each iteration.
        sqlite3_bind_text(item, 2, bh.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 3, pm.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(item, 4, bh.constData(), -1, SQLITE_TRANSIENT);
        // JJ falls between 1.00 and 10.99, and HPLBID between 1 and 10.
        sqlite3_bind_double(item, 5, 1 + random.bounded(1000) / 100.0);
        sqlite3_bind_int(item, 6, 1 + random.bounded(10));
        ok = check(sqlite3_step(item), db, error);
        // reset keeps the bindings, and every parameter is bound again on the next pass.
        sqlite3_reset(item);
    }
    for (int i = 1; ok && i <= kWarehouses; ++i) {
        const QByteArray mc = QStringLiteral("仓库%1").arg(i).toUtf8();
        sqlite3_bind_int(store, 1, i);
        sqlite3_bind_text(store, 2, mc.constData(), -1, SQLITE_TRANSIENT);
        ok = check(sqlite3_step(store), db, error);
        sqlite3_reset(store);
    }
    static const char *const kTypes[] = {"CS", "LL", "TL", "KCPD", "XS", "CT", "CKDB"};
    // This array is paired by index with kTypes, one Flag per bill type. priced picks indices 0, 4
    // and 5.
    static const int kFlags[] = {1, -1, 1, 1, -1, -1, -1};
    for (int i = 0; ok && i < kLedgerRows; ++i) {
        const int t = random.bounded(7);
        const bool priced = t == 0 || t == 4 || t == 5;
        const QDateTime at(kFirstDay.addDays(random.bounded(kDays)),
                           QTime(random.bounded(24), random.bounded(60), random.bounded(60)));
        const QByteArray rq = common::toDateText(at).toUtf8();
        // For example, t = 1 and i = 7 give "LL0000000007". Because i is unique, every DJBH
        // differs.
        const QByteArray bill = QStringLiteral("%1%2").arg(QLatin1String(kTypes[t])).arg(i, 10, 10, QLatin1Char('0')).toUtf8();
        const double sl = 1 + random.bounded(50);
        const double dj = 1 + random.bounded(1000) / 100.0;
        sqlite3_bind_text(row, 1, rq.constData(), -1, SQLITE_TRANSIENT);
        // SQLITE_STATIC fits here because the kTypes entries are string literals that outlive the
        // statement.
        sqlite3_bind_text(row, 2, kTypes[t], -1, SQLITE_STATIC);
        sqlite3_bind_int(row, 3, kFlags[t]);
        sqlite3_bind_text(row, 4, bill.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(row, 5, 1 + random.bounded(kItems));
        sqlite3_bind_double(row, 6, sl);
        sqlite3_bind_double(row, 7, dj);
        sqlite3_bind_double(row, 8, dj);
        sqlite3_bind_double(row, 9, sl * dj);
        if (priced) {
            sqlite3_bind_double(row, 10, 1);
            sqlite3_bind_double(row, 11, 13);
        } else {
            sqlite3_bind_null(row, 10);
            sqlite3_bind_null(row, 11);
        }
        sqlite3_bind_int(row, 12, 1 + random.bounded(kWarehouses));
        ok = check(sqlite3_step(row), db, error);
        sqlite3_reset(row);
    }
    sqlite3_finalize(item);
    sqlite3_finalize(store);
    sqlite3_finalize(row);
    // ANALYZE runs after the commit so the planner has statistics for both the server's reads and
    // the direct reads.
    ok = ok && execRaw(db, "COMMIT; ANALYZE", error);
    sqlite3_close(db);
    return ok;
}

struct Timing {
    QList<double> ms;
    // For an even count this takes the upper middle value; for example [1,2,3,4] gives 3. An empty
    // list gives 0.
    double median() const
    {
        QList<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    }
};

// Runs a statement directly, reading every column of every row; answers the rows.
int rawRows(sqlite3 *db, const QByteArray &sql, QString *error)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    int rows = 0;
    double sink = 0;
    // Every column of every row is fetched. Text columns add their byte length and other columns
    // their value as a double.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                sink += double(sqlite3_column_bytes(stmt, c));
            else
                sink += sqlite3_column_double(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    // The result depends on sink, so the column reads are never unused. A failed prepare returns
    // -1 with error set.
    return sink == -1 ? -1 : rows;
}

// kind is the name handed to createReportFrame, and name appears only in the printed report.
struct Report {
    const char *kind;
    const char *name;
    // Statements the window sends before the one it shows (the warehouse list).
    QStringList before;
};

} // namespace

int main(int argc, char **argv)
{
    // TZ is filled only when the caller left it unset.
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 1);
    // The offscreen platform lets QApplication, which the report windows need, start without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any value below 1, or text that is not a number, gives 1 run; no argument gives 5.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    test::ServerProcess server;
    QString error;
    if (!server.start()) {
        std::fprintf(stderr, "qv_report_bench: %s\n", qPrintable(server.skipReason().isEmpty() ? server.error() : server.skipReason()));
        return 1;
    }
    // The server is stopped so that generate rewrites the account database while no server has it
    // open, then started again so it serves the generated rows.
    server.stop();
    std::fprintf(stderr, "generating %d ledger rows over %d items and %d warehouses...\n", kLedgerRows, kItems, kWarehouses);
    const bool generated = generate(server.accountDatabase(), &error);
    // QV_BENCH_SAVE_DB=path keeps a copy of the generated account set for study.
    if (generated && !qEnvironmentVariableIsEmpty("QV_BENCH_SAVE_DB"))
        QFile::copy(server.accountDatabase(), qEnvironmentVariable("QV_BENCH_SAVE_DB"));
    if (!generated || !server.start()) {
        // When generate succeeded but the restart failed, error is empty and the server's own
        // error is shown instead.
        std::fprintf(stderr, "qv_report_bench: %s\n", qPrintable(error.isEmpty() ? server.error() : error));
        return 1;
    }

    QTemporaryDir folder;
    // The session reads its server address from SysConfig.ini in this temporary folder.
    common::IniFile ini(folder.filePath(QStringLiteral("SysConfig.ini")));
    ini.writeString(u"login", u"hostname", server.address().toString());
    ClientSession session(folder.path());
    if (!connectToConfiguredServer(session, nullptr) || session.data().connectAct(QStringLiteral("001")).value != 0) {
        std::fprintf(stderr, "qv_report_bench: cannot connect: %s\n", qPrintable(session.data().lastError()));
        return 1;
    }
    if (const auto login = logIn(session.data().cn(), QStringLiteral("SYS"), QString()); !login.ok() || !login->loggedIn()) {
        std::fprintf(stderr, "qv_report_bench: login refused\n");
        return 1;
    }
    // Company settings are loaded once, before any report frame is created.
    session.rights().loadCompanySettings(session.data());

    sqlite3 *raw = nullptr;
    // This is a read-only handle on the same file. installSqliteFunctions is run on it before any
    // translated statement executes there.
    if (!check(sqlite3_open_v2(server.accountDatabase().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw, &error)
        || !sql::installSqliteFunctions(raw, &error)) {
        std::fprintf(stderr, "qv_report_bench: %s\n", qPrintable(error));
        return 1;
    }
    // Translates the client's statements from the built-in schema's Business catalog into SQLite
    // statements for the direct runs.
    sql::Translator translator(sql::Catalog::fromSchema(schema::Schema::builtIn(), schema::Database::Business));

    const QList<Report> reports{{"TFrmRPTCkkcHz", "库存总帐", {}},
                                {"TFrmRptKCZZ_FCHZ", "分仓库存汇总表", {QStringLiteral("select id,mc from ck order by id ")}}};
    bool allMet = true;
    for (const Report &report : reports) {
        std::unique_ptr<ReportFrame> frame(createReportFrame(session, QString::fromLatin1(report.kind), QString()));
        if (!frame->load().ok) {
            std::fprintf(stderr, "qv_report_bench: %s does not open\n", report.kind);
            return 1;
        }
        frame->setDateRange(kMonthFrom, kMonthTo);
        Timing client;
        Timing direct;
        int clientRows = 0;
        int rawRowCount = 0;
        // Each run times the frame first, then translates the statements it sent, then times those
        // statements on the raw handle. Translation falls outside both clocks.
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer clock;
            clock.start();
            if (!frame->runReport(false)) {
                std::fprintf(stderr, "qv_report_bench: %s: %s\n", report.kind, qPrintable(frame->lastError()));
                return 1;
            }
            client.ms << clock.nsecsElapsed() / 1e6;
            clientRows = frame->rowCount();

            QList<QByteArray> statements;
            // The "before" statements run first, as the window sends them. rawRowCount is left
            // holding the row count of the last statement, the one the frame shows.
            for (const QString &s : report.before + QStringList{frame->lastStatement()}) {
                const sql::TranslateResult t = translator.translate(s, sql::Engine::Sqlite);
                if (!t.ok) {
                    std::fprintf(stderr, "qv_report_bench: cannot translate %s\n", qPrintable(s));
                    return 1;
                }
                statements << t.sql.toUtf8();
            }
            clock.restart();
            for (const QByteArray &sql : statements)
                rawRowCount = rawRows(raw, sql, &error);
            direct.ms << clock.nsecsElapsed() / 1e6;
            if (rawRowCount < 0) {
                std::fprintf(stderr, "qv_report_bench: %s\n", qPrintable(error));
                return 1;
            }
        }
        const double ratio = direct.median() > 0 ? client.median() / direct.median() : 0;
        // For example, a 460 ms client median against a 400 ms direct median gives S/R 1.15, which
        // is met, since the client median is also under 1000 ms.
        const bool met = ratio <= 1.15 && client.median() < 1000;
        allMet = allMet && met;
        std::printf("%s (%s), %s to %s: %d rows through the frame, %d directly\n", report.name, report.kind,
                    qPrintable(kMonthFrom.toString(u"yyyy-MM-dd")), qPrintable(kMonthTo.toString(u"yyyy-MM-dd")),
                    clientRows, rawRowCount);
        std::printf("  client frame %.1f ms, SQLite directly %.1f ms (medians of %d); S/R %.2f (goal at most 1.15, "
                    "under 1000 ms)%s\n",
                    client.median(), direct.median(), runs, ratio, met ? "" : "  NOT MET");
    }
    sqlite3_close(raw);
    // The exit code is 2 when any report missed a goal and 0 when all were met; setup failures
    // have already returned 1.
    return allMet ? 0 : 2;
}
