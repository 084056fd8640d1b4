#include "db/SqliteConnection.h"

#include "db/Catalogue.h"
#include "db/SqliteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>

namespace qv::db {

namespace {

const char *const sessionSettings[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA synchronous=NORMAL",
    "PRAGMA foreign_keys=OFF",
};

// The engine's message, with the place in the text it points at (counted in
// characters from the start of the whole text, 1-based).
QString prepareErrorMessage(sqlite3 *db, const char *textStart, const char *statementStart)
{
    // sqlite3_error_offset counts bytes from statementStart, or is -1 when the engine names no
    // place; adding the distance from textStart gives a byte count into the whole text, and
    // decoding that prefix turns bytes into characters. Example: the statement starts 10 bytes in
    // and the offset is 3, giving 13 bytes; if those bytes hold one two-byte character, that is 12
    // characters, reported as position 13.
    QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const int offset = sqlite3_error_offset(db);
    if (offset >= 0) {
        const qsizetype bytes = (statementStart - textStart) + offset;
        const int position = int(QString::fromUtf8(textStart, bytes).size());
        message += QStringLiteral(" (at position %1)").arg(position + 1);
    }
    return message;
}

bool onlyBlanksLeft(sqlite3 *db, const char *tail, const char *end)
{
    if (tail >= end)
        return true;
    sqlite3_stmt *next = nullptr;
    // A remainder that fails to prepare counts as not blank, so a second statement with bad syntax
    // is also refused as a second statement.
    if (sqlite3_prepare_v2(db, tail, int(end - tail), &next, nullptr) != SQLITE_OK)
        return false;
    const bool blank = next == nullptr; // whitespace, comments and ';' prepare to nothing
    sqlite3_finalize(next);
    return blank;
}

// Each connection is used by one thread at a time (a server session runs its
// calls one after another), so the engine's own locks on every connection and
// the one lock around its memory statistics only cost time: a server with
// many sessions would spend a tenth of its work taking them.
void configureEngineOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Refused (harmlessly) when the engine was started before.
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_initialize();
    });
}

} // namespace

SqliteConnection::SqliteConnection(ConnectionDescriptor descriptor)
    : m_descriptor(std::move(descriptor)), m_pending(std::make_shared<SqlitePendingCursors>())
{
}

SqliteConnection::~SqliteConnection()
{
    close();
}

const EngineTraits &SqliteConnection::traits() const
{
    return EngineTraits::of(Engine::Sqlite);
}

bool SqliteConnection::open()
{
    // An already open connection returns true without applying the settings or the function hook
    // again.
    if (m_db)
        return true;
    clearError();
    if (m_descriptor.path.isEmpty())
        return fail(Phase::Open, QStringLiteral("no database file was given"));
    const QByteArray path = m_descriptor.path.toUtf8();
    configureEngineOnce();
    // Without createIfMissing a missing file fails to open instead of being created empty.
    const int flags = SQLITE_OPEN_READWRITE | (m_descriptor.createIfMissing ? SQLITE_OPEN_CREATE : 0);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still allocate a handle that carries the message; it must be closed
        // either way, and sqlite3_close_v2 accepts nullptr.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db))
                                   : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return fail(Phase::Open, QStringLiteral("%1 (%2)").arg(message, m_descriptor.path));
    }
    sqlite3_extended_result_codes(db, 1);
    // A negative time-out is clamped to 0, which leaves no busy handler, so a locked database
    // fails at once instead of waiting.
    sqlite3_busy_timeout(db, std::max(0, m_descriptor.busyTimeoutMs));

    // The first statement reads the file: a file that is not a database fails here.
    for (const char *setting : sessionSettings) {
        char *message = nullptr;
        if (sqlite3_exec(db, setting, nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
            sqlite3_free(message);
            sqlite3_close_v2(db);
            return fail(Phase::Open, QStringLiteral("%1 (%2)").arg(text, m_descriptor.path),
                        QString::fromLatin1(setting));
        }
    }
    if (m_descriptor.registerFunctions) {
        QString message;
        if (!m_descriptor.registerFunctions(db, &message)) {
            sqlite3_close_v2(db);
            return fail(Phase::Open, QStringLiteral("installing functions failed: %1").arg(message));
        }
    }
    // m_db is assigned only after every step has succeeded, so a failed open always leaves the
    // connection closed.
    m_db = db;
    return true;
}

void SqliteConnection::close()
{
    if (!m_db)
        return;
    dropAllCached();
    // Statements are finalised before the close; otherwise sqlite3_close_v2 would keep the engine
    // handle alive as a zombie until the last statement went away.
    for (const auto &weak : m_statements) {
        if (const auto handle = weak.lock())
            handle->finalize();
    }
    m_statements.clear();
    // An open transaction is rolled back by the engine.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::optional<qint64> SqliteConnection::exec(const QString &sql)
{
    if (!m_db) {
        fail(Phase::Execute, QStringLiteral("the connection is not open"), sql);
        return std::nullopt;
    }
    clearError();
    m_pending->settle(m_db);
    const QByteArray utf8 = sql.toUtf8();
    const char *tail = utf8.constData();
    const char *const end = tail + utf8.size();
    qint64 affected = 0;
    // Each pass prepares one statement, and next points just past it. An error stops the loop, but
    // the earlier statements have already run and nothing here undoes them.
    while (tail < end) {
        sqlite3_stmt *stmt = nullptr;
        const char *next = nullptr;
        if (sqlite3_prepare_v2(m_db, tail, int(end - tail), &stmt, &next) != SQLITE_OK) {
            fail(Phase::Prepare, prepareErrorMessage(m_db, utf8.constData(), tail), sql);
            return std::nullopt;
        }
        if (!stmt)
            break; // nothing but blanks and comments left
        const sqlite3_int64 before = sqlite3_total_changes64(m_db);
        int rc = SQLITE_ROW;
        // Rows are stepped through and discarded; only completion matters.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            fail(Phase::Execute, QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
            return std::nullopt;
        }
        // sqlite3_changes64 keeps reporting the last INSERT, UPDATE or DELETE even after a
        // statement that changed nothing, so it is counted only when the total has moved. Example:
        // "UPDATE t SET a=1; SELECT 1" touching 3 rows gives 3, not 6.
        if (sqlite3_total_changes64(m_db) != before)
            affected += sqlite3_changes64(m_db);
        tail = next;
    }
    return affected;
}

