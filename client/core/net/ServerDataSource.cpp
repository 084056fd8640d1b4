/*
 * Carries a client dataset's reads and saves over a ServerConnection. open and openAll send an
 * open request and turn the reply's field metadata and rows into the dataset engine's field
 * definitions and rows. Cursors that still have rows are kept in m_cursors with their fields, so
 * fetch can read more packets from them and closeCursor can end them. A bound source, made by
 * bindToServer, also keeps the cursor of its last open in m_held, releases it on the next open,
 * and sends it with saves and blob fetches. Saves go through toWire, the connection's apply call
 * and fromWire.
 */
#include "client/core/net/ServerDataSource.h"

#include "protocol/WireValue.h"

#include <QSet>

#include <utility>

namespace qv::client {

namespace {

// Several wire types fold into one client type: Integer, SmallInt and AutoNumber become Integer,
// and Double, Decimal and Currency become Double. Text, Unknown and any value outside the switch
// become Text, and settleUnknownTypes may later replace Text for Unknown columns.
FieldType clientType(protocol::FieldType type)
{
    using W = protocol::FieldType;
    switch (type) {
    case W::Integer:
    case W::SmallInt:
    case W::AutoNumber:
        return FieldType::Integer;
    case W::Double:
    case W::Decimal:
    case W::Currency:
        return FieldType::Double;
    case W::Date:
        return FieldType::Date;
    case W::DateTime:
        return FieldType::DateTime;
    case W::YesNo:
        return FieldType::YesNo;
    case W::Memo:
        return FieldType::Memo;
    case W::Blob:
        return FieldType::Blob;
    case W::Text:
    case W::Unknown:
        break;
    }
    return FieldType::Text;
}

// Converts the flags one at a time through the pair table, so a wire flag with no pair is dropped;
// for example, wire RowKey|ReadOnly becomes client RowKey|ReadOnly.
FieldFlags clientFlags(protocol::FieldFlags flags)
{
    using W = protocol::FieldFlag;
    static const std::pair<W, FieldFlag> pairs[] = {
        {W::RowKey, FieldFlag::RowKey},         {W::Locating, FieldFlag::Locating},
        {W::UpdateOnly, FieldFlag::UpdateOnly}, {W::ReadOnly, FieldFlag::ReadOnly},
        {W::Computed, FieldFlag::Computed},     {W::Required, FieldFlag::Required},
        {W::BlobOnDemand, FieldFlag::BlobOnDemand},
    };
    FieldFlags out;
    for (const auto &[wire, client] : pairs) {
        if (flags.testFlag(wire))
            out |= client;
    }
    return out;
}

// The type the values of a computed column show, when the server could not
// settle one.
std::optional<FieldType> typeOfValue(const QVariant &value)
{
    // An invalid value or the not-fetched marker says nothing about a type, so the caller moves on
    // to the next row.
    if (!value.isValid() || protocol::isNotFetched(value))
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return FieldType::YesNo;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Double;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // A date value also gives DateTime, not Date.
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    case QMetaType::QString:
        return FieldType::Text;
    default:
        // Any other type, such as an int or a qlonglong, counts as Integer.
        return FieldType::Integer;
    }
}

// Changes only columns whose wire type was Unknown, which fieldDef has already set to Text. Each
// such column takes its type from the first row whose value settles one: if row 0 is null and row
// 1 holds 3.5, the column becomes Double. A column with no usable value in any row stays Text. The
// loop stops at the shorter of the two lists.
void settleUnknownTypes(FieldDefs &fields, const QList<protocol::FieldInfo> &infos,
                        const QList<protocol::Row> &rows)
{
    for (qsizetype i = 0; i < infos.size() && i < fields.size(); ++i) {
        if (infos[i].type != protocol::FieldType::Unknown)
            continue;
        for (const protocol::Row &row : rows) {
            if (const auto type = typeOfValue(row.value(i))) {
                fields[i].type = *type;
                break;
            }
        }
    }
}

// Rows from the wire: the not-fetched marker reads as null, as the dataset
// engine expects of a blob it has not fetched yet.
QList<RowValues> clientRows(const QList<protocol::Row> &rows)
{
    QList<RowValues> out = rows; // shared, not copied: most rows have no marker
    for (qsizetype r = 0; r < out.size(); ++r) {
        const protocol::Row &row = rows[r];
        for (qsizetype i = 0; i < row.size(); ++i) {
            // The marker is tested in the untouched input, and only a row that holds one is
            // written through out, so only that row is detached.
            if (protocol::isNotFetched(row[i]))
                out[r][i] = QVariant();
        }
    }
    return out;
}

// Old values: a blob the client never fetched goes back as "not fetched", never
// as a null the server could take for the column's value.
protocol::Row oldRow(const FieldDefs &fields, const RowValues &values)
{
    protocol::Row row = values;
    // resize pads a short row with invalid values and cuts a long one, so each field has one
    // entry; a padded blob-on-demand column therefore also goes out as not-fetched.
    row.resize(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].flags.testFlag(FieldFlag::BlobOnDemand) && !row[i].isValid())
            row[i] = protocol::notFetched();
    }
    return row;
}

