// Writes a bound statement in one engine's SQL. Each node kind has a writer;
// the writers take every engine difference from the Dialect. A construct the
// dialect has no entry for fails with an error naming it and its place; nothing
// is ever passed through untranslated.
#pragma once

#include "sql/Binder.h"
#include "sql/Dialect.h"

#include <QSet>

#include <array>

namespace qv::sql {

class Emitter {
public:
    Emitter(const Dialect &dialect, QStringView text, const std::vector<Attachment> &attachments);

    // Throws TranslateException (phase Emit).
    QString statement(const Statement &s);

private:
    using ExprWriter = QString (Emitter::*)(const Expr &);

    // statements and queries (Emitter.cpp)
    QString insert(const Statement &s);
    QString update(const Statement &s);
    QString remove(const Statement &s);
    QString createTable(const Statement &s);
    QString query(const Query &q);
    QString select(const Select &s);
    QString selectTail(const Select &s); // FROM ... HAVING
    // The items as written; engineNames (when given) receives the name the
    // engine gives each result column, or stays empty when they are not known.
    QString selectItems(const Select &s, QStringList *engineNames = nullptr);
    QString limitWithTies(const Query &q, const Select &s);
    QString orderBy(const Query &q);
    QStringList orderTerms(const Query &q, const Select *single);
    QString orderValue(const OrderItem &o, const Select &s);
    static bool ordersNothing(const OrderItem &o, const Select &s);
    QSet<QString> caselessGroupKeys(const Select &s);
    QString fromList(const std::vector<TableRefPtr> &from);
    QString tableRef(const TableRef &t);

    // expressions (EmitterExpr.cpp)
    QString expr(const Expr &e);
    QString literal(const Expr &e);
    QString column(const Expr &e);
    QString star(const Expr &e);
    QString unary(const Expr &e);
    QString binary(const Expr &e);
    QString like(const Expr &e);
    QString between(const Expr &e);
    QString inList(const Expr &e);
    QString inQuery(const Expr &e);
    QString exists(const Expr &e);
    QString isNull(const Expr &e);
    QString caseExpr(const Expr &e);
    QString function(const Expr &e);
    QString subquery(const Expr &e);
    QString convert(const Expr &e);
    QString textOperand(const Expr &e, bool left);
    QString typed(const Expr &e, SqlType want);
    QString textBound(const Expr &e, bool text);
    SqlType argumentType(const Expr &call, size_t i);
    QString concatenation(const Expr &e);
    QString concatenationOf(const QStringList &parts) const;
    bool isTextComparison(const Expr &a, const Expr &b) const;
    // Empty for a constant; position: a whole number names a column.
    QString orderTerm(const Expr &e, bool position);

    QString apply(const QString &pattern, const QStringList &args) const;
    [[noreturn]] void unsupported(SourcePos pos, const QString &construct) const;

    const Dialect &m_dialect;
    QStringView m_text;
    const std::vector<Attachment> &m_attachments;
    std::array<ExprWriter, kExprKindCount> m_writers{};
    int m_unionAliases = 0;
    bool m_unionDedup = false; // writing a branch of a UNION that removes duplicates
    bool m_unionBranch = false; // writing the items of a UNION branch
    // The types the next select's columns must have (a UNION's unified types,
    // the value an IN compares): a column that is Null there takes its type.
    std::vector<SqlType> m_columnTypes;
    // The computed texts the select being written groups by, as written: they
    // group without regard to case, and the same text elsewhere in the select
    // is written the same way, so the engine sees the grouped expression.
    QSet<QString> m_caselessGroups;
};

} // namespace qv::sql
