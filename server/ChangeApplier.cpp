/*
 * Applies a client's change packet to one table, in the order deletes, modifications, inserts.
 * Deletes and modifies build a Plan that carries the parameterised SQL and, in parallel, the log
 * text around the values; run() passes the log text to StatementLog::admit, then executes. Inserts
 * go through InsertShape texts cached per applier and in a process-wide SharedShapes. When the
 * packet must succeed as a whole, runs of rows with the same shape are sent as multi-row
 * BlockInsert statements. apply() wraps each row in a savepoint when failures are tolerated, and
 * readCurrentRows, called after apply(), fetches the database's current values for failed modifies
 * and deletes.
 */
#include "server/ChangeApplier.h"

#include "schema/Ddl.h"
#include "server/DialectText.h"
#include "sql/Catalog.h"
#include "sql/runner/SqlRunner.h"

#include <QMutex>

namespace qv::server {

using protocol::ChangeKind;

// pieces always has one entry more than values: the log text before each value, plus the text
// after the last. For example, "update T set a = " followed by value() leaves ["update T set a =
// ", ""], and the WHERE text then extends the second piece.
struct ChangeApplier::Plan {
    QString sql;          // with parameter markers
    QStringList pieces{QString()}; // the text for the log around the values
    db::Row values;
    bool returning = false;

    // Appends text to both forms.
    void text(const QString &sqlPart, const QString &displayPart)
    {
        sql += sqlPart;
        pieces.last() += displayPart;
    }
    void value(const QVariant &v, const db::EngineTraits &traits)
    {
        values.append(v);
        // Parameters are numbered from 1 in binding order, so the marker number equals the new
        // size of values.
        sql += traits.parameter(int(values.size()));
        pieces.append(QString());
    }
};

// The INSERT of one set of written fields, made once and used for every row
// that writes the same fields.
struct ChangeApplier::InsertShape {
    QString sql;
    std::shared_ptr<const QStringList> pieces;
    QList<int> written;  // packet fields bound, in order
    QList<int> readBack; // positions in m_savedFields the database decides
    QString missingKey;  // the key the client assigns, when not written
};

// The INSERT of several rows of one shape at once.
struct ChangeApplier::BlockInsert {
    QString sql;
    std::shared_ptr<const QStringList> pieces;
};

// A shape as this applier uses it, with its statement once prepared.
struct ChangeApplier::ShapeInUse {
    std::shared_ptr<const InsertShape> shape;
    std::shared_ptr<db::Statement> statement;
    QString key; // of the shape among those of every applier
    QHash<int, std::shared_ptr<const BlockInsert>> blocks; // by rows a statement
};

struct ChangeApplier::Outcome {
    bool ok = false;
    QString error;
    bool hasSaved = false;
    protocol::Row saved;

    // ok is false, and no saved row is set.
    static Outcome failure(QString text) { return {false, std::move(text), false, {}}; }
};

// m_savedFields holds the indices of bound fields that have a column and are not long values.
// Their names and SQL types in m_savedColumns let SqlRunner::normalise shape every row read back.
ChangeApplier::ChangeApplier(db::Connection &connection, const schema::Table &table, schema::UpdateRule rule,
                             QList<BoundField> fields, StatementLog *log)
    : m_connection(connection), m_table(table), m_rule(rule), m_fields(std::move(fields)), m_log(log)
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].column && !m_fields[i].column->isLongValue())
            m_savedFields.append(int(i));
    }
    for (int i : m_savedFields)
        m_savedColumns.append({m_fields[i].column->name, sql::sqlTypeOf(m_fields[i].column->type), {}, {}});
}

ChangeApplier::~ChangeApplier() = default;

QString ChangeApplier::name(const QString &identifier) const
{
    return schema::engineName(identifier, m_connection.traits().engine == db::Engine::Postgres
                                              ? schema::DdlEngine::Postgres
                                              : schema::DdlEngine::Sqlite);
}