// Insert values go out as the client holds them, sized to the field count. Unlike oldRow, an
// unfetched blob stays null here.
protocol::Row newRow(const FieldDefs &fields, const RowValues &values)
{
    protocol::Row row = values;
    row.resize(fields.size());
    return row;
}

// Any value outside the three kinds maps to Modify.
ChangeKind clientKind(protocol::ChangeKind kind)
{
    switch (kind) {
    case protocol::ChangeKind::Insert: return ChangeKind::Insert;
    case protocol::ChangeKind::Modify: return ChangeKind::Modify;
    case protocol::ChangeKind::Delete: return ChangeKind::Delete;
    }
    return ChangeKind::Modify;
}

// Returns the map from wire position to dataset packet index for one kind; Delete and any unlisted
// value use deletedRows.
const QList<int> &rowsOfKind(const WirePacket &sent, protocol::ChangeKind kind)
{
    switch (kind) {
    case protocol::ChangeKind::Insert: return sent.insertedRows;
    case protocol::ChangeKind::Modify: return sent.modifiedRows;
    case protocol::ChangeKind::Delete: break;
    }
    return sent.deletedRows;
}

} // namespace

// Owns a dataset's own source as the dataset's child: children go after the
// dataset's destructor has run, so the dataset can still close its cursor.
class SourceHolder : public QObject {
public:
    // The holder's parent is the dataset, so Qt deletes the holder, and the bound source inside
    // it, together with the dataset.
    SourceHolder(DataSet &dataSet, ServerConnection &connection)
        : QObject(&dataSet)
        , source(connection, true)
    {
    }
    ServerDataSource source;
};

// Each call creates a new holder and source. The returned pointer stays valid only as long as the
// dataset lives.
ServerDataSource *bindToServer(DataSet &dataSet, ServerConnection &connection)
{
    auto *holder = new SourceHolder(dataSet, connection);
    dataSet.setSource(&holder->source);
    return &holder->source;
}

// Keeps a weak handle on the connection's lifetime token so releaseHeld can check whether the
// connection object still exists before it uses it.
ServerDataSource::ServerDataSource(ServerConnection &connection, bool bound)
    : m_connection(connection)
    , m_connectionLifetime(connection.lifetime())
    , m_bound(bound)
{
}

ServerDataSource::~ServerDataSource()
{
    releaseHeld();
}

void ServerDataSource::releaseHeld()
{
    // m_held is zeroed before anything else, so a second call, such as the destructor after
    // closeCursor, finds 0 and sends nothing.
    const qint64 held = std::exchange(m_held, 0);
    m_cursors.remove(int(held));
    // A cursor left open costs the server memory until the connection ends; a
    // failure here changes nothing for the client. A dataset may outlive the
    // connection: its cursor went with it.
    if (held > 0 && !m_connectionLifetime.expired() && m_connection.isConnected())
        m_connection.request(protocol::CloseCursorArgs{held});
}

QString ServerDataSource::errorText(const protocol::ErrorInfo &error)
{
    QString text = error.text.isEmpty() ? QStringLiteral("服务器调用失败") : error.text;
    if (error.line > 0 && error.column > 0)
        text += QStringLiteral("（第%1行第%2列）").arg(error.line).arg(error.column);
    else if (error.column > 0)
        text += QStringLiteral("（第%1列）").arg(error.column);
    return text;
}

FieldDef ServerDataSource::fieldDef(const protocol::FieldInfo &info)
{
    FieldDef def;
    def.name = info.name;
    def.type = clientType(info.type);
    // Only Text columns keep the server's size; every other type gets 0.
    def.size = (def.type == FieldType::Text) ? info.size : 0;
    def.flags = clientFlags(info.flags);
    return def;
}