std::shared_ptr<SqliteStatementHandle> SqliteConnection::prepareTracked(const QString &sql)
{
    if (!m_db) {
        fail(Phase::Prepare, QStringLiteral("the connection is not open"), sql);
        return nullptr;
    }
    clearError();
    m_pending->settle(m_db);
    const QByteArray utf8 = sql.toUtf8();
    const char *end = utf8.constData() + utf8.size();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    // Only the first statement is prepared; tail marks where the rest of the text begins.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &stmt, &tail) != SQLITE_OK) {
        fail(Phase::Prepare, prepareErrorMessage(m_db, utf8.constData(), utf8.constData()), sql);
        return nullptr;
    }
    // Empty text, or text with only comments, prepares to no statement without an error.
    if (!stmt) {
        fail(Phase::Prepare, QStringLiteral("the statement is empty"), sql);
        return nullptr;
    }
    if (!onlyBlanksLeft(m_db, tail, end)) {
        sqlite3_finalize(stmt);
        fail(Phase::Prepare, QStringLiteral("only one statement can run here"), sql);
        return nullptr;
    }
    auto handle = std::make_shared<SqliteStatementHandle>(m_db, stmt, m_pending);
    // Expired entries are pruned on every prepare, so the list does not grow with every statement
    // ever run.
    std::erase_if(m_statements, [](const auto &weak) { return weak.expired(); });
    m_statements.push_back(handle);
    return handle;
}

std::optional<ResultSet> SqliteConnection::query(const QString &sql)
{
    const auto handle = prepareTracked(sql);
    if (!handle)
        return std::nullopt;
    ResultSet result;
    result.columns = sqlite::describeColumns(handle->stmt, traits());
    bool done = false;
    QString error;
    // The handle is held until this method returns, so the statement stays live while its rows are
    // read.
    if (!sqlite::readRows(handle->stmt, result.columns, 0, result.rows, done, &error)) {
        fail(Phase::Execute, error, sql);
        return std::nullopt;
    }
    return result;
}

std::unique_ptr<Cursor> SqliteConnection::openCursor(const QString &sql)
{
    auto handle = prepareTracked(sql);
    if (!handle)
        return nullptr;
    // As in PostgreSQL, a cursor reads; a write would otherwise run on the first fetch.
    if (!sqlite3_stmt_readonly(handle->stmt)) {
        fail(Phase::Prepare, QStringLiteral("only a query can be read through a cursor"), sql);
        return nullptr;
    }
    return std::make_unique<SqliteCursor>(std::move(handle), traits(), sql);
}

std::unique_ptr<Statement> SqliteConnection::prepare(const QString &sql)
{
    auto handle = prepareTracked(sql);
    if (!handle)
        return nullptr;
    return std::make_unique<SqlitePreparedStatement>(std::move(handle), traits(), sql);
}

void SqliteConnection::releaseSnapshot()
{
    m_pending->settle(m_db);
}

bool SqliteConnection::inTransaction() const
{
    // The engine leaves autocommit mode only inside an explicit transaction; a closed connection
    // reports false.
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

bool SqliteConnection::runTransactionStatement(Phase phase, const QString &sql)
{
    clearError();
    m_pending->settle(m_db);
    char *message = nullptr;
    // sqlite3_exec runs every statement in the text, unlike prepareTracked.
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        return fail(phase, text, sql);
    }
    return true;
}

std::optional<QStringList> SqliteConnection::tableNames()
{
    // The ESCAPE makes '_' literal, because in LIKE it would otherwise match any character; this
    // drops only names that begin with "sqlite_".
    return catalogue::names(query(QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'table' "
        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid")));
}

std::optional<QList<TableColumn>> SqliteConnection::columns(const QString &table)
{
    const QString sql = QStringLiteral(
        "SELECT name, type, \"notnull\", pk FROM pragma_table_info(?1) ORDER BY cid");
    Error error;
    const auto rows = catalogue::tableRows(*this, sql, table, &error);
    if (!rows) {
        setError(error);
        return std::nullopt;
    }
    QList<TableColumn> columns;
    for (const Row &row : *rows) {
        TableColumn column = catalogue::column(row, 0);
        // The value kind comes from the declared type text through the engine traits, so a column
        // declared DATE or BOOLEAN gets its special kind.
        column.kind = traits().kindOfDeclaredType(column.declaredType);
        columns.append(column);
    }
    return columns;
}

} // namespace qv::db