// This is empty when no field can be read back, so modifyRow then runs a plain UPDATE.
QString ChangeApplier::returningClause() const
{
    if (m_savedFields.isEmpty())
        return {};
    QStringList names;
    for (int i : m_savedFields)
        names << name(m_fields[i].column->name);
    return QStringLiteral(" RETURNING ") + names.join(QStringLiteral(", "));
}

std::shared_ptr<db::Statement> ChangeApplier::prepared(const QString &sql, QString *error)
{
    // Statements come from the connection's cache, so the same text is prepared only once until
    // failedRun drops it.
    std::shared_ptr<db::Statement> statement = m_connection.prepareCached(sql);
    if (!statement)
        *error = m_connection.lastError().message;
    return statement;
}

bool ChangeApplier::savepoint(const QString &statement, QString *error)
{
    if (m_connection.exec(statement))
        return true;
    *error = m_connection.lastError().message;
    return false;
}

bool ChangeApplier::locate(const protocol::Row &old, const QMap<int, QVariant> *changed, Plan &plan,
                           QString *error) const
{
    const db::EngineTraits &traits = m_connection.traits();
    QList<int> where;
    // Each key column must be among the bound fields; the loop has no break, so with duplicate
    // matches the last field wins.
    for (const QString &key : m_table.rowKey) {
        int found = -1;
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].column && m_fields[i].column->name.compare(key, Qt::CaseInsensitive) == 0)
                found = int(i);
        }
        if (found < 0) {
            *error = QStringLiteral("无法定位表 %1 中的记录：数据中没有关键字段 %2").arg(m_table.name, key);
            return false;
        }
        where.append(found);
    }
    // Without a key every locating column finds the row, whatever the rule.
    const bool keyless = m_table.rowKey.isEmpty();
    // With rule Changed, only locating columns among the changed fields are added, and deleteRow
    // passes no map, so a delete then locates by key alone.
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const schema::Column *c = m_fields[i].column;
        if (!c || c->role != schema::ColumnRole::Locating || c->isLongValue())
            continue;
        const bool wanted = keyless || m_rule == schema::UpdateRule::All
                            || (m_rule == schema::UpdateRule::Changed && changed && changed->contains(int(i)));
        if (wanted)
            where.append(int(i));
    }
    if (where.isEmpty()) {
        *error = QStringLiteral("无法定位表 %1 中的记录：没有可用于定位的字段").arg(m_table.name);
        return false;
    }
    plan.text(QStringLiteral(" WHERE "), QStringLiteral(" where "));
    for (qsizetype n = 0; n < where.size(); ++n) {
        const int i = where[n];
        const QString &columnName = m_fields[i].column->name;
        const QVariant &value = old.value(i);
        // A value that was never fetched cannot be compared, so the row cannot be located safely.
        if (protocol::isNotFetched(value)) {
            *error = QStringLiteral("无法定位表 %1 中的记录：字段 %2 的原值未知").arg(m_table.name, columnName);
            return false;
        }
        if (n > 0)
            plan.text(QStringLiteral(" AND "), QStringLiteral(" and "));
        // A null old value becomes IS NULL with no parameter, since = NULL never matches.
        if (protocol::isNullValue(value)) {
            plan.text(name(columnName) + QStringLiteral(" IS NULL"), columnName + QStringLiteral(" is null"));
        } else {
            plan.text(name(columnName) + QStringLiteral(" = "), columnName + QStringLiteral(" = "));
            plan.value(value, traits);
        }
    }
    return true;
}

