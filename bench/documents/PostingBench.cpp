// Posting a requisition of 2 000 lines (half of them first-in-first-out items
// drawn from the lines of a receipt) through the client and the real server,
// on a ledger that already holds 125 000 other rows:
//   set-based   the document's statements: one insert, one RefSL update
//   per line    the same rows written the way a line-by-line routine would,
//               one insert and one RefSL update per line, in one transaction
// and removing the rows again. Prints the time of one posting and the ratio
// per line / set-based. Goal: a 2 000-line document posts well under a second.
// Run by hand: build/bench/documents/qv_document_posting_bench
#include "ServerProcess.h"

#include "client/core/data/TData.h"
#include "client/core/net/SaveBatch.h"
#include "client/core/net/UserLogin.h"
#include "client/documents/Posting.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace qv;
using namespace qv::client;

namespace {

// Receipt and requisition both have this many lines. Requisition line i draws from receipt line i
// (SRCSEQ = i, and the same HH in the RefSL update), so the two loops must keep the same bounds.
constexpr int kLines = 2000;
// These document numbers also appear as literals inside the SQL strings below. Changing one here
// means changing those literals too.
const QString kReceipt = QStringLiteral("CS2099120001");
const QString kRequisition = QStringLiteral("LL2099120002");

// This state is shared by prepare, the benchmark functions (through g_bench) and main. It owns the
// server process and the one client connection every step uses.
struct Bench {
    test::ServerProcess server;
    std::unique_ptr<TData> data;
    QString error;
};

// The benchmark functions receive only a State, so they reach the connection through this pointer.
// main sets it before prepare and before any benchmark runs.
Bench *g_bench = nullptr;

int itemOf(int line)
{
    return 1 + line % 50; // items 1 to 25 are first-in-first-out
}

double quantityOf(int line)
{
    return 1 + line % 7;
}

// All statements go out in one SaveBatch and commit together. error is written only on failure, so
// on success the caller's string keeps its previous contents.
bool runBatch(TData &data, const QStringList &statements, QString *error)
{
    SaveBatch batch(data.cn());
    for (const QString &s : statements)
        batch.addStatement(s);
    const SaveBatch::Result result = batch.commit();
    if (!result.ok)
        *error = result.error;
    return result.ok;
}

// The steps run in a fixed order: start the server, connect and select account "001", log in as
// SYS, write the fixture, then post the receipt. Only the requisition is posted and removed after
// this.
bool prepare(Bench &b)
{
    if (!b.server.start()) {
        b.error = b.server.error() + b.server.skipReason();
        return false;
    }
    b.data = std::make_unique<TData>();
    if (!b.data->connectToServer(b.server.address()) || b.data->connectAct(QStringLiteral("001")).value != 0) {
        b.error = b.data->lastError();
        return false;
    }
    if (const auto login = logIn(b.data->cn(), QStringLiteral("SYS"), QString()); !login.ok() || !login->loggedIn()) {
        b.error = QStringLiteral("login SYS failed");
        return false;
    }
    // The ledger filler cross-joins HP with itself three times. DJBH is built from A.ID and B.ID,
    // and HPID comes from C.ID. The HPHSFSID update marks items with ID up to 25 differently, and
    // that split must match the `itemOf(i) <= 25` test in perLineStatements.
    QStringList setup{
        // Other documents' movements: 50 x 50 x 50 rows.
        QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID,YGID) "
                       "select #2098-06-01#,'CS',1,'BG' & A.ID & '-' & B.ID,C.ID,A.ID,5,1,1,5,1,0 from HP A, HP B, HP C"),
        QStringLiteral("update HP set HPHSFSID=iif(ID<=25,2,1)"),
        QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
                       "(2099120001,'CS2099120001',#2099-12-01#,1,1,1,1,1)"),
        QStringLiteral("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values "
                       "(2099120002,'LL2099120002',#2099-12-02#,1,1,1)"),
    };
    // Receipt line i gets SL 100 of item itemOf(i). Requisition line i names the receipt through
    // SRCNO and SRCSEQ, with quantity quantityOf(i).
    for (int i = 1; i <= kLines; ++i) {
        setup << QStringLiteral("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values "
                                "('r%1',2099120001,%1,#2099-12-01#,%2,100,2,1,0)")
                     .arg(i)
                     .arg(itemOf(i));
        setup << QStringLiteral("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ) values "
                                "('q%1',2099120002,%1,#2099-12-02#,%2,%3,2,'CS2099120001',%1)")
                     .arg(i)
                     .arg(itemOf(i))
                     .arg(quantityOf(i));
    }
    if (!runBatch(*b.data, setup, &b.error))
        return false;
    // Posts the receipt once, so that its Inv_ItemList rows exist for every later requisition
    // posting to draw from.
    return posting::post(*b.data, {kReceipt, {}, {}}).ok();
}

PostingDocument requisition()
{
    // The same value serves both post and unpost; the two members after the number are left empty.
    return {kRequisition, {}, {}};
}

