/*
 * Imports an old database into the template file. Both files are opened and must be able to read
 * their catalogue, and the translator learns the template tables the built-in schema lacks.
 * copyTables then empties every listed template table and refills it through TableCopier from the
 * old table of the same name. The fix-ups run after the progress window closes, leaving the inner
 * scope releases both connections, and only then is the file compacted and integrity-checked. Open
 * failures are shown in the error box and returned as OpenFailed; later failures return Failed
 * with the first error and leave whatever was already written.
 */
#include "upgrade/Import.h"

#include "db/Compaction.h"
#include "schema/Schema.h"
#include "sql/runner/SqlRunner.h"
#include "upgrade/FixUps.h"
#include "upgrade/TableCopy.h"

#include <QFile>

#include <algorithm>

namespace qv::upgrade {

namespace {

const QString kEngineName = QStringLiteral("SQLite");

// Tables and columns the template holds beyond the schema, so that the
// statements on the template translate whatever it contains; the schema's
// types stand for the columns it knows.
void learnTemplateTables(db::Connection &connection, sql::Translator &translator)
{
    const auto names = connection.tableNames();
    // A table listing that fails counts as no tables, so nothing is learned.
    for (const QString &name : names.value_or(QStringList())) {
        const auto columns = connection.columns(name);
        if (!columns)
            continue;
        const sql::CatalogTable *known = translator.catalog().table(name);
        // A table whose every column the catalogue already knows needs no entry; known is checked
        // for null before all_of runs.
        const bool complete = known && std::all_of(columns->cbegin(), columns->cend(), [&](const db::TableColumn &c) {
            return known->column(c.name) != nullptr;
        });
        if (complete)
            continue;
        sql::CatalogTable table;
        // A known table keeps the catalogue's spelling of its name; known columns are copied as
        // they are, and unknown ones are typed from the column's kind.
        table.name = known ? known->name : name;
        for (const db::TableColumn &c : *columns) {
            const sql::CatalogColumn *column = known ? known->column(c.name) : nullptr;
            table.columns.push_back(column ? *column : sql::CatalogColumn{c.name, sql::typeOfKind(c.kind)});
        }
        translator.addTable(std::move(table));
    }
}

// The text of the error box: where the error came from, a line break, and
// what it says.
QString openErrorText(const QString &path, const db::Error &error)
{
    // The engine's bare message is preferred, and the path is appended in parentheses only when
    // the message does not already name it: "cannot open" for /x/a.db gives the engine name, a
    // newline, then "cannot open (/x/a.db)".
    const QString message = error.message.isEmpty() ? error.text() : error.message;
    return kEngineName + QLatin1Char('\n')
        + (message.contains(path) ? message : QStringLiteral("%1 (%2)").arg(message, path));
}

// An open connection that can read its catalogue: a file that is not a
// database opens, but fails at the first read.
std::unique_ptr<db::Connection> openReadable(const QString &path, db::Error *error)
{
    auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(path), error);
    // Counting sqlite_schema forces a first read; if it fails, the connection is dropped and its
    // last error is reported.
    if (connection && !connection->queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
        *error = connection->lastError();
        return nullptr;
    }
    return connection;
}

ImportOutcome failed(QString error)
{
    return {ImportResult::Failed, std::move(error)};
}

// Closes the progress window on every way out.
class OpenWindow {
public:
    // The window opens on construction; m_closed makes close idempotent, so an explicit close
    // followed by the destructor closes it once.
    OpenWindow(ProgressView &view, const QString &firstLine) : m_view(view) { m_view.open(firstLine); }
    ~OpenWindow() { close(); }
    OpenWindow(const OpenWindow &) = delete;
    OpenWindow &operator=(const OpenWindow &) = delete;
    void close()
    {
        if (!m_closed)
            m_view.close();
        m_closed = true;
    }

private:
    ProgressView &m_view;
    bool m_closed = false;
};

// The upgraded file is read back whole before anyone is told it is ready.
ImportOutcome checkIntegrity(const QString &path)
{
    db::Error openError;
    auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(path), &openError);
    if (!connection)
        return failed(openError.text());
    // integrity_check returns the single value "ok" when it finds no problem; any other first
    // value is reported together with the path.
    const auto answer = connection->queryValue(QStringLiteral("PRAGMA integrity_check"));
    if (!answer)
        return failed(connection->lastError().text());
    if (answer->toString() != QLatin1String("ok"))
        return failed(QStringLiteral("%1: %2").arg(path, answer->toString()));
    // A default outcome means Done with no error.
    return {};
}