ChangeApplier::Outcome ChangeApplier::run(const Plan &plan, bool expectOneRow)
{
    // A refusal by the log stops the statement before it is prepared.
    if (m_log && !m_log->admit(std::make_shared<const QStringList>(plan.pieces), plan.values))
        return Outcome::failure(QStringLiteral("Not Execute: 更新语句没有 SET 子句，已拒绝执行"));
    QString error;
    const std::shared_ptr<db::Statement> statement = prepared(plan.sql, &error);
    if (!statement)
        return Outcome::failure(error);
    if (!statement->bindAll(plan.values))
        return Outcome::failure(statement->lastError().message);
    qint64 count = 0;
    Outcome outcome;
    // With RETURNING the count comes from the rows returned, and a saved row is produced only when
    // exactly one row was hit.
    if (plan.returning) {
        auto rows = statement->query();
        if (!rows)
            return failedRun(*statement);
        count = rows->rowCount();
        if (count == 1) {
            db::Row saved = rows->rows.first();
            sql::SqlRunner::normalise(saved, m_savedColumns);
            outcome.saved = saved;
            outcome.hasSaved = true;
        }
    } else {
        const auto changed = statement->execute();
        if (!changed)
            return failedRun(*statement);
        count = *changed;
    }
    // No row matched: a concurrent change or delete for modifies and deletes, which pass
    // expectOneRow.
    if (expectOneRow && count == 0)
        return Outcome::failure(QStringLiteral("表 %1 中的记录已被其他用户修改或删除").arg(m_table.name));
    // The statement has already run on every matching row; reporting failure lets the row's
    // savepoint, or the packet's rollback, undo it.
    if (count > 1) {
        return Outcome::failure(
            QStringLiteral("表 %1 中有 %2 条记录符合定位条件，为免误改，本行未保存").arg(m_table.name).arg(count));
    }
    outcome.ok = true;
    return outcome;
}

ChangeApplier::Outcome ChangeApplier::deleteRow(const protocol::Row &old)
{
    Plan plan;
    plan.text(QStringLiteral("DELETE FROM ") + name(m_table.name), QStringLiteral("delete from ") + m_table.name);
    QString error;
    if (!locate(old, nullptr, plan, &error))
        return Outcome::failure(error);
    return run(plan, true);
}

ChangeApplier::Outcome ChangeApplier::modifyRow(const protocol::ModifiedRow &row)
{
    const db::EngineTraits &traits = m_connection.traits();
    Plan plan;
    plan.text(QStringLiteral("UPDATE ") + name(m_table.name) + QStringLiteral(" SET "),
              QStringLiteral("update ") + m_table.name + QStringLiteral(" set "));
    int assignments = 0;
    // newValues is keyed by field index; read-only fields are skipped, so a change to display
    // columns alone leads to no statement.
    for (auto it = row.newValues.cbegin(); it != row.newValues.cend(); ++it) {
        const BoundField &f = m_fields.value(it.key());
        if (!f.writable)
            continue;
        if (assignments++ > 0)
            plan.text(QStringLiteral(", "), QStringLiteral(", "));
        plan.text(name(f.column->name) + QStringLiteral(" = "), f.column->name + QStringLiteral(" = "));
        plan.value(it.value(), traits);
    }
    if (assignments == 0)
        return {true, {}, false, {}}; // only display columns changed: nothing to save
    QString error;
    // Passing newValues lets rule Changed also locate by the original values of changed locating
    // columns.
    if (!locate(row.oldValues, &row.newValues, plan, &error))
        return Outcome::failure(error);
    const QString returning = returningClause();
    plan.returning = !returning.isEmpty();
    plan.sql += returning;
    return run(plan, true);
}

// The key of a table whose rows the client numbers, when an insert leaves it
// out: the database would refuse the row anyway, this names the column.
QString ChangeApplier::missingAssignedKey(const QStringList &written) const
{
    // Only a table with a primary key has a key the client must supply, and only its first row-key
    // column is checked.
    if (!m_table.primaryKey)
        return {};
    const schema::Column *key = m_table.column(m_table.rowKey.first());
    if (!key || key->type == schema::ColumnType::AutoNumber || written.contains(key->name, Qt::CaseInsensitive))
        return {};
    return key->name;
}

ChangeApplier::Outcome ChangeApplier::failedRun(db::Statement &statement)
{
    // A statement that failed is prepared afresh next time, in case the
    // failure was the statement's own (a table changed under it).
    Outcome outcome = Outcome::failure(statement.lastError().message);
    m_connection.dropCached(statement.sql());
    return outcome;
}

