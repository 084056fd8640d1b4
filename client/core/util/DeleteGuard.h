// The check the master-data lists run before deleting a record: is its key
// still used by a document or another register? One query per table.
#pragma once

#include "client/core/util/QueryService.h"

#include <QString>

#include <optional>

class QWidget;

namespace qv::client {

struct DeleteGuardRule {
    const char *table;   // master table name, upper case
    const char *message; // shown when the record is referenced
};

// The query that finds a reference to the key, for a table of the guard
// (compared in upper case); nullopt for any other table. The key is the
// record's ID, for YHZ the group's name; text keys are quoted.
std::optional<QString> deleteGuardQuery(const QString &table, const QString &key);
// The message of the table's guard; empty for other tables.
QString deleteGuardMessage(const QString &table);

// What the check before a deletion found. Anything but Allowed stops the
// deletion; `message` says why (for CheckFailed the reason the check could not
// run: a record is only let go when the check has shown it is unused).
enum class DeleteGuardOutcome { Allowed, NoKey, Referenced, CheckFailed };

struct DeleteGuardResult {
    DeleteGuardOutcome outcome = DeleteGuardOutcome::Allowed;
    QString message;

    bool refused() const { return outcome != DeleteGuardOutcome::Allowed; }
};

// The check alone, showing nothing. Tables without a guard are allowed
// without a query.
DeleteGuardResult checkDeleteGuard(QueryService &queries, const QString &table, const QString &key);

// True when the deletion must stop, after showing why: no key
// ("请选择网格内一条记录！"), the record is referenced (the table's message), or
// the check failed (its error). Tables without a guard pass.
bool deleteGuard(QueryService &queries, const QString &table, const QString &key,
                 QWidget *messageParent = nullptr);

} // namespace qv::client
