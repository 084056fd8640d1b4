/*
 * Converts the argument and reply structs of the dataset operations to and from CBOR maps, with
 * one toCbor/fromCbor pair per struct. Encoders build a map with one key per field and leave out
 * optional fields that hold their default (no statement, holdCursor false, release, cursor or held
 * 0); the decoders turn a missing key back into that default. Decoders read each field through a
 * MapReader, which range-checks integers, then run checks that span several fields, and end with
 * reader.finish(). Row lists and single rows go through decodeRows/decodeRow inside an error scope
 * named after the field, so a failure records where it happened.
 */
#include "protocol/DatasetOperations.h"

#include <limits>

namespace qv::protocol {

namespace {

// Upper bounds passed to MapReader::integer. An int field is read as a 64-bit value capped at
// kIntMax, so the int() casts below cannot truncate.
constexpr qint64 kIntMax = std::numeric_limits<int>::max();
constexpr qint64 kInt64Max = std::numeric_limits<qint64>::max();

QCborValue textList(const QStringList &list)
{
    return QCborArray::fromStringList(list);
}

// Decodes a field that is a list of objects (failed rows, saved rows).
template <typename T>
bool objectList(MapReader &reader, const QString &key, QList<T> &out, DecodeErrors &errors)
{
    // Cleared first so that decoding into a reused struct does not keep items from an earlier
    // value. Each element is decoded with the fromCbor overload for T, and a false return from the
    // callback passes that element's failure to reader.array.
    out.clear();
    return reader.array(key, [&](const QCborValue &element, qsizetype) {
        T item;
        if (!fromCbor(element, item, errors))
            return false;
        out.append(std::move(item));
        return true;
    });
}

// Encodes each item with the toCbor overload for T, keeping list order.
template <typename T>
QCborValue objectArray(const QList<T> &list)
{
    QCborArray array;
    for (const T &item : list)
        array.append(toCbor(item));
    return array;
}

// Reads `key` and decodes it as a list of rows, each checked against `width`; FetchReply passes -1
// because its reply carries no field list. The Scope adds `key` to the path of any error that
// decodeRows records. It returns false at once when the read failed, so decodeRows never sees a
// value from a failed read.
bool rowsField(MapReader &reader, const QString &key, QList<Row> &out, qsizetype width,
               DecodeErrors &errors)
{
    const QCborValue v = reader.value(key);
    if (!reader.ok())
        return false;
    DecodeErrors::Scope scope(errors, key);
    return decodeRows(v, out, errors, width, NotFetchedMarker::Allowed);
}

// The single-row counterpart of rowsField, except that the caller chooses the NotFetchedMarker
// setting; both callers in this file pass Refused.
bool rowField(MapReader &reader, const QString &key, Row &out, qsizetype width,
              NotFetchedMarker marker, DecodeErrors &errors)
{
    const QCborValue v = reader.value(key);
    if (!reader.ok())
        return false;
    DecodeErrors::Scope scope(errors, key);
    return decodeRow(v, out, errors, width, marker);
}

// Decodes the "params" key as a list of Param through the reader's object overload. OpenArgs,
// ExecuteArgs and GetParamsReply all use it.
bool paramsField(MapReader &reader, QList<Param> &out)
{
    return reader.object(QStringLiteral("params"), out);
}

} // namespace

// Stops at the first row whose size differs from `width`. With width 3 and a second row of 2
// values, the result is "row 1 has 2 values for 3 fields", counting rows from 0. An empty list
// always passes.
QString checkRowWidth(const QList<Row> &rows, qsizetype width)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].size() != width)
            return QStringLiteral("row %1 has %2 values for %3 fields")
                .arg(i)
                .arg(rows[i].size())
                .arg(width);
    }
    return {};
}

QCborValue toCbor(const NamesReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("names"), textList(reply.names));
    return map;
}

bool fromCbor(const QCborValue &value, NamesReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.names = reader.textList(QStringLiteral("names"));
    return reader.finish();
}

QCborValue toCbor(const GetProviderNamesArgs &)
{
    return QCborMap();
}

bool fromCbor(const QCborValue &value, GetProviderNamesArgs &, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    return reader.finish();
}