// Runs in the order request, check, convert, record. For a bound source the previously held cursor
// is removed from m_cursors and sent as args.release before the request, so even a failed open
// leaves nothing held. A width problem returns before any state changes. A cursor is recorded only
// when rows remain.
OpenResult ServerDataSource::openWith(protocol::OpenArgs args)
{
    OpenResult result;
    if (m_bound) {
        // The new open replaces the last one: the server drops its cursor in
        // the same call.
        args.holdCursor = true;
        args.release = std::exchange(m_held, 0);
        m_cursors.remove(int(args.release));
    }
    const auto outcome = m_connection.request(args);
    if (!outcome.ok()) {
        result.error = errorText(outcome.error);
        return result;
    }
    const protocol::OpenReply &reply = *outcome;
    const QString widthProblem = protocol::checkRowWidth(reply.rows, reply.fields.size());
    if (!widthProblem.isEmpty()) {
        result.error = widthProblem;
        return result;
    }
    for (const protocol::FieldInfo &info : reply.fields)
        result.fields.append(fieldDef(info));
    settleUnknownTypes(result.fields, reply.fields, reply.rows);
    result.rows = clientRows(reply.rows);
    result.endOfData = reply.endOfData;
    // When the reply ends the data the cursor is 0, which is never inserted into m_cursors, so a
    // fetch on it fails locally.
    result.cursor = reply.endOfData ? 0 : int(reply.cursor);
    if (!reply.endOfData)
        m_cursors.insert(result.cursor, result.fields);
    // reply.held is the server's id for the kept cursor. applyUpdates and fetchBlobs send it, and
    // releaseHeld or the next open gives it back.
    if (m_bound)
        m_held = reply.held;
    // Stored under the upper-cased provider name so fetchBlobs finds it whatever the case; each
    // open overwrites the entry.
    m_providerFields.insert(args.dataset.toUpper(), result.fields);
    result.ok = true;
    return result;
}

OpenResult ServerDataSource::open(const OpenRequest &request)
{
    protocol::OpenArgs args;
    args.dataset = request.provider;
    if (!request.commandText.isEmpty())
        args.statement = request.commandText;
    // A packet size of zero or less falls back to 2000 rows.
    args.packetSize = request.packetSize > 0 ? request.packetSize : 2000;
    return openWith(args);
}

// Repeats fetches on the first reply's cursor until the server reports end of data, then checks
// and converts all rows at once. For example, 4500 rows with packets of 2000 take the open and two
// fetches. m_cursors and m_held are never touched, so a bound dataset's held cursor is not
// affected.
OpenResult ServerDataSource::openAll(const QString &provider, const QString &statement)
{
    protocol::OpenArgs args;
    args.dataset = provider;
    args.statement = statement;
    args.packetSize = m_allRowsPacket;
    // A read of its own, never the held cursor of a dataset.
    const auto outcome = m_connection.request(args);
    OpenResult result;
    if (!outcome.ok()) {
        result.error = errorText(outcome.error);
        return result;
    }
    const protocol::OpenReply &reply = *outcome;
    QList<protocol::Row> rows = reply.rows;
    bool endOfData = reply.endOfData;
    while (!endOfData) {
        const auto more = m_connection.request(protocol::FetchArgs{reply.cursor, m_allRowsPacket});
        if (!more.ok()) {
            // On a failed fetch the cursor is closed only if the connection is still up; otherwise
            // the server already dropped it with the connection.
            if (m_connection.isConnected())
                m_connection.request(protocol::CloseCursorArgs{reply.cursor});
            result.error = errorText(more.error);
            return result;
        }
        rows += more->rows;
        endOfData = more->endOfData;
    }
    const QString widthProblem = protocol::checkRowWidth(rows, reply.fields.size());
    if (!widthProblem.isEmpty()) {
        result.error = widthProblem;
        return result;
    }
    for (const protocol::FieldInfo &info : reply.fields)
        result.fields.append(fieldDef(info));
    settleUnknownTypes(result.fields, reply.fields, rows);
    result.rows = clientRows(rows);
    // Always true, because the loop above only ends at end of data.
    result.endOfData = true;
    result.ok = true;
    return result;
}

// Fetches only cursors that openWith recorded; an unknown or already ended cursor gets an error
// without a server call. The recorded fields give the expected row width. A failed request, a
// width problem or end of data each remove the cursor, so later fetches on it fail locally.
FetchResult ServerDataSource::fetch(int cursor, int count)
{
    FetchResult result;
    const auto known = m_cursors.constFind(cursor);
    if (known == m_cursors.constEnd()) {
        result.error = QStringLiteral("数据集的游标已经关闭");
        return result;
    }
    // Never all that is left at once: no reply has to hold a whole table.
    const auto outcome =
        m_connection.request(protocol::FetchArgs{cursor, count > 0 ? count : m_allRowsPacket});
    if (!outcome.ok()) {
        m_cursors.remove(cursor);
        result.error = errorText(outcome.error);
        return result;
    }
    const QString widthProblem = protocol::checkRowWidth(outcome->rows, known->size());
    if (!widthProblem.isEmpty()) {
        m_cursors.remove(cursor);
        result.error = widthProblem;
        return result;
    }
    result.rows = clientRows(outcome->rows);
    result.endOfData = outcome->endOfData;
    if (result.endOfData)
        m_cursors.remove(cursor);
    result.ok = true;
    return result;
}

