// Creating and deleting account sets on the server, which owns their folders.
// File mode: a new account set is a copy of the template in data/<AccountNo>/;
// PostgreSQL mode: there is one database for all, so creating only registers
// (building the tables first when the database is still empty) and deleting
// only unregisters.
#include "server/LinkSettings.h"
#include "server/Operations.h"
#include "server/TableList.h"

#include "db/ConnectionFactory.h"
#include "schema/builder/TemplateBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <mutex>

namespace qv::server {

namespace {

const QString kAccounts = QStringLiteral("accounts");
// Every registry row carries this company code.
const QString kCompanyCode = QStringLiteral("BC50A50F-C431-43F1-8E11-23AAE640437E");

// Either condition alone is enough: a described business connection whose engine is PostgreSQL
// makes this true even when the configuration says file mode.
bool postgresMode(Session &session)
{
    return session.context().config.databaseMode == DatabaseMode::Postgres
           || (session.business().isDescribed() && session.business().engine() == db::Engine::Postgres);
}

// On failure the error is wrapped into *failed and null is returned, so callers simply return
// *failed; the connection stays owned by the session's registry.
db::Connection *openRegistry(Session &session, CallResult *failed)
{
    protocol::ErrorInfo error;
    if (!session.registry().open(&error)) {
        *failed = failure(error);
        return nullptr;
    }
    return session.registry().connection();
}

// -1 on a database error.
int registeredRows(db::Connection &registry, const QString &accountNo)
{
    // Counting rather than testing lets one number tell a database failure (-1) from not
    // registered (0) and registered (>0); a failed prepare, bind or query all give -1.
    auto count = registry.prepare(QStringLiteral("SELECT count(*) FROM Act_QVSys WHERE AccountNo = ?1"));
    if (!count || !count->bind(1, accountNo))
        return -1;
    const auto rows = count->query();
    // The count comes back as a 64-bit value and is narrowed to int.
    return rows ? int(rows->value(0, 0).toLongLong()) : -1;
}

bool copyTemplate(const ServerContext &context, const QString &accountNo, QString *error)
{
    const QString source = context.paths.templateDatabase();
    const QString target = context.paths.accountDatabase(accountNo);
    if (!QFileInfo::exists(source)) {
        *error = QStringLiteral("模板数据库 %1 不存在").arg(source);
        return false;
    }
    // mkpath also succeeds when the folder already exists; createAccountSet rejects an existing
    // account folder before calling this.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) {
        *error = QStringLiteral("不能建立文件夹 %1").arg(QFileInfo(target).absolutePath());
        return false;
    }
    // Copied beside its final name and moved there complete.
    const QString work = target + QStringLiteral(".building");
    // A .building file left by an earlier failed attempt is removed first, because QFile::copy
    // does not overwrite an existing file.
    QFile::remove(work);
    if (!QFile::copy(source, work)) {
        *error = QStringLiteral("不能复制模板数据库到 %1").arg(work);
        return false;
    }
    // The copy gets owner read and write plus read for group and others, rather than keeping the
    // template's mode.
    QFile(work).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // QFile::rename does not replace an existing file, so an existing database at the target makes
    // this fail; the work file is then removed instead of being left beside it.
    if (!QFile::rename(work, target)) {
        QFile::remove(work);
        *error = QStringLiteral("不能建立 %1").arg(target);
        return false;
    }
    return true;
}

// Builds the tables and initial rows into an empty PostgreSQL database.
bool preparePostgres(Session &session, QString *error)
{
    ServerContext &context = session.context();
    std::unique_ptr<db::Connection> own;
    db::Connection *connection = session.business().connection();
    // The session's own business connection is reused only when it is PostgreSQL; otherwise one is
    // opened from the link settings in the configured ini file, and own closes it when the
    // function returns.
    if (!connection || connection->traits().engine != db::Engine::Postgres) {
        common::IniFile ini(context.config.iniPath());
        db::Error openError;
        own = db::openConnection(db::ConnectionDescriptor::postgres(readLinkSettings(ini).conninfo()), &openError);
        if (!own) {
            *error = openError.message;
            return false;
        }
        connection = own.get();
    }
    // A failed listing (null optional) is an error; only a successful, empty listing leads to
    // building.
    const auto tables = connection->tableNames();
    if (!tables) {
        *error = connection->lastError().message;
        return false;
    }
    // Any table at all counts as prepared: tables and initial rows are built only into a database
    // that has none.
    if (!tables->isEmpty())
        return true;
    // The initial rows are parsed against the server's schema before the builder creates the
    // tables and inserts them.
    schema::RowsFile rows;
    if (!rows.parseBuiltIn(QStringLiteral("template.rows"), context.schema)) {
        *error = rows.error();
        return false;
    }
    schema::TemplateBuilder builder(context.schema);
    if (!builder.build(*connection, schema::Database::Business, {&rows})) {
        *error = builder.error();
        return false;
    }
    context.events.add(QStringLiteral("在 PostgreSQL 数据库中建立了帐套的表"));
    return true;
}

QString companyNameOf(db::Connection &connection)
{
    // Both identifiers go through engineName for PostgreSQL, so the query uses the spelling the
    // table script created; an empty string comes back when queryValue yields nothing.
    const auto name = connection.queryValue(
        QStringLiteral("SELECT %1 FROM %2")
            .arg(schema::engineName(QStringLiteral("fCompanyName"), schema::DdlEngine::Postgres),
                 schema::engineName(QStringLiteral("CompanyInfo"), schema::DdlEngine::Postgres)));
    return name ? name->toString() : QString();
}

// Account set 001 in the registry, the file made from the schema when missing.
bool registerFirstAccountSet(const QString &registryPath, const QString &accountName, const QString &companyName,
                             QString *done, QString *error)
{
    // Existence is tested before the connection is opened, because only a registry file that was
    // absent beforehand gets its tables built below.
    const bool existed = QFileInfo::exists(registryPath);
    QDir().mkpath(QFileInfo(registryPath).absolutePath());
    db::Error openError;
    auto registry = db::openConnection(db::ConnectionDescriptor::sqlite(registryPath, true), &openError);
    if (!registry) {
        *error = openError.text();
        return false;
    }
    if (!existed) {
        schema::RowsFile rows;
        schema::TemplateBuilder builder;
        if (!rows.parseBuiltIn(QStringLiteral("template.rows"), schema::Schema::builtIn())
            || !builder.build(*registry, schema::Database::Registry, {&rows})) {
            *error = rows.error().isEmpty() ? builder.error() : rows.error();
            return false;
        }
    }
    const QString accountNo = QStringLiteral("001");
    // An existing 001 row is reported in *done and counted as success, so running the command
    // twice does not fail.
    const int registered = registeredRows(*registry, accountNo);
    if (registered < 0) {
        *error = registry->lastError().text();
        return false;
    }
    if (registered > 0) {
        *done += QStringLiteral("帐套 %1 已在 %2 中注册\n").arg(accountNo, registryPath);
        return true;
    }
    // These are the same four columns that createAccountSet writes, with the fixed company code;
    // CompanyName is whatever companyNameOf read, empty when it read nothing.
    auto insert = registry->prepare(QStringLiteral(
        "INSERT INTO Act_QVSys (CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?1, ?2, ?3, ?4)"));
    if (!insert || !insert->bindAll({kCompanyCode, accountNo, accountName, companyName}) || !insert->execute()) {
        *error = (insert ? insert->lastError() : registry->lastError()).text();
        return false;
    }
    *done += QStringLiteral("帐套 %1 %2 已注册到 %3\n").arg(accountNo, accountName, registryPath);
    return true;
}

} // namespace