// holdCursor and release are written only when they differ from their defaults. A release of 0
// must be left out, because the decoder accepts release only in 1..kInt64Max and treats a missing
// key as 0.
QCborValue toCbor(const OpenArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("dataset"), args.dataset);
    if (args.statement)
        map.insert(QStringLiteral("statement"), *args.statement);
    map.insert(QStringLiteral("packetSize"), args.packetSize);
    map.insert(QStringLiteral("params"), toCbor(args.params));
    map.insert(QStringLiteral("includeBlobs"), args.includeBlobs);
    if (args.holdCursor)
        map.insert(QStringLiteral("holdCursor"), true);
    if (args.release > 0)
        map.insert(QStringLiteral("release"), args.release);
    return map;
}

bool fromCbor(const QCborValue &value, OpenArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.dataset = reader.text(QStringLiteral("dataset"));
    out.statement = reader.optionalText(QStringLiteral("statement"));
    // packetSize may be kAllRows (-1), 0 for the field list only, or any count up to kIntMax.
    // Anything below -1 fails in the reader.
    out.packetSize = int(reader.integer(QStringLiteral("packetSize"), kAllRows, kIntMax));
    if (!paramsField(reader, out.params))
        return false;
    out.includeBlobs = reader.boolean(QStringLiteral("includeBlobs"));
    out.holdCursor = reader.optionalBoolean(QStringLiteral("holdCursor")).value_or(false);
    out.release = reader.optionalInteger(QStringLiteral("release"), 1, kInt64Max).value_or(0);
    return reader.finish();
}

namespace {

// Shared by toCbor and toSplicedCbor, so the two forms differ only in how `rows` is encoded. held
// is left out when it is 0, which matches the decoder's default.
QCborValue openReplyCbor(const OpenReply &reply, QCborValue rows)
{
    QCborMap map;
    map.insert(QStringLiteral("cursor"), reply.cursor);
    map.insert(QStringLiteral("fields"), toCbor(reply.fields));
    map.insert(QStringLiteral("rows"), std::move(rows));
    map.insert(QStringLiteral("endOfData"), reply.endOfData);
    if (reply.held > 0)
        map.insert(QStringLiteral("held"), reply.held);
    return map;
}

QCborValue fetchReplyCbor(const FetchReply &reply, QCborValue rows)
{
    QCborMap map;
    map.insert(QStringLiteral("rows"), std::move(rows));
    map.insert(QStringLiteral("endOfData"), reply.endOfData);
    return map;
}

} // namespace

QCborValue toCbor(const OpenReply &reply)
{
    return openReplyCbor(reply, encodeRows(reply.rows));
}

// Rows go through splicedRows() instead of encodeRows(); every other key is the same.
QCborValue toSplicedCbor(const OpenReply &reply)
{
    return openReplyCbor(reply, splicedRows(reply.rows));
}

bool fromCbor(const QCborValue &value, OpenReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // cursor may be 0 here, unlike in FetchArgs and CloseCursorArgs, because a finished open has
    // no cursor.
    out.cursor = reader.integer(QStringLiteral("cursor"), 0, kInt64Max);
    if (!reader.object(QStringLiteral("fields"), out.fields))
        return false;
    // Rows are checked against the width of the field list decoded just before, so fields must be
    // read first.
    if (!rowsField(reader, QStringLiteral("rows"), out.rows, out.fields.size(), errors))
        return false;
    out.endOfData = reader.boolean(QStringLiteral("endOfData"));
    out.held = reader.optionalInteger(QStringLiteral("held"), 1, kInt64Max).value_or(0);
    // This runs only when every read succeeded, so it compares decoded values. endOfData must be
    // true exactly when cursor is 0: cursor 7 with endOfData false passes, cursor 7 with endOfData
    // true fails, and cursor 0 with endOfData false fails.
    if (reader.ok() && out.endOfData != (out.cursor == 0)) {
        DecodeErrors::Scope scope(errors, QStringLiteral("cursor"));
        return errors.fail(out.endOfData ? QStringLiteral("a finished open must not keep a cursor")
                                         : QStringLiteral("an open with more rows needs a cursor"));
    }
    // While rows remain, a held id must equal the open's cursor. Once cursor is 0, held may stand
    // on its own. held 5 with cursor 5 or cursor 0 passes; held 5 with cursor 6 fails.
    if (reader.ok() && out.held > 0 && out.cursor != 0 && out.cursor != out.held) {
        DecodeErrors::Scope scope(errors, QStringLiteral("held"));
        return errors.fail(QStringLiteral("a held cursor is the open's cursor"));
    }
    return reader.finish();
}

