// Real SQLite and PostgreSQL databases for the translation tests: tables made
// from a catalog the way the schema builder makes them (SQLite: quoted names,
// NOCASE texts, dates as text; PostgreSQL: lower-case names, citext,
// timestamp(0), boolean), statements run through the translator, and values
// read back in one comparable text form.
#pragma once

#include "sql/Catalog.h"
#include "sql/PostgresFunctions.h"
#include "sql/SqliteFunctions.h"
#include "sql/Translator.h"

#include <QStringList>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <unistd.h>

namespace qv::sql::test {

// The outcome of one statement on one engine. ok starts false, so every early return in the
// engines and in Database::run reports a failure unless a later step sets it.
struct Rows {
    bool ok = false;
    QString error;
    // Set by Database::run only after translation succeeds; it stays empty when translation or an
    // ATTACH fails.
    QString sql;                // as translated
    // Filled only by Database::run after query returns; the engines' own query leaves it empty.
    QStringList columns;        // names from the translator
    // Each row holds values already passed through normalise, in result column order.
    std::vector<QStringList> rows;

    // Joins values with '|' and rows with newlines, the form the tests' expected strings use; no
    // rows, and also one row holding one empty value, both give an empty string.
    QString text() const
    {
        QStringList lines;
        for (const QStringList &r : rows)
            lines << r.join(QLatin1Char('|'));
        return lines.join(QLatin1Char('\n'));
    }
};

// One value in the common text form: numbers without trailing zeros, yes/no as
// true/false, dates canonical, Null as NULL.
inline QString normalise(const QString &raw, bool isNull, SqlType type)
{
    // Null is checked first because a Null and an empty text can arrive as the same raw string, so
    // raw alone cannot tell them apart.
    if (isNull)
        return QStringLiteral("NULL");
    switch (type) {
    case SqlType::Integer:
    case SqlType::Double: {
        bool ok = false;
        const qlonglong whole = raw.toLongLong(&ok); // every digit, past a double's
        if (ok)
            return QString::number(whole);
        // Only text that is not a 64-bit whole number reaches here. "2.50" parses to 2.5 and
        // prints "2.5", and 12 significant digits turn 0.30000000000000004 into "0.3", so small
        // binary differences between engines disappear.
        const double v = raw.toDouble(&ok);
        // Text that is not a number at all, such as an empty string in a union branch, passes
        // through unchanged.
        if (!ok)
            return raw;
        return QString::number(v, 'g', 12);
    }
    case SqlType::YesNo:
        if (raw == QLatin1String("t") || raw == QLatin1String("true"))
            return QStringLiteral("true");
        if (raw == QLatin1String("f") || raw == QLatin1String("false"))
            return QStringLiteral("false");
        // Any other text is read as a number, so "1" and "-1" give true and "0" gives false; text
        // that is not a number parses to 0 and gives false.
        return raw.toDouble() != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case SqlType::Date: {
        QString t = raw;
        // A time of exactly midnight is dropped, so "YYYY-MM-DD 00:00:00" and "YYYY-MM-DD" compare
        // equal; any other time is kept.
        if (t.endsWith(QLatin1String(" 00:00:00")))
            t.chop(9);
        return t;
    }
    default:
        return raw;
    }
}

// The common interface of both engines. exec runs a statement for its effect, query reads rows
// typed by the translator's result columns, and run puts the translator in front of both.
class Database {
public:
    virtual ~Database() = default;
    virtual qv::sql::Engine kind() const = 0;
    virtual bool exec(const QString &sql, QString *error) = 0;
    virtual Rows query(const QString &sql, const QList<ResultColumn> &columns) = 0;

