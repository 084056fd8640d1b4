// Carrying one table of the old database into the table of the same name in
// the new template: first as one INSERT ... SELECT of the shared columns
// through the attached old file, and when that fails, row by row, leaving out
// a column from the first row whose value the new column refuses, and a row
// the new table refuses. Everything left out goes to the upgrade log.
#pragma once

#include "db/Connection.h"
#include "sql/runner/SqlRunner.h"
#include "upgrade/UpgradeLog.h"

#include <QHash>

#include <memory>
#include <optional>

namespace qv::upgrade {

// Tables the run lists: user tables without "MSys" or "rpt_" in their names.
bool isListedTable(QStringView name);
std::optional<QStringList> listedTables(db::Connection &connection);

// How statements on the template name the old database file.
QString oldDatabaseReference(const QString &path);

class TableCopier {
public:
    TableCopier(db::Connection &old, sql::SqlRunner &target, QString oldReference, UpgradeLog &log);
    ~TableCopier();

    // Copies the old table's rows into the template table. False only for a
    // failure that ends the run (*error says why); what a table could not
    // take is logged and does not end it.
    bool copy(const QString &table, const QString &oldTable, QString *error);

private:
    struct SharedColumn;
    class ColumnProbe;

    bool fastPath(const QString &table, const QList<SharedColumn> &shared, qint64 *imported, QString *reason);
    bool slowPath(const QString &table, const QString &oldTable, QList<SharedColumn> shared, qint64 *imported,
                  QString *error);
    bool insertRow(const QString &table, QList<SharedColumn> &shared, const db::Row &row, qint64 position,
                   ColumnProbe &probe);
    db::Statement *insertStatement(const QString &table, const QStringList &columns);
    QString rowKey(const QString &table, const QList<SharedColumn> &shared, const db::Row &row) const;

    db::Connection &m_old;
    sql::SqlRunner &m_target;
    QString m_oldReference;
    UpgradeLog &m_log;
    QHash<QString, std::shared_ptr<db::Statement>> m_inserts; // by column list, for one table
};

} // namespace qv::upgrade