// There are three paths. A bound source's held cursor is released through releaseHeld. Any other
// cursor of a bound source is only removed from m_cursors. An unbound source removes the cursor
// and sends a close only if the cursor was known and the connection is up.
void ServerDataSource::closeCursor(int cursor)
{
    if (m_bound && cursor == m_held) {
        releaseHeld(); // the dataset closed before its last row
        return;
    }
    // A bound source's earlier cursors went with the open that replaced them.
    if (!m_cursors.remove(cursor) || m_bound)
        return;
    if (m_connection.isConnected())
        m_connection.request(protocol::CloseCursorArgs{cursor});
}

// Sorts the dataset's changed rows into the wire's insert, modify and delete lists and records the
// dataset packet index of each wire position. For example, rows 5 (insert), 2 (delete) and 7
// (insert) give insertedRows [5,7] and deletedRows [2]. Fields go out by name only, and any
// negative maxErrors becomes -1.
WirePacket ServerDataSource::toWire(const ChangePacket &packet, int maxErrors)
{
    WirePacket sent;
    sent.rows = packet.rows;
    for (const FieldDef &f : packet.fields)
        sent.packet.fields.append(f.name);
    sent.packet.maxErrors = maxErrors < 0 ? -1 : maxErrors;
    for (const ChangeRow &row : packet.rows) {
        switch (row.kind) {
        case ChangeKind::Insert:
            sent.packet.inserted.append(newRow(packet.fields, row.newValues));
            sent.insertedRows.append(row.index);
            break;
        case ChangeKind::Modify: {
            protocol::ModifiedRow modified;
            modified.oldValues = oldRow(packet.fields, row.oldValues);
            // A modified row carries only its changed columns, as index-to-value pairs. An index
            // outside the field list is skipped, and a missing new value goes as null.
            for (int i : row.changedFields) {
                if (i >= 0 && i < packet.fields.size())
                    modified.newValues.insert(i, row.newValues.value(i));
            }
            sent.packet.modified.append(std::move(modified));
            sent.modifiedRows.append(row.index);
            break;
        }
        case ChangeKind::Delete:
            sent.packet.deleted.append(oldRow(packet.fields, row.oldValues));
            sent.deletedRows.append(row.index);
            break;
        }
    }
    return sent;
}