    // Translates and runs one statement of the original dialect.
    Rows run(Translator &translator, const QString &statement)
    {
        // Translation depends on the engine kind, so one statement gives different SQL on each
        // engine.
        const TranslateResult t = translator.translate(statement, kind());
        Rows r;
        if (!t.ok) {
            r.error = t.error.toString();
            return r;
        }
        // Each file the translation refers to is attached under its alias first; the first failing
        // ATTACH ends the call with its message, and the statement does not run.
        for (const Attachment &a : t.attachments) {
            QString error;
            if (!exec(QStringLiteral("ATTACH DATABASE '%1' AS %2").arg(a.path, a.alias), &error)) {
                r.error = error;
                return r;
            }
        }
        // Row-returning statements go through query so values are normalised by the translator's
        // column types; the names also come from the translator, so both engines report the same
        // names whatever their own casing.
        if (t.returnsRows()) {
            r = query(t.sql, t.columns);
            for (const ResultColumn &c : t.columns)
                r.columns << c.name;
        } else {
            r.ok = exec(t.sql, &r.error);
        }
        r.sql = t.sql;
        // Attachments are detached whether the statement succeeded or not, and DETACH errors are
        // dropped.
        for (const Attachment &a : t.attachments) {
            QString ignored;
            exec(QStringLiteral("DETACH DATABASE %1").arg(a.alias), &ignored);
        }
        return r;
    }
};

class SqliteEngine : public Database {
public:
    // The default opens a private in-memory database, so each engine starts empty; a path opens or
    // creates a file instead.
    explicit SqliteEngine(const QString &path = QStringLiteral(":memory:"))
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        QString error;
        // Installs the SQLite function library on this connection before any statement runs.
        installSqliteFunctions(m_db, &error);
    }
    ~SqliteEngine() override { sqlite3_close(m_db); }
    qv::sql::Engine kind() const override { return qv::sql::Engine::Sqlite; }

    bool exec(const QString &sql, QString *error) override
    {
        char *message = nullptr;
        // sqlite3_exec runs every statement in the text in turn and stops at the first error.
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(message);
        sqlite3_free(message);
        return false;
    }

    Rows query(const QString &sql, const QList<ResultColumn> &columns) override
    {
        Rows r;
        sqlite3_stmt *stmt = nullptr;
        // Only the first statement in the text is prepared; any tail is ignored.
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            r.error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return r;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The type is read before sqlite3_column_text, because that call may convert the
                // stored value and change what sqlite3_column_type reports.
                const bool isNull = sqlite3_column_type(stmt, i) == SQLITE_NULL;
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
                // Columns beyond the translator's list get Unknown, which normalise passes through
                // as raw text.
                const SqlType type = i < columns.size() ? columns[i].type : SqlType::Unknown;
                row << normalise(text ? QString::fromUtf8(text) : QString(), isNull, type);
            }
            r.rows.push_back(row);
        }
        // Rows stepped before an error stay in r.rows, but ok is false.
        if (rc != SQLITE_DONE)
            r.error = QString::fromUtf8(sqlite3_errmsg(m_db));
        r.ok = rc == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return r;
    }

    sqlite3 *db() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

