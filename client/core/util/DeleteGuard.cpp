/*
 * Decides whether a master record may be deleted by looking for its key in the tables that refer
 * to it. A static table maps each guarded master table to its referencing table and column pairs
 * and to a message. deleteGuardQuery joins one existence probe per pair with union,
 * checkDeleteGuard runs that query on a pooled dataset, and deleteGuard shows the outcome in a
 * message box. A deletion is refused on a missing key, a referencing row, or any failure to run
 * the check; only a finished query that finds no reference allows it.
 */
#include "client/core/util/DeleteGuard.h"

#include "client/core/data/SqlText.h"

#include <QMessageBox>

namespace qv::client {

namespace {

const char *const kReferenced = "该数据已被引用,不能删除！";

// One reference: "select top 1 1 from <table> where <column> = K".
struct Reference {
    const char *table;
    const char *column;
    // When true, the key is passed through quoted() in this probe, for columns that hold text such
    // as a group name rather than an ID.
    bool quotedKey = false;
};

struct Guard {
    const char *table;
    QList<Reference> references;
    const char *message;
};

const QList<Guard> &guards()
{
    // Lookups upper-case the table name, so each entry's master table must be written in upper
    // case to be found; referencing table names go into the SQL exactly as written.
    static const QList<Guard> table{
        {"HP", {{"CGSH", "hpid"}, {"LL", "hpid"}, {"XSKD", "hpid"}, {"KCPD", "hpid"}}, kReferenced},
        {"HPLB", {{"HP", "hplbid"}}, kReferenced},
        {"CUST", {{"XSKDZB", "khid"}, {"XSTHZB", "khid"}}, kReferenced},
        {"DQ", {{"KH", "dqid"}, {"GYS", "dqid"}}, kReferenced},
        {"CK",
         {{"CGSHZB", "ckid"}, {"LLZB", "ckid"}, {"KCPDZB", "ckid"}, {"CKDBZB", "DCCID"}, {"CKDBZB", "DRCID"}},
         "仓库可能被单据引用,不能删除！"},
        {"PUR", {{"CGSHZB", "gysid"}, {"CGTHZB", "gysid"}}, kReferenced},
        {"ITEMTYPE", {{"hp", "hplbid"}}, kReferenced},
        {"DEPT",
         {{"CK", "BMID"}, {"AppUserGroup", "gMemo", true}, {"YG", "bmid"}},
         "部门可能被【仓库，员工，用户组】引用,不能删除！"},
        {"YHZ", {{"AppUser", "gName", true}}, "用户组被【用户管理】引用,不能删除！"},
        {"QTKCBDLX", {{"QTKCBDZB", "QTKCBDLXID"}}, "其它库存变动类型资料被【其它库存变动】引用,不能删除！"},
    };
    return table;
}

const Guard *findGuard(const QString &table)
{
    const QString upper = table.trimmed().toUpper();
    for (const Guard &guard : guards()) {
        if (upper == QLatin1String(guard.table))
            return &guard;
    }
    return nullptr;
}

} // namespace

std::optional<QString> deleteGuardQuery(const QString &table, const QString &key)
{
    const Guard *guard = findGuard(table);
    if (!guard)
        return std::nullopt;
    QStringList parts;
    for (const Reference &reference : guard->references) {
        const QString value = reference.quotedKey ? quoted(key) : key;
        // For HP and key 42 this builds " select top 1 1 from CGSH where hpid = 42 union  select
        // top 1 1 from LL where hpid = 42 ..."; union collapses duplicates, so at most one row of
        // 1 comes back.
        parts << QStringLiteral(" select top 1 1 from %1 where %2 = %3")
                     .arg(QLatin1String(reference.table), QLatin1String(reference.column), value);
    }
    return parts.join(QStringLiteral(" union "));
}

QString deleteGuardMessage(const QString &table)
{
    const Guard *guard = findGuard(table);
    return guard ? QString::fromUtf8(guard->message) : QString();
}

namespace {

// A numeric key is written as it stands; anything else could not be one and
// must not reach the statement unquoted.
bool isNumericKey(const QString &key)
{
    bool ok = false;
    key.trimmed().toLongLong(&ok);
    return ok;
}

// Only YHZ is keyed by a name; every other guarded table takes a numeric ID.
bool needsQuotedKey(const QString &table)
{
    const QString upper = table.trimmed().toUpper();
    return upper == QStringLiteral("YHZ");
}

} // namespace

DeleteGuardResult checkDeleteGuard(QueryService &queries, const QString &table, const QString &key)
{
    if (key.trimmed().isEmpty())
        return {DeleteGuardOutcome::NoKey, QStringLiteral("请选择网格内一条记录！")};
    // A non-numeric key for an ID-keyed guarded table cannot match any row, so the deletion is
    // allowed without running a query, and such text never enters the statement unquoted.
    if (!needsQuotedKey(table) && findGuard(table) && !isNumericKey(key))
        return {}; // no row can carry such an ID
    const std::optional<QString> sql = deleteGuardQuery(table, key.trimmed());
    if (!sql)
        return {};

    const auto failed = [](QString reason) {
        if (reason.isEmpty())
            reason = QStringLiteral("查询失败");
        return DeleteGuardResult{DeleteGuardOutcome::CheckFailed,
                                 QStringLiteral("无法检查该数据是否被引用,不能删除！\n") + reason};
    };
    DataSet *query = queries.poolQuery();
    if (!query)
        return failed(QStringLiteral("没有可用的查询数据集"));
    // The pooled dataset is closed on every path so that the pool can hand it out again.
    if (!queries.runSql(*query, *sql, true) || !query->fetchAll()) {
        const DeleteGuardResult result = failed(query->lastError().message);
        query->close();
        return result;
    }
    bool referenced = false;
    // Any field above 0 in any row counts as a reference; the loop stops at the first row that has
    // one.
    for (int row = 0; row < query->recordCount() && !referenced; ++row) {
        query->withRecordAt(row, [&] {
            for (int i = 0; i < query->fieldCount(); ++i) {
                if (query->field(i)->asDouble() > 0)
                    referenced = true;
            }
        });
    }
    query->close();
    if (referenced)
        return {DeleteGuardOutcome::Referenced, deleteGuardMessage(table)};
    return {};
}

bool deleteGuard(QueryService &queries, const QString &table, const QString &key, QWidget *messageParent)
{
    const DeleteGuardResult result = checkDeleteGuard(queries, table, key);
    switch (result.outcome) {
    case DeleteGuardOutcome::Allowed:
        return false;
    case DeleteGuardOutcome::NoKey:
        QMessageBox::critical(messageParent, QStringLiteral("资料删除"), result.message);
        break;
    case DeleteGuardOutcome::Referenced:
        QMessageBox::warning(messageParent, QStringLiteral("资料删除失败"), result.message);
        break;
    case DeleteGuardOutcome::CheckFailed:
        QMessageBox::critical(messageParent, QStringLiteral("资料删除失败"), result.message);
        break;
    }
    return true;
}

} // namespace qv::client
