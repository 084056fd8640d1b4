/*
 * Holds the table that links each Operation to its wire name and to whether the report object
 * offers it, plus the names of the two remote objects. Every lookup is a linear scan of that
 * table. It also gives the CBOR form of three generic replies: an empty map, or a map with one
 * integer or text under "value".
 */
#include "protocol/Operation.h"

#include <array>
#include <limits>

namespace qv::protocol {

namespace {

struct OperationEntry {
    Operation operation;
    const char *name;
    bool report; // offered by the report module as well
};

// An operation absent from this table has an empty name and is offered by neither object. The
// Business object offers every listed operation; Report offers only the entries flagged true.
constexpr std::array kOperations{
    OperationEntry{Operation::SetFilter, "SetFilter", true},
    OperationEntry{Operation::GetAccounts, "GetAccounts", false},
    OperationEntry{Operation::ConnectAct, "ConnectAct", false},
    OperationEntry{Operation::GetServerDate, "GetServerDate", false},
    OperationEntry{Operation::GetServerDateTime, "GetServerDateTime", false},
    OperationEntry{Operation::GetTableNames, "GetTableNames", false},
    OperationEntry{Operation::CompactDatabase, "CompactDatabase", false},
    OperationEntry{Operation::BackupData, "BackupData", false},
    OperationEntry{Operation::NextBillNo, "NextBillNo", false},
    OperationEntry{Operation::CreateAccountSet, "CreateAccountSet", false},
    OperationEntry{Operation::DeleteAccountSet, "DeleteAccountSet", false},
    OperationEntry{Operation::Login, "Login", false},
    OperationEntry{Operation::GetProviderNames, "GetProviderNames", true},
    OperationEntry{Operation::Open, "Open", true},
    OperationEntry{Operation::Fetch, "Fetch", true},
    OperationEntry{Operation::CloseCursor, "CloseCursor", true},
    OperationEntry{Operation::FetchBlobs, "FetchBlobs", true},
    OperationEntry{Operation::ApplyUpdates, "ApplyUpdates", true},
    OperationEntry{Operation::Execute, "Execute", true},
    OperationEntry{Operation::GetParams, "GetParams", true},
    OperationEntry{Operation::Batch, "Batch", true},
};

const OperationEntry *entryOf(Operation operation)
{
    for (const OperationEntry &entry : kOperations) {
        if (entry.operation == operation)
            return &entry;
    }
    return nullptr;
}

} // namespace

QString remoteObjectName(RemoteObject object)
{
    // Any value other than Business gets the report name; remoteObjectFromName reverses this by
    // trying both objects.
    return object == RemoteObject::Business ? QStringLiteral("ZurI.datas")
                                            : QStringLiteral("ZurI.DatasBb");
}

std::optional<RemoteObject> remoteObjectFromName(const QString &name)
{
    for (RemoteObject object : {RemoteObject::Business, RemoteObject::Report}) {
        if (remoteObjectName(object) == name)
            return object;
    }
    return std::nullopt;
}

QString operationName(Operation operation)
{
    const OperationEntry *entry = entryOf(operation);
    // An operation without a table entry gets an empty name.
    return entry ? QString::fromLatin1(entry->name) : QString();
}

std::optional<Operation> operationFromName(const QString &name)
{
    for (const OperationEntry &entry : kOperations) {
        // Names must match exactly, case included; the first matching entry wins.
        if (name == QLatin1String(entry.name))
            return entry.operation;
    }
    return std::nullopt;
}

bool offers(RemoteObject object, Operation operation)
{
    const OperationEntry *entry = entryOf(operation);
    // For example, Login is flagged false, so offers(Report, Login) is false while
    // offers(Business, Login) is true.
    return entry && (object == RemoteObject::Business || entry->report);
}

QCborValue toCbor(const EmptyReply &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, EmptyReply &, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    return reader.finish();
}

QCborValue toCbor(const IntegerReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("value"), reply.value);
    return map;
}

bool fromCbor(const QCborValue &value, IntegerReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // The whole qint64 range is accepted, negatives included.
    out.value = reader.integer(QStringLiteral("value"), std::numeric_limits<qint64>::min(),
                               std::numeric_limits<qint64>::max());
    return reader.finish();
}

QCborValue toCbor(const TextReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("value"), reply.value);
    return map;
}

bool fromCbor(const QCborValue &value, TextReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.value = reader.text(QStringLiteral("value"));
    return reader.finish();
}

} // namespace qv::protocol