// The rows and RefSL updates of the requisition, one statement each.
QStringList perLineStatements()
{
    QStringList statements;
    for (int i = 1; i <= kLines; ++i) {
        statements << QStringLiteral("insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,CBDJ,JE,CKID,YGID) "
                                     "values (#2099-12-02#,'LL',-1,'LL2099120002',%1,%2,%3,2,2,%4,1,1)")
                          .arg(itemOf(i))
                          .arg(i)
                          .arg(quantityOf(i))
                          .arg(quantityOf(i) * 2);
        // Only lines on items 1 to 25 draw from the receipt row with the same HH. The iif counts a
        // null RefSL as 0, so the first draw starts from zero.
        if (itemOf(i) <= 25)
            statements << QStringLiteral("update Inv_ItemList set RefSL=iif(RefSL is null,0,RefSL)+%1 where DJBH='CS2099120001' and HH=%2")
                              .arg(quantityOf(i))
                              .arg(i);
    }
    return statements;
}

// Removal runs outside the timer. It returns the ledger to receipt-only state, so every timed
// iteration starts from the same rows.
void unpostPaused(benchmark::State &state)
{
    state.PauseTiming();
    if (!posting::unpost(*g_bench->data, requisition()).ok())
        state.SkipWithError("unpost failed");
    state.ResumeTiming();
}

void BM_Post_SetBased(benchmark::State &state)
{
    for (auto _ : state) {
        if (!posting::post(*g_bench->data, requisition()).ok())
            state.SkipWithError("post failed");
        unpostPaused(state);
    }
}

// The mirror of BM_Post_SetBased: posting is untimed here and only the removal is measured.
void BM_Unpost_SetBased(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (!posting::post(*g_bench->data, requisition()).ok())
            state.SkipWithError("post failed");
        state.ResumeTiming();
        if (!posting::unpost(*g_bench->data, requisition()).ok())
            state.SkipWithError("unpost failed");
    }
}

// The statement list is built once, before the loop, so building the strings is not timed. The
// rows are removed with posting::unpost, the same call the set-based run uses.
void BM_Post_PerLine(benchmark::State &state)
{
    const QStringList statements = perLineStatements();
    QString error;
    for (auto _ : state) {
        if (!runBatch(*g_bench->data, statements, &error))
            state.SkipWithError(qPrintable(error));
        unpostPaused(state);
    }
}

// Wall-clock time is used because the work happens in the server process, not in this thread. Each
// benchmark runs for at least 2 s.
BENCHMARK(BM_Post_SetBased)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Unpost_SetBased)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_Post_PerLine)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Records the mean milliseconds of each benchmark for the closing summary, while still printing
// the usual console table.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // Aggregate rows are skipped, and so are runs with zero iterations, which would
            // otherwise divide by zero below.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            // The name is cut at the first '/' so that decorated names map to the plain function
            // name. Accumulated seconds are turned into milliseconds per iteration; for example
            // 0.9 s over 3 iterations gives 300 ms.
            milliseconds[name.substr(0, name.find('/'))] = run.real_accumulated_time / double(run.iterations) * 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double value(const std::string &name) const
    {
        const auto it = milliseconds.find(name);
        // An unknown or unrun name gives 0, which the ratio guard in main turns into a printed
        // ratio of 0.
        return it == milliseconds.end() ? 0 : it->second;
    }
    std::map<std::string, double> milliseconds;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Initialize runs before prepare so the benchmark flags are taken out of argv first.
    benchmark::Initialize(&argc, argv);
    Bench bench;
    g_bench = &bench;
    if (!prepare(bench)) {
        std::fprintf(stderr, "qv_document_posting_bench: %s\n", qPrintable(bench.error));
        return 1;
    }
    // The same rows both ways before anything is timed.
    TData &data = *bench.data;
    // count and sum are joined into one string, for example "2000/8000" here. Comparing these
    // strings checks rows and quantities in a single test.
    const QString check = QStringLiteral("select count(*) & '/' & sum(SL) from Inv_ItemList where DJBH='LL2099120002'");
    const QString drawn = QStringLiteral("select sum(RefSL) from Inv_ItemList where DJBH='CS2099120001'");
    // The requisition is unposted between the two ways so each starts from receipt-only rows. The
    // return values are not checked here; the comparison below catches any disagreement.
    posting::post(data, requisition());
    const QString setRows = data.queryValue(check).value.toString();
    const QString setDrawn = data.queryValue(drawn).value.toString();
    posting::unpost(data, requisition());
    QString error;
    runBatch(data, perLineStatements(), &error);
    const QString lineRows = data.queryValue(check).value.toString();
    const QString lineDrawn = data.queryValue(drawn).value.toString();
    // Removing the per-line rows leaves the ledger clean before timing starts.
    posting::unpost(data, requisition());
    std::printf("check: rows/quantity set-based %s, per line %s; drawn %s and %s\n", qPrintable(setRows),
                qPrintable(lineRows), qPrintable(setDrawn), qPrintable(lineDrawn));
    if (setRows != lineRows || setDrawn != lineDrawn) {
        std::fprintf(stderr, "qv_document_posting_bench: the two ways disagree\n");
        return 1;
    }

    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double set = reporter.value("BM_Post_SetBased");
    const double perLine = reporter.value("BM_Post_PerLine");
    std::printf("\nposting %d lines: %.1f ms set-based, %.1f ms line by line (ratio %.1f); removing them %.1f ms "
                "(goal: well under 1 000 ms)\n",
                kLines, set, perLine, set > 0 ? perLine / set : 0.0, reporter.value("BM_Unpost_SetBased"));
    benchmark::Shutdown();
    return 0;
}