// Compares the built-in business tables with those the connection lists, ignoring case. It returns
// the schema spellings of the missing tables, an empty list when the set is complete, or nullopt
// with *error when listing fails.
std::optional<QStringList> missingAccountTables(db::Connection &connection, QString *error)
{
    const auto present = connection.tableNames();
    if (!present) {
        *error = connection.lastError().message;
        return std::nullopt;
    }
    QStringList missing;
    for (const schema::Table *table : schema::Schema::builtIn().tables(schema::Database::Business)) {
        if (!present->contains(table->name, Qt::CaseInsensitive))
            missing << table->name;
    }
    return missing;
}

bool fillPostgresDatabase(const LinkSettings &settings, bool withDemo, const QString &registryPath, QString *done,
                          QString *error)
{
    db::Error openError;
    auto connection = db::openConnection(db::ConnectionDescriptor::postgres(settings.conninfo()), &openError);
    if (!connection) {
        *error = QStringLiteral("无法连接数据库服务器（%1）：%2").arg(settings.description(), openError.text());
        return false;
    }
    const auto missing = missingAccountTables(*connection, error);
    // missingAccountTables has already filled *error.
    if (!missing)
        return false;
    const qsizetype all = schema::Schema::builtIn().tables(schema::Database::Business).size();
    // Only a database lacking every business table is filled. For example, with 3 of the schema's
    // tables missing, the message reports all − 3 tables already present, and nothing is changed.
    if (missing->size() != all) {
        // Never written over: the database may hold an office's work.
        *error = QStringLiteral("数据库 %1 中已有帐套的表（%2 个），未做任何改动")
                     .arg(settings.database)
                     .arg(all - missing->size());
        return false;
    }
    // Both row files are parsed before any table is built, so a bad demo file fails while the
    // database is still untouched.
    schema::RowsFile templateRows;
    schema::RowsFile demoRows;
    if (!templateRows.parseBuiltIn(QStringLiteral("template.rows"), schema::Schema::builtIn())) {
        *error = templateRows.error();
        return false;
    }
    if (withDemo && !demoRows.parseBuiltIn(QStringLiteral("demo.rows"), schema::Schema::builtIn())) {
        *error = demoRows.error();
        return false;
    }
    schema::TemplateBuilder builder;
    if (!builder.build(*connection, schema::Database::Business, {&templateRows})) {
        *error = builder.error();
        return false;
    }
    *done += QStringLiteral("已在数据库 %1 中建立帐套的表和初始数据\n").arg(settings.database);
    if (withDemo) {
        // The demo rows go with putRows into the tables that build has just created and filled
        // with template rows.
        if (!builder.putRows(*connection, schema::Database::Business, {&demoRows})) {
            *error = builder.error();
            return false;
        }
        *done += QStringLiteral("已装入演示帐套的数据\n");
    }
    // The account set is named after whether demo data went in. Registration runs last, so a
    // failure there leaves the database filled but unregistered, while the lines already added to
    // *done stay.
    return registerFirstAccountSet(registryPath, withDemo ? QStringLiteral("演示帐套") : QStringLiteral("帐套"),
                                   companyNameOf(*connection), done, error);
}