// Read back: columns the insert leaves to the database (defaults, autonumbers)
// and exact numbers the database rounds to its scale. Everything else is
// saved as sent.
bool ChangeApplier::decidedByDatabase(int field, const QList<int> &written) const
{
    const schema::Column &column = *m_fields[field].column;
    // For example, a Decimal column sent as 1.005 is read back with the rounding the database
    // applied to its scale.
    return !written.contains(field) || column.type == schema::ColumnType::AutoNumber
           || column.type == schema::ColumnType::Decimal || column.type == schema::ColumnType::Currency;
}

namespace {

// Insert shapes of every applier, so a packet like the last one costs no
// building of texts.
class SharedShapes {
public:
    // Entries are type-erased, and keys keep the types apart: block keys carry an "x" and the row
    // count.
    template<typename Shape>
    std::shared_ptr<const Shape> find(const QString &key)
    {
        QMutexLocker lock(&m_mutex);
        return std::static_pointer_cast<const Shape>(m_shapes.value(key));
    }
    void insert(const QString &key, std::shared_ptr<const void> shape)
    {
        QMutexLocker lock(&m_mutex);
        // When full, the cache is cleared wholesale; appliers holding shared pointers keep their
        // shapes alive.
        if (m_shapes.size() >= kMaxShapes)
            m_shapes.clear();
        m_shapes.insert(key, std::move(shape));
    }

private:
    static constexpr qsizetype kMaxShapes = 1024;
    QMutex m_mutex;
    QHash<QString, std::shared_ptr<const void>> m_shapes;
};

SharedShapes &sharedShapes()
{
    // This is a function-local static, built once on first use even when threads race.
    static SharedShapes shapes;
    return shapes;
}

// "INSERT INTO T (a, b) VALUES (?1, ?2)" grown to `count` rows of values, and
// the log's text around them.
template<typename Shape, typename Block>
Block blockInsertOf(const Shape &shape, int count, const db::EngineTraits &traits)
{
    const qsizetype width = shape.written.size();
    const qsizetype valuesAt = shape.sql.indexOf(QStringLiteral(" VALUES ("));
    Block block;
    // Everything from " VALUES (" on is dropped, including any RETURNING; blocks are used only for
    // shapes with nothing to read back.
    block.sql = shape.sql.left(valuesAt) + QStringLiteral(" VALUES ");
    QStringList pieces;
    const QStringList &one = *shape.pieces; // "insert into T (a, b) values (", ", ", ")"
    for (int r = 0; r < count; ++r) {
        block.sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
        for (qsizetype c = 0; c < width; ++c) {
            if (c > 0)
                block.sql += QStringLiteral(", ");
            block.sql += traits.parameter(int(r * width + c + 1));
        }
        block.sql += u')';
        // For width 2 and count 2 this gives ["insert into T (a, b) values (", ", ", "), (", ", ",
        // ")"]: five pieces around four values, with each row's closing piece extended by the next
        // row's opening.
        if (r == 0)
            pieces << one.first();
        else
            pieces.last() += QStringLiteral(", (");
        for (qsizetype c = 1; c < width; ++c)
            pieces << one[c];
        pieces << one.last();
    }
    block.pieces = std::make_shared<const QStringList>(std::move(pieces));
    return block;
}

} // namespace

ChangeApplier::BlockInsert ChangeApplier::buildBlockInsert(const InsertShape &shape, int count) const
{
    return blockInsertOf<InsertShape, BlockInsert>(shape, count, m_connection.traits());
}

