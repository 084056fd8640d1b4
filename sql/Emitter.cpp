// Writing statements, queries and FROM clauses.
#include "sql/Emitter.h"

#include "sql/JetFunctions.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

namespace qv::sql {

Emitter::Emitter(const Dialect &dialect, QStringView text, const std::vector<Attachment> &attachments)
    : m_dialect(dialect), m_text(text), m_attachments(attachments)
{
    m_writers[size_t(ExprKind::Literal)] = &Emitter::literal;
    m_writers[size_t(ExprKind::Column)] = &Emitter::column;
    m_writers[size_t(ExprKind::Star)] = &Emitter::star;
    m_writers[size_t(ExprKind::Unary)] = &Emitter::unary;
    m_writers[size_t(ExprKind::Binary)] = &Emitter::binary;
    m_writers[size_t(ExprKind::Like)] = &Emitter::like;
    m_writers[size_t(ExprKind::Between)] = &Emitter::between;
    m_writers[size_t(ExprKind::InList)] = &Emitter::inList;
    m_writers[size_t(ExprKind::InQuery)] = &Emitter::inQuery;
    m_writers[size_t(ExprKind::Exists)] = &Emitter::exists;
    m_writers[size_t(ExprKind::IsNull)] = &Emitter::isNull;
    m_writers[size_t(ExprKind::Case)] = &Emitter::caseExpr;
    m_writers[size_t(ExprKind::Function)] = &Emitter::function;
    m_writers[size_t(ExprKind::Subquery)] = &Emitter::subquery;
    m_writers[size_t(ExprKind::Convert)] = &Emitter::convert;
}

void Emitter::unsupported(SourcePos pos, const QString &construct) const
{
    throw TranslateException{
        makeError(Phase::Emit, m_text, pos, QStringLiteral("%1 is not supported on %2").arg(construct, m_dialect.name))};
}

QString Emitter::apply(const QString &pattern, const QStringList &args) const
{
    // Substitutes %1..%9 in one pass, so an operand's own text is never rescanned.
    QString out;
    out.reserve(pattern.size() + 32);
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= args.size()) {
                out += args[n - 1];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString Emitter::statement(const Statement &s)
{
    switch (s.kind) {
    case StatementKind::Select:
        return query(*s.query);
    case StatementKind::Insert:
        return insert(s);
    case StatementKind::Update:
        return update(s);
    case StatementKind::Delete:
        return remove(s);
    case StatementKind::CreateTable:
        return createTable(s);
    case StatementKind::DropTable:
        return QStringLiteral("DROP TABLE ") + m_dialect.identifier(s.table->boundName);
    }
    return {};
}

QString Emitter::insert(const Statement &s)
{
    QStringList columns;
    for (const QString &c : s.boundColumns)
        columns << m_dialect.identifier(c);
    QString out = QStringLiteral("INSERT INTO %1 (%2) ").arg(m_dialect.identifier(s.table->boundName), columns.join(QStringLiteral(", ")));
    if (s.query)
        return out + query(*s.query);
    QStringList values;
    for (size_t i = 0; i < s.values.size(); ++i)
        values << typed(*s.values[i], i < s.targetTypes.size() ? s.targetTypes[i] : SqlType::Null);
    return out + QStringLiteral("VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

namespace {

// The tables of an UPDATE and the conditions of their inner joins; false when
// an outer join is among them.
bool flattenInner(const TableRef &t, std::vector<const TableRef *> &tables, std::vector<const Expr *> &conditions)
{
    if (t.kind != TableRefKind::Join) {
        tables.push_back(&t);
        return true;
    }
    if (t.joinType != JoinType::Inner)
        return false;
    conditions.push_back(t.condition.get());
    return flattenInner(*t.left, tables, conditions) && flattenInner(*t.right, tables, conditions);
}

} // namespace

QString Emitter::update(const Statement &s)
{
    std::vector<const TableRef *> tables;
    std::vector<const Expr *> conditions;
    for (const TableRefPtr &t : s.sources) {
        if (!flattenInner(*t, tables, conditions))
            unsupported(t->pos, QStringLiteral("UPDATE over an outer join"));
    }
    const TableRef *target = nullptr;
    QStringList others;
    for (const TableRef *t : tables) {
        if (!target && t->kind == TableRefKind::Table && t->boundAlias == s.updateTarget)
            target = t;
        else
            others << tableRef(*t);
    }
    if (!target)
        unsupported(s.pos, QStringLiteral("this UPDATE"));
    QString out = QStringLiteral("UPDATE ") + tableRef(*target);
    QStringList sets;
    for (const Assignment &a : s.assignments)
        sets << m_dialect.identifier(a.boundColumn) + QStringLiteral(" = ") + typed(*a.value, a.boundType);
    out += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!others.isEmpty())
        out += QStringLiteral(" FROM ") + others.join(QStringLiteral(", "));
    QStringList where;
    for (const Expr *c : conditions)
        where << expr(*c);
    if (s.where)
        where << expr(*s.where);
    if (!where.isEmpty())
        out += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return out;
}

QString Emitter::remove(const Statement &s)
{
    QString out = QStringLiteral("DELETE FROM ") + tableRef(*s.table);
    if (s.where)
        out += QStringLiteral(" WHERE ") + expr(*s.where);
    return out;
}

QString Emitter::createTable(const Statement &s)
{
    QStringList columns;
    for (const ColumnDef &c : s.columnDefs) {
        const auto it = m_dialect.columnTypes.constFind(int(c.type));
        if (it == m_dialect.columnTypes.constEnd())
            unsupported(c.pos, QStringLiteral("column type '%1'").arg(c.typeName));
        QString type = it.value();
        if (c.type == SqlType::Text) {
            if (c.size > 0 && m_dialect.engine == Engine::Sqlite)
                type += QStringLiteral("(%1)").arg(c.size);
            type += m_dialect.textColumnSuffix;
        }
        columns << m_dialect.identifier(c.name) + QLatin1Char(' ') + type;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(m_dialect.identifier(s.table->boundName), columns.join(QStringLiteral(", ")));
}

QString Emitter::query(const Query &q)
{
    const bool outerDedup = m_unionDedup; // a query inside an item starts afresh
    const bool outerBranch = m_unionBranch;
    m_unionDedup = false;
    m_unionBranch = false;
    std::vector<SqlType> wanted;
    wanted.swap(m_columnTypes);
    const QSet<QString> outerGroups = std::exchange(m_caselessGroups, {});
    if (q.branches.size() == 1) {
        const Select &s = *q.branches.front();
        m_caselessGroups = caselessGroupKeys(s); // for its ORDER BY too
        m_columnTypes = wanted;
        if (s.limitPercent)
            unsupported(s.pos, QStringLiteral("TOP n PERCENT"));
        QString out;
        const bool ordered = std::any_of(q.orderBy.begin(), q.orderBy.end(),
                                         [&](const OrderItem &o) { return !ordersNothing(o, s); });
        if (s.limit >= 0 && !q.orderBy.empty() && !ordered) {
            out = select(s); // an order by constants ties every row with the n-th
        } else if (s.limit >= 0 && !q.orderBy.empty() && !q.orderIsUnique) {
            out = limitWithTies(q, s);
        } else {
            out = select(s) + orderBy(q);
            if (s.limit >= 0)
                out += QStringLiteral(" LIMIT %1").arg(s.limit);
        }
        m_unionDedup = outerDedup;
        m_unionBranch = outerBranch;
        m_caselessGroups = outerGroups;
        return out;
    }
    // A UNION without ALL removes duplicates; computed texts count as equal
    // without regard to case, as DISTINCT treats them.
    const bool dedup = std::find(q.unionAll.begin(), q.unionAll.end(), false) != q.unionAll.end();
    std::vector<SqlType> types;
    for (size_t c = 0; c < q.columns.size(); ++c) {
        const SqlType t = q.columns[c].type;
        types.push_back((t == SqlType::Null || t == SqlType::Unknown) && c < wanted.size() ? wanted[c] : t);
    }
    QString out;
    for (size_t i = 0; i < q.branches.size(); ++i) {
        const Select &s = *q.branches[i];
        if (i > 0)
            out += q.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
        if (s.limitPercent)
            unsupported(s.pos, QStringLiteral("TOP n PERCENT"));
        m_unionDedup = dedup;
        m_unionBranch = true;
        m_caselessGroups = caselessGroupKeys(s);
        m_columnTypes = types;
        const QString branch = select(s);
        m_columnTypes.clear();
        m_caselessGroups.clear();
        m_unionBranch = false;
        m_unionDedup = false;
        if (s.limit < 0) {
            out += branch;
            continue;
        }
        // A branch with its own row limit is read from a sub-query: neither
        // engine takes LIMIT inside a UNION branch.
        out += QStringLiteral("SELECT * FROM (%1 LIMIT %2) AS %3")
                   .arg(branch)
                   .arg(s.limit)
                   .arg(m_dialect.identifier(QStringLiteral("qv_u%1").arg(++m_unionAliases)));
    }
    m_unionDedup = outerDedup;
    m_unionBranch = outerBranch;
    m_caselessGroups = outerGroups;
    return out + orderBy(q);
}

// TOP n over an order gives the first n rows and every row tied with the n-th.
// Where the engine cannot say so, the rows are ranked over the order and those
// ranked n or better kept, in rank order (rows tied keep no particular order).
QString Emitter::limitWithTies(const Query &q, const Select &s)
{
    if (!m_dialect.limitWithTies.isEmpty())
        return select(s) + orderBy(q) + apply(m_dialect.limitWithTies, {QString::number(s.limit)});
    QStringList names;
    QString items = selectItems(s, &names);
    if (names.isEmpty()) // a * over a table of another file: its columns are not known
        return select(s) + orderBy(q) + QStringLiteral(" LIMIT %1").arg(s.limit);
    const QStringList terms = orderTerms(q, &s);
    QString ranked;
    if (!s.distinct) {
        ranked = QStringLiteral("SELECT ") + items + QStringLiteral(", rank() OVER (ORDER BY %1) AS qv_rank").arg(terms.join(QStringLiteral(", ")))
                 + selectTail(s);
    } else {
        // DISTINCT comes before the ranking: the order values travel as
        // columns of their own (they are among the items, so no row is added).
        QStringList hidden;
        QStringList rankTerms;
        for (size_t i = 0; i < q.orderBy.size(); ++i) {
            const OrderItem &o = q.orderBy[i];
            const QString value = orderValue(o, s);
            if (value.isEmpty())
                continue;
            const QString column = QStringLiteral("qv_o%1").arg(i + 1);
            hidden << value + QStringLiteral(" AS ") + column;
            QString term = column;
            if (o.expr->type == SqlType::Text)
                term += m_dialect.textCollate;
            rankTerms << term + (o.descending ? QStringLiteral(" DESC") + m_dialect.nullsLast : m_dialect.nullsFirst);
        }
        ranked = QStringLiteral("SELECT *, rank() OVER (ORDER BY %1) AS qv_rank FROM (SELECT DISTINCT %2, %3%4) AS %5")
                     .arg(rankTerms.join(QStringLiteral(", ")), items, hidden.join(QStringLiteral(", ")), selectTail(s),
                          m_dialect.identifier(QStringLiteral("qv_t%1").arg(++m_unionAliases)));
    }
    QStringList outer;
    for (const QString &n : std::as_const(names))
        outer << m_dialect.identifier(n);
    return QStringLiteral("SELECT %1 FROM (%2) AS %3 WHERE qv_rank <= %4 ORDER BY qv_rank")
        .arg(outer.join(QStringLiteral(", ")), ranked, m_dialect.identifier(QStringLiteral("qv_t%1").arg(++m_unionAliases)))
        .arg(s.limit);
}

// The value an order item sorts by: its expression, or the select item that a
// column number names; empty for a constant, which orders nothing (a number
// past the items is one).
QString Emitter::orderValue(const OrderItem &o, const Select &s)
{
    const Expr &e = *o.expr;
    if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Integer) {
        const qint64 n = e.text.toLongLong();
        if (n < 1 || n > qint64(s.items.size()))
            return {};
        if (s.items[size_t(n - 1)].expr->kind != ExprKind::Star)
            return orderTerm(*s.items[size_t(n - 1)].expr, false);
    }
    return orderTerm(e, true);
}

QStringList Emitter::orderTerms(const Query &q, const Select *single)
{
    QStringList terms;
    for (const OrderItem &o : q.orderBy) {
        QString term;
        if (o.outputIndex >= 0) {
            term = QString::number(o.outputIndex + 1);
            if (o.expr->type == SqlType::Text)
                term += m_dialect.textCollate;
        } else if (single) {
            term = orderValue(o, *single);
        } else {
            term = orderTerm(*o.expr, true);
        }
        if (term.isEmpty())
            continue; // a constant: the engines refuse some, or read a number as a position
        // Null sorts first ascending and last descending.
        term += o.descending ? QStringLiteral(" DESC") + m_dialect.nullsLast : m_dialect.nullsFirst;
        terms << term;
    }
    return terms;
}

QString Emitter::orderBy(const Query &q)
{
    const Select *single = q.branches.size() == 1 ? q.branches.front().get() : nullptr;
    const QStringList terms = orderTerms(q, single);
    if (terms.isEmpty())
        return {};
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

namespace {

// An expression without a column, an aggregate or a query: the same for every
// row. (An engine may fold it to a number, which it then reads as a column
// position.)
bool isConstant(const Expr &e)
{
    switch (e.kind) {
    case ExprKind::Column:
    case ExprKind::Star:
    case ExprKind::InQuery:
    case ExprKind::Exists:
    case ExprKind::Subquery:
        return false;
    case ExprKind::Function: {
        const FunctionInfo *info = findFunction(e.text);
        if (!info || info->kind == FunctionKind::Aggregate)
            return false;
        break;
    }
    default:
        break;
    }
    for (const ExprPtr &a : e.args) {
        if (!isConstant(*a))
            return false;
    }
    return (!e.operand || isConstant(*e.operand)) && (!e.elseValue || isConstant(*e.elseValue));
}

} // namespace

// The computed texts a select groups by, written as they stand; empty when it
// groups by none.
QSet<QString> Emitter::caselessGroupKeys(const Select &s)
{
    QSet<QString> keys;
    std::vector<SqlType> pending;
    pending.swap(m_columnTypes); // asked of the select's items, not of these
    for (const ExprPtr &g : s.groupBy) {
        if (g->type == SqlType::Text && !(g->kind == ExprKind::Column && g->baseColumn) && !isConstant(*g))
            keys.insert(expr(*g));
    }
    m_columnTypes.swap(pending);
    return keys;
}

// An order item that is a constant, or a column number naming one.
bool Emitter::ordersNothing(const OrderItem &o, const Select &s)
{
    const Expr &e = *o.expr;
    if (e.kind == ExprKind::Literal && e.literal == LiteralKind::Integer) {
        const qint64 n = e.text.toLongLong();
        return n < 1 || n > qint64(s.items.size()) || isConstant(*s.items[size_t(n - 1)].expr);
    }
    return isConstant(e);
}

QString Emitter::orderTerm(const Expr &e, bool position)
{
    // A constant orders nothing and is left out (empty); a whole number
    // written as such stays a column position.
    if (isConstant(e) && !(position && e.kind == ExprKind::Literal && e.literal == LiteralKind::Integer))
        return {};
    QString term = expr(e);
    if (e.type == SqlType::YesNo && !(e.kind == ExprKind::Column && e.baseColumn) && !m_dialect.conditionKey.isEmpty())
        return apply(m_dialect.conditionKey, {term});
    if (e.type == SqlType::Text && !(e.kind == ExprKind::Column && e.baseColumn)) {
        // Computed texts sort without regard to case, as stored ones do.
        term = apply(m_dialect.textCast, {term}) + m_dialect.textCollate;
    }
    return term;
}

QString Emitter::select(const Select &s)
{
    QString out = QStringLiteral("SELECT ");
    if (s.distinct)
        out += QStringLiteral("DISTINCT ");
    out += selectItems(s); // first: the items take the column types asked for
    return out + selectTail(s);
}

QString Emitter::selectTail(const Select &s)
{
    QString out;
    if (!s.from.empty())
        out += QStringLiteral(" FROM ") + fromList(s.from);
    if (s.where)
        out += QStringLiteral(" WHERE ") + expr(*s.where);
    if (!s.groupBy.empty()) {
        QStringList groups;
        for (const ExprPtr &g : s.groupBy) {
            // A constant groups nothing apart, but it must stay a value: the
            // engines refuse it or take a number for a column position.
            QString group = expr(*g);
            if (isConstant(*g))
                group = apply(m_dialect.constantKey, {group});
            else if (g->type == SqlType::YesNo && !(g->kind == ExprKind::Column && g->baseColumn) && !m_dialect.conditionKey.isEmpty())
                group = apply(m_dialect.conditionKey, {group});
            groups << group;
        }
        out += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (s.having)
        out += QStringLiteral(" HAVING ") + expr(*s.having);
    return out;
}

QString Emitter::selectItems(const Select &s, QStringList *engineNames)
{
    // The name each item's column must carry: what the binder named it.
    std::vector<QString> names(s.items.size());
    for (const OutputColumn &o : s.outputs) {
        if (o.item >= 0 && s.items[size_t(o.item)].expr->kind != ExprKind::Star)
            names[size_t(o.item)] = o.name;
    }
    const bool caseless = s.distinct || m_unionDedup;
    // A column that is Null here takes the type asked for (the items are the
    // columns when there is no *); queries inside the items ask afresh.
    std::vector<SqlType> types;
    types.swap(m_columnTypes);
    const bool columnPerItem = !types.empty() && types.size() == s.items.size();
    bool namesKnown = true;
    QStringList items;
    QSet<QString> written; // names already given to a column
    for (size_t i = 0; i < s.items.size(); ++i) {
        const Expr &e = *s.items[i].expr;
        QString text = columnPerItem ? typed(e, types[i]) : expr(e);
        const bool stored = e.kind == ExprKind::Column && e.baseColumn;
        // DISTINCT and UNION tell computed texts apart without regard to case,
        // as stored ones are; the same form lets ORDER BY name them. The
        // columns of a UNION sort by their type, so every branch gives its
        // texts the caseless type, constants included.
        const bool textAsked = columnPerItem && types[i] == SqlType::Text;
        if (e.type == SqlType::Text && !stored
            && ((caseless && e.kind != ExprKind::Literal) || m_unionBranch || textAsked))
            text = apply(m_dialect.textCast, {text}) + m_dialect.textCollate;
        const bool engineNamesIt = e.kind == ExprKind::Star || (e.kind == ExprKind::Column && e.boundName == names[i]);
        QString engineName = names[i];
        if (!names[i].isEmpty() && written.contains(names[i].toLower())) {
            // The same column again ("M.YWY, ..., M.YWY"): the result names it
            // as the first, but an engine refuses a derived table that has one
            // name twice, so it carries a name of its own there.
            engineName = QStringLiteral("qv_c%1").arg(i + 1);
            text += QStringLiteral(" AS ") + m_dialect.identifier(engineName);
        } else if (!engineNamesIt && !names[i].isEmpty()) {
            text += QStringLiteral(" AS ") + m_dialect.identifier(names[i]);
        }
        if (!names[i].isEmpty())
            written.insert(names[i].toLower());
        items << text;
        if (!engineNames)
            continue;
        if (e.kind != ExprKind::Star) {
            *engineNames << engineName;
            continue;
        }
        for (const OutputColumn &o : s.outputs) {
            if (o.item != int(i))
                continue;
            if (o.name == QLatin1String("*"))
                namesKnown = false;
            *engineNames << (o.sourceColumn.isEmpty() ? o.name : o.sourceColumn);
        }
    }
    if (engineNames && !namesKnown)
        engineNames->clear();
    return items.join(QStringLiteral(", "));
}

QString Emitter::fromList(const std::vector<TableRefPtr> &from)
{
    QStringList parts;
    for (const TableRefPtr &t : from)
        parts << tableRef(*t);
    return parts.join(QStringLiteral(", "));
}

QString Emitter::tableRef(const TableRef &t)
{
    switch (t.kind) {
    case TableRefKind::Table: {
        QString name;
        if (t.databaseIndex >= 0) {
            if (!m_dialect.externalTables)
                unsupported(t.pos, QStringLiteral("reading a table of another database file"));
            name = m_dialect.identifier(m_attachments[size_t(t.databaseIndex)].alias) + QLatin1Char('.')
                   + m_dialect.identifier(t.boundName);
            return name + QStringLiteral(" AS ") + m_dialect.identifier(t.boundAlias);
        }
        name = m_dialect.identifier(t.boundName);
        if (t.boundAlias != t.boundName)
            name += QStringLiteral(" AS ") + m_dialect.identifier(t.boundAlias);
        return name;
    }
    case TableRefKind::Derived:
        return QStringLiteral("(%1) AS %2").arg(query(*t.query), m_dialect.identifier(t.boundAlias));
    case TableRefKind::Join: {
        static const char *const joins[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
        return QLatin1Char('(') + tableRef(*t.left) + QLatin1String(joins[int(t.joinType)]) + tableRef(*t.right)
               + QStringLiteral(" ON ") + expr(*t.condition) + QLatin1Char(')');
    }
    }
    return {};
}

} // namespace qv::sql