bool refuseWithoutTables(Session &session)
{
    // A missing or non-PostgreSQL business connection gives false and the caller carries on.
    db::Connection *connection = session.business().connection();
    if (!connection || connection->traits().engine != db::Engine::Postgres)
        return false;
    QString error;
    const auto missing = missingAccountTables(*connection, &error);
    // Only a complete set of tables lets the session through; a failed listing and missing tables
    // both fall through to refusal.
    if (missing && missing->isEmpty())
        return false;
    // The database name is used only in the log message and is empty when the query fails.
    const auto database = connection->queryValue(QStringLiteral("SELECT current_database()"));
    const QString name = database ? database->toString() : QString();
    if (missing) {
        // The message gives the number of missing tables and names the first one as an example.
        session.context().events.add(
            QStringLiteral("%1 ConnectAct 返回 -1：PostgreSQL 数据库 %2 中没有帐套的表（缺 %3 个，如 %4）；"
                           "请在服务器上运行 QvServer --create-tables 建立（加 --demo 同时装入演示帐套）")
                .arg(session.peer(), name)
                .arg(missing->size())
                .arg(missing->first()));
    } else {
        session.context().events.add(
            QStringLiteral("%1 ConnectAct 返回 -1：无法列出 PostgreSQL 数据库 %2 中的表：%3").arg(session.peer(), name, error));
    }
    // The business connection is forgotten only after logging, since the name query above still
    // needs it.
    session.business().forget();
    return true;
}

CallResult createAccountSet(Session &session, RemoteObject, const protocol::CreateAccountSetArgs &args)
{
    ServerContext &context = session.context();
    const QString &accountNo = args.accountNo;
    // The code becomes a folder name under data/, so it is validated before anything else;
    // failures here and below carry kAccounts.
    if (!common::isValidAccountFolder(accountNo))
        return failure(QStringLiteral("帐套代码“%1”无效：不能为空，也不能含有路径符号").arg(accountNo), kAccounts);
    // Two clients creating the same account set: the second finds it made.
    std::lock_guard changes(context.databaseUse.accountSetChanges());
    CallResult failed;
    // Everything from here runs under the accountSetChanges lock, so this check-then-create cannot
    // interleave with another create or delete of account sets.
    db::Connection *registry = openRegistry(session, &failed);
    if (!registry)
        return failed;
    const int registered = registeredRows(*registry, accountNo);
    if (registered < 0)
        return failure(databaseError(registry->lastError()));
    // A registered code is refused in both modes before anything is built.
    if (registered > 0)
        return failure(QStringLiteral("帐套 %1 已存在").arg(accountNo), kAccounts);

    const bool postgres = postgresMode(session);
    QString error;
    if (postgres) {
        if (!preparePostgres(session, &error))
            return failure(QStringLiteral("新建帐套出错：%1").arg(error), kAccounts);
    } else {
        // An existing folder is refused even when its code is not registered, so leftover files
        // are never overwritten by a new set.
        if (QFileInfo::exists(context.paths.accountFolder(accountNo)))
            return failure(QStringLiteral("文件夹 data/%1 已存在，不能新建这个帐套").arg(accountNo), kAccounts);
        if (!copyTemplate(context, accountNo, &error))
            return failure(QStringLiteral("新建帐套出错：%1").arg(error), kAccounts);
    }
    auto insert = registry->prepare(QStringLiteral(
        "INSERT INTO Act_QVSys (CompanyCode, AccountNo, AccountName, CompanyName) VALUES (?1, ?2, ?3, ?4)"));
    if (!insert || !insert->bindAll({kCompanyCode, accountNo, args.accountName, args.companyName})
        || !insert->execute()) {
        // The error is taken before cleanup so that the reply reports the database failure.
        const db::Error why = insert ? insert->lastError() : registry->lastError();
        // Only file mode undoes its work: the copied folder is removed so a later create can
        // succeed, while tables built into PostgreSQL stay.
        if (!postgres)
            QDir(context.paths.accountFolder(accountNo)).removeRecursively();
        return failure(databaseError(why));
    }
    context.events.add(QStringLiteral("%1 新建帐套 %2 %3").arg(session.peer(), accountNo, args.accountName));
    return success(protocol::EmptyReply{});
}

