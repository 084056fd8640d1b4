#include "upgrade/TableCopy.h"

#include "schema/Ddl.h"
#include "schema/Schema.h"

#include <algorithm>
#include <map>

namespace qv::upgrade {

namespace {

// The system's database password, written into references to another file as
// the statements of the file engine always carried it.
const QString kDatabasePassword = QStringLiteral("ferntide");

// Double quotes inside the name are doubled before the whole name is wrapped in quotes.
QString quotedName(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString engineMessage(const db::Error &error)
{
    // Gives the engine's own message when there is one, and the full error text otherwise.
    return error.message.isEmpty() ? error.text() : error.message;
}

} // namespace

bool isListedTable(QStringView name)
{
    // Names containing MSys or rpt_ in any case are left out, for example Rpt_Sales.
    return !name.contains(u"MSys", Qt::CaseInsensitive) && !name.contains(u"rpt_", Qt::CaseInsensitive);
}

std::optional<QStringList> listedTables(db::Connection &connection)
{
    // A listing that fails is passed on as nullopt rather than as an empty list.
    auto names = connection.tableNames();
    if (!names)
        return std::nullopt;
    QStringList listed;
    for (const QString &name : std::as_const(*names)) {
        if (isListedTable(name))
            listed << name;
    }
    return listed;
}

QString oldDatabaseReference(const QString &path)
{
    // Builds a bracketed reference holding the old file's path and the fixed constant above, used
    // as the source prefix in fastPath's INSERT ... SELECT.
    return QStringLiteral("[MS Access;DATABASE=%1;PWD=%2]").arg(path, kDatabasePassword);
}

// A template column the old table also has.
struct TableCopier::SharedColumn {
    QString name;         // as the template spells it
    QString declaredType; // in the template
    // Stays -1 until a case-insensitive name match is found; copy keeps only columns that have
    // one.
    int oldIndex = -1;    // place in the old table's rows
    bool notNull = false;
    bool hasDefault = false;
    // Set once a probe has refused a value; the column is then left out of every later row of the
    // table.
    bool dropped = false;
    // Counts the rows where a null met a NOT NULL column that has a default; slowPath logs the
    // total after commit.
    qint64 defaultsTaken = 0;
};

// Asks the engine whether a template column takes a value on its own: an empty
// temporary table holds the one column with its type and checks, so the
// answer is about the value, never about the other columns or other rows.
class TableCopier::ColumnProbe {
public:
    ColumnProbe(db::Connection &connection, const QString &table) : m_connection(connection), m_table(table) {}
    // Statements are released before their temporary tables are dropped.
    ~ColumnProbe()
    {
        m_statements.clear();
        for (const QString &name : std::as_const(m_tables))
            m_connection.exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + quotedName(name));
    }
    ColumnProbe(const ColumnProbe &) = delete;
    ColumnProbe &operator=(const ColumnProbe &) = delete;

    bool accepts(const SharedColumn &column, const db::Value &value, QString *reason)
    {
        // The insert is prepared once per column and then reused.
        db::Statement *insert = statementFor(column);
        if (!insert) {
            *reason = engineMessage(m_connection.lastError());
            return true; // nothing to judge by: the row's own failure is logged instead
        }
        insert->clearBindings();
        // Bindings are cleared so that no earlier value lingers, and the table is emptied after
        // every try, so it never holds more than the one value being tested.
        const bool ok = insert->bind(1, value) && insert->execute();
        if (!ok)
            *reason = engineMessage(insert->lastError());
        m_connection.exec(QStringLiteral("DELETE FROM temp.") + quotedName(probeName(column)));
        return ok;
    }

private:
    QString probeName(const SharedColumn &column) const
    {
        // One temporary table per pair of table and column.
        return QStringLiteral("qv_probe_%1_%2").arg(m_table, column.name);
    }

