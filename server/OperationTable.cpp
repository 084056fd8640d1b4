/*
 * Routes each decoded call to its handler. The login gate may refuse the call first; otherwise the
 * operation tag picks a row of a fixed table, whose thunk unpacks the argument variant for the
 * typed handler. Dataset handlers also share two lookups defined here, which fill a failure result
 * when the named dataset or cursor does not fit.
 */
#include "server/Operations.h"

#include "server/FilterStatement.h"

#include <array>

namespace qv::server {

namespace {

using Handler = CallResult (*)(Session &, RemoteObject, const protocol::Arguments &);

// Adapts a typed handler to the common Handler signature so every table row has the same type;
// std::get throws if the variant holds another argument type, so each row's Args must match its
// operation.
template <typename Args, CallResult (*Fn)(Session &, RemoteObject, const Args &)>
CallResult call(Session &session, RemoteObject object, const protocol::Arguments &arguments)
{
    return Fn(session, object, std::get<Args>(arguments));
}

struct Entry {
    protocol::Operation operation;
    Handler handler;
};

// One row per operation; the order does not matter.
constexpr Entry kTable[] = {
    {protocol::Operation::SetFilter, call<protocol::SetFilterArgs, setFilter>},
    {protocol::Operation::GetAccounts, call<protocol::GetAccountsArgs, getAccounts>},
    {protocol::Operation::ConnectAct, call<protocol::ConnectActArgs, connectAct>},
    {protocol::Operation::GetServerDate, call<protocol::GetServerDateArgs, getServerDate>},
    {protocol::Operation::GetServerDateTime, call<protocol::GetServerDateTimeArgs, getServerDateTime>},
    {protocol::Operation::GetTableNames, call<protocol::GetTableNamesArgs, getTableNames>},
    {protocol::Operation::CompactDatabase, call<protocol::CompactDatabaseArgs, compactDatabase>},
    {protocol::Operation::BackupData, call<protocol::BackupDataArgs, backupData>},
    {protocol::Operation::NextBillNo, call<protocol::NextBillNoArgs, nextBillNo>},
    {protocol::Operation::CreateAccountSet, call<protocol::CreateAccountSetArgs, createAccountSet>},
    {protocol::Operation::DeleteAccountSet, call<protocol::DeleteAccountSetArgs, deleteAccountSet>},
    {protocol::Operation::Login, call<protocol::LoginArgs, login>},
    {protocol::Operation::GetProviderNames, call<protocol::GetProviderNamesArgs, getProviderNames>},
    {protocol::Operation::Open, call<protocol::OpenArgs, openDataset>},
    {protocol::Operation::Fetch, call<protocol::FetchArgs, fetchRows>},
    {protocol::Operation::CloseCursor, call<protocol::CloseCursorArgs, closeCursor>},
    {protocol::Operation::FetchBlobs, call<protocol::FetchBlobsArgs, fetchBlobs>},
    {protocol::Operation::ApplyUpdates, call<protocol::ApplyUpdatesArgs, applyUpdates>},
    {protocol::Operation::Execute, call<protocol::ExecuteArgs, execute>},
    {protocol::Operation::GetParams, call<protocol::GetParamsArgs, getParams>},
    {protocol::Operation::Batch, call<protocol::BatchArgs, runBatch>},
};

} // namespace

CallResult dispatch(Session &session, RemoteObject object, const protocol::Arguments &arguments)
{
    // The login gate runs before the table lookup, so a refused session gets its refusal even for
    // an operation that has no row.
    if (std::optional<CallResult> refused = refuseByLogin(session, object, arguments))
        return *refused;
    const protocol::Operation operation = protocol::operationOf(arguments);
    // A linear scan over the 21 rows; an operation with no row falls through to the failure below,
    // a failed call rather than a protocol error.
    for (const Entry &entry : kTable) {
        if (entry.operation == operation)
            return entry.handler(session, object, arguments);
    }
    return failure(QStringLiteral("operation %1 is not served").arg(protocol::operationName(operation)),
                   QStringLiteral("arguments"));
}

// Returns null and fills *failed when no dataset of that name is found for this object; on success
// *failed is left untouched.
const Provider *findProvider(Session &session, RemoteObject object, const QString &name, CallResult *failed)
{
    const Provider *provider = session.context().providers.find(object, name);
    if (!provider) {
        *failed = failure(QStringLiteral("数据集 %1 不存在于 %2").arg(name, protocol::remoteObjectName(object)),
                          QStringLiteral("arguments"));
    }
    return provider;
}

std::optional<QString> statementOfRows(Session &session, RemoteObject object, const Provider &provider,
                                       qint64 cursor, CallResult *failed)
{
    // Zero or a negative cursor means the call named none, so the dataset's current statement is
    // used.
    if (cursor <= 0)
        return withoutTrailingSemicolons(session.currentStatement(provider));
    const OpenCursor *open = session.cursor(cursor);
    // A cursor that belongs to the other remote object is reported as missing, the same as a
    // closed one.
    if (!open || open->provider->module != object) {
        *failed = failure(QStringLiteral("游标 %1 不存在或已关闭").arg(cursor), QStringLiteral("arguments"));
        return std::nullopt;
    }
    // The cursor exists for this object but was opened for a different dataset.
    if (open->provider != &provider) {
        *failed = failure(QStringLiteral("游标 %1 属于数据集 %2，不属于 %3")
                              .arg(cursor)
                              .arg(open->provider->name(), provider.name()),
                          QStringLiteral("arguments"));
        return std::nullopt;
    }
    return withoutTrailingSemicolons(open->statement);
}

} // namespace qv::server