QCborValue toCbor(const FetchArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("cursor"), args.cursor);
    map.insert(QStringLiteral("count"), args.count);
    return map;
}

bool fromCbor(const QCborValue &value, FetchArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // A fetch must name a cursor of at least 1. count is read in -1..kIntMax and 0 is then
    // rejected, which leaves kAllRows or a positive count.
    out.cursor = reader.integer(QStringLiteral("cursor"), 1, kInt64Max);
    out.count = int(reader.integer(QStringLiteral("count"), kAllRows, kIntMax));
    if (reader.ok() && out.count == 0) {
        DecodeErrors::Scope scope(errors, QStringLiteral("count"));
        return errors.fail(QStringLiteral("a fetch of 0 rows"));
    }
    return reader.finish();
}

QCborValue toCbor(const FetchReply &reply)
{
    return fetchReplyCbor(reply, encodeRows(reply.rows));
}

QCborValue toSplicedCbor(const FetchReply &reply)
{
    return fetchReplyCbor(reply, splicedRows(reply.rows));
}

bool fromCbor(const QCborValue &value, FetchReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    if (!rowsField(reader, QStringLiteral("rows"), out.rows, -1, errors))
        return false;
    out.endOfData = reader.boolean(QStringLiteral("endOfData"));
    return reader.finish();
}

QCborValue toCbor(const CloseCursorArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("cursor"), args.cursor);
    return map;
}

bool fromCbor(const QCborValue &value, CloseCursorArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.cursor = reader.integer(QStringLiteral("cursor"), 1, kInt64Max);
    return reader.finish();
}

QCborValue toCbor(const FetchBlobsArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("dataset"), args.dataset);
    map.insert(QStringLiteral("keyFields"), textList(args.keyFields));
    map.insert(QStringLiteral("keyValues"), encodeRow(args.keyValues));
    // A cursor of 0 means the dataset's current statement and is left out; the decoder restores it
    // with value_or(0).
    if (args.cursor > 0)
        map.insert(QStringLiteral("cursor"), args.cursor);
    return map;
}

bool fromCbor(const QCborValue &value, FetchBlobsArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.dataset = reader.text(QStringLiteral("dataset"));
    out.keyFields = reader.textList(QStringLiteral("keyFields"));
    // Rejected before the key values are read, so keyValues is always decoded against a width of
    // at least 1.
    if (reader.ok() && out.keyFields.isEmpty()) {
        DecodeErrors::Scope scope(errors, QStringLiteral("keyFields"));
        return errors.fail(QStringLiteral("no key field"));
    }
    if (!rowField(reader, QStringLiteral("keyValues"), out.keyValues, out.keyFields.size(),
                  NotFetchedMarker::Refused, errors))
        return false;
    out.cursor = reader.optionalInteger(QStringLiteral("cursor"), 1, kInt64Max).value_or(0);
    return reader.finish();
}

QCborValue toCbor(const FetchBlobsReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("fields"), textList(reply.fields));
    map.insert(QStringLiteral("values"), encodeRow(reply.values));
    return map;
}

bool fromCbor(const QCborValue &value, FetchBlobsReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.fields = reader.textList(QStringLiteral("fields"));
    // The values row must have one entry for each name in fields.
    if (!rowField(reader, QStringLiteral("values"), out.values, out.fields.size(),
                  NotFetchedMarker::Refused, errors))
        return false;
    return reader.finish();
}

QCborValue toCbor(const ApplyUpdatesArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("dataset"), args.dataset);
    map.insert(QStringLiteral("packet"), toCbor(args.packet));
    if (args.cursor > 0)
        map.insert(QStringLiteral("cursor"), args.cursor);
    return map;
}