    QString createStatement(const SharedColumn &column) const
    {
        const QString name = probeName(column);
        const schema::Table *known = schema::Schema::builtIn().table(m_table);
        const schema::Column *definition = known ? known->column(column.name) : nullptr;
        // A column the built-in schema does not describe gets a bare column of the template's
        // declared type; a known column gets the schema's full SQLite definition, turned into a
        // temporary table.
        if (!definition) {
            return QStringLiteral("CREATE TEMP TABLE %1 (%2 %3)")
                .arg(quotedName(name), quotedName(column.name), column.declaredType);
        }
        schema::Table probe;
        probe.name = name;
        probe.columns = {*definition};
        QString create = schema::createTableStatements(probe, schema::DdlEngine::Sqlite).first();
        create.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TEMP TABLE "));
        return create;
    }

    db::Statement *statementFor(const SharedColumn &column)
    {
        const QString name = probeName(column);
        // Only a successfully prepared insert is cached.
        if (auto found = m_statements.find(name); found != m_statements.end())
            return found->second.get();
        if (!m_connection.exec(createStatement(column)))
            return nullptr;
        m_tables << name;
        auto insert = m_connection.prepare(QStringLiteral("INSERT INTO temp.%1 (%2) VALUES (?1)")
                                               .arg(quotedName(name), quotedName(column.name)));
        if (!insert)
            return nullptr;
        return m_statements.emplace(name, std::move(insert)).first->second.get();
    }