ChangeApplier::ShapeInUse &ChangeApplier::insertShape(const QList<int> &written)
{
    // Rows of a packet mostly write the same fields as the row before.
    if (m_lastShape && m_lastWritten == written)
        return *m_lastShape;
    // The remembered fields are updated before the lookups, so the next call's fast path compares
    // against them.
    m_lastWritten = written;
    if (const auto found = m_insertShapes.constFind(written); found != m_insertShapes.constEnd()) {
        m_lastShape = *found;
        return *m_lastShape;
    }
    // The shape key is built once per applier, from the engine, the table and each field's name
    // and writability, because shapes from another applier are valid only when all of these match.
    if (m_shapeKey.isEmpty()) {
        // Everything a shape depends on besides the fields written.
        m_shapeKey = QString::number(int(m_connection.traits().engine)) + u'|' + m_table.name;
        for (const BoundField &f : m_fields)
            m_shapeKey += u'|' + (f.column ? f.column->name : QString()) + (f.writable ? u'+' : u'-');
    }
    // The written indices are appended, so fields 0 and 2 give "…#0,2,".
    QString key = m_shapeKey + u'#';
    for (int i : written)
        key += QString::number(i) + u',';
    std::shared_ptr<const InsertShape> shared = sharedShapes().find<InsertShape>(key);
    if (!shared) {
        shared = std::make_shared<const InsertShape>(buildInsertShape(written));
        sharedShapes().insert(key, shared);
    }
    // The statement is left null and is prepared by insertRow on first use.
    m_lastShape = std::make_shared<ShapeInUse>(ShapeInUse{std::move(shared), nullptr, key, {}});
    m_insertShapes.insert(written, m_lastShape);
    return *m_lastShape;
}

