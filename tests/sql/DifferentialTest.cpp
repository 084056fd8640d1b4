// Seeded random statements of the dialect, run on SQLite and on PostgreSQL
// through the server's own path (SqlRunner) over a small fixture, must give the
// same rows on both (or fail on both). A statement on which they differ is
// shrunk to a small one and printed with the seed that makes it again.
//
// The run is bounded for ./test; a longer one by hand:
//   QV_DIFF_SEED=7 QV_DIFF_COUNT=20000 QV_DIFF_SECONDS=900 build/tests/qv_sql_differential_tests
// or the same as --seed=N --count=N --seconds=N. Without QV_TEST_PG it skips.
//
// Differences the system accepts are not counted: an error PostgreSQL raises
// while planning (a constant sub-expression that fails), which SQLite never
// meets when no row needs it; a date past the year 9999, which PostgreSQL
// holds and the dialect refuses. The statements keep divisors and text
// positions in range: an error one engine meets and the other skips (a part
// decided by a constant Null or by the other side of AND/OR) is no finding.
#include "SeededDatabases.h"
#include "StatementGenerator.h"

#include "common/DayNumber.h"
#include "db/ConnectionFactory.h"
#include "sql/runner/SqlRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace qv;
using namespace qv::sql;
using namespace qv::sql::test;

namespace {

struct Settings {
    quint64 seed = 20240115;
    int count = 2000;
    int seconds = 60;
};

Settings g_settings;

// The tables statements read, and the fixture in them: nulls, texts of mixed
// case (no two alike but for case, so a group or a distinct value has one
// spelling), dates with and without a time, decimals and negative numbers.
const std::vector<GenTable> &fixtureTables()
{
    using T = GenType;
    static const std::vector<GenTable> tables = {
        {QStringLiteral("HP"),
         {{QStringLiteral("ID"), T::Number}, {QStringLiteral("BH"), T::Text}, {QStringLiteral("PM"), T::Text},
          {QStringLiteral("GG"), T::Text}, {QStringLiteral("JJ"), T::Number}, {QStringLiteral("SX"), T::Number},
          {QStringLiteral("ZT"), T::Condition}, {QStringLiteral("HPLBID"), T::Number}}},
        {QStringLiteral("LLZB"),
         {{QStringLiteral("ID"), T::Number}, {QStringLiteral("DJBH"), T::Text}, {QStringLiteral("RQ"), T::Date},
          {QStringLiteral("JE"), T::Number}, {QStringLiteral("BZ"), T::Text}, {QStringLiteral("uFlag"), T::Number},
          {QStringLiteral("JSR"), T::Text}}},
        {QStringLiteral("ZH"),
         {{QStringLiteral("ID"), T::Number}, {QStringLiteral("MC"), T::Text}, {QStringLiteral("YHL"), T::Condition},
          {QStringLiteral("QCJE"), T::Number}, {QStringLiteral("QMJE"), T::Number}}},
    };
    return tables;
}

const char *const kFixture[] = {
    "delete from HP",
    "delete from LLZB",
    "delete from ZH",
    "insert into HP(ID,BH,PM,GG,JJ,SX,ZT,HPLBID) values (1,'A001','中性笔','Abc',1.2,50,0,2)",
    "insert into HP(ID,BH,PM,GG,JJ,SX,ZT,HPLBID) values (2,'abc1','pen',Null,2.675,Null,1,2)",
    "insert into HP(ID,BH,PM,GG,JJ,SX,ZT,HPLBID) values (3,'B002','Pen Refill','a%b',Null,0,0,Null)",
    "insert into HP(ID,BH,PM,GG,JJ,SX,ZT,HPLBID) values (4,'b003',Null,'ABD',-0.5,12.5,1,3)",
    "insert into HP(ID,BH,PM,GG,JJ,SX,ZT,HPLBID) values (5,'C_1','铅笔','abd ',1234.5678,-3,0,3)",
    "insert into LLZB(ID,DJBH,RQ,JE,BZ,uFlag,JSR) values (1,'LL2024010001',#2024-01-15#,80.5,'First',1,'张伟')",
    "insert into LLZB(ID,DJBH,RQ,JE,BZ,uFlag,JSR) values (2,'ll2024010002',#2024-01-15 14:30:00#,Null,Null,0,'abc')",
    "insert into LLZB(ID,DJBH,RQ,JE,BZ,uFlag,JSR) values (3,'LL2024020001',#2024-02-29#,0,'second',1,Null)",
    "insert into LLZB(ID,DJBH,RQ,JE,BZ,uFlag,JSR) values (4,'LL2023120001',Null,12.25,'Ab',2,'ABD')",
    "insert into ZH(ID,MC,YHL,QCJE,QMJE) values (1,'现金',0,5000,0)",
    "insert into ZH(ID,MC,YHL,QCJE,QMJE) values (2,'Bank',1,200000.5,Null)",
    "insert into ZH(ID,MC,YHL,QCJE,QMJE) values (3,'bank2',0,Null,-7.25)",
};

// ---------------------------------------------------------------- outcomes

struct Outcome {
    bool ok = false;
    QString error;
    QString sql;
    RunResult result;
};

Outcome runOn(SqlRunner &runner, const QString &statement)
{
    Outcome o;
    const TranslateResult t = runner.translator().translate(statement, runner.engine());
    o.sql = t.ok ? t.sql : QString();
    RunError error;
    auto result = runner.run(statement, &error);
    o.ok = bool(result);
    if (result)
        o.result = std::move(*result);
    else
        o.error = error.text();
    return o;
}

bool isNumber(const db::Value &v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double || t == QMetaType::ULongLong;
}

bool sameValue(const db::Value &a, const db::Value &b)
{
    if (db::isNull(a) || db::isNull(b))
        return db::isNull(a) && db::isNull(b);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::abs(x - y) <= 1e-9 * std::max({1.0, std::abs(x), std::abs(y)});
    }
    return a.typeId() == b.typeId() && a == b;
}

