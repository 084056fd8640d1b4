/*
 * Runs SQL text against a SQLite or Postgres connection: each statement is translated by the
 * Translator into the connection's dialect, any other database files it names are attached for the
 * run, and the engine's rows are normalised to the translated column types. Opening a SQLite
 * connection registers the qv_ functions ahead of any caller callback, while opening Postgres
 * installs the function library, which is skipped when its version already matches. RunCursor
 * either streams rows from an engine cursor or, for a statement that attaches files or returns no
 * rows, hands out a result read in full beforehand.
 */
#include "sql/runner/SqlRunner.h"

#include "common/DayNumber.h"
#include "sql/PostgresFunctions.h"
#include "sql/SqliteFunctions.h"

#include <cmath>

namespace qv::sql {

namespace {

Engine toSqlEngine(db::Engine engine)
{
    // Every engine other than Postgres is treated as SQLite.
    return engine == db::Engine::Postgres ? Engine::Postgres : Engine::Sqlite;
}

QString quoted(const QString &text)
{
    // Embedded quotes are doubled: O'Neil becomes 'O''Neil'.
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Marks the installed library; changes whenever its statements do.
QString libraryVersion()
{
    // Changing any statement of the library changes the hash, which makes installPostgresFunctions
    // run the install again.
    return QString::number(qHash(postgresFunctionStatements().join(QLatin1Char('\n'))));
}

} // namespace

SqlType typeOfKind(db::ValueKind kind)
{
    switch (kind) {
    case db::ValueKind::Integer: return SqlType::Integer;
    case db::ValueKind::Double: return SqlType::Double;
    case db::ValueKind::Text: return SqlType::Text;
    case db::ValueKind::Blob: return SqlType::Blob;
    case db::ValueKind::Bool: return SqlType::YesNo;
    case db::ValueKind::DateTime: return SqlType::Date;
    // Null and any unlisted kind become Unknown, which normalise leaves unconverted.
    case db::ValueKind::Null: break;
    }
    return SqlType::Unknown;
}

QString RunError::text() const
{
    if (stage == Stage::Translate)
        return translation.toString();
    // Engine errors prefer their own message and fall back to the error's text() when the message
    // is empty.
    return engine.message.isEmpty() ? engine.text() : engine.message;
}

RunCursor::RunCursor(std::unique_ptr<db::Cursor> cursor, QList<RunColumn> columns)
    : m_cursor(std::move(cursor)), m_columns(std::move(columns))
{
}

bool RunCursor::fetch(int maxRows, QList<db::Row> &rows, RunError *error)
{
    if (m_fromBuffer) {
        // Buffered mode hands out at most maxRows rows per call, or all remaining rows when
        // maxRows < 1; 250 buffered rows with maxRows 100 come out as 100, 100 and 50. These rows
        // were already normalised by run.
        const qsizetype n = maxRows < 1 ? m_buffered.size() : std::min<qsizetype>(maxRows, m_buffered.size());
        rows.append(m_buffered.mid(0, n));
        m_buffered.remove(0, n);
        return true;
    }
    const qsizetype before = rows.size();
    if (!m_cursor->fetch(maxRows, rows)) {
        if (error) {
            error->stage = RunError::Stage::Execute;
            error->engine = m_cursor->lastError();
        }
        return false;
    }
    // Only the rows appended by this call are normalised, so rows the caller already held are left
    // untouched.
    for (qsizetype i = before; i < rows.size(); ++i)
        SqlRunner::normalise(rows[i], m_columns);
    return true;
}

bool RunCursor::atEnd() const
{
    return m_fromBuffer ? m_buffered.isEmpty() : m_cursor->atEnd();
}

void RunCursor::close()
{
    m_buffered.clear();
    // In buffered mode m_cursor is null, so only the buffer is cleared.
    if (m_cursor)
        m_cursor->close();
}

bool installPostgresFunctions(db::Connection &connection, db::Error *error)
{
    const QString version = libraryVersion();
    const auto current = connection.queryValue(QStringLiteral("select qv_library_version()"));
    // The install is skipped when the stored version matches; when the version query yields
    // nothing, the whole library is installed.
    if (current && current->toString() == version)
        return true;
    db::TransactionGuard transaction(connection);
    QStringList statements = postgresFunctionStatements();
    // The version function is appended after the library statements, so it is the last one
    // executed.
    statements << QStringLiteral("CREATE OR REPLACE FUNCTION qv_library_version() RETURNS text "
                                 "LANGUAGE sql IMMUTABLE AS $$ SELECT %1::text $$")
                      .arg(quoted(version));
    for (const QString &statement : statements) {
        if (!connection.exec(statement)) {
            *error = connection.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = connection.lastError();
        return false;
    }
    return true;
}

bool syncIdentityColumns(db::Connection &connection, const Catalog &catalog, db::Error *error)
{
    const Dialect &dialect = dialectFor(toSqlEngine(connection.traits().engine));
    for (const CatalogTable *table : catalog.tables()) {
        for (const CatalogColumn &column : table->columns) {
            // An empty sync statement means the dialect needs nothing for that column; the loop
            // stops at the first failing statement.
            const QString sync = column.autoNumber ? identitySync(dialect, table->name, column.name) : QString();
            if (!sync.isEmpty() && !connection.exec(sync)) {
                *error = connection.lastError();
                return false;
            }
        }
    }
    return true;
}

std::unique_ptr<SqlRunner> SqlRunner::open(db::ConnectionDescriptor descriptor, Translator &translator,
                                           RunError *error)
{
    if (descriptor.engine == db::Engine::Sqlite) {
        auto previous = descriptor.registerFunctions;
        // previous is captured by value, and the && short-circuit skips the caller's callback when
        // the qv_ functions fail to register.
        descriptor.registerFunctions = [previous](sqlite3 *handle, QString *message) {
            return installSqliteFunctions(handle, message) && (!previous || previous(handle, message));
        };
    }
    db::Error openError;
    auto connection = db::openConnection(descriptor, &openError);
    if (!connection) {
        if (error) {
            error->stage = RunError::Stage::Open;
            error->engine = openError;
        }
        return nullptr;
    }
    // A failure to install the Postgres library is reported as an Open-stage error, and no runner
    // is returned.
    if (descriptor.engine == db::Engine::Postgres && !installPostgresFunctions(*connection, &openError)) {
        if (error) {
            error->stage = RunError::Stage::Open;
            error->engine = openError;
        }
        return nullptr;
    }
    return std::make_unique<SqlRunner>(std::move(connection), translator);
}

SqlRunner::SqlRunner(std::unique_ptr<db::Connection> connection, Translator &translator)
    : m_connection(std::move(connection)), m_translator(translator)
{
}

Engine SqlRunner::engine() const
{
    return toSqlEngine(m_connection->traits().engine);
}

bool SqlRunner::engineFailure(RunError *error, const db::Error &engineError, RunError::Stage stage)
{
    if (error) {
        error->stage = stage;
        error->engine = engineError;
    }
    return false;
}

std::optional<TranslateResult> SqlRunner::translate(QStringView sql, RunError *error)
{
    TranslateResult result = m_translator.translate(sql, engine());
    if (!result.ok) {
        if (error) {
            error->stage = RunError::Stage::Translate;
            error->translation = result.error;
        }
        return std::nullopt;
    }
    // A statement that would attach other database files is refused outright while
    // m_otherDatabasesAllowed is false.
    if (!result.attachments.isEmpty() && !m_otherDatabasesAllowed) {
        db::Error refused;
        refused.message = QString::fromUtf8(kOtherDatabaseRefused);
        engineFailure(error, refused, RunError::Stage::Refused);
        return std::nullopt;
    }
    return result;
}

bool SqlRunner::attach(const TranslateResult &translation, RunError *error)
{
    for (const Attachment &a : translation.attachments) {
        if (!m_connection->exec(QStringLiteral("ATTACH DATABASE %1 AS %2").arg(quoted(a.path), a.alias))) {
            // The error is captured before detach, because detach's own exec calls would overwrite
            // lastError. Every alias of the translation is then detached, including ones never
            // attached.
            const db::Error failure = m_connection->lastError();
            detach(translation);
            return engineFailure(error, failure, RunError::Stage::Attach);
        }
    }
    return true;
}

void SqlRunner::detach(const TranslateResult &translation)
{
    // Detach failures are ignored, so a failed DETACH cannot hide the statement's own outcome.
    for (const Attachment &a : translation.attachments)
        m_connection->exec(QStringLiteral("DETACH DATABASE %1").arg(a.alias));
}

QList<RunColumn> SqlRunner::columnsOf(const TranslateResult &translation,
                                      const QList<db::ColumnInfo> &engineColumns) const
{
    QList<RunColumn> columns;
    // The translator's names, types and origins are used only when it knows them and their count
    // matches the engine's; otherwise the engine's names and kinds are used, without origins.
    if (translation.columnsKnown && translation.columns.size() == engineColumns.size()) {
        for (const ResultColumn &c : translation.columns)
            columns.append({c.name, c.type, c.originTable, c.originColumn});
        return columns;
    }
    for (const db::ColumnInfo &c : engineColumns)
        columns.append({c.name, typeOfKind(c.kind), QString(), QString()});
    return columns;
}

std::optional<qint64> SqlRunner::execute(QStringView sql, RunError *error)
{
    qint64 affected = 0;
    if (!run(sql, error, &affected))
        return std::nullopt;
    return affected;
}

std::optional<RunResult> SqlRunner::query(QStringView sql, RunError *error)
{
    return run(sql, error);
}

std::optional<RunResult> SqlRunner::run(QStringView sql, RunError *error, qint64 *rowsAffected)
{
    const auto translation = translate(sql, error);
    // When attach fails it has already detached, so returning here without calling detach is
    // sufficient.
    if (!translation || !attach(*translation, error))
        return std::nullopt;
    RunResult result;
    bool ok = true;
    db::Error failure;
    if (translation->returnsRows()) {
        auto rows = m_connection->query(translation->sql);
        ok = bool(rows);
        if (ok) {
            result.columns = columnsOf(*translation, rows->columns);
            result.rows = std::move(rows->rows);
            for (db::Row &row : result.rows)
                normalise(row, result.columns);
        }
    } else {
        const auto affected = m_connection->exec(translation->sql);
        // afterSql runs only after the main statement succeeds, and rowsAffected is written only
        // on the path of statements that return no rows.
        ok = bool(affected) && (translation->afterSql.isEmpty() || m_connection->exec(translation->afterSql));
        if (ok && rowsAffected)
            *rowsAffected = *affected;
    }
    if (!ok)
        failure = m_connection->lastError();
    detach(*translation);
    if (!ok) {
        engineFailure(error, failure);
        return std::nullopt;
    }
    return result;
}

std::unique_ptr<RunCursor> SqlRunner::openCursor(QStringView sql, RunError *error)
{
    const auto translation = translate(sql, error);
    if (!translation)
        return nullptr;
    if (!translation->attachments.isEmpty() || !translation->returnsRows()) {
        // A statement naming another file is read whole, so its files can be
        // detached at once.
        auto result = run(sql, error);
        if (!result)
            return nullptr;
        auto cursor = std::make_unique<RunCursor>(nullptr, result->columns);
        cursor->m_buffered = std::move(result->rows);
        cursor->m_fromBuffer = true;
        return cursor;
    }
    auto cursor = m_connection->openCursor(translation->sql);
    if (!cursor) {
        engineFailure(error, m_connection->lastError());
        return nullptr;
    }
    QList<RunColumn> columns = columnsOf(*translation, cursor->columns());
    return std::make_unique<RunCursor>(std::move(cursor), std::move(columns));
}

void SqlRunner::normalise(db::Row &row, const QList<RunColumn> &columns)
{
    // Only positions present in both the row and the column list are touched. Any null value is
    // replaced by an empty Value, whatever its column type.
    for (qsizetype i = 0; i < row.size() && i < columns.size(); ++i) {
        db::Value &v = row[i];
        if (db::isNull(v)) {
            v = db::Value();
            continue;
        }
        switch (columns[i].type) {
        case SqlType::Integer:
            if (v.typeId() == QMetaType::Double) {
                const double d = v.toDouble();
                // Only whole doubles below 9e15 become integers: 42.0 becomes 42, while 42.5 stays
                // a double.
                if (std::floor(d) == d && std::abs(d) < 9.0e15)
                    v = qint64(d);
            } else if (v.typeId() == QMetaType::Bool) {
                // true becomes -1 and false becomes 0.
                v = qint64(v.toBool() ? -1 : 0);
            }
            break;
        case SqlType::Double:
            if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                v = v.toDouble();
            break;
        case SqlType::YesNo:
            if (v.typeId() != QMetaType::Bool)
                v = v.toDouble() != 0.0;
            break;
        case SqlType::Date:
            if (v.typeId() == QMetaType::QString) {
                const QDateTime dt = common::parseDateText(v.toString());
                // Text that does not parse as a date is left as text.
                if (dt.isValid())
                    v = dt;
            }
            break;
        case SqlType::Text:
            if (v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
                v = v.toString();
            break;
        default:
            break;
        }
    }
}

} // namespace qv::sql