// Works in two passes: failures first, then saved rows, so a row reported as failed is never also
// saved. Wire (kind, index) pairs go back to dataset indexes through the lists toWire built, and a
// pair whose index is outside its list is ignored.
ApplyResult ServerDataSource::fromWire(const protocol::ApplyUpdatesReply &reply,
                                       const WirePacket &sent)
{
    ApplyResult result;
    result.ok = true;
    result.errorCount = reply.errorCount;

    QHash<int, const ChangeRow *> byIndex;
    for (const ChangeRow &row : sent.rows)
        byIndex.insert(row.index, &row);
    // Rows read back come in the server's column order and may leave columns
    // out (joined display columns); those keep the values the client has.
    const QStringList &fields = sent.packet.fields;
    // For each client field, gives the position of the same-named column in savedFields
    // (case-insensitive), or -1. For example, fields [ID, Name, Dept] with savedFields [NAME, ID]
    // give [1, 0, -1].
    QList<int> columnOf(fields.size(), -1);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        for (qsizetype k = 0; k < reply.savedFields.size(); ++k) {
            if (reply.savedFields[k].compare(fields[i], Qt::CaseInsensitive) == 0) {
                columnOf[i] = int(k);
                break;
            }
        }
    }
    // Starts from the client's values and overwrites each column the server read back, with
    // not-fetched turned into null; a column mapped to -1 keeps the client's value.
    const auto merged = [&](RowValues values, const protocol::Row &server) {
        values.resize(fields.size());
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (columnOf[i] < 0)
                continue;
            const QVariant &v = server.value(columnOf[i]);
            values[i] = protocol::isNotFetched(v) ? QVariant() : v;
        }
        return values;
    };

    QSet<int> failed;
    for (const protocol::FailedRow &f : reply.failed) {
        const QList<int> &map = rowsOfKind(sent, f.kind);
        if (f.index < 0 || f.index >= map.size())
            continue;
        RowFailure failure;
        failure.index = map[f.index];
        failure.kind = clientKind(f.kind);
        failure.message = f.error.isEmpty() ? QStringLiteral("服务器没有保存这一行") : f.error;
        if (f.hasCurrent) {
            const ChangeRow *row = byIndex.value(failure.index);
            failure.serverHasRow = true;
            // The server's current row is laid over the values the client sent as old, or over an
            // empty row if the index is not found.
            failure.serverValues = merged(row ? row->oldValues : RowValues(), f.current);
        }
        result.failures.append(failure);
        failed.insert(failure.index);
    }
    // The count is never less than the number of failures that mapped back to a dataset row.
    result.errorCount = std::max<int>(result.errorCount, int(result.failures.size()));
    if (!reply.committed)
        return result; // rolled back: nothing of the packet was kept

    QSet<int> saved;
    for (const protocol::SavedRow &s : reply.saved) {
        const QList<int> &map = rowsOfKind(sent, s.kind);
        if (s.index < 0 || s.index >= map.size() || failed.contains(map[s.index]))
            continue;
        const int index = map[s.index];
        const ChangeRow *row = byIndex.value(index);
        // A row the server read back is laid over the new values the client sent.
        result.saved.append(SavedRow{index, merged(row ? row->newValues : RowValues(), s.values)});
        saved.insert(index);
    }
    // Every row that did not fail was applied with the commit: deletions (which
    // are never read back) and rows the server did not read back are saved as
    // the client sent them.
    for (const ChangeRow &row : sent.rows) {
        if (failed.contains(row.index) || saved.contains(row.index))
            continue;
        // A deletion is reported as saved with empty values; any other remaining row keeps the
        // values the client sent.
        result.saved.append(
            SavedRow{row.index, row.kind == ChangeKind::Delete ? RowValues() : row.newValues});
    }
    return result;
}

ApplyResult ServerDataSource::applyUpdates(const ChangePacket &packet, int maxErrors)
{
    const WirePacket sent = toWire(packet, maxErrors);
    // m_held is 0 for an unbound source. A failed call returns ok false with the error text, and
    // fromWire is not reached.
    const auto outcome = m_connection.request(protocol::ApplyUpdatesArgs{packet.provider, sent.packet, m_held});
    if (!outcome.ok()) {
        ApplyResult result;
        result.error = errorText(outcome.error);
        return result;
    }
    return fromWire(*outcome, sent);
}

ExecResult ServerDataSource::execute(const QString &provider, const QString &statement)
{
    protocol::ExecuteArgs args;
    // With an empty provider, args.dataset is left unset.
    if (!provider.isEmpty())
        args.dataset = provider;
    args.statement = statement;
    ExecResult result;
    const auto outcome = m_connection.request(args);
    if (!outcome.ok()) {
        result.error = errorText(outcome.error);
        return result;
    }
    result.ok = true;
    result.rowsAffected = outcome->rowsAffected;
    return result;
}

BlobResult ServerDataSource::fetchBlobs(const QString &provider, const RowValues &rowKey)
{
    BlobResult result;
    protocol::FetchBlobsArgs args;
    args.dataset = provider;
    // Key columns come from the provider's last open, in field order, so rowKey must give its
    // values in that same order. Having no recorded open, no RowKey column or a count mismatch all
    // end at the error below without a call.
    for (const FieldDef &f : m_providerFields.value(provider.toUpper())) {
        if (f.flags.testFlag(FieldFlag::RowKey))
            args.keyFields.append(f.name);
    }
    if (args.keyFields.isEmpty() || args.keyFields.size() != rowKey.size()) {
        result.error = QStringLiteral("数据集'%1'没有可以找到这一行的主键").arg(provider);
        return result;
    }
    args.keyValues = rowKey;
    args.cursor = m_held;
    const auto outcome = m_connection.request(args);
    if (!outcome.ok()) {
        result.error = errorText(outcome.error);
        return result;
    }
    for (qsizetype i = 0; i < outcome->fields.size(); ++i) {
        // Names and values are paired by position. A missing value reads as null through
        // QList::value, and not-fetched also becomes null.
        const QVariant &v = outcome->values.value(i);
        result.values.insert(outcome->fields[i], protocol::isNotFetched(v) ? QVariant() : v);
    }
    result.ok = true;
    return result;
}

} // namespace qv::client