    db::Connection &m_connection;
    QString m_table;
    QStringList m_tables;
    std::map<QString, std::unique_ptr<db::Statement>> m_statements;
};

TableCopier::TableCopier(db::Connection &old, sql::SqlRunner &target, QString oldReference, UpgradeLog &log)
    : m_old(old), m_target(target), m_oldReference(std::move(oldReference)), m_log(log)
{
}

TableCopier::~TableCopier() = default;

bool TableCopier::copy(const QString &table, const QString &oldTable, QString *error)
{
    // Prepared inserts belong to the previous table and are dropped first.
    m_inserts.clear();
    const auto oldColumns = m_old.columns(oldTable);
    const auto count = m_old.queryValue(QStringLiteral("SELECT count(*) FROM ") + quotedName(oldTable));
    auto described = m_target.connection().prepare(
        QStringLiteral("SELECT name, type, \"notnull\", dflt_value FROM pragma_table_info(?1) ORDER BY cid"));
    // The template query runs only when preparing and binding succeeded; otherwise the error is
    // taken from the statement or from the connection.
    const auto targetColumns = described && described->bind(1, table) ? described->query()
                                                                       : std::optional<db::ResultSet>();
    if (!oldColumns || !count) {
        *error = QStringLiteral("%1: %2").arg(oldTable, engineMessage(m_old.lastError()));
        return false;
    }
    if (!targetColumns) {
        *error = QStringLiteral("%1: %2").arg(table, engineMessage(described ? described->lastError()
                                                                            : m_target.connection().lastError()));
        return false;
    }
    const qint64 oldRows = count->toLongLong();
    // An empty old table needs no copy; it is logged as 0 of 0, and the template table stays as
    // copyTables emptied it.
    if (oldRows == 0) {
        m_log.tableImported(table, 0, 0, false);
        return true;
    }

    QList<SharedColumn> shared;
    for (const db::Row &row : std::as_const(targetColumns->rows)) {
        SharedColumn column;
        column.name = row.value(0).toString();
        column.declaredType = row.value(1).toString();
        column.notNull = row.value(2).toLongLong() != 0;
        column.hasDefault = !db::isNull(row.value(3));
        // Names are compared case-insensitively and the template's spelling is kept; if several
        // old columns match, the last one wins.
        for (qsizetype i = 0; i < oldColumns->size(); ++i) {
            if (oldColumns->at(i).name.compare(column.name, Qt::CaseInsensitive) == 0)
                column.oldIndex = int(i);
        }
        // Template columns the old table lacks are left to their defaults.
        if (column.oldIndex >= 0)
            shared << column;
    }
    // Old columns with no template counterpart are logged as not carried.
    for (const db::TableColumn &old : std::as_const(*oldColumns)) {
        const bool kept = std::any_of(shared.cbegin(), shared.cend(), [&](const SharedColumn &c) {
            return c.name.compare(old.name, Qt::CaseInsensitive) == 0;
        });
        if (!kept)
            m_log.columnNotCarried(table, old.name);
    }

    if (shared.isEmpty()) {
        // Rows of nothing but default values would carry nothing of the old rows.
        m_log.note(QStringLiteral("表 %1：新旧两表没有同名的列，旧数据库中的 %2 行未带入").arg(table).arg(oldRows));
        return true;
    }
    qint64 imported = 0;
    QString reason;
    // The fast path runs first; if it fails, its reason is logged and the slow path starts over on
    // the same table.
    if (fastPath(table, shared, &imported, &reason)) {
        m_log.tableImported(table, oldRows, imported, false);
        return true;
    }
    m_log.fastPathFailed(table, reason);
    if (!slowPath(table, oldTable, shared, &imported, error))
        return false;
    m_log.tableImported(table, oldRows, imported, true);
    return true;
}

bool TableCopier::fastPath(const QString &table, const QList<SharedColumn> &shared, qint64 *imported,
                           QString *reason)
{
    QString list;
    // Builds ",[a],[b]" and strips the leading comma to get "[a],[b]"; the same list names both
    // the target columns and the selected ones.
    for (const SharedColumn &c : shared)
        list += QStringLiteral(",[%1]").arg(c.name);
    list.remove(0, 1);
    sql::RunError failure;
    // The table is emptied first, so the single insert leaves only old rows in it.
    if (!m_target.execute(QStringLiteral("DELETE FROM [%1]").arg(table), &failure)) {
        *reason = failure.text();
        return false;
    }
    const auto rows = m_target.execute(QStringLiteral("INSERT INTO [%1] (%2) SELECT %3 FROM %4.[%5]")
                                           .arg(table, list, list, m_oldReference, table),
                                       &failure);
    if (!rows) {
        *reason = failure.text();
        return false;
    }
    *imported = *rows;
    return true;
}

bool TableCopier::slowPath(const QString &table, const QString &oldTable, QList<SharedColumn> shared,
                           qint64 *imported, QString *error)
{
    db::Connection &target = m_target.connection();
    // A cursor lets the old rows be read in batches rather than all at once.
    auto rows = m_old.openCursor(QStringLiteral("SELECT * FROM ") + quotedName(oldTable));
    if (!rows) {
        *error = QStringLiteral("%1: %2").arg(oldTable, engineMessage(m_old.lastError()));
        return false;
    }
    // Every delete and insert for the table shares this one transaction; each early return below
    // comes before the commit.
    db::TransactionGuard transaction(target);
    if (!transaction.isActive()) {
        *error = QStringLiteral("%1: %2").arg(table, engineMessage(target.lastError()));
        return false;
    }
    // Whatever an earlier attempt may have left: the table takes the old rows only.
    if (!target.exec(QStringLiteral("DELETE FROM ") + quotedName(table))) {
        *error = QStringLiteral("%1: %2").arg(table, engineMessage(target.lastError()));
        return false;
    }
    qint64 position = 0;
    qint64 written = 0;
    {
        // The probe lives in this inner scope, so its temporary tables are dropped before the
        // commit.
        ColumnProbe probe(target, table);
        QList<db::Row> packet;
        while (!rows->atEnd()) {
            packet.clear();
            if (!rows->fetch(1000, packet)) {
                *error = QStringLiteral("%1: %2").arg(oldTable, engineMessage(rows->lastError()));
                return false;
            }
            for (const db::Row &row : std::as_const(packet)) {
                // position counts every old row from 1, whether it was written or not, so the log
                // names each row by its place in the old table.
                if (insertRow(table, shared, row, ++position, probe))
                    ++written;
            }
        }
    }
    // Cached inserts are released before the commit.
    m_inserts.clear();
    if (!transaction.commit()) {
        *error = QStringLiteral("%1: %2").arg(table, engineMessage(target.lastError()));
        return false;
    }
    // Defaults are logged once per column, after the commit, with their total count.
    for (const SharedColumn &c : std::as_const(shared)) {
        if (c.defaultsTaken > 0)
            m_log.defaultsTaken(table, c.name, c.defaultsTaken);
    }
    *imported = written;
    return true;
}

bool TableCopier::insertRow(const QString &table, QList<SharedColumn> &shared, const db::Row &row,
                            qint64 position, ColumnProbe &probe)
{
    QStringList columns;
    QList<SharedColumn *> used;
    db::Row values;
    for (SharedColumn &c : shared) {
        if (c.dropped)
            continue;
        const db::Value value = row.value(c.oldIndex);
        // A null headed for a NOT NULL column that has a default is left out of the insert and
        // counted, so the default fills it.
        if (db::isNull(value) && c.notNull && c.hasDefault) {
            // The new column takes no empty value; its default stands in.
            ++c.defaultsTaken;
            continue;
        }
        columns << c.name;
        used << &c;
        values << value;
    }
    // Nulls can leave columns out, so the column list can differ from row to row, and statements
    // are cached per list.
    db::Statement *insert = insertStatement(table, columns);
    // On success the row is done; on failure the reason is kept for the row's log entry.
    if (insert && insert->bindAll(values) && insert->execute())
        return true;
    const QString reason = engineMessage(insert ? insert->lastError() : m_target.connection().lastError());

    bool droppedAny = false;
    // Each bound value is tried alone, and any value its column refuses marks that column dropped
    // for the rest of the table.
    for (qsizetype i = 0; i < used.size(); ++i) {
        QString refused;
        if (!probe.accepts(*used[i], values[i], &refused)) {
            used[i]->dropped = true;
            m_log.columnDropped(table, used[i]->name, position, refused);
            droppedAny = true;
        }
    }
    if (droppedAny)
        return insertRow(table, shared, row, position, probe);
    // No single value was refused, so the conflict lies between values or rows, and the row is
    // left out.
    m_log.rowDropped(table, position, rowKey(table, shared, row), reason);
    return false;
}

db::Statement *TableCopier::insertStatement(const QString &table, const QStringList &columns)
{
    // The comma-joined column names, such as "a,b", are the cache key.
    const QString key = columns.join(QLatin1Char(','));
    if (auto found = m_inserts.constFind(key); found != m_inserts.constEnd())
        return found->get();
    QStringList names;
    QStringList parameters;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << quotedName(columns[i]);
        parameters << QStringLiteral("?%1").arg(i + 1);
    }
    // An empty list, when every column was dropped or defaulted, becomes an insert of default
    // values.
    const QString sql = columns.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(table))
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
              .arg(quotedName(table), names.join(QLatin1Char(',')), parameters.join(QLatin1Char(',')));
    std::shared_ptr<db::Statement> statement = m_target.connection().prepare(sql);
    if (!statement)
        return nullptr;
    m_inserts.insert(key, statement);
    return statement.get();
}

QString TableCopier::rowKey(const QString &table, const QList<SharedColumn> &shared, const db::Row &row) const
{
    // Tables outside the built-in schema have no key, so an empty one is logged.
    const schema::Table *known = schema::Schema::builtIn().table(table);
    if (!known)
        return {};
    QStringList parts;
    // Builds name=value pairs in the schema's key order, for example "id=7, code=A1", taking the
    // values from the old row.
    for (const QString &key : known->rowKey) {
        for (const SharedColumn &c : shared) {
            if (c.name.compare(key, Qt::CaseInsensitive) == 0)
                parts << QStringLiteral("%1=%2").arg(c.name, row.value(c.oldIndex).toString());
        }
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace qv::upgrade
