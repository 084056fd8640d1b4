/*
 * Runs the PostgreSQL connection class against a live server through the EngineTest fixture, whose
 * `open()` gives each test a fresh connection and whose `m_admin` acts on it from outside. The
 * tests cover a commit that follows a failed statement, the mapping of server types to value
 * kinds, refusal of text holding a NUL character, recovery after the server ends the session, open
 * errors that keep the password out of their text, and a prepared statement with thousands of
 * parameters.
 */
#include "EngineFixture.h"

#include "db/PgConnection.h"

#include <cmath>

namespace qv::db::test {
namespace {

// PostgreSQL only: the instantiation below lists no other engine.
class PgConnectionTest : public EngineTest {};

TEST_P(PgConnectionTest, CommitAfterAFailedStatementIsReportedAsAFailure)
{
    auto db = open();
    ASSERT_TRUE(db);
    execOrFail(*db, QStringLiteral("CREATE TABLE bills (id integer PRIMARY KEY)"));
    TransactionGuard transaction(*db);
    ASSERT_TRUE(transaction.isActive());
    execOrFail(*db, QStringLiteral("INSERT INTO bills VALUES (1)"));
    // A second key 1 breaks the primary key, which leaves the server-side transaction failed while
    // the guard still holds it open.
    EXPECT_FALSE(db->exec(QStringLiteral("INSERT INTO bills VALUES (1)")));
    // The server answers COMMIT of a failed transaction with a rollback.
    EXPECT_FALSE(transaction.commit());
    // The failure is reported in the Commit phase, not as the earlier statement error.
    EXPECT_EQ(db->lastError().phase, Phase::Commit);
    EXPECT_FALSE(db->inTransaction());
    // A count of 0 shows that the first, successful insert was rolled back as well.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT count(*) FROM bills")), Value(qint64(0)));
}

TEST_P(PgConnectionTest, ServerTypesConvertByTypeNumber)
{
    auto db = open();
    ASSERT_TRUE(db);
    // Returns one row of ten columns: numeric, int2, varchar(5), a typed NULL, two special floats,
    // a date, a timestamp with a fraction, a timestamptz and an int array.
    const auto result = db->query(QStringLiteral(
        "SELECT 12.50::numeric AS n, 7::int2 AS s, 'x'::varchar(5) AS v, NULL::int AS z, "
        "'NaN'::float8 AS nan, '-Infinity'::float8 AS inf, DATE '2024-02-29' AS d, "
        "TIMESTAMP '2024-01-15 23:59:59.6' AS ts, TIMESTAMPTZ '2024-01-15 12:00:00+08' AS tz, "
        "'{1,2}'::int[] AS arr"));
    ASSERT_TRUE(result) << db->lastError().text().toStdString();
    EXPECT_EQ(result->value(0, u"n"), Value(12.5));
    // int2 is widened to a 64-bit integer.
    EXPECT_EQ(result->value(0, u"s"), Value(qint64(7)));
    EXPECT_EQ(result->value(0, u"v"), Value(QStringLiteral("x")));
    EXPECT_FALSE(result->value(0, u"z").isValid());
    EXPECT_TRUE(std::isnan(result->value(0, u"nan").toDouble()));
    EXPECT_EQ(result->value(0, u"inf").toDouble(), -INFINITY);
    EXPECT_EQ(result->value(0, u"d"), Value(QDateTime(QDate(2024, 2, 29), QTime(0, 0))));
    // The fraction .6 of a second comes back as 600 ms.
    EXPECT_EQ(result->value(0, u"ts"), Value(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59, 600))));
    // The value carries a +08 offset, so noon at +08 is 04:00 UTC.
    EXPECT_EQ(result->value(0, u"tz").toDateTime().toUTC(),
              QDateTime(QDate(2024, 1, 15), QTime(4, 0), Qt::UTC));
    // The array has no value kind of its own and stays as its text form.
    EXPECT_EQ(result->value(0, u"arr"), Value(QStringLiteral("{1,2}")));
    // Kinds follow the column types in select order, not the values. The NULL column is still
    // Integer and the numeric is Double.
    const QList<ValueKind> kinds = {ValueKind::Double,   ValueKind::Integer,  ValueKind::Text,
                                    ValueKind::Integer,  ValueKind::Double,   ValueKind::Double,
                                    ValueKind::DateTime, ValueKind::DateTime, ValueKind::DateTime,
                                    ValueKind::Text};
    for (qsizetype c = 0; c < kinds.size(); ++c)
        EXPECT_EQ(result->columns[c].kind, kinds[c]) << c;
    // The declared type keeps the server's own type name, length included.
    EXPECT_EQ(result->columns[2].declaredType, QStringLiteral("character varying(5)"));
}