bool fromCbor(const QCborValue &value, ApplyUpdatesArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.dataset = reader.text(QStringLiteral("dataset"));
    if (!reader.object(QStringLiteral("packet"), out.packet))
        return false;
    out.cursor = reader.optionalInteger(QStringLiteral("cursor"), 1, kInt64Max).value_or(0);
    return reader.finish();
}

QCborValue toCbor(const ApplyUpdatesReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("errorCount"), reply.errorCount);
    map.insert(QStringLiteral("committed"), reply.committed);
    map.insert(QStringLiteral("failed"), objectArray(reply.failed));
    map.insert(QStringLiteral("savedFields"), textList(reply.savedFields));
    map.insert(QStringLiteral("saved"), objectArray(reply.saved));
    return map;
}

bool fromCbor(const QCborValue &value, ApplyUpdatesReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // errorCount must be non-negative and must fit in an int.
    out.errorCount = int(reader.integer(QStringLiteral("errorCount"), 0, kIntMax));
    out.committed = reader.boolean(QStringLiteral("committed"));
    // Both lists and savedFields are decoded before any width check, because the checks need all
    // three.
    if (!objectList(reader, QStringLiteral("failed"), out.failed, errors))
        return false;
    out.savedFields = reader.textList(QStringLiteral("savedFields"));
    if (!objectList(reader, QStringLiteral("saved"), out.saved, errors))
        return false;
    // Returns true when a row's width differs from savedFields. It records the error under the
    // list name and the row index, relying on errors.fail returning false so that `!` yields true.
    // With 3 saved fields, a saved row of 4 values gives "row of 4 values for 3 fields".
    const auto widthFails = [&](const QString &list, qsizetype i, qsizetype width) {
        if (width == out.savedFields.size())
            return false;
        DecodeErrors::Scope scope(errors, list);
        DecodeErrors::Scope index(errors, i);
        return !errors.fail(QStringLiteral("row of %1 values for %2 fields").arg(width).arg(out.savedFields.size()));
    };
    for (qsizetype i = 0; i < out.saved.size(); ++i) {
        if (widthFails(QStringLiteral("saved"), i, out.saved[i].values.size()))
            return false;
    }
    // A failed row is checked only when hasCurrent is set; its current row must then match
    // savedFields as well.
    for (qsizetype i = 0; i < out.failed.size(); ++i) {
        if (out.failed[i].hasCurrent && widthFails(QStringLiteral("failed"), i, out.failed[i].current.size()))
            return false;
    }
    return reader.finish();
}

QCborValue toCbor(const ExecuteArgs &args)
{
    QCborMap map;
    if (args.dataset)
        map.insert(QStringLiteral("dataset"), *args.dataset);
    map.insert(QStringLiteral("statement"), args.statement);
    map.insert(QStringLiteral("params"), toCbor(args.params));
    return map;
}

bool fromCbor(const QCborValue &value, ExecuteArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // dataset is optional and stays std::nullopt when its key is absent; statement is required.
    out.dataset = reader.optionalText(QStringLiteral("dataset"));
    out.statement = reader.text(QStringLiteral("statement"));
    if (!paramsField(reader, out.params))
        return false;
    return reader.finish();
}

QCborValue toCbor(const ExecuteReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("rowsAffected"), reply.rowsAffected);
    return map;
}

bool fromCbor(const QCborValue &value, ExecuteReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    // -1: the engine could not tell.
    out.rowsAffected = reader.integer(QStringLiteral("rowsAffected"), -1, kInt64Max);
    return reader.finish();
}

QCborValue toCbor(const GetParamsArgs &args)
{
    QCborMap map;
    map.insert(QStringLiteral("dataset"), args.dataset);
    return map;
}

bool fromCbor(const QCborValue &value, GetParamsArgs &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    out.dataset = reader.text(QStringLiteral("dataset"));
    return reader.finish();
}

QCborValue toCbor(const GetParamsReply &reply)
{
    QCborMap map;
    map.insert(QStringLiteral("params"), toCbor(reply.params));
    return map;
}

bool fromCbor(const QCborValue &value, GetParamsReply &out, DecodeErrors &errors)
{
    MapReader reader(value, errors);
    if (!paramsField(reader, out.params))
        return false;
    return reader.finish();
}

} // namespace qv::protocol
