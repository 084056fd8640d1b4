// Saving through datasets: change packets applied in one transaction under the
// dataset's rules, and batches of packets and statements, all or nothing.
#include "server/ChangeApplier.h"
#include "server/FilterStatement.h"
#include "server/Operations.h"

#include <QMutex>

namespace qv::server {

namespace {

const QString kArguments = QStringLiteral("arguments");

// How the fields of a packet pass through to the base table, worked out once
// per dataset, statement and field list: a clerk saving documents sends the
// same packet shape again and again.
class BoundFieldCache {
public:
    // Returns a copy taken under the mutex, so the caller holds it without the lock while other
    // threads insert or clear.
    std::optional<QList<BoundField>> find(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_fields.constFind(key);
        return found == m_fields.constEnd() ? std::nullopt : std::optional(*found);
    }
    void insert(const QString &key, const QList<BoundField> &fields)
    {
        QMutexLocker lock(&m_mutex);
        // At 512 entries the whole map is dropped rather than one entry, so the cache never grows
        // past that size.
        if (m_fields.size() >= kMaxEntries)
            m_fields.clear();
        m_fields.insert(key, fields);
    }

private:
    static constexpr qsizetype kMaxEntries = 512;
    QMutex m_mutex;
    QHash<QString, QList<BoundField>> m_fields;
};

bool boundFields(Session &session, SessionDatabase &database, const Provider &provider, const QString &statement,
                 const QStringList &packetFields, QList<BoundField> &bound, CallResult *failed)
{
    static BoundFieldCache cache;
    // The key joins engine number, dataset name, statement and packet field names with the unit
    // separator 0x1f, so the parts cannot run into one another. The same packet shape on another
    // engine gets its own entry.
    const QChar separator(0x1f);
    const QString key = QString::number(int(database.engine())) + separator + provider.name() + separator + statement
                        + separator + packetFields.join(separator);
    if (auto found = cache.find(key)) {
        bound = std::move(*found);
        return true;
    }
    protocol::ErrorInfo error;
    // On a miss, the statement is translated and its fields are described the same way the reads
    // describe them.
    const auto translation = database.translate(statement, &error);
    if (!translation) {
        *failed = failure(error);
        return false;
    }
    QList<sql::RunColumn> columns;
    for (const sql::ResultColumn &c : translation->columns)
        columns.append({c.name, c.type, c.originTable, c.originColumn});
    const QList<DatasetField> fields = describeFields(columns, &provider, session.context().schema);
    // Each packet field is looked up by name, ignoring case. One with no match is appended as a
    // default BoundField, so bound keeps one entry per packet field, in packet order.
    for (const QString &name : packetFields) {
        BoundField b;
        for (const DatasetField &f : fields) {
            if (f.info.name.compare(name, Qt::CaseInsensitive) == 0) {
                b.column = f.baseColumn;
                b.writable = f.isWritable();
                break;
            }
        }
        bound.append(b);
    }
    // Only a successful binding is cached; a failed translation is tried again next time.
    cache.insert(key, bound);
    return true;
}

// The applier for a packet of the dataset, with the fields bound through the
// statement the rows were read with (the cursor the call names); nullptr and
// *failed when it cannot save.
std::unique_ptr<ChangeApplier> applierFor(Session &session, RemoteObject object, const Provider &provider,
                                          const protocol::ApplyUpdatesArgs &args, CallResult *failed)
{
    // Without a base table there is nowhere to write the rows, so the save is refused before
    // anything is opened.
    if (!provider.baseTable) {
        *failed = failure(QStringLiteral("数据集 %1 没有基本表，不能保存修改").arg(provider.name()), kArguments);
        return nullptr;
    }
    const std::optional<QString> statement = statementOfRows(session, object, provider, args.cursor, failed);
    if (!statement)
        return nullptr;
    const protocol::ChangePacket &packet = args.packet;
    SessionDatabase &database = session.databaseOf(provider);
    // The fields may come from the cache, without a translation that opens
    // the connection on its way.
    protocol::ErrorInfo openError;
    // Opening before boundFields makes connection() below usable even when the fields come from
    // the cache.
    if (!database.open(&openError)) {
        *failed = failure(openError);
        return nullptr;
    }
    QList<BoundField> bound;
    if (!boundFields(session, database, provider, *statement, packet.fields, bound, failed))
        return nullptr;
    // The context's statement log is handed to the applier only for datasets not on the registry.
    return std::make_unique<ChangeApplier>(*database.connection(), *provider.baseTable, provider.dataset->rule,
                                           std::move(bound),
                                           provider.onRegistry() ? nullptr : &session.context().statementLog);
}

// A session without a peerGone check counts as still connected. When the client has gone, the
// event is recorded with its peer.
bool clientGone(Session &session)
{
    if (!session.peerGone || !session.peerGone())
        return false;
    session.context().events.add(QStringLiteral("%1 在保存完成前断开，已回滚").arg(session.peer()));
    return true;
}

void markRolledBack(protocol::ApplyUpdatesReply &reply)
{
    reply.committed = false;
    reply.saved.clear();
}

} // namespace

CallResult applyUpdates(Session &session, RemoteObject object, const protocol::ApplyUpdatesArgs &args)
{
    CallResult failed;
    const Provider *provider = findProvider(session, object, args.dataset, &failed);
    if (!provider)
        return failed;
    auto applier = applierFor(session, object, *provider, args, &failed);
    if (!applier)
        return failed;
    db::Connection &connection = *session.databaseOf(*provider).connection();
    db::TransactionGuard transaction(connection);
    if (!transaction.isActive())
        return failure(databaseError(connection.lastError()));
    protocol::ApplyUpdatesReply reply;
    // The commit happens only when every row applied and the client is still there. Otherwise the
    // transaction is rolled back, and the reply is marked uncommitted with no saved rows.
    if (applier->apply(args.packet, reply) && !clientGone(session)) {
        if (!transaction.commit())
            return failure(databaseError(connection.lastError()));
        reply.committed = true;
    } else {
        transaction.rollback();
        markRolledBack(reply);
    }
    // readCurrentRows runs after the commit or the rollback, whichever happened.
    applier->readCurrentRows(args.packet, reply);
    return success(reply);
}

CallResult runBatch(Session &session, RemoteObject object, const protocol::BatchArgs &args)
{
    // Everything runs on the business connection in one transaction, so the
    // registry's datasets cannot take part.
    QList<const Provider *> providers;
    // A first pass checks every item before the transaction opens, so an unknown dataset, a
    // registry dataset or parameters fail the call with nothing run.
    for (const protocol::BatchItem &item : args.items) {
        const Provider *provider = nullptr;
        CallResult failed;
        if (const auto *apply = std::get_if<protocol::ApplyUpdatesArgs>(&item)) {
            provider = findProvider(session, object, apply->dataset, &failed);
            if (!provider)
                return failed;
        } else if (const auto &dataset = std::get<protocol::ExecuteArgs>(item).dataset) {
            provider = findProvider(session, object, *dataset, &failed);
            if (!provider)
                return failed;
        }
        if (provider && provider->onRegistry())
            return failure(QStringLiteral("数据集 %1 属于帐套注册库，不能放进批处理").arg(provider->name()), kArguments);
        if (const auto *execute = std::get_if<protocol::ExecuteArgs>(&item); execute && !execute->params.isEmpty())
            return failure(QStringLiteral("语句参数不受支持：请把值写在语句中"), kArguments);
        providers.append(provider);
    }
    protocol::ErrorInfo error;
    if (!session.business().open(&error))
        return failure(error);
    db::Connection &connection = *session.business().connection();
    db::TransactionGuard transaction(connection);
    if (!transaction.isActive())
        return failure(databaseError(connection.lastError()));

    protocol::BatchReply reply;
    // Appliers are kept by item index so that current rows can be read once the transaction is
    // settled.
    std::vector<std::unique_ptr<ChangeApplier>> appliers(size_t(args.items.size()));
    // The loop stops at the first failure: reply.ok turns false and failedIndex holds that item's
    // index. A failing third item gives failedIndex 2, with three results for an apply item or two
    // for an execute item.
    for (qsizetype i = 0; i < args.items.size() && reply.ok; ++i) {
        const auto fail = [&](protocol::ErrorInfo why) {
            reply.ok = false;
            reply.failedIndex = int(i);
            reply.error = std::move(why);
        };
        if (const auto *apply = std::get_if<protocol::ApplyUpdatesArgs>(&args.items[i])) {
            CallResult failed;
            auto applier = applierFor(session, object, *providers[i], *apply, &failed);
            if (!applier) {
                fail(failed.error);
                break;
            }
            protocol::ApplyUpdatesReply itemReply;
            if (!applier->apply(apply->packet, itemReply)) {
                // A failed apply is reported by its first failed row, prefixed with the dataset
                // name. Its reply and applier are still kept, so its rows are read again below.
                const protocol::FailedRow &first = itemReply.failed.first();
                fail(protocol::ErrorInfo(QStringLiteral("%1：%2").arg(providers[i]->name(), first.error),
                                         QStringLiteral("database")));
            }
            reply.results.append(itemReply);
            appliers[size_t(i)] = std::move(applier);
        } else {
            const auto &execute = std::get<protocol::ExecuteArgs>(args.items[i]);
            qint64 affected = -1;
            const auto result = session.business().run(execute.statement, &error, &affected);
            if (!result) {
                fail(error);
                break;
            }
            reply.results.append(protocol::ExecuteReply{result->columns.isEmpty() ? affected : -1});
        }
    }
    // A client that has gone after the last item fails the batch at the last index; an empty batch
    // gives index 0.
    if (reply.ok && clientGone(session)) {
        reply.ok = false;
        reply.failedIndex = int(std::max<qsizetype>(0, args.items.size() - 1));
        reply.error = protocol::ErrorInfo(QStringLiteral("客户端已断开，批处理已回滚"), QStringLiteral("connection"));
    }
    // A failed commit fails the whole call and returns no per-item results.
    if (reply.ok && !transaction.commit())
        return failure(databaseError(connection.lastError()));
    if (!reply.ok)
        transaction.rollback();
    // Every apply result is marked committed or rolled back to match the batch, then reread
    // through its kept applier; execute results stay as they are.
    for (qsizetype i = 0; i < reply.results.size(); ++i) {
        if (auto *apply = std::get_if<protocol::ApplyUpdatesReply>(&reply.results[i])) {
            if (reply.ok)
                apply->committed = true;
            else
                markRolledBack(*apply);
            if (appliers[size_t(i)])
                appliers[size_t(i)]->readCurrentRows(std::get<protocol::ApplyUpdatesArgs>(args.items[i]).packet, *apply);
        }
    }
    return success(reply);
}

} // namespace qv::server
