// Turns a change packet into INSERT, UPDATE and DELETE statements on the
// dataset's base table, with bound values, under the column roles and the
// dataset's update rule:
//
//   - only fields bound to a writable base-table column are written;
//   - a row is found again by its row key plus, under rule All, its locating
//     columns; under rule Changed by the key plus the locating columns the row
//     changed; under rule KeyOnly by the key alone. A table without a key is
//     found by every locating column, so a save never touches more rows than the
//     one meant. Memo and blob columns never locate; a null old value locates
//     with IS NULL;
//   - an UPDATE or DELETE that changes no row fails that row (another user
//     changed or deleted it); one that would change several rows fails too and
//     is undone;
//   - modified rows are read back as saved (RETURNING); of an inserted row only
//     the columns the database decides (left to their default, autonumbers,
//     exact numbers it rounds) are read back, and a row without any is saved as
//     sent and needs no reply;
//   - a Null in an inserted row leaves the column to its default; an insert
//     without the key the client assigns fails for that row. A Null written
//     into a yes/no column is stored as no (the tables see to that).
//
// Every statement passes the statement log first, shown with its values.
// Statements are prepared once per connection and shape (db::Connection's
// cache), so saving many packets of one table costs one preparation.
// The caller owns the transaction; rows that fail are undone alone (through a
// savepoint) when the packet allows failures.
#pragma once

#include "db/Connection.h"
#include "protocol/DatasetOperations.h"
#include "schema/Schema.h"
#include "server/StatementLog.h"
#include "sql/runner/SqlRunner.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

namespace qv::server {

// What saving may do with one field of the packet.
struct BoundField {
    const schema::Column *column = nullptr; // the base-table column it passes through
    bool writable = false;                  // written on insert and update
};

class ChangeApplier {
public:
    // log == nullptr: statements are not logged (the registry).
    ChangeApplier(db::Connection &connection, const schema::Table &table, schema::UpdateRule rule,
                  QList<BoundField> fields, StatementLog *log);
    ~ChangeApplier();

    // Applies the packet inside the connection's open transaction and fills the
    // reply's failed and saved rows. False when the packet has to be rolled back:
    // more rows failed than it allows.
    bool apply(const protocol::ChangePacket &packet, protocol::ApplyUpdatesReply &reply);
    // After the transaction has ended: adds to each refused modification or
    // deletion the row as the database now holds it, found by the row key, so
    // the clerk can take the other user's version. Rows that are gone, and
    // tables without a key, get none.
    void readCurrentRows(const protocol::ChangePacket &packet, protocol::ApplyUpdatesReply &reply);

private:
    struct Plan;
    struct Outcome;
    struct InsertShape;
    struct ShapeInUse;
    struct BlockInsert;

    Outcome deleteRow(const protocol::Row &old);
    Outcome modifyRow(const protocol::ModifiedRow &row);
    Outcome insertRow(const protocol::Row &values);
    // Inserts rows from `first` on that write the same fields several to a
    // statement; the number of rows saved so (0 when the rows do not lend
    // themselves to it). The rest is left to insertRow, which also finds the
    // row a failed statement stumbled on: *failedEnd is set past that block.
    qsizetype insertTogether(const QList<protocol::Row> &rows, qsizetype first, qsizetype *failedEnd);
    bool insertBlock(const QList<protocol::Row> &rows, qsizetype first, int count, ShapeInUse &use);
    QList<int> writtenFields(const protocol::Row &values) const;
    BlockInsert buildBlockInsert(const InsertShape &shape, int count) const;
    QString missingAssignedKey(const QStringList &written) const;
    ShapeInUse &insertShape(const QList<int> &written);
    InsertShape buildInsertShape(const QList<int> &written) const;
    bool decidedByDatabase(int field, const QList<int> &written) const;
    Outcome failedRun(db::Statement &statement);
    bool locate(const protocol::Row &old, const QMap<int, QVariant> *changed, Plan &plan, QString *error) const;
    Outcome run(const Plan &plan, bool expectOneRow);
    std::shared_ptr<db::Statement> prepared(const QString &sql, QString *error);
    QString name(const QString &identifier) const;
    QString returningClause() const;
    bool savepoint(const QString &statement, QString *error);

    db::Connection &m_connection;
    const schema::Table &m_table;
    schema::UpdateRule m_rule;
    QList<BoundField> m_fields;
    StatementLog *m_log;
    QList<int> m_savedFields; // packet field indexes read back after saving
    QList<sql::RunColumn> m_savedColumns; // their types
    QHash<QList<int>, std::shared_ptr<ShapeInUse>> m_insertShapes; // by the fields written
    std::shared_ptr<ShapeInUse> m_lastShape; // the one the last row used
    QList<int> m_lastWritten;
    QString m_shapeKey; // the fields and table, for shapes shared between appliers
};

} // namespace qv::server
