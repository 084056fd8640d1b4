/*
 * Encodes each business-module argument type, and LoginReply, as a CBOR map keyed by its field
 * names, and decodes such a map back through MapReader. Each fromCbor reads its fields by key into
 * `out` and then returns reader.finish(), so whether the map is accepted is settled there, after
 * all fields are read. Argument types without fields encode as an empty map and decode through
 * decodeEmpty(). Integers are read with bounds that fit the target field before they are narrowed
 * into it.
 */
#include "protocol/RemoteMethods.h"

#include <limits>

namespace qv::protocol {

namespace {

// Reads no key, so the result is finish()'s alone. It is shared by the four argument types that
// carry no fields.
bool decodeEmpty(const QCborValue &value, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    return reader.finish();
}

} // namespace

QCborValue toCbor(const SetFilterArgs &args)
{
    QCborMap map;
    // The list goes out as a CBOR array of text and comes back through textList(). Its length is
    // not checked here: an empty or one-element list encodes and decodes as it stands.
    map.insert(QStringLiteral("filter"), QCborArray::fromStringList(args.filter));
    return map;
}

bool fromCbor(const QCborValue &value, SetFilterArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.filter = reader.textList(QStringLiteral("filter"));
    return reader.finish();
}

// Field-less argument types always send an empty map, which decodeEmpty() expects on the other
// side.
QCborValue toCbor(const GetAccountsArgs &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, GetAccountsArgs &, DecodeErrors &errors)
{
    return decodeEmpty(value, errors);
}

QCborValue toCbor(const ConnectActArgs &args)
{
    QCborMap map;
    // The database type travels as a plain CBOR integer and is narrowed back to int on decoding.
    map.insert(QStringLiteral("dataBaseType"), args.dataBaseType);
    map.insert(QStringLiteral("serverName"), args.serverName);
    map.insert(QStringLiteral("dataBaseName"), args.dataBaseName);
    map.insert(QStringLiteral("user"), args.user);
    map.insert(QStringLiteral("password"), args.password);
    return map;
}

bool fromCbor(const QCborValue &value, ConnectActArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // The bounds are exactly int's range, so the int() cast that follows cannot cut off a value
    // the reader accepted.
    out.dataBaseType = int(reader.integer(QStringLiteral("dataBaseType"),
                                          std::numeric_limits<int>::min(),
                                          std::numeric_limits<int>::max()));
    out.serverName = reader.text(QStringLiteral("serverName"));
    out.dataBaseName = reader.text(QStringLiteral("dataBaseName"));
    out.user = reader.text(QStringLiteral("user"));
    out.password = reader.text(QStringLiteral("password"));
    return reader.finish();
}

QCborValue toCbor(const GetServerDateArgs &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, GetServerDateArgs &, DecodeErrors &errors)
{
    return decodeEmpty(value, errors);
}

QCborValue toCbor(const GetServerDateTimeArgs &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, GetServerDateTimeArgs &, DecodeErrors &errors)
{
    return decodeEmpty(value, errors);
}

QCborValue toCbor(const GetTableNamesArgs &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, GetTableNamesArgs &, DecodeErrors &errors)
{
    return decodeEmpty(value, errors);
}

// Both fields are sent even though the header marks them as ignored, so the map always has the
// same two keys.
QCborValue toCbor(const CompactDatabaseArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("dbName"), args.dbName);
    map.insert(QStringLiteral("dbPassword"), args.dbPassword);
    return map;
}

bool fromCbor(const QCborValue &value, CompactDatabaseArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.dbName = reader.text(QStringLiteral("dbName"));
    out.dbPassword = reader.text(QStringLiteral("dbPassword"));
    return reader.finish();
}

QCborValue toCbor(const BackupDataArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("ztName"), args.ztName);
    return map;
}

bool fromCbor(const QCborValue &value, BackupDataArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.ztName = reader.text(QStringLiteral("ztName"));
    return reader.finish();
}

QCborValue toCbor(const NextBillNoArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("key"), args.key);
    return map;
}

bool fromCbor(const QCborValue &value, NextBillNoArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.key = reader.text(QStringLiteral("key"));
    return reader.finish();
}

QCborValue toCbor(const CreateAccountSetArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("accountNo"), args.accountNo);
    map.insert(QStringLiteral("accountName"), args.accountName);
    map.insert(QStringLiteral("companyName"), args.companyName);
    return map;
}

bool fromCbor(const QCborValue &value, CreateAccountSetArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.accountNo = reader.text(QStringLiteral("accountNo"));
    out.accountName = reader.text(QStringLiteral("accountName"));
    out.companyName = reader.text(QStringLiteral("companyName"));
    return reader.finish();
}

QCborValue toCbor(const DeleteAccountSetArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("accountNo"), args.accountNo);
    return map;
}

bool fromCbor(const QCborValue &value, DeleteAccountSetArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.accountNo = reader.text(QStringLiteral("accountNo"));
    return reader.finish();
}

QCborValue toCbor(const LoginArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("user"), args.user);
    map.insert(QStringLiteral("password"), args.password);
    return map;
}

bool fromCbor(const QCborValue &value, LoginArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.user = reader.text(QStringLiteral("user"));
    out.password = reader.text(QStringLiteral("password"));
    return reader.finish();
}

// All six fields are written on every reply, a refused login included, where the user fields hold
// their zero and empty defaults.
QCborValue toCbor(const LoginReply &reply)
{
    QCborMap map;
    // The status goes out as its integer value: 0 logged in, 1 unknown user, 2 wrong password.
    map.insert(QStringLiteral("status"), int(reply.status));
    map.insert(QStringLiteral("message"), reply.message);
    map.insert(QStringLiteral("userId"), reply.userId);
    map.insert(QStringLiteral("uCode"), reply.uCode);
    map.insert(QStringLiteral("uName"), reply.uName);
    map.insert(QStringLiteral("gID"), reply.gID);
    return map;
}

bool fromCbor(const QCborValue &value, LoginReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // The bounds 0..2 are the three LoginStatus values, so the range is checked before the number
    // is cast to the enum.
    out.status = LoginStatus(reader.integer(QStringLiteral("status"), 0, 2));
    out.message = reader.text(QStringLiteral("message"));
    // The user id may take any qint64 value, so the full range is allowed and no narrowing
    // follows.
    out.userId = reader.integer(QStringLiteral("userId"), std::numeric_limits<qint64>::min(),
                                std::numeric_limits<qint64>::max());
    out.uCode = reader.text(QStringLiteral("uCode"));
    out.uName = reader.text(QStringLiteral("uName"));
    out.gID = reader.text(QStringLiteral("gID"));
    return reader.finish();
}

} // namespace qv::protocol