TEST_P(PgConnectionTest, TextWithANulCharacterIsRefusedNotCut)
{
    auto db = open();
    ASSERT_TRUE(db);
    execOrFail(*db, QStringLiteral("CREATE TABLE t (s text)"));
    const auto insert = db->prepare(QStringLiteral("INSERT INTO t VALUES ($1)"));
    // The NUL sits in the middle, so cutting at it would store only "a".
    insert->bind(1, QStringLiteral("a") + QChar(0) + QStringLiteral("b"));
    EXPECT_FALSE(insert->execute());
    // The value is refused while binding, before anything reaches the table, as the count of 0
    // then shows.
    EXPECT_EQ(insert->lastError().phase, Phase::Bind);
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT count(*) FROM t")), Value(qint64(0)));
}

TEST_P(PgConnectionTest, ADroppedSessionIsReportedAndCanBeOpenedAgain)
{
    auto db = open();
    ASSERT_TRUE(db);
    const auto pid = db->queryValue(QStringLiteral("SELECT pg_backend_pid()"));
    ASSERT_TRUE(pid);
    // A second connection ends the first one's server process by its pid.
    execOrFail(*m_admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid->toLongLong()));
    EXPECT_FALSE(db->query(QStringLiteral("SELECT 1")));
    EXPECT_FALSE(db->lastError().message.isEmpty());
    // After the failed query the connection knows it is closed, and the same object can open
    // again.
    EXPECT_FALSE(db->isOpen());
    ASSERT_TRUE(db->open()) << db->lastError().text().toStdString();
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT 1")), Value(qint64(1)));
}

TEST_P(PgConnectionTest, OpenErrorsNeverRepeatThePassword)
{
    // The host is a path in the test's temporary directory and the port is 1, so nothing answers.
    // `connect_timeout=2` keeps the failure short.
    PgConnection connection(QStringLiteral("host=%1 port=1 user=qv password=sekrit connect_timeout=2")
                                .arg(m_dir.filePath(QStringLiteral("none"))));
    EXPECT_FALSE(connection.open());
    EXPECT_EQ(connection.lastError().phase, Phase::Open);
    EXPECT_FALSE(connection.lastError().message.isEmpty());
    // The full error text must not contain the password value.
    EXPECT_FALSE(connection.lastError().text().contains(QStringLiteral("sekrit")));

    // The unterminated quote makes the connection string itself unparsable, and that error must
    // not echo the password either.
    PgConnection malformed(QStringLiteral("host='unterminated password=sekrit"));
    EXPECT_FALSE(malformed.open());
    EXPECT_FALSE(malformed.lastError().text().contains(QStringLiteral("sekrit")));
}

// A multi-row insert with more parameters than libpq lets the server describe
// runs, and the connection goes on working; markers are counted outside texts,
// names and comments.
TEST_P(PgConnectionTest, AStatementWithVeryManyParametersRunsAndKeepsTheConnection)
{
    // `$12` is the highest marker. Markers inside single quotes, double-quoted names, a line
    // comment and a block comment are ignored, and the doubled quote in `'it''s $7'` does not end
    // the string early.
    EXPECT_EQ(highestParameterMarker(QStringLiteral("SELECT $2, '$9', \"$8\", 'it''s $7' -- $6\n /* $5 */ + $12")), 12);
    EXPECT_EQ(highestParameterMarker(QStringLiteral("SELECT 'no markers'")), 0);

    auto db = open();
    ASSERT_TRUE(db);
    execOrFail(*db, QStringLiteral("CREATE TABLE many (a integer, b text, c float8, d integer)"));
    const int rows = 3000; // 12 000 parameters
    QStringList tuples;
    Row values;
    for (int r = 0; r < rows; ++r) {
        // Row r uses markers 4r+1 to 4r+4. For example, row 2 takes $9 to $12.
        const int p = r * 4;
        tuples << QStringLiteral("($%1, $%2, $%3, $%4)").arg(p + 1).arg(p + 2).arg(p + 3).arg(p + 4);
        // Values are appended in marker order, and column d is 1 in every row.
        values << qint64(r) << QStringLiteral("行%1").arg(r) << r / 2.0 << qint64(1);
    }
    auto insert = db->prepare(QStringLiteral("INSERT INTO many VALUES ") + tuples.join(u','));
    ASSERT_TRUE(insert) << db->lastError().text().toStdString();
    ASSERT_TRUE(insert->bindAll(values)) << insert->lastError().text().toStdString();
    const auto inserted = insert->execute();
    ASSERT_TRUE(inserted) << insert->lastError().text().toStdString();
    // `execute` returns the number of rows affected.
    EXPECT_EQ(*inserted, rows);
    // Every b text starts with 行, so sum(d) counts all 3000 rows. It also shows that the
    // connection still answers after the large statement.
    EXPECT_EQ(db->queryValue(QStringLiteral("SELECT sum(d) FROM many WHERE b LIKE '行%'")), Value(qint64(rows)));
}

// The suite runs only with the Postgres engine, named through `engineName`.
INSTANTIATE_TEST_SUITE_P(Engines, PgConnectionTest, ::testing::Values(Engine::Postgres), engineName);

} // namespace
} // namespace qv::db::test