QString valueText(const db::Value &v)
{
    if (db::isNull(v))
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDateTime: return common::toDateText(v.toDateTime());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return v.toString();
    }
}

QString rowText(const db::Row &row)
{
    QStringList cells;
    for (const db::Value &v : row)
        cells << valueText(v);
    return cells.join(QLatin1Char('|'));
}

// Rows in an order that does not depend on the engine; caseless: texts that
// differ only in case sort as one.
QList<db::Row> sortedRows(QList<db::Row> rows, bool caseless)
{
    auto key = [caseless](const db::Row &row) {
        QStringList cells;
        for (const db::Value &v : row)
            cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 9) : valueText(v));
        const QString joined = cells.join(QChar(0x1f));
        return caseless ? joined.toLower() : joined;
    };
    std::stable_sort(rows.begin(), rows.end(), [&](const db::Row &a, const db::Row &b) { return key(a) < key(b); });
    return rows;
}

QString outcomeText(const Outcome &o)
{
    if (!o.ok)
        return QStringLiteral("error: ") + o.error;
    QStringList lines;
    for (const RunColumn &c : o.result.columns)
        lines << c.name + QLatin1Char(':') + sqlTypeName(c.type);
    QStringList out{lines.join(QLatin1Char(','))};
    for (const db::Row &r : o.result.rows)
        out << rowText(r);
    return out.join(QStringLiteral("\n      "));
}

// ---------------------------------------------------------------- comparison

class Engines {
public:
    bool open(QString *error)
    {
        if (!m_seeds.prepare(qEnvironmentVariable("QV_TEST_PG"), error))
            return false;
        const auto path = m_seeds.sqliteCopy(QStringLiteral("differential"), error);
        const auto conninfo = path ? m_seeds.postgresCopy(QStringLiteral("differential"), error) : std::nullopt;
        if (!conninfo)
            return false;
        RunError failure;
        m_sqlite = SqlRunner::open(db::ConnectionDescriptor::sqlite(*path), m_sqliteTranslator, &failure);
        if (m_sqlite)
            m_postgres = SqlRunner::open(db::ConnectionDescriptor::postgres(*conninfo), m_postgresTranslator, &failure);
        if (!m_postgres) {
            *error = failure.text();
            return false;
        }
        for (const char *statement : kFixture) {
            for (SqlRunner *runner : {m_sqlite.get(), m_postgres.get()}) {
                if (!runner->run(QString::fromUtf8(statement), &failure)) {
                    *error = QStringLiteral("%1 on %2: %3").arg(QString::fromUtf8(statement), engineName(runner->engine()), failure.text());
                    return false;
                }
            }
        }
        return true;
    }

    void close()
    {
        m_sqlite.reset();
        m_postgres.reset();
        m_seeds.dropPostgresCopy(QStringLiteral("differential"));
    }

    // Empty when the engines agree; else what each gave.
    QString difference(const GenStatement &s)
    {
        const QString statement = s.text();
        const Outcome a = runOn(*m_sqlite, statement);
        const Outcome b = runOn(*m_postgres, statement);
        ++(a.ok && b.ok ? m_bothRan : (!a.ok && !b.ok ? m_bothFailed : m_oneFailed));
        const QString why = compare(a, b, s.ordered(), s.anySpelling());
        if (why.isEmpty())
            return {};
        return QStringLiteral("%1\n  SQLite:     %2\n      %3\n  PostgreSQL: %4\n      %5")
            .arg(why, a.sql, outcomeText(a), b.sql, outcomeText(b));
    }

    // How the statements ran, for the summary line: a run where most fail on
    // both engines compares little.
    QString tally() const
    {
        return QStringLiteral("%1 ran on both engines, %2 failed on both, %3 on one").arg(m_bothRan).arg(m_bothFailed).arg(m_oneFailed);
    }

private:
    // An error PostgreSQL raises while it plans the statement: a constant
    // sub-expression that fails, whether or not a row needs it.
    bool failsWhilePlanning(const Outcome &o)
    {
        if (o.sql.isEmpty())
            return false;
        if (m_postgres->connection().exec(QStringLiteral("EXPLAIN ") + o.sql))
            return false;
        const QString planning = m_postgres->connection().lastError().text();
        return !planning.isEmpty() && (o.error.contains(planning) || planning.contains(o.error));
    }

