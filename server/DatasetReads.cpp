// Reading datasets: open a cursor on the dataset's statement (or the client's),
// with the session's filter applied, and hand out its rows in packets; blob and
// memo columns on demand, from the statement the rows were read with;
// statements without rows.
#include "server/DialectText.h"
#include "server/FilterStatement.h"
#include "server/Operations.h"

namespace qv::server {

namespace {

const QString kArguments = QStringLiteral("arguments");

// Any call that carries statement parameters is answered with this failure, under the arguments
// category; openDataset and execute both use it.
CallResult parametersRefused()
{
    return failure(QStringLiteral("语句参数不受支持：请把值写在语句中"), kArguments);
}

// Copies each translated result column's name, type, origin table and origin column, in order, so
// an index into the result is an index into the translation.
QList<sql::RunColumn> runColumns(const sql::TranslateResult &translation)
{
    QList<sql::RunColumn> columns;
    for (const sql::ResultColumn &c : translation.columns)
        columns.append({c.name, c.type, c.originTable, c.originColumn});
    return columns;
}

// Rows go out as bytes written straight from the values.
template <typename Reply>
CallResult rowsReply(const Reply &reply)
{
    // The reply is serialized with toSplicedCbor and paired with an empty second member instead of
    // going through success().
    return {protocol::toSplicedCbor(reply), {}};
}

protocol::Row wireRow(db::Row &&row, const OpenCursor &cursor)
{
    // Without includeBlobs, every large column is replaced by the notFetched marker, and
    // fetchBlobs reads those values later. The loop stops at the shorter of the row and the field
    // list.
    if (!cursor.includeBlobs) {
        for (qsizetype i = 0; i < row.size() && i < cursor.fields.size(); ++i) {
            if (cursor.fields[i].isLarge())
                row[i] = protocol::notFetched();
        }
    }
    return std::move(row);
}

// Reads up to `count` rows (all when negative), one more held back so that the
// end is known exactly. False with *error when the database fails.
bool readPacket(OpenCursor &cursor, int count, QList<protocol::Row> &rows, bool &endOfData,
                protocol::ErrorInfo *error)
{
    QList<db::Row> read;
    // A row held back by the previous packet goes first, so no row is lost between packets.
    if (cursor.pending) {
        read.append(std::move(*cursor.pending));
        cursor.pending.reset();
    }
    sql::RunError runError;
    if (count < 0) {
        // A negative count passes 0 to fetch, and the end is then taken as reached.
        if (!cursor.cursor->fetch(0, read, &runError)) {
            *error = toErrorInfo(runError);
            return false;
        }
        endOfData = true;
    } else {
        // With count 100 and a held row, read has 1 entry, so 100 more are asked for. If 101 rows
        // come back, more remain and the last one is held; if 60 come back, that is the end. With
        // count 0 and a held row, nothing is fetched and that row is held again.
        const qsizetype wanted = qsizetype(count) + 1 - read.size();
        if (wanted > 0 && !cursor.cursor->fetch(int(wanted), read, &runError)) {
            *error = toErrorInfo(runError);
            return false;
        }
        endOfData = read.size() <= count;
        if (!endOfData)
            cursor.pending = read.takeLast();
    }
    rows.reserve(read.size());
    for (db::Row &row : read)
        rows.append(wireRow(std::move(row), cursor));
    return true;
}

// Opens the statement with the session's filter of the dataset, if any. The
// fields come from the statement itself, so the roles of its columns survive
// the derived table the filter puts around it.
std::unique_ptr<sql::RunCursor> openFiltered(SessionDatabase &database, const QString &statement,
                                             const QString &filter, QList<sql::RunColumn> &columns,
                                             protocol::ErrorInfo *error)
{
    // The guard sees the statement as the client sent it, before anything else.
    if (StatementLog::isRefused(statement) && !database.admit(statement, error))
        return nullptr;
    // The unfiltered statement is translated first: its errors come back unchanged, and its
    // columns describe the fields.
    const auto own = database.translate(statement, error);
    if (!own)
        return nullptr;
    if (!own->returnsRows()) {
        *error = protocol::ErrorInfo(QStringLiteral("带过滤条件的数据集只能打开查询语句"), kArguments);
        return nullptr;
    }
    columns = runColumns(*own);
    protocol::ErrorInfo firstError;
    // The first candidate that translates is the one opened. If none does, the first candidate's
    // error is reported with the filter message in front of its text.
    for (const QString &candidate : filteredStatements(statement, filter)) {
        protocol::ErrorInfo candidateError;
        if (database.translate(candidate, &candidateError))
            return database.openCursor(candidate, error);
        if (firstError.isEmpty())
            firstError = candidateError;
    }
    *error = firstError;
    error->text = QStringLiteral("过滤条件无效：%1").arg(error->text);
    return nullptr;
}

} // namespace

CallResult getProviderNames(Session &session, RemoteObject object, const protocol::GetProviderNamesArgs &)
{
    return success(protocol::NamesReply{session.context().providers.names(object)});
}

CallResult getParams(Session &session, RemoteObject object, const protocol::GetParamsArgs &args)
{
    CallResult failed;
    if (!findProvider(session, object, args.dataset, &failed))
        return failed;
    // The datasets' statements take no parameters.
    return success(protocol::GetParamsReply{});
}

CallResult openDataset(Session &session, RemoteObject object, const protocol::OpenArgs &args)
{
    // The cursor the client gives up goes first, even when this open fails:
    // the client has forgotten it either way.
    if (args.release > 0) {
        const OpenCursor *released = session.cursor(args.release);
        if (released && released->provider->module == object)
            session.closeCursor(args.release);
    }
    CallResult failed;
    const Provider *provider = findProvider(session, object, args.dataset, &failed);
    if (!provider)
        return failed;
    if (!args.params.isEmpty())
        return parametersRefused();
    // A packetSize of -1 reads every row (a negative count in readPacket); 0 opens the cursor but
    // sends no rows.
    if (args.packetSize < -1)
        return failure(QStringLiteral("packetSize %1 无效").arg(args.packetSize), kArguments);
    // Without a statement, the session's current one for the dataset is used. A given statement
    // becomes the current one only once it is known not to be blank.
    const QString statement = args.statement ? *args.statement : session.currentStatement(*provider);
    if (statement.trimmed().isEmpty()) {
        return failure(QStringLiteral("数据集 %1 没有自己的语句：请在打开时给出语句").arg(provider->name()),
                       kArguments);
    }
    if (args.statement)
        session.setCurrentStatement(*provider, statement);

    SessionDatabase &database = session.databaseOf(*provider);
    protocol::ErrorInfo error;
    const QString filter = session.filter(*provider);
    QList<sql::RunColumn> columns;
    std::unique_ptr<sql::RunCursor> cursor = filter.isEmpty()
                                                 ? database.openCursor(statement, &error)
                                                 : openFiltered(database, statement, filter, columns, &error);
    if (!cursor)
        return failure(error);
    // Unfiltered opens leave columns empty, so the cursor's own columns are taken. Filtered opens
    // keep the statement's columns when the counts agree.
    if (columns.size() != cursor->columns().size())
        columns = cursor->columns();

    auto open = std::make_unique<OpenCursor>();
    open->provider = provider;
    open->statement = statement;
    open->cursor = std::move(cursor);
    open->fields = describeFields(columns, provider, session.context().schema);
    open->includeBlobs = args.includeBlobs;
    open->held = args.holdCursor;

    protocol::OpenReply reply;
    reply.fields = fieldInfos(open->fields);
    if (!readPacket(*open, args.packetSize, reply.rows, reply.endOfData, &error))
        return failure(error);
    // When every row fit and the client asked for no hold, nothing is registered and the reply
    // carries no cursor id.
    if (reply.endOfData && !args.holdCursor)
        return rowsReply(reply);
    const qint64 id = session.addCursor(std::move(open));
    // addCursor answers 0 when it takes no more cursors; the failure quotes Session::kMaxCursors.
    if (id == 0) {
        return failure(QStringLiteral("打开的游标已达 %1 个：请先关闭不用的数据集").arg(Session::kMaxCursors),
                       kArguments);
    }
    // A held cursor reports its id in held. The id goes to cursor only while rows remain, and a
    // held cursor that is already at its end is finished at once.
    if (args.holdCursor)
        reply.held = id;
    if (reply.endOfData)
        session.finishCursor(id);
    else
        reply.cursor = id;
    return rowsReply(reply);
}

CallResult fetchRows(Session &session, RemoteObject object, const protocol::FetchArgs &args)
{
    OpenCursor *cursor = session.cursor(args.cursor);
    // The id must name a cursor of this same object; anything else is an argument error.
    if (!cursor || cursor->provider->module != object)
        return failure(QStringLiteral("游标 %1 不存在或已关闭").arg(args.cursor), kArguments);
    protocol::FetchReply reply;
    if (!cursor->cursor) {
        // A held cursor after its last row has nothing more; one whose rows
        // were cut off (the database was closed under it) says so.
        if (cursor->endOfData)
            return rowsReply(reply);
        return failure(QStringLiteral("游标 %1 的其余记录已不能读取：请重新打开数据集").arg(args.cursor),
                       kArguments);
    }
    protocol::ErrorInfo error;
    if (!readPacket(*cursor, args.count, reply.rows, reply.endOfData, &error)) {
        session.finishCursor(args.cursor, false);
        return failure(error);
    }
    if (reply.endOfData)
        session.finishCursor(args.cursor);
    return rowsReply(reply);
}

CallResult closeCursor(Session &session, RemoteObject object, const protocol::CloseCursorArgs &args)
{
    OpenCursor *cursor = session.cursor(args.cursor);
    // Closing an unknown id, or one of another object, still succeeds, so a repeated close is
    // harmless.
    if (cursor && cursor->provider->module == object)
        session.closeCursor(args.cursor);
    return success(protocol::EmptyReply{});
}

CallResult fetchBlobs(Session &session, RemoteObject object, const protocol::FetchBlobsArgs &args)
{
    CallResult failed;
    const Provider *provider = findProvider(session, object, args.dataset, &failed);
    if (!provider)
        return failed;
    // Each key field needs one value, and at least one key is required, so the lookup never
    // selects every row.
    if (args.keyFields.isEmpty() || args.keyFields.size() != args.keyValues.size())
        return failure(QStringLiteral("FetchBlobs 需要与关键字段同样多的值"), kArguments);
    // statementOfRows gives the statement the rows were read with, through the cursor the call
    // names, so the columns match what the client holds.
    const std::optional<QString> named = statementOfRows(session, object, *provider, args.cursor, &failed);
    if (!named)
        return failed;
    const QString &statement = *named;
    if (statement.isEmpty())
        return failure(QStringLiteral("数据集 %1 没有语句").arg(provider->name()), kArguments);

    SessionDatabase &database = session.databaseOf(*provider);
    protocol::ErrorInfo error;
    const auto translation = database.translate(statement, &error);
    if (!translation)
        return failure(error);
    const QList<sql::RunColumn> columns = runColumns(*translation);
    const QList<DatasetField> fields = describeFields(columns, provider, session.context().schema);

    QStringList conditions;
    for (qsizetype k = 0; k < args.keyFields.size(); ++k) {
        qsizetype index = -1;
        // The search does not stop at a match: with names that differ only in case, the last one
        // is used.
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (fields[i].info.name.compare(args.keyFields[k], Qt::CaseInsensitive) == 0)
                index = i;
        }
        if (index < 0)
            return failure(QStringLiteral("数据集 %1 没有字段 %2").arg(provider->name(), args.keyFields[k]), kArguments);
        const QString column = QStringLiteral("qv_b.") + bracketName(columns[index].name);
        const QVariant &value = args.keyValues[k];
        // A null key becomes is null, since an equality with null would match no row.
        if (protocol::isNullValue(value)) {
            conditions << column + QStringLiteral(" is null");
            continue;
        }
        const auto literal = dialectLiteral(value);
        if (!literal)
            return failure(QStringLiteral("字段 %1 的值不能用来查找记录").arg(args.keyFields[k]), kArguments);
        conditions << column + QStringLiteral(" = ") + *literal;
    }
    // Keys Id = 5 and Code null give select * from (statement) as qv_b where qv_b.Id = literal of
    // 5 and qv_b.Code is null, with each column name in bracketName form.
    const QString lookup = QStringLiteral("select * from (%1) as qv_b where %2")
                               .arg(statement, conditions.join(QStringLiteral(" and ")));
    const auto result = database.run(lookup, &error);
    if (!result)
        return failure(error);
    if (result->rows.isEmpty())
        return failure(QStringLiteral("数据集 %1 中找不到这条记录").arg(provider->name()), QStringLiteral("database"));
    protocol::FetchBlobsReply reply;
    const db::Row &row = result->rows.first();
    // Only the large fields of the first matching row are returned, with their names alongside.
    for (qsizetype i = 0; i < fields.size() && i < row.size(); ++i) {
        if (fields[i].isLarge()) {
            reply.fields << fields[i].info.name;
            reply.values << row[i];
        }
    }
    return success(reply);
}

CallResult execute(Session &session, RemoteObject object, const protocol::ExecuteArgs &args)
{
    // With no dataset named, the statement runs on the session's business connection.
    SessionDatabase *database = &session.business();
    if (args.dataset) {
        CallResult failed;
        const Provider *provider = findProvider(session, object, *args.dataset, &failed);
        if (!provider)
            return failed;
        database = &session.databaseOf(*provider);
    }
    if (!args.params.isEmpty())
        return parametersRefused();
    protocol::ErrorInfo error;
    qint64 affected = -1;
    const auto result = database->run(args.statement, &error, &affected);
    if (!result)
        return failure(error);
    // The affected count is sent only for a statement that returns no columns; a query reports -1.
    return success(protocol::ExecuteReply{result->columns.isEmpty() ? affected : -1});
}

} // namespace qv::server