// Every template table emptied, then filled from the old table of the same name.
ImportOutcome copyTables(db::Connection &old, sql::SqlRunner &target, const QString &oldPath, ProgressView &view,
                         UpgradeLog &log)
{
    // Both sides are listed through listedTables, so names containing MSys or rpt_ are left out of
    // both.
    const auto oldTables = listedTables(old);
    if (!oldTables)
        return failed(old.lastError().text());
    const auto templateTables = listedTables(target.connection());
    if (!templateTables)
        return failed(target.connection().lastError().text());
    // Every template table is emptied before any copying starts, so a table the old database lacks
    // ends up empty rather than keeping template rows; the first delete that fails ends the run.
    for (const QString &table : *templateTables) {
        sql::RunError error;
        if (!target.execute(QStringLiteral("delete from ") + table, &error))
            return failed(QStringLiteral("%1: %2").arg(table, error.text()));
    }
    // Old tables with no case-insensitive match in the template are logged with their row count,
    // or with -1 when they cannot be counted.
    for (const QString &table : *oldTables) {
        if (!templateTables->contains(table, Qt::CaseInsensitive)) {
            const auto rows = old.queryValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table));
            log.tableNotCarried(table, rows ? rows->toLongLong() : -1);
        }
    }

    view.setStatus(QStringLiteral("Getting ready to import..."));
    // The bar takes one step per template table, whether that table was copied or left empty.
    view.showBar(int(templateTables->size()));
    TableCopier copier(old, target, oldDatabaseReference(oldPath), log);
    for (const QString &table : *templateTables) {
        // Names are matched case-insensitively, and the old spelling is passed on so the old side
        // is queried by its own name.
        const auto match = std::find_if(oldTables->cbegin(), oldTables->cend(), [&](const QString &name) {
            return name.compare(table, Qt::CaseInsensitive) == 0;
        });
        if (match != oldTables->cend()) {
            view.setStatus(QStringLiteral("Importing list\"%1\"...").arg(table));
            QString error;
            // The first table that cannot be copied ends the run with its error; tables copied
            // before it stay written.
            if (!copier.copy(table, *match, &error))
                return failed(error);
        } else {
            log.note(QStringLiteral("表 %1：旧数据库没有此表，保持为空").arg(table));
        }
        view.step();
    }
    view.setStatus(QStringLiteral("Import data being completed,performing order update..."));
    view.resetBar();
    return {};
}

} // namespace

ImportOutcome importDatabase(const QString &oldPath, const QString &templatePath, ProgressView &view,
                             UpgradeLog &log)
{
    // When either file is missing, nothing is changed and no window opens.
    if (!QFile::exists(oldPath) || !QFile::exists(templatePath))
        return {ImportResult::NothingToImport, {}};
    {
        // The inner scope keeps the window, both connections and the translator alive only until
        // the fix-ups have run.
        OpenWindow window(view, QStringLiteral("正在导入旧数据库..."));
        db::Error openError;
        auto old = openReadable(oldPath, &openError);
        if (!old) {
            const QString text = openErrorText(oldPath, openError);
            view.showError(text);
            return {ImportResult::OpenFailed, text};
        }
        // The translator starts from the built-in business schema and is extended by
        // learnTemplateTables before any table is copied.
        sql::Translator translator(sql::Catalog::fromSchema(schema::Schema::builtIn(), schema::Database::Business));
        sql::RunError runError;
        auto target = sql::SqlRunner::open(db::ConnectionDescriptor::sqlite(templatePath), translator, &runError);
        // The template gets the same readability check as the old file; a failure is recorded as
        // an open-stage error and the runner is discarded, so the branch below reports it.
        if (target && !target->connection().queryValue(QStringLiteral("SELECT count(*) FROM sqlite_schema"))) {
            runError.stage = sql::RunError::Stage::Open;
            runError.engine = target->connection().lastError();
            target.reset();
        }
        if (!target) {
            const QString text = openErrorText(templatePath, runError.engine);
            view.showError(text);
            return {ImportResult::OpenFailed, text};
        }
        learnTemplateTables(target->connection(), translator);

        if (const ImportOutcome copied = copyTables(*old, *target, oldPath, view, log);
            copied.result != ImportResult::Done)
            return copied;
        // Closed before the fix-ups, which report only to the log.
        window.close();
        runFixUps(*target, log);
        // Both connections are released here, before the file is compacted.
    }
    QString error;
    // Compaction and the integrity check run only after the scope has closed both connections to
    // the file.
    if (!db::compactDatabaseFile(templatePath, &error))
        return failed(QStringLiteral("压缩数据库失败：%1").arg(error));
    return checkIntegrity(templatePath);
}

} // namespace qv::upgrade