class PostgresEngine : public Database {
public:
    // Works in a schema of its own, dropped again at the end.
    explicit PostgresEngine(const QString &conninfo)
    {
        m_conn = PQconnectdb(conninfo.toUtf8().constData());
        static int instances = 0;
        // The process id plus a per-process counter keeps names apart across concurrent test
        // processes and across several engines in one process; the first engine of process 4711
        // works in qv_sql_test_4711_1.
        m_schema = QStringLiteral("qv_sql_test_%1_%2").arg(getpid()).arg(++instances);
        QString error;
        // Keeps notices, such as the one DROP SCHEMA IF EXISTS raises, out of the output; errors
        // from these first three statements are not kept.
        exec(QStringLiteral("SET client_min_messages = warning"), &error);
        exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema), &error);
        exec(QStringLiteral("CREATE SCHEMA %1").arg(m_schema), &error);
        // Test processes run side by side; CREATE EXTENSION is not safe to race,
        // and it must live in public, not in a schema a test drops.
        exec(QStringLiteral("SELECT pg_advisory_lock(20240115)"), &error);
        // Only failures of the extension and of the function statements are collected in
        // m_setupError.
        if (!exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"), &error))
            m_setupError += error + QLatin1Char('\n');
        // With the test schema first, the unquoted lower-case tables from createTableSql are
        // created and found there, while citext still resolves from public.
        exec(QStringLiteral("SET search_path = %1, public").arg(m_schema), &error);
        for (const QString &s : postgresFunctionStatements()) {
            if (!exec(s, &error))
                m_setupError += error + QLatin1Char('\n');
        }
        // The lock covers everything from the extension through the functions; a failing statement
        // in between does not skip this unlock.
        exec(QStringLiteral("SELECT pg_advisory_unlock(20240115)"), &error);
    }
    ~PostgresEngine() override
    {
        QString error;
        // CASCADE removes the tables and functions made in the schema; the citext extension in
        // public stays.
        exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema), &error);
        PQfinish(m_conn);
    }
    bool connected() const { return PQstatus(m_conn) == CONNECTION_OK; }
    // Appends libpq's last connection message to the collected setup failures, so a failed
    // connection shows its reason.
    QString setupError() const { return m_setupError + QString::fromUtf8(PQerrorMessage(m_conn)); }
    qv::sql::Engine kind() const override { return qv::sql::Engine::Postgres; }

    bool exec(const QString &sql, QString *error) override
    {
        PGresult *res = PQexec(m_conn, sql.toUtf8().constData());
        const ExecStatusType status = PQresultStatus(res);
        // PGRES_TUPLES_OK counts as success, so a SELECT such as the advisory lock call passes
        // through exec.
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok)
            *error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
        return ok;
    }

    Rows query(const QString &sql, const QList<ResultColumn> &columns) override
    {
        Rows r;
        PGresult *res = PQexec(m_conn, sql.toUtf8().constData());
        // Any status other than returned rows, including a command that returns none, counts as a
        // failure here.
        if (PQresultStatus(res) != PGRES_TUPLES_OK) {
            r.error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
            PQclear(res);
            return r;
        }
        for (int row = 0; row < PQntuples(res); ++row) {
            QStringList values;
            for (int i = 0; i < PQnfields(res); ++i) {
                const SqlType type = i < columns.size() ? columns[i].type : SqlType::Unknown;
                // PQgetvalue gives an empty string for Null, so PQgetisnull decides; values arrive
                // as text, so booleans come as t or f.
                values << normalise(QString::fromUtf8(PQgetvalue(res, row, i)), PQgetisnull(res, row, i), type);
            }
            r.rows.push_back(values);
        }
        r.ok = true;
        PQclear(res);
        return r;
    }

private:
    PGconn *m_conn = nullptr;
    QString m_schema;
    QString m_setupError;
};

// CREATE TABLE for a catalog table, as the schema builder writes it.
inline QString createTableSql(const CatalogTable &t, qv::sql::Engine engine)
{
    // A Text column BH becomes "BH" VARCHAR(255) COLLATE NOCASE on SQLite and bh citext on
    // PostgreSQL.
    QStringList columns;
    const bool sqlite = engine == qv::sql::Engine::Sqlite;
    for (const CatalogColumn &c : t.columns) {
        QString type;
        switch (c.type) {
        // Both forms compare without regard to case: NOCASE folds ASCII letters, and citext is
        // PostgreSQL's case-insensitive text.
        case SqlType::Text: type = sqlite ? QStringLiteral("VARCHAR(255) COLLATE NOCASE") : QStringLiteral("citext"); break;
        case SqlType::Integer: type = sqlite ? QStringLiteral("INTEGER") : QStringLiteral("integer"); break;
        case SqlType::Double: type = sqlite ? QStringLiteral("DOUBLE") : QStringLiteral("double precision"); break;
        case SqlType::Date: type = sqlite ? QStringLiteral("DATE_TEXT") : QStringLiteral("timestamp(0)"); break;
        // The CHECK quotes the column name and allows only 0 and 1; on both engines a yes/no
        // column defaults to false.
        case SqlType::YesNo: type = sqlite ? QStringLiteral("BOOLEAN DEFAULT 0 CHECK (\"%1\" IN (0, 1))").arg(c.name)
                                           : QStringLiteral("boolean DEFAULT false"); break;
        // Any other catalog type, Unknown included, becomes a binary column.
        default: type = sqlite ? QStringLiteral("BLOB") : QStringLiteral("bytea"); break;
        }
        // SQLite names keep their case inside double quotes; PostgreSQL names are lower-cased and
        // unquoted, so unquoted references in any case find them.
        columns << (sqlite ? QStringLiteral("\"%1\"").arg(c.name) : c.name.toLower()) + QLatin1Char(' ') + type;
    }
    const QString name = sqlite ? QStringLiteral("\"%1\"").arg(t.name) : t.name.toLower();
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, columns.join(QStringLiteral(", ")));
}

} // namespace qv::sql::test