CallResult deleteAccountSet(Session &session, RemoteObject, const protocol::DeleteAccountSetArgs &args)
{
    ServerContext &context = session.context();
    const QString &accountNo = args.accountNo;
    // Validation happens before the lock, as in createAccountSet.
    if (!common::isValidAccountFolder(accountNo))
        return failure(QStringLiteral("帐套代码“%1”无效").arg(accountNo), kAccounts);
    std::lock_guard changes(context.databaseUse.accountSetChanges());
    const bool postgres = postgresMode(session);
    // File mode: no client may be bound to the account set, and none binds
    // to it while it goes.
    const QString key = databaseKey(context.paths.accountDatabase(accountNo));
    // In file mode a true result from claimForDeletion is taken as the set being in use, and the
    // delete is refused. Otherwise the claim is held until the guard below releases it on every
    // later return. PostgreSQL mode neither claims nor releases.
    if (!postgres && context.databaseUse.claimForDeletion(key))
        return failure(QStringLiteral("删除帐套出错，帐套 %1 正在使用！").arg(accountNo), kAccounts);
    const auto release = qScopeGuard([&] {
        if (!postgres)
            context.databaseUse.release(key);
    });
    CallResult failed;
    db::Connection *registry = openRegistry(session, &failed);
    if (!registry)
        return failed;
    const int registered = registeredRows(*registry, accountNo);
    if (registered < 0)
        return failure(databaseError(registry->lastError()));
    const QString folder = context.paths.accountFolder(accountNo);
    const bool hasFolder = !postgres && QFileInfo::exists(folder);
    // The set counts as existing when it is registered or, in file mode, its folder exists, so a
    // folder without a registry row, or a row without a folder, can still be deleted.
    if (registered == 0 && !hasFolder)
        return failure(QStringLiteral("帐套 %1 不存在").arg(accountNo), kAccounts);

    // The folder is moved aside first, so a failure to unregister can put it back.
    const QString aside = folder + QStringLiteral(".deleting");
    if (hasFolder) {
        // A .deleting folder left from an earlier attempt is removed first so that the rename has
        // a free name.
        QDir(aside).removeRecursively();
        if (!QDir().rename(folder, aside))
            return failure(QStringLiteral("删除帐套出错！不能移动文件夹 %1").arg(folder), kAccounts);
    }
    auto remove = registry->prepare(QStringLiteral("DELETE FROM Act_QVSys WHERE AccountNo = ?1"));
    if (!remove || !remove->bind(1, accountNo) || !remove->execute()) {
        const db::Error why = remove ? remove->lastError() : registry->lastError();
        // When unregistering fails, the folder is renamed back so that the set is whole again.
        if (hasFolder)
            QDir().rename(aside, folder);
        return failure(databaseError(why));
    }
    // The registry row is already gone at this point, so a folder that cannot be fully removed
    // only produces an event, and the delete still succeeds.
    if (hasFolder && !QDir(aside).removeRecursively())
        context.events.add(QStringLiteral("帐套 %1 已注销，但文件夹 %2 未能全部删除").arg(accountNo, aside));
    context.events.add(QStringLiteral("%1 删除帐套 %2").arg(session.peer(), accountNo));
    return success(protocol::EmptyReply{});
}

} // namespace qv::server