    QString compare(const Outcome &a, const Outcome &b, bool ordered, bool anySpelling)
    {
        if (!a.ok || !b.ok) {
            if (!a.ok && !b.ok)
                return {};
            if (!b.ok && failsWhilePlanning(b))
                return {};
            // PostgreSQL's dates reach past the year 9999 (and before 100),
            // the dialect's do not.
            if (!a.ok && (a.error.contains(QLatin1String("is not a date")) || a.error.contains(QLatin1String("date out of range"))))
                return {};
            return QStringLiteral("fails on one engine only");
        }
        QStringList namesA, namesB;
        for (const RunColumn &c : a.result.columns)
            namesA << c.name + QLatin1Char(':') + sqlTypeName(c.type);
        for (const RunColumn &c : b.result.columns)
            namesB << c.name + QLatin1Char(':') + sqlTypeName(c.type);
        if (namesA != namesB)
            return QStringLiteral("columns differ");
        if (a.result.rows.size() != b.result.rows.size())
            return QStringLiteral("row counts differ");
        const QList<db::Row> rowsA = ordered ? a.result.rows : sortedRows(a.result.rows, anySpelling);
        const QList<db::Row> rowsB = ordered ? b.result.rows : sortedRows(b.result.rows, anySpelling);
        for (qsizetype i = 0; i < rowsA.size(); ++i) {
            if (rowsA[i].size() != rowsB[i].size())
                return QStringLiteral("row %1 differs").arg(i + 1);
            for (qsizetype k = 0; k < rowsA[i].size(); ++k) {
                const db::Value &x = rowsA[i][k];
                const db::Value &y = rowsB[i][k];
                if (anySpelling && x.typeId() == QMetaType::QString && y.typeId() == QMetaType::QString
                    && x.toString().compare(y.toString(), Qt::CaseInsensitive) == 0)
                    continue;
                if (!sameValue(x, y))
                    return QStringLiteral("row %1 differs").arg(i + 1);
            }
        }
        return {};
    }

    SeededDatabases m_seeds;
    Translator m_sqliteTranslator{corpusCatalog()};
    Translator m_postgresTranslator{corpusCatalog()};
    std::unique_ptr<SqlRunner> m_sqlite;
    std::unique_ptr<SqlRunner> m_postgres;
    int m_bothRan = 0;
    int m_bothFailed = 0;
    int m_oneFailed = 0;
};

TEST(Differential, EnginesAgreeOnGeneratedStatements)
{
    if (qEnvironmentVariableIsEmpty("QV_TEST_PG"))
        GTEST_SKIP() << "QV_TEST_PG is not set: no PostgreSQL to compare with";
    Engines engines;
    QString error;
    ASSERT_TRUE(engines.open(&error)) << error.toStdString();

    StatementGenerator generator(fixtureTables());
    QElapsedTimer clock;
    clock.start();
    int run = 0;
    int differing = 0;
    for (; run < g_settings.count && differing < 5; ++run) {
        if (clock.elapsed() > qint64(g_settings.seconds) * 1000) {
            std::cout << "stopped after " << run << " statements: " << g_settings.seconds << " s are up\n";
            break;
        }
        const quint64 seed = g_settings.seed * 1000003u + quint64(run);
        const GenStatement statement = generator.statement(seed);
        if (engines.difference(statement).isEmpty())
            continue;
        ++differing;
        const GenStatement smallest =
            generator.shrink(statement, [&](const GenStatement &s) { return !engines.difference(s).isEmpty(); });
        ADD_FAILURE() << "the engines differ (run again with --seed=" << g_settings.seed << ", statement " << run
                      << " of the run)\n  statement: " << statement.text().toStdString()
                      << "\n  shrunk to: " << smallest.text().toStdString() << "\n  "
                      << engines.difference(smallest).toStdString();
    }
    std::cout << run << " statements compared (seed " << g_settings.seed << "); runs "
              << engines.tally().toStdString() << " (shrinking included)\n";
    engines.close();
}

// Settings from the environment, then from the command line.
void readSettings(int argc, char **argv)
{
    auto number = [](const QString &text, auto fallback) {
        bool ok = false;
        const qulonglong n = text.toULongLong(&ok);
        return ok ? decltype(fallback)(n) : fallback;
    };
    g_settings.seed = number(qEnvironmentVariable("QV_DIFF_SEED"), g_settings.seed);
    g_settings.count = number(qEnvironmentVariable("QV_DIFF_COUNT"), g_settings.count);
    g_settings.seconds = number(qEnvironmentVariable("QV_DIFF_SECONDS"), g_settings.seconds);
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1String("--seed=")))
            g_settings.seed = number(arg.mid(7), g_settings.seed);
        else if (arg.startsWith(QLatin1String("--count=")))
            g_settings.count = number(arg.mid(8), g_settings.count);
        else if (arg.startsWith(QLatin1String("--seconds=")))
            g_settings.seconds = number(arg.mid(10), g_settings.seconds);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    readSettings(argc, argv);
    return RUN_ALL_TESTS();
}