ChangeApplier::InsertShape ChangeApplier::buildInsertShape(const QList<int> &written) const
{
    const db::EngineTraits &traits = m_connection.traits();
    InsertShape shape;
    shape.written = written;
    QStringList columns;
    QStringList names;
    QStringList markers;
    for (qsizetype n = 0; n < written.size(); ++n) {
        const QString &column = m_fields[written[n]].column->name;
        columns << name(column);
        names << column;
        // Markers are numbered 1..n in the order of written.
        markers << traits.parameter(int(n + 1));
    }
    shape.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(name(m_table.name), columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    QStringList returning;
    // readBack holds positions in m_savedFields, matching the order of the RETURNING columns.
    for (qsizetype k = 0; k < m_savedFields.size(); ++k) {
        if (decidedByDatabase(m_savedFields[k], written)) {
            shape.readBack.append(int(k));
            returning << name(m_fields[m_savedFields[k]].column->name);
        }
    }
    if (!returning.isEmpty())
        shape.sql += QStringLiteral(" RETURNING ") + returning.join(QStringLiteral(", "));
    QStringList pieces{QStringLiteral("insert into %1 (%2) values (").arg(m_table.name, names.join(QStringLiteral(", ")))};
    for (qsizetype n = 1; n < written.size(); ++n)
        pieces << QStringLiteral(", ");
    pieces << QStringLiteral(")");
    shape.pieces = std::make_shared<const QStringList>(std::move(pieces));
    // The check uses plain column names, since the key is compared with schema names.
    shape.missingKey = missingAssignedKey(names);
    return shape;
}

QList<int> ChangeApplier::writtenFields(const protocol::Row &values) const
{
    QList<int> written;
    // The loop stops at the shorter of the field list and the row.
    for (qsizetype i = 0; i < m_fields.size() && i < values.size(); ++i) {
        // Null values are left out, so the database's defaults apply.
        if (m_fields[i].writable && !protocol::isNullValue(values[i]) && !protocol::isNotFetched(values[i]))
            written.append(int(i));
    }
    return written;
}

namespace {

// Rows a block insert takes at most, and the values bound to one statement at
// most: well inside what either engine accepts (libpq refuses a statement
// whose parameter description passes 30 000 bytes, four bytes a parameter).
constexpr int kMaxBlockRows = 64;
// kMaxBlockValues caps the values bound to one statement; perStatement below divides it by the row
// width.
constexpr int kMaxBlockValues = 999;

} // namespace

qsizetype ChangeApplier::insertTogether(const QList<protocol::Row> &rows, qsizetype first, qsizetype *failedEnd)
{
    const QList<int> written = writtenFields(rows[first]);
    if (written.isEmpty())
        return 0;
    // A shape with something to read back, or with a missing key, gives 0, so every such row goes
    // through insertRow.
    ShapeInUse &use = insertShape(written);
    // Rows whose saved form the database decides are read back one by one.
    if (!use.shape->readBack.isEmpty() || !use.shape->missingKey.isEmpty())
        return 0;
    // The run covers consecutive rows writing exactly the same fields, up to 64 rows.
    qsizetype end = first + 1;
    while (end < rows.size() && end - first < kMaxBlockRows && writtenFields(rows[end]) == written)
        ++end;
    // With 20 written fields this is min(64, 49) = 49; more than 499 fields makes it below 2, and
    // no block is sent.
    const int perStatement = std::min<int>(kMaxBlockRows, kMaxBlockValues / int(written.size()));
    qsizetype at = first;
    // For example, 13 rows of 5 fields go as a block of 8 and then a block of 4; the 13th row is
    // left, and the next call finds a run of one and returns 0, so that row goes singly.
    while (end - at >= 2 && perStatement >= 2) {
        // Blocks of a power of two rows: a few statement texts serve any
        // number of lines.
        int count = 2;
        while (count * 2 <= std::min<qsizetype>(end - at, perStatement))
            count *= 2;
        // After a failed block, the rows up to *failedEnd are retried one by one by apply, so that
        // each gets its own error.
        if (!insertBlock(rows, at, count, use)) {
            *failedEnd = at + count;
            break;
        }
        at += count;
    }
    return at - first;
}

bool ChangeApplier::insertBlock(const QList<protocol::Row> &rows, qsizetype first, int count, ShapeInUse &use)
{
    const InsertShape &shape = *use.shape;
    // Blocks are cached per row count in the ShapeInUse and, under the shape key plus "x" and the
    // count, in SharedShapes.
    std::shared_ptr<const BlockInsert> &block = use.blocks[count];
    if (!block) {
        const QString key = use.key + u'x' + QString::number(count);
        block = sharedShapes().find<BlockInsert>(key);
        if (!block) {
            block = std::make_shared<const BlockInsert>(buildBlockInsert(shape, count));
            sharedShapes().insert(key, block);
        }
    }
    // Values are laid out row by row, in the order of the markers.
    db::Row bound;
    bound.reserve(qsizetype(count) * shape.written.size());
    for (qsizetype r = first; r < first + count; ++r) {
        for (int i : shape.written)
            bound.append(rows[r][i]);
    }
    if (m_log && !m_log->admit(block->pieces, bound))
        return false;
    // A failed block leaves nothing behind, on either engine, so its rows can
    // be tried again one by one.
    QString error;
    // The savepoint lets the rows be retried: on PostgreSQL a failed statement otherwise leaves
    // the whole transaction unusable.
    if (!savepoint(QStringLiteral("SAVEPOINT qv_rows"), &error))
        return false;
    const std::shared_ptr<db::Statement> statement = prepared(block->sql, &error);
    if (statement && statement->bindAll(bound) && statement->execute())
        return savepoint(QStringLiteral("RELEASE SAVEPOINT qv_rows"), &error);
    // The block's text is dropped from the cache, then the savepoint is rolled back to and
    // released, and the results of those two steps are ignored.
    if (statement)
        m_connection.dropCached(statement->sql());
    savepoint(QStringLiteral("ROLLBACK TO SAVEPOINT qv_rows"), &error);
    savepoint(QStringLiteral("RELEASE SAVEPOINT qv_rows"), &error);
    return false;
}

ChangeApplier::Outcome ChangeApplier::insertRow(const protocol::Row &values)
{
    const QList<int> written = writtenFields(values);
    if (written.isEmpty())
        return Outcome::failure(QStringLiteral("表 %1：新增的记录没有可保存的字段").arg(m_table.name));
    ShapeInUse &use = insertShape(written);
    const InsertShape &shape = *use.shape;
    // The row is refused before any SQL is sent, naming the key column.
    if (!shape.missingKey.isEmpty())
        return Outcome::failure(QStringLiteral("表 %1：新增的记录没有关键字段 %2 的值").arg(m_table.name, shape.missingKey));
    db::Row bound;
    bound.reserve(written.size());
    for (int i : written)
        bound.append(values[i]);
    if (m_log && !m_log->admit(shape.pieces, bound))
        return Outcome::failure(QStringLiteral("Not Execute: 更新语句没有 SET 子句，已拒绝执行"));
    QString error;
    // The statement is prepared on first use and kept in the ShapeInUse for later rows of the same
    // shape.
    if (!use.statement && !(use.statement = prepared(shape.sql, &error)))
        return Outcome::failure(error);
    // Held here: a failure lets go of the statement everywhere else.
    const std::shared_ptr<db::Statement> statement = use.statement;
    if (!statement->bindAll(bound))
        return Outcome::failure(statement->lastError().message);
    // The statement held in the local copy stays alive through failedRun, even though
    // use.statement is reset.
    const auto failedInsert = [&] {
        use.statement.reset();
        return failedRun(*statement);
    };
    if (shape.readBack.isEmpty()) {
        if (!statement->execute())
            return failedInsert();
        return {true, {}, false, {}}; // saved as sent
    }
    const auto rows = statement->query();
    if (!rows)
        return failedInsert();
    Outcome outcome{true, {}, false, {}};
    // Anything other than one returned row still counts as saved, but no saved row is reported.
    if (rows->rowCount() != 1)
        return outcome;
    const db::Row &decided = rows->rows.first();
    db::Row saved;
    saved.reserve(m_savedFields.size());
    for (int i : m_savedFields)
        saved.append(values.value(i));
    // For example, with saved fields [fID, fName, fAmount] where fID is an unwritten autonumber
    // and fAmount is Decimal, readBack is [0, 2]: decided[0] fills saved[0] and decided[1] fills
    // saved[2].
    for (qsizetype n = 0; n < shape.readBack.size(); ++n)
        saved[shape.readBack[n]] = decided.value(n);
    sql::SqlRunner::normalise(saved, m_savedColumns);
    outcome.saved = std::move(saved);
    outcome.hasSaved = true;
    return outcome;
}

bool ChangeApplier::apply(const protocol::ChangePacket &packet, protocol::ApplyUpdatesReply &reply)
{
    // With no failure allowed the first one ends the packet and everything is
    // rolled back; otherwise each row is undone alone when it fails.
    const bool isolateRows = packet.maxErrors != 0;
    // The reply lists the packet's field descriptions for the saved fields, in the order of the
    // saved rows.
    reply.savedFields.clear();
    for (int i : m_savedFields)
        reply.savedFields.append(packet.fields.value(i));

    const auto handle = [&](ChangeKind kind, int index, const std::function<Outcome()> &work) {
        QString error;
        // When a SAVEPOINT cannot be set, the row fails without running.
        Outcome outcome = isolateRows && !savepoint(QStringLiteral("SAVEPOINT qv_row"), &error)
                              ? Outcome::failure(error)
                              : work();
        if (outcome.ok) {
            if (isolateRows && !savepoint(QStringLiteral("RELEASE SAVEPOINT qv_row"), &error))
                outcome = Outcome::failure(error);
        } else if (isolateRows) {
            savepoint(QStringLiteral("ROLLBACK TO SAVEPOINT qv_row"), &error);
            savepoint(QStringLiteral("RELEASE SAVEPOINT qv_row"), &error);
        }
        if (outcome.ok) {
            if (outcome.hasSaved)
                reply.saved.append({kind, index, outcome.saved});
            return true;
        }
        reply.failed.append({kind, index, outcome.error, false, {}});
        ++reply.errorCount;
        // A negative maxErrors allows any number of failures. With maxErrors 2, the third failure
        // stops the packet; with 0, the first does.
        return packet.maxErrors < 0 || reply.errorCount <= packet.maxErrors;
    };

    // Deletions first, so a row deleted and inserted again with the same key
    // in one packet is saved.
    for (qsizetype i = 0; i < packet.deleted.size(); ++i) {
        if (!handle(ChangeKind::Delete, int(i), [&] { return deleteRow(packet.deleted[i]); }))
            return false;
    }
    for (qsizetype i = 0; i < packet.modified.size(); ++i) {
        if (!handle(ChangeKind::Modify, int(i), [&] { return modifyRow(packet.modified[i]); }))
            return false;
    }
    // Rows before singleUntil belong to a failed block and are inserted singly.
    qsizetype singleUntil = 0; // the rows of a block that failed go one by one
    for (qsizetype i = 0; i < packet.inserted.size();) {
        // Lines of a document go in blocks when the packet stands or falls
        // as a whole; a row that may fail alone needs a statement of its own.
        const qsizetype together =
            isolateRows || i < singleUntil ? 0 : insertTogether(packet.inserted, i, &singleUntil);
        // Rows inserted as a block report no saved values.
        if (together > 0) {
            i += together;
            continue;
        }
        if (!handle(ChangeKind::Insert, int(i), [&] { return insertRow(packet.inserted[i]); }))
            return false;
        ++i;
    }
    return true;
}

void ChangeApplier::readCurrentRows(const protocol::ChangePacket &packet, protocol::ApplyUpdatesReply &reply)
{
    // Inserted rows have no earlier database state to read.
    const bool anyToRead = std::any_of(reply.failed.cbegin(), reply.failed.cend(), [](const protocol::FailedRow &f) {
        return f.kind != ChangeKind::Insert;
    });
    if (!anyToRead || m_table.rowKey.isEmpty() || m_savedFields.isEmpty())
        return;
    QList<int> key;
    // Here the first matching field is taken, and without every key column nothing is read.
    for (const QString &column : m_table.rowKey) {
        for (qsizetype i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].column && m_fields[i].column->name.compare(column, Qt::CaseInsensitive) == 0) {
                key.append(int(i));
                break;
            }
        }
    }
    if (key.size() != m_table.rowKey.size())
        return;
    QStringList columns;
    for (int i : m_savedFields)
        columns << name(m_fields[i].column->name);
    const db::EngineTraits &traits = m_connection.traits();
    // One statement fetches the saved columns by key and is rebound for each failed row.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(columns.join(QStringLiteral(", ")), name(m_table.name));
    for (qsizetype n = 0; n < key.size(); ++n) {
        if (n > 0)
            sql += QStringLiteral(" AND ");
        sql += name(m_fields[key[n]].column->name) + QStringLiteral(" = ") + traits.parameter(int(n + 1));
    }
    QString error;
    const std::shared_ptr<db::Statement> statement = prepared(sql, &error);
    if (!statement)
        return;
    for (protocol::FailedRow &failed : reply.failed) {
        const protocol::Row *old = nullptr;
        if (failed.kind == ChangeKind::Modify && failed.index < packet.modified.size())
            old = &packet.modified[failed.index].oldValues;
        else if (failed.kind == ChangeKind::Delete && failed.index < packet.deleted.size())
            old = &packet.deleted[failed.index];
        if (!old)
            continue;
        db::Row values;
        for (int i : key)
            values.append(old->value(i));
        // A null or unfetched key value cannot be matched with =, so that row is skipped.
        if (std::any_of(values.cbegin(), values.cend(),
                        [](const QVariant &v) { return protocol::isNullValue(v) || protocol::isNotFetched(v); }))
            continue;
        if (!statement->bindAll(values))
            continue;
        const auto rows = statement->query();
        // A row deleted meanwhile, or a key matching several rows, leaves the failed row without
        // current values.
        if (!rows || rows->rows.size() != 1)
            continue;
        failed.current = rows->rows.first();
        sql::SqlRunner::normalise(failed.current, m_savedColumns);
        failed.hasCurrent = true;
    }
}

} // namespace qv::server
