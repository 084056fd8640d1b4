/*
 * Builds random statements in the test dialect from a seeded 64-bit Mersenne Twister, and shrinks
 * the ones on which a caller's check holds. statement() picks a table and a shape, then grows
 * typed Piece trees through expression, number, text, date and condition, which call each other
 * with a falling depth. Leaves read columns from m_table, which statement and fromOtherTable
 * switch to another table and then restore. Every piece is a form with %n slots that Piece::text
 * fills from its parts. shrink works on copies, dropping where clauses and swapping pieces for
 * smaller ones of the same type.
 */
#include "StatementGenerator.h"

namespace qv::sql::test {

namespace {

// Starting depth passed to expression; once depth reaches 0, expression returns only leaves.
constexpr int kMaxDepth = 3;

Piece piece(const QString &form, GenType type, std::vector<Piece> parts = {})
{
    return Piece{form, type, std::move(parts)};
}

Piece piece(const char *form, GenType type, std::vector<Piece> parts = {})
{
    return piece(QString::fromUtf8(form), type, std::move(parts));
}

} // namespace

// Fills each %n (n from 1 to parts.size()) with the n-th part's text, recursively. For example,
// "(%1 + %2)" with parts "JJ" and "1" gives "(JJ + 1)". Only one digit is read, so %10 would
// become %1 followed by 0.
QString Piece::text() const
{
    QString out;
    for (qsizetype i = 0; i < form.size(); ++i) {
        const QChar c = form[i];
        if (c == QLatin1Char('%') && i + 1 < form.size() && form[i + 1].isDigit()) {
            const int n = form[i + 1].digitValue();
            // A % with no digit after it, %0, or a number past the last part is copied as it
            // stands, which keeps like patterns such as '%B%' and text such as 'a%b' intact.
            if (n >= 1 && size_t(n) <= parts.size()) {
                out += parts[size_t(n - 1)].text();
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Counts the nodes of the tree, so a leaf is 1 and "(a + 1)" is 3. shrink accepts only strictly
// smaller replacements, the one exception being a leaf turned into Null.
int Piece::size() const
{
    int n = 1;
    for (const Piece &p : parts)
        n += p.size();
    return n;
}

QString GenStatement::text() const
{
    // The table needs at least one column; the first one is used as the key that breaks ties in
    // ordering.
    const QString key = table->columns.front().name;
    auto filter = [](const std::optional<Piece> &w) { return w ? QStringLiteral(" where ") + w->text() : QString(); };
    switch (shape) {
    case Shape::Rows: {
        QStringList list{key};
        for (size_t i = 0; i < items.size(); ++i)
            list << QStringLiteral("%1 as c%2").arg(items[i].text()).arg(i + 1);
        // The multi-argument arg fills %1 to %3, the next arg fills the lowest remaining slot
        // (%4), and the last one fills %5 and %6. Ordering by the key after the item makes the row
        // order total.
        return QStringLiteral("select %1 from %2%3 order by c%4%5, %6")
            .arg(list.join(QStringLiteral(", ")), table->name, filter(where))
            .arg(orderItem + 1)
            .arg(descending ? QStringLiteral(" desc") : QString(), key);
    }
    case Shape::Grouped:
        // %1 appears twice, so the same grouping text is used in both the select list and the
        // group by.
        return QStringLiteral("select %1 as g, count(*) as n, sum(%2) as s, max(%3) as m from %4%5 group by %1")
            .arg(items[0].text(), items[1].text(), items[2].text(), table->name, filter(where));
    case Shape::Union: {
        if (unionAll) {
            // The key and the branch marker b (1 or 2) come after the item in the order by, so
            // duplicate rows kept by union all still have one fixed order.
            return QStringLiteral("select %1 as a, %2 as k, 1 as b from %3%4 union all select %5, %6, 2 from %7%8 order by 1, 2, 3")
                .arg(items[0].text(), key, table->name, filter(where), items[1].text(), other->columns.front().name,
                     other->name, filter(otherWhere));
        }
        return QStringLiteral("select %1 as a from %2%3 union select %4 from %5%6 order by 1")
            .arg(items[0].text(), table->name, filter(where), items[1].text(), other->name, filter(otherWhere));
    }
    case Shape::Derived:
        return QStringLiteral("select x.a, x.k from (select %1 as a, %2 as k from %3%4) x order by x.a%5, x.k")
            .arg(items[0].text(), key, table->name, filter(where), descending ? QStringLiteral(" desc") : QString());
    case Shape::Distinct:
        return QStringLiteral("select distinct %1 as a from %2%3 order by a").arg(items[0].text(), table->name, filter(where));
    case Shape::Top: {
        QStringList list{key};
        for (size_t i = 0; i < items.size(); ++i)
            list << QStringLiteral("%1 as c%2").arg(items[i].text()).arg(i + 1);
        // Ordered by the item text alone, with no key after it.
        return QStringLiteral("select top %1 %2 from %3%4 order by %5%6")
            .arg(top)
            .arg(list.join(QStringLiteral(", ")), table->name, filter(where), items[size_t(orderItem)].text(),
                 descending ? QStringLiteral(" desc") : QString());
    }
    }
    // Reached only if shape holds a value outside the listed enumerators.
    return {};
}

// Pre-order walk: each item's tree, then where, then otherWhere. Copies of one statement give the
// same order, so an index names the same piece in each copy. The pointers are valid only until the
// statement is changed or reassigned.
std::vector<Piece *> GenStatement::pieces()
{
    std::vector<Piece *> out;
    std::function<void(Piece &)> walk = [&](Piece &p) {
        out.push_back(&p);
        for (Piece &part : p.parts)
            walk(part);
    };
    for (Piece &p : items)
        walk(p);
    if (where)
        walk(*where);
    if (otherWhere)
        walk(*otherWhere);
    return out;
}

StatementGenerator::StatementGenerator(const std::vector<GenTable> &tables) : m_tables(tables) {}

int StatementGenerator::pick(int n)
{
    // n must be at least 1. The result is in [0, n).
    return int(m_random() % quint64(n));
}

bool StatementGenerator::chance(int percent)
{
    // chance(0) is never true and chance(100) is always true.
    return pick(100) < percent;
}

GenStatement StatementGenerator::statement(quint64 seed)
{
    // Reseeding makes the whole result depend only on the seed and on the order of pick calls
    // below, so reordering or adding calls changes the statement produced for every seed.
    m_random.seed(seed);
    GenStatement s;
    s.table = &m_tables[size_t(pick(int(m_tables.size())))];
    // Leaves read their columns from m_table, so it has to be set before any piece is generated.
    m_table = s.table;
    // Values 0–3 give Rows, 4–5 Grouped, 6–7 Union, 8–9 Top (the final else), 10 Distinct and 11
    // Derived.
    const int shape = pick(12);
    if (shape < 4) {
        s.shape = GenStatement::Shape::Rows;
        s.items = {anyValue(kMaxDepth), anyValue(kMaxDepth)};
        s.orderItem = pick(2);
        s.descending = chance(40);
    } else if (shape < 6) {
        s.shape = GenStatement::Shape::Grouped;
        // The sum and max inputs come straight from number or date, so their top is always an
        // operator and never a bare leaf.
        s.items = {anyValue(2), number(kMaxDepth), chance(50) ? number(2) : date(2)};
    } else if (shape < 8) {
        s.shape = GenStatement::Shape::Union;
        s.other = &m_tables[size_t(pick(int(m_tables.size())))];
        s.unionAll = chance(60);
        // Both branches share one type so the union columns line up; Condition is never chosen
        // here.
        const GenType type = GenType(pick(3)); // a number, a text or a date
        s.items.push_back(expression(type, kMaxDepth));
        // The second branch and its otherWhere are built over the other table's columns. m_table
        // is restored afterwards so that the shared where clause below reads the first table.
        m_table = s.other;
        s.items.push_back(expression(type, kMaxDepth));
        if (chance(40))
            s.otherWhere = condition(2);
        m_table = s.table;
    } else if (shape == 10) {
        s.shape = GenStatement::Shape::Distinct;
        s.items = {anyValue(kMaxDepth)};
    } else if (shape == 11) {
        s.shape = GenStatement::Shape::Derived;
        s.items = {anyValue(kMaxDepth)};
        s.descending = chance(50);
    } else {
        s.shape = GenStatement::Shape::Top;
        s.items = {anyValue(kMaxDepth), anyValue(2)};
        s.orderItem = pick(2);
        s.descending = chance(50);
        // Gives 1 to 3.
        s.top = 1 + pick(3);
    }
    // Drawn after the shape's own parts, so it uses random values that follow them in the stream.
    if (chance(50))
        s.where = condition(kMaxDepth);
    return s;
}

Piece StatementGenerator::anyValue(int depth)
{
    // Any of the four types, Condition included.
    return expression(GenType(pick(4)), depth);
}

Piece StatementGenerator::expression(GenType type, int depth)
{
    // Ends the recursion: a leaf when depth is used up, and otherwise a leaf 30% of the time.
    if (depth <= 0 || chance(30))
        return leaf(type);
    switch (type) {
    case GenType::Number: return number(depth - 1);
    case GenType::Text: return text(depth - 1);
    case GenType::Date: return date(depth - 1);
    case GenType::Condition: return condition(depth - 1);
    }
    // Reached only for a type value outside the enum.
    return leaf(type);
}

Piece StatementGenerator::leaf(GenType type)
{
    std::vector<const GenColumn *> columns;
    for (const GenColumn &c : m_table->columns) {
        if (c.type == type)
            columns.push_back(&c);
    }
    // A matching column is used 65% of the time. With no column of this type the result is always
    // a literal, and chance is not called, which leaves the random stream one draw shorter.
    if (!columns.empty() && chance(65))
        return piece(columns[size_t(pick(int(columns.size())))]->name, type);
    return literal(type);
}

Piece StatementGenerator::literal(GenType type)
{
    static const char *const numbers[] = {"0", "1", "2", "-1", "3", "2.5", "2.675", "-0.5", "0.1", "100", "Null"};
    static const char *const texts[] = {"'a'", "'ABC'", "'abc'", "'a%b'", "''", "' x '", "'Pen'", "'中'", "Null", "'B002'"};
    static const char *const dates[] = {"#2024-01-15#", "#2024-02-29 12:00:00#", "#2023-12-31#", "Null"};
    static const char *const conditions[] = {"true", "false", "(1=1)", "(Null = Null)"};
    switch (type) {
    case GenType::Number: return piece(numbers[pick(std::size(numbers))], type);
    case GenType::Text: return piece(texts[pick(std::size(texts))], type);
    case GenType::Date: return piece(dates[pick(std::size(dates))], type);
    case GenType::Condition: return piece(conditions[pick(std::size(conditions))], type);
    }
    return piece("Null", type);
}

// Every case builds an operator or function. Its operands come from expression at the same depth,
// and expression lowers the depth when it recurses.
Piece StatementGenerator::number(int depth)
{
    using T = GenType;
    auto n = [&] { return expression(T::Number, depth); };
    auto t = [&] { return expression(T::Text, depth); };
    auto d = [&] { return expression(T::Date, depth); };
    auto c = [&] { return expression(T::Condition, depth); };
    switch (pick(23)) {
    case 0: return piece("(%1 + %2)", T::Number, {n(), n()});
    case 1: return piece("(%1 - %2)", T::Number, {n(), n()});
    case 2: return piece("(%1 * %2)", T::Number, {n(), n()});
    // Divisors are kept from 0: an error that one engine meets and the other
    // skips (a condition decided by its other operand) is no finding.
    case 3: return piece("(%1 / iif(%2 = 0, 7, %2))", T::Number, {n(), n()});
    case 4: return piece("(%1 \\ iif(abs(%2) <= 0.5, 7, %2))", T::Number, {n(), n()}); // \ and Mod round first
    case 5: return piece("(%1 mod iif(abs(%2) <= 0.5, 7, %2))", T::Number, {n(), n()});
    case 6: return piece("-%1", T::Number, {n()});
    case 7: return piece("abs(%1)", T::Number, {n()});
    case 8: return piece(chance(50) ? "int(%1)" : "fix(%1)", T::Number, {n()});
    // The digit count (0–2) is joined by concatenation, because calling arg on this string would
    // put the number into its %1.
    case 9: return piece(QStringLiteral("round(%1, ") + QString::number(pick(3)) + QLatin1Char(')'), T::Number, {n()});
    case 10: return piece("len(%1)", T::Number, {t()});
    case 11: return piece(chance(50) ? "year(%1)" : (chance(50) ? "month(%1)" : "day(%1)"), T::Number, {d()});
    case 12: return piece("iif(%1, %2, %3)", T::Number, {c(), n(), n()});
    case 13: return piece("nz(%1, %2)", T::Number, {n(), n()});
    case 14: return piece("val(%1)", T::Number, {t()});
    case 15: return piece("cint(%1)", T::Number, {n()});
    case 16: return piece("sgn(%1)", T::Number, {n()});
    case 17: return piece("(%1 ^ 2)", T::Number, {n()});
    case 18: return piece("(%1 - %2)", T::Number, {d(), d()});
    case 19: return piece("instr(%1, %2)", T::Number, {t(), t()});
    case 20: return piece("(%1 + 0)", T::Number, {c()}); // a yes/no value as a number
    case 21:
        if (chance(50)) { // one value of a sub-query
            // otherTable must run before fromOtherTable, because it sets the table the value is
            // built over.
            const QString table = otherTable();
            const Piece value = fromOtherTable(T::Number, depth);
            // Passing "%1" to arg puts the slot back in place, so Piece::text later fills it with
            // the sub-query's expression.
            return piece(QStringLiteral("(select %1(%2) from %3)").arg(chance(50) ? QStringLiteral("max") : QStringLiteral("sum"), QStringLiteral("%1"), table),
                         T::Number, {value});
        }
        return piece("cdbl(%1)", T::Number, {n()});
    // Case 22 is the only value that reaches default.
    default: return piece("cdbl(%1)", T::Number, {n()});
    }
}

Piece StatementGenerator::text(int depth)
{
    using T = GenType;
    auto n = [&] { return expression(T::Number, depth); };
    auto t = [&] { return expression(T::Text, depth); };
    auto c = [&] { return expression(T::Condition, depth); };
    static const char *const patterns[] = {"'0.00'", "'#,##0.00'", "'0'", "'0.0%'", "'#.##'"};
    // Values 0–17 have their own cases; 18 falls to the four-way concatenation.
    switch (pick(19)) {
    case 0: return piece("(%1 & %2)", T::Text, {t(), anyValue(depth)});
    case 1: return piece("(%1 + %2)", T::Text, {t(), t()});
    // Positions that are not whole, but never below what is allowed.
    case 2: return piece("left(%1, abs(%2))", T::Text, {t(), n()});
    case 3: return piece("right(%1, abs(%2))", T::Text, {t(), n()});
    case 4: return piece("mid(%1, abs(%2) + 1)", T::Text, {t(), n()});
    case 5: return piece("mid(%1, abs(%2) + 1, abs(%3))", T::Text, {t(), n(), n()});
    case 6: return piece(chance(50) ? "ucase(%1)" : "lcase(%1)", T::Text, {t()});
    case 7: return piece(chance(50) ? "trim(%1)" : (chance(50) ? "ltrim(%1)" : "rtrim(%1)"), T::Text, {t()});
    case 8: return piece("cstr(%1)", T::Text, {anyValue(depth)});
    // "%1" is passed back to arg to keep the operand slot, while the chosen pattern fills %2.
    case 9: return piece(QStringLiteral("format(%1, %2)").arg(QStringLiteral("%1"), QString::fromUtf8(patterns[pick(std::size(patterns))])),
                         T::Text, {n()});
    case 10: return piece("format(%1, 'yyyy-mm-dd')", T::Text, {expression(T::Date, depth)});
    case 11: return piece("iif(%1, %2, %3)", T::Text, {c(), t(), t()});
    case 12: return piece("nz(%1, %2)", T::Text, {t(), t()});
    case 13: return piece("replace(%1, 'a', 'X')", T::Text, {t()});
    // A piece with no parts: space of 0 to 2.
    case 14: return piece(QStringLiteral("space(%1)").arg(pick(3)), T::Text);
    // A fixed capital letter, code 65 to 90.
    case 15: return piece(QStringLiteral("chr(%1)").arg(65 + pick(26)), T::Text);
    case 16: return piece("(%1 & '')", T::Text, {n()});
    case 17: return piece("(1234567890123456 & %1)", T::Text, {t()});
    default: return piece("(%1 & %2 & %3 & %4)", T::Text, {t(), anyValue(depth), t(), anyValue(depth)});
    }
}

Piece StatementGenerator::date(int depth)
{
    using T = GenType;
    auto d = [&] { return expression(T::Date, depth); };
    switch (pick(4)) {
    // (QString::arg would put the number in place of the %1 it leaves.)
    case 0: return piece(QStringLiteral("(%1 + ") + QString::number(pick(40) - 10) + QLatin1Char(')'), T::Date, {d()});
    case 1: return piece(QStringLiteral("(%1 - ") + QString::number(pick(40)) + QLatin1Char(')'), T::Date, {d()});
    case 2: return piece("iif(%1, %2, %3)", T::Date, {expression(T::Condition, depth), d(), d()});
    default: return piece("nz(%1, %2)", T::Date, {d(), d()});
    }
}

Piece StatementGenerator::condition(int depth)
{
    using T = GenType;
    static const char *const comparisons[] = {"(%1 = %2)", "(%1 <> %2)", "(%1 < %2)", "(%1 <= %2)", "(%1 > %2)", "(%1 >= %2)"};
    static const char *const patterns[] = {"'a%'", "'%B%'", "'A_1'", "'%'", "'%x%'"};
    // Number, Text or Date, shared by every operand that v() makes, so compared values are always
    // of one type.
    const GenType compared = GenType(pick(3));
    auto v = [&] { return expression(compared, depth); };
    auto c = [&] { return expression(T::Condition, depth); };
    switch (pick(11)) {
    case 0:
    case 1: return piece(comparisons[pick(std::size(comparisons))], T::Condition, {v(), v()});
    case 2: return piece(QStringLiteral("(%1 like %2)").arg(QStringLiteral("%1"), QString::fromUtf8(patterns[pick(std::size(patterns))])),
                         T::Condition, {expression(T::Text, depth)});
    case 3: return piece(chance(50) ? "isnull(%1)" : "(%1 is not null)", T::Condition, {v()});
    case 4: return piece("(not %1)", T::Condition, {c()});
    case 5: return piece("(%1 and %2)", T::Condition, {c(), c()});
    case 6: return piece("(%1 or %2)", T::Condition, {c(), c()});
    case 7: return piece("(%1 between %2 and %3)", T::Condition, {v(), v(), v()});
    // The list holds two literals of the compared type.
    case 8: return piece("(%1 in (%2, %3))", T::Condition, {v(), literal(compared), literal(compared)});
    case 9:
        // Case 9 splits three ways: 30% fixed date bounds, then half of what remains a sub-query
        // membership test, then a Condition leaf. Value 10 also gives a leaf.
        if (chance(30)) {
            // A date against a day number, as the programs write date bounds.
            static const char *const bounds[] = {"(%1 <= 45306.9999884259)", "(%1 >= 45306)", "(%1 < 45351.5)", "(%1 = 45306)"};
            return piece(bounds[pick(std::size(bounds))], T::Condition, {expression(T::Date, depth)});
        }
        if (chance(50)) {
            // A value among the rows of another table's query.
            const Piece value = v();
            const QString table = otherTable();
            Piece member = fromOtherTable(compared, depth);
            return piece(QStringLiteral("(%1 in (select %2 from %3))").arg(QStringLiteral("%1"), QStringLiteral("%2"), table),
                         T::Condition, {value, std::move(member)});
        }
        return leaf(T::Condition);
    default: return leaf(T::Condition);
    }
}

// A table for a sub-query (its name), chosen for the next fromOtherTable.
QString StatementGenerator::otherTable()
{
    // May pick the outer table itself. The name is read in the sub-query text, whose columns then
    // resolve against this table.
    m_subqueryTable = &m_tables[size_t(pick(int(m_tables.size())))];
    return m_subqueryTable->name;
}

// An expression over the sub-query's table (its columns unqualified: the
// sub-query's own table is the nearest).
Piece StatementGenerator::fromOtherTable(GenType type, int depth)
{
    // The outer table is kept in a local and restored, so a sub-query nested inside this
    // expression restores correctly too.
    const GenTable *outer = m_table;
    m_table = m_subqueryTable;
    // Depth is capped at 1, so at most one operator level sits above the sub-query expression's
    // leaves.
    Piece p = expression(type, qMin(depth, 1));
    m_table = outer;
    return p;
}

// Constants stand in for any piece: a column would have to be one of the
// table the piece reads.
std::vector<Piece> StatementGenerator::plainPieces(GenType type)
{
    static const char *const constants[] = {"1", "'a'", "#2024-01-15#", "true"};
    // Indexed by int(type), so the order of constants has to match the enum: Number, Text, Date,
    // Condition. Each type yields its constant and Null.
    return {Piece{QString::fromUtf8(constants[int(type)]), type, {}}, Piece{QStringLiteral("Null"), type, {}}};
}

GenStatement StatementGenerator::shrink(GenStatement s, const std::function<bool(const GenStatement &)> &differs,
                                        int attempts) const
{
    // Each call to differs uses one attempt. attempts is a by-value copy, so the caller's count is
    // left alone.
    auto tries = [&](const GenStatement &candidate) {
        if (attempts <= 0)
            return false;
        --attempts;
        return differs(candidate);
    };
    bool smaller = true;
    // A round first tries dropping each where clause. If either drop is kept, the piece loop is
    // skipped and a new round starts. The loop ends when a round keeps nothing or the attempts run
    // out.
    while (smaller && attempts > 0) {
        smaller = false;
        for (auto where : {&GenStatement::where, &GenStatement::otherWhere}) {
            if (!(s.*where))
                continue;
            GenStatement candidate = s;
            (candidate.*where).reset();
            if (tries(candidate)) {
                s = candidate;
                smaller = true;
            }
        }
        // Counted once. Since every kept change ends the loop, s does not change while the loop
        // runs.
        const size_t count = s.pieces().size();
        for (size_t i = 0; i < count && !smaller; ++i) {
            const Piece &p = *s.pieces()[i];
            std::vector<Piece> replacements;
            // Lifting a part of the same type in place of its parent, such as "a" for "(a + 1)".
            for (const Piece &part : p.parts) {
                if (part.type == p.type)
                    replacements.push_back(part);
            }
            // A leaf that is already Null gets no plain replacements, which stops it from being
            // swapped forever.
            if (p.size() > 1 || p.form != QLatin1String("Null")) {
                for (const Piece &plain : plainPieces(p.type)) {
                    if (plain.form != p.form)
                        replacements.push_back(plain);
                }
            }
            for (const Piece &r : replacements) {
                // Only strictly smaller replacements are tried, except that a leaf of size 1 may
                // become Null. For example, column JJ cannot become 1 (same size, not Null) but
                // can become Null.
                if (r.size() >= p.size() && !(p.size() == 1 && r.form == QLatin1String("Null")))
                    continue;
                GenStatement candidate = s;
                *candidate.pieces()[i] = r;
                if (tries(candidate)) {
                    s = candidate;
                    smaller = true;
                    // p refers into the old s, so the loop stops as soon as s is replaced.
                    break;
                }
            }
        }
    }
    // The last statement on which differs held, or the input if no candidate passed.
    return s;
}

} // namespace qv::sql::test
