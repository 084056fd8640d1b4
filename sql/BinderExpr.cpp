// Binding of expressions: names, types and the conversions the original engine
// makes implicitly.
#include "sql/Binder.h"

#include "sql/JetFunctions.h"
#include "sql/JetValues.h"
#include "sql/Parser.h"

namespace qv::sql {

namespace {

bool isLiteral(const Expr &e, LiteralKind kind)
{
    return e.kind == ExprKind::Literal && e.literal == kind;
}

bool isNumberLiteral(const Expr &e)
{
    return isLiteral(e, LiteralKind::Integer) || isLiteral(e, LiteralKind::Double);
}

// Null and Unknown count as number-like so that a date plus or minus a null or untyped operand
// still takes the date operators in bindArithmetic.
bool numberLike(SqlType t)
{
    return t == SqlType::Integer || t == SqlType::Double || t == SqlType::YesNo || t == SqlType::Null
           || t == SqlType::Unknown;
}

// Null and Unknown carry no type to enforce, so coerce, toCondition, bindComparison and the
// BETWEEN/IN reference search let such a value through unchanged.
bool passive(SqlType t)
{
    return t == SqlType::Null || t == SqlType::Unknown;
}

void setLiteral(Expr &e, LiteralKind kind, const QString &text, SqlType type)
{
    e.literal = kind;
    e.text = text;
    e.type = type;
}

} // namespace

// Picks the type two values meet on. The checks run in order: Text beats everything, then Blob
// makes the result Unknown, then Date beats numbers, then Double beats Integer and yes/no.
// Examples: (YesNo, Integer) gives Integer, (Double, Date) gives Date and (Blob, Text) gives Text.
// Folding from Null, as CASE and UNION do, takes the first non-passive type and widens it, so
// Null, Integer, Double gives Double.
SqlType unifyTypes(SqlType a, SqlType b)
{
    if (a == b || b == SqlType::Null || b == SqlType::Unknown)
        return a;
    if (a == SqlType::Null || a == SqlType::Unknown)
        return b;
    if (a == SqlType::Text || b == SqlType::Text)
        return SqlType::Text;
    if (a == SqlType::Blob || b == SqlType::Blob)
        return SqlType::Unknown;
    if (a == SqlType::Date || b == SqlType::Date)
        return SqlType::Date;
    if (a == SqlType::Double || b == SqlType::Double)
        return SqlType::Double;
    return SqlType::Integer; // integer with yes/no
}

// Throws rather than returns, so code after a call to fail runs only when its check passed.
void Binder::fail(SourcePos pos, const QString &message) const
{
    throw TranslateException{makeError(Phase::Bind, m_text, pos, message)};
}

// Replaces e by a Convert node that owns the old node as its single argument and keeps its
// position. The node moves by pointer, so a reference taken before the call, as x in coerce, still
// names the inner node.
void Binder::wrap(ExprPtr &e, Conversion conversion, SqlType type)
{
    auto c = makeExpr(ExprKind::Convert, e->pos);
    c->conversion = conversion;
    c->type = type;
    c->args.push_back(std::move(e));
    e = std::move(c);
}

// Makes e fit target. A literal whose value can be worked out now is rewritten in place as a
// literal of the new kind, and anything else is wrapped in a Convert node. Pairs not handled
// below, such as Integer under a Double target or Double under Integer without assignment, are
// left unchanged, so the resulting type may differ from target.
void Binder::coerce(ExprPtr &e, SqlType target, bool assignment)
{
    const SqlType from = e->type;
    if (from == target || passive(from) || passive(target))
        return;
    Expr &x = *e;
    const bool literal = x.kind == ExprKind::Literal;
    auto mismatch = [&] {
        fail(x.pos, QStringLiteral("type mismatch: %1 where %2 is needed").arg(sqlTypeName(from), sqlTypeName(target)));
    };
    switch (target) {
    case SqlType::Integer:
    case SqlType::Double:
        if (from == SqlType::YesNo) {
            // A yes/no literal becomes the integer -1 for true and 0 for false. The wrapped case
            // is typed Integer even when target is Double.
            if (literal)
                setLiteral(x, LiteralKind::Integer, x.boolean ? QStringLiteral("-1") : QStringLiteral("0"), SqlType::Integer);
            else
                wrap(e, Conversion::YesNoToNumber, SqlType::Integer);
        } else if (from == SqlType::Text) {
            // Only a literal is parsed now; 'abc' or any computed text is converted at run time.
            // The folded value is a Double literal even under an Integer target.
            const std::optional<double> n = literal ? jet::parseNumber(x.text) : std::nullopt;
            if (n)
                setLiteral(x, LiteralKind::Double, jet::numberText(*n), SqlType::Double);
            else
                wrap(e, Conversion::TextToNumber, SqlType::Double);
        } else if (from == SqlType::Date) {
            const std::optional<double> n = literal ? jet::dayNumber(x.text) : std::nullopt;
            if (n)
                setLiteral(x, LiteralKind::Double, jet::numberText(*n), SqlType::Double);
            else
                wrap(e, Conversion::DateToNumber, SqlType::Double);
        } else if (from == SqlType::Double && target == SqlType::Integer && assignment) {
            // Reached only when assignment is set; otherwise a Double under an Integer target
            // stays Double.
            if (literal)
                setLiteral(x, LiteralKind::Integer, jet::numberText(jet::roundHalfEven(x.text.toDouble())), SqlType::Integer);
            else
                wrap(e, Conversion::RoundToInteger, SqlType::Integer);
        } else if (from == SqlType::Blob) {
            // Blob is the only source rejected under a numeric target.
            mismatch();
        }
        return;
    case SqlType::Text:
        if (from == SqlType::YesNo) {
            // Yes/no reaches text through its number, so true becomes the text "-1": the first
            // call makes an Integer (literal -1 or a YesNoToNumber node), and the second turns
            // that number into text.
            coerce(e, SqlType::Integer, false);
            coerce(e, SqlType::Text, assignment);
        } else if (from == SqlType::Integer || from == SqlType::Double) {
            // Integer literals are reprinted by QString::number rather than numberText, which
            // takes a double.
            if (literal && x.literal == LiteralKind::Integer) // exact, past 15 digits too
                setLiteral(x, LiteralKind::Text, QString::number(x.text.toLongLong()), SqlType::Text);
            else if (literal)
                setLiteral(x, LiteralKind::Text, jet::numberText(x.text.toDouble()), SqlType::Text);
            else
                wrap(e, Conversion::NumberToText, SqlType::Text);
        } else if (from == SqlType::Date) {
            if (literal)
                setLiteral(x, LiteralKind::Text, x.text, SqlType::Text);
            else
                wrap(e, Conversion::DateToText, SqlType::Text);
        } else {
            mismatch();
        }
        return;
    case SqlType::Date:
        if (from == SqlType::Integer || from == SqlType::Double) {
            if (literal) {
                // jet::dateText gives an empty string for a day number it cannot turn into a date.
                const QString text = jet::dateText(x.text.toDouble());
                if (text.isEmpty())
                    fail(x.pos, QStringLiteral("day number %1 is out of the date range").arg(x.text));
                setLiteral(x, LiteralKind::Date, text, SqlType::Date);
            } else {
                wrap(e, Conversion::NumberToDate, SqlType::Date);
            }
        } else if (from == SqlType::Text) {
            if (literal) {
                // A text literal that is not a date fails at bind time rather than at run time.
                const QString text = dateLiteralText(x.text);
                if (text.isEmpty())
                    fail(x.pos, QStringLiteral("'%1' is not a date").arg(x.text));
                setLiteral(x, LiteralKind::Date, text, SqlType::Date);
            } else {
                wrap(e, Conversion::TextToDate, SqlType::Date);
            }
        } else {
            mismatch();
        }
        return;
    case SqlType::YesNo:
        if (from == SqlType::Integer || from == SqlType::Double) {
            // Any non-zero number literal becomes true, so 2 and -0.5 both give true. The text is
            // cleared because the value now lives in x.boolean.
            if (literal) {
                x.literal = LiteralKind::Boolean;
                x.boolean = x.text.toDouble() != 0;
                x.text.clear();
                x.type = SqlType::YesNo;
            } else {
                wrap(e, Conversion::NumberToYesNo, SqlType::YesNo);
            }
        } else {
            mismatch();
        }
        return;
    case SqlType::Blob:
        // Every source fails here, since equal types and passive sources already returned at the
        // top.
        mismatch();
        return;
    // Not reached, because a passive target returns at the top; these cases only complete the
    // switch.
    case SqlType::Null:
    case SqlType::Unknown:
        return;
    }
}

// Yes/no and passive values stay as they are. Types isNumeric accepts become yes/no: a literal
// folds to true or false, otherwise a NumberToYesNo node is added. Any other type fails.
void Binder::toCondition(ExprPtr &e)
{
    const SqlType t = e->type;
    if (t == SqlType::YesNo || passive(t))
        return;
    if (isNumeric(t)) {
        coerce(e, SqlType::YesNo, false);
        return;
    }
    fail(e->pos, QStringLiteral("type mismatch: %1 used as a condition").arg(sqlTypeName(t)));
}

// Types isNumeric accepts are kept, so an Integer stays Integer. Anything else goes through coerce
// with a Double target, where a yes/no value ends as Integer and a blob fails.
void Binder::toNumber(ExprPtr &e)
{
    if (!isNumeric(e->type))
        coerce(e, SqlType::Double, false);
}

void Binder::toText(ExprPtr &e)
{
    coerce(e, SqlType::Text, false);
}

void Binder::toDate(ExprPtr &e)
{
    coerce(e, SqlType::Date, false);
}

// Types e bottom-up, binding children before the parent applies its conversions. Because it takes
// ExprPtr&, a node may be replaced in its parent's slot, either by a Convert wrapper or by a bound
// copy of a select-list expression when a name resolves to an alias.
void Binder::bindExpr(ExprPtr &e, Scope &scope)
{
    Expr &x = *e;
    switch (x.kind) {
    case ExprKind::Literal:
        switch (x.literal) {
        case LiteralKind::Null: x.type = SqlType::Null; break;
        case LiteralKind::Integer: x.type = SqlType::Integer; break;
        case LiteralKind::Double: x.type = SqlType::Double; break;
        case LiteralKind::Text: x.type = SqlType::Text; break;
        case LiteralKind::Date: x.type = SqlType::Date; break;
        case LiteralKind::Boolean: x.type = SqlType::YesNo; break;
        }
        return;
    case ExprKind::Column:
        bindColumn(e, scope);
        return;
    case ExprKind::Star:
        // fail throws, so this case never falls into the Unary case.
        fail(x.pos, QStringLiteral("'*' is not allowed here"));
    case ExprKind::Unary:
        bindExpr(x.args[0], scope);
        // NOT needs a condition and gives yes/no. Other unary operators make the operand numeric
        // and take its type, so applying one to a yes/no value yields an Integer.
        if (x.unaryOp == UnaryOp::Not) {
            toCondition(x.args[0]);
            x.type = SqlType::YesNo;
        } else {
            toNumber(x.args[0]);
            x.type = x.args[0]->type;
        }
        return;
    case ExprKind::Binary:
        bindBinary(e, scope);
        return;
    case ExprKind::Like:
        bindExpr(x.args[0], scope);
        bindExpr(x.args[1], scope);
        toText(x.args[0]);
        toText(x.args[1]);
        x.type = SqlType::YesNo;
        return;
    case ExprKind::Between:
    case ExprKind::InList: {
        for (ExprPtr &a : x.args)
            bindExpr(a, scope);
        // The values meet on the type of the first that has one (a Null
        // value leaves the others to meet among themselves).
        size_t reference = 0;
        // With types [Null, Integer, Text] the reference is index 1. The loop stops before the
        // last value, so if every value is passive the last one is the reference.
        while (reference + 1 < x.args.size() && passive(x.args[reference]->type))
            ++reference;
        // Twice: a date met late (the second bound) turns the reference into
        // a date, and the values before it follow on the second pass.
        for (int pass = 0; pass < 2; ++pass) {
            // Example: [Integer column, Text literal '3', Date]. Pass one folds '3' to a number,
            // and the Date then turns the reference column into a date. Pass two turns the folded
            // 3 into a date to match.
            for (size_t i = 0; i < x.args.size(); ++i) {
                if (i != reference)
                    bindComparison(x.args[reference], x.args[i], x);
            }
        }
        // Yes/no values among numbers compare as numbers (true is -1).
        const bool numbers = std::any_of(x.args.begin(), x.args.end(), [](const ExprPtr &a) { return isNumeric(a->type); });
        for (ExprPtr &a : x.args) {
            if (numbers && a->type == SqlType::YesNo)
                toNumber(a);
        }
        x.type = SqlType::YesNo;
        return;
    }
    case ExprKind::InQuery: {
        bindExpr(x.args[0], scope);
        // Only the left value is adapted; the sub-query's column is left as it is. A yes/no or
        // date value meeting a numeric column becomes a number, and any non-date value meeting a
        // date column becomes a date. Other mixes are not checked here.
        const SqlType t = bindSubquery(*x.query, scope, x);
        if (x.args[0]->type == SqlType::YesNo && isNumeric(t))
            toNumber(x.args[0]);
        else if (x.args[0]->type == SqlType::Date && isNumeric(t))
            toNumber(x.args[0]); // compared as day numbers
        else if (t == SqlType::Date && x.args[0]->type != SqlType::Date)
            toDate(x.args[0]);
        x.type = SqlType::YesNo;
        return;
    }
    case ExprKind::Exists:
        // The outer scope is passed as parent so the sub-query may use outer columns. Unlike a
        // scalar sub-query, its column count is not checked.
        bindQuery(*x.query, &scope);
        x.type = SqlType::YesNo;
        return;
    case ExprKind::IsNull:
        bindExpr(x.args[0], scope);
        x.type = SqlType::YesNo;
        return;
    case ExprKind::Case:
        bindCase(e, scope);
        return;
    case ExprKind::Function:
        bindFunction(e, scope);
        return;
    case ExprKind::Subquery:
        x.type = bindSubquery(*x.query, scope, x);
        return;
    case ExprKind::Convert:
        return; // already bound: the expression of a reused alias
    }
}

// A qualified name is looked up by alias from the innermost scope outward, then by the table a
// derived column came from. An unqualified name is searched one scope level at a time, so an inner
// match shadows an outer one.
void Binder::bindColumn(ExprPtr &e, Scope &scope)
{
    Expr &x = *e;
    // With col null (a table of another file) the name stays as written and the type is Unknown.
    auto take = [&](const Source &src, const SourceColumn *col) {
        x.boundQualifier = src.alias;
        x.boundName = col ? col->name : x.text;
        x.type = col ? col->type : SqlType::Unknown;
        x.baseColumn = col && col->baseColumn;
    };
    // Returns the first case-insensitive match. A source whose duplicated list is shorter, as
    // table sources with none, counts as not duplicated.
    auto findColumn = [](const Source &src, QStringView name, bool *duplicated) -> const SourceColumn * {
        for (size_t i = 0; i < src.columns.size(); ++i) {
            if (src.columns[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                *duplicated = i < src.duplicated.size() && src.duplicated[i];
                return &src.columns[i];
            }
        }
        return nullptr;
    };
    if (!x.qualifier.isEmpty()) {
        for (Scope *s = &scope; s; s = s->parent) {
            for (const Source &src : s->sources) {
                if (src.alias.compare(x.qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                bool duplicated = false;
                const SourceColumn *col = findColumn(src, x.text, &duplicated);
                if (!col && !src.external)
                    fail(x.pos, QStringLiteral("unknown column '%1.%2'").arg(x.qualifier, x.text));
                if (duplicated)
                    fail(x.pos, QStringLiteral("column '%1.%2' is ambiguous").arg(x.qualifier, x.text));
                // The first source with the alias ends the search, so an inner alias hides the
                // same alias further out.
                take(src, col);
                return;
            }
        }
        // The original engine also finds a column of a derived table by the
        // table it came from inside: "select D.DJ from (select D.DJ from LL D) a".
        for (Scope *s = &scope; s; s = s->parent) {
            const Source *found = nullptr;
            const SourceColumn *foundColumn = nullptr;
            for (const Source &src : s->sources) {
                for (const SourceColumn &c : src.columns) {
                    // Finds D.DJ inside a derived table aliased a by the column's origin. Two such
                    // columns at one scope level are ambiguous, and the first level with a match
                    // wins.
                    if (c.origin.compare(x.qualifier, Qt::CaseInsensitive) == 0
                        && c.name.compare(x.text, Qt::CaseInsensitive) == 0) {
                        if (found)
                            fail(x.pos, QStringLiteral("column '%1.%2' is ambiguous").arg(x.qualifier, x.text));
                        found = &src;
                        foundColumn = &c;
                    }
                }
            }
            if (found) {
                take(*found, foundColumn);
                return;
            }
        }
        fail(x.pos, QStringLiteral("unknown table or alias '%1'").arg(x.qualifier));
    }
    for (Scope *s = &scope; s; s = s->parent) {
        const Source *found = nullptr;
        const SourceColumn *foundColumn = nullptr;
        int matches = 0;
        for (const Source &src : s->sources) {
            bool duplicated = false;
            const SourceColumn *col = findColumn(src, x.text, &duplicated);
            if (col) {
                if (duplicated)
                    fail(x.pos, QStringLiteral("column '%1' is ambiguous").arg(x.text));
                found = &src;
                foundColumn = col;
                ++matches;
            }
        }
        // Two sources at one level offering the name is an error even when neither marks it
        // duplicated.
        if (matches > 1)
            fail(x.pos, QStringLiteral("column '%1' could refer to more than one table").arg(x.text));
        if (matches == 1) {
            take(*found, foundColumn);
            return;
        }
        // Aliases are tried only in the scope where the name is written and only after its sources
        // offered no column of that name, so a real column wins over an alias.
        if (s == &scope && resolveAlias(e, scope))
            return;
        // A table of another file may have any column; with nothing else to
        // match, the name is taken as one of its columns.
        const Source *external = nullptr;
        int externals = 0;
        for (const Source &src : s->sources) {
            if (src.external) {
                external = &src;
                ++externals;
            }
        }
        // With two or more external sources the name cannot be placed, and the search moves
        // outward.
        if (externals == 1) {
            take(*external, nullptr);
            return;
        }
    }
    fail(x.pos, QStringLiteral("unknown column '%1'").arg(x.text));
}

// itemState per item is 0 unbound, 1 being bound and 2 bound. A reference to an unbound alias
// binds that item first, and state 1 means a cycle: in "select a+1 as b, b+1 as a", b's expression
// needs alias a, whose expression needs b. The reference becomes a bound copy of the item's
// expression, carrying the reference's position.
bool Binder::resolveAlias(ExprPtr &e, Scope &scope)
{
    if (!scope.aliasesAllowed || !scope.select)
        return false;
    std::vector<SelectItem> &items = scope.select->items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].alias.compare(e->text, Qt::CaseInsensitive) != 0)
            continue;
        if (scope.itemState[i] == 1)
            fail(e->pos, QStringLiteral("circular reference caused by alias '%1'").arg(items[i].alias));
        if (scope.itemState[i] == 0)
            bindSelectItem(scope, int(i));
        const SourcePos pos = e->pos;
        e = cloneExpr(*items[i].expr);
        e->pos = pos;
        return true;
    }
    return false;
}

// Both operands are bound first. Then comparisons meet on one type, AND/OR need conditions,
// concatenation makes both text, and every other operator goes to bindArithmetic.
void Binder::bindBinary(ExprPtr &e, Scope &scope)
{
    Expr &x = *e;
    bindExpr(x.args[0], scope);
    bindExpr(x.args[1], scope);
    switch (x.binaryOp) {
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
        bindComparison(x.args[0], x.args[1], x);
        x.type = SqlType::YesNo;
        return;
    case BinaryOp::And:
    case BinaryOp::Or:
        toCondition(x.args[0]);
        toCondition(x.args[1]);
        x.type = SqlType::YesNo;
        return;
    case BinaryOp::Concat:
        toText(x.args[0]);
        toText(x.args[1]);
        x.type = SqlType::Text;
        return;
    default:
        bindArithmetic(e);
        return;
    }
}

// Picks a text, date or number meaning from the operand types, rewriting binaryOp to TextAdd,
// DateAdd, DateSubtract or DateDiff where they call for it. Anything left is plain arithmetic on
// numbers.
void Binder::bindArithmetic(ExprPtr &e)
{
    Expr &x = *e;
    ExprPtr &a = x.args[0];
    ExprPtr &b = x.args[1];
    const SqlType ta = a->type;
    const SqlType tb = b->type;
    // Null counts as textual, so 'a' + NULL stays a text addition. NULL + NULL has no Text side,
    // falls through to arithmetic and gives Null.
    auto textual = [](SqlType t) { return t == SqlType::Text || t == SqlType::Null; };
    if (x.binaryOp == BinaryOp::Add) {
        if (textual(ta) && textual(tb) && (ta == SqlType::Text || tb == SqlType::Text)) {
            x.binaryOp = BinaryOp::TextAdd;
            x.type = SqlType::Text;
            return;
        }
        if (ta == SqlType::Date && numberLike(tb)) {
            toNumber(b);
            x.binaryOp = BinaryOp::DateAdd;
            x.type = SqlType::Date;
            return;
        }
        if (tb == SqlType::Date && numberLike(ta)) {
            // Number plus date is swapped so that DateAdd always has the date in args[0] and the
            // number in args[1].
            std::swap(a, b);
            toNumber(b);
            x.binaryOp = BinaryOp::DateAdd;
            x.type = SqlType::Date;
            return;
        }
    } else if (x.binaryOp == BinaryOp::Subtract) {
        // Number minus date is not special-cased; it falls through, where the date becomes a
        // number.
        if (ta == SqlType::Date && tb == SqlType::Date) {
            x.binaryOp = BinaryOp::DateDiff;
            x.type = SqlType::Double;
            return;
        }
        if (ta == SqlType::Date && numberLike(tb)) {
            toNumber(b);
            x.binaryOp = BinaryOp::DateSubtract;
            x.type = SqlType::Date;
            return;
        }
    }
    // Text becomes Double (folded when literal), yes/no becomes Integer and a blob fails.
    toNumber(a);
    toNumber(b);
    const SqlType na = a->type;
    const SqlType nb = b->type;
    switch (x.binaryOp) {
    // These result types hold whatever the operands are.
    case BinaryOp::Divide:
    case BinaryOp::Power:
        x.type = SqlType::Double;
        return;
    case BinaryOp::IntDivide:
    case BinaryOp::Modulo:
        x.type = SqlType::Integer;
        return;
    default:
        break;
    }
    // Unknown wins, two Nulls give Null, Integer with Integer or Null gives Integer, and otherwise
    // the result is Double. So 3 + NULL is Integer and 3 * 1.5 is Double.
    if (na == SqlType::Unknown || nb == SqlType::Unknown)
        x.type = SqlType::Unknown;
    else if (na == SqlType::Null && nb == SqlType::Null)
        x.type = SqlType::Null;
    else if ((na == SqlType::Integer || na == SqlType::Null) && (nb == SqlType::Integer || nb == SqlType::Null))
        x.type = SqlType::Integer;
    else
        x.type = SqlType::Double;
}

// Converts one side so the two values compare; at only gives the error position. A date pulls the
// other side to a date. Yes/no against a number turns a number literal into yes/no (1 becomes
// true) and otherwise turns the yes/no side into a number. A text literal that parses as a number
// meets a numeric side, and any other mix, such as a text column against a number, fails.
void Binder::bindComparison(ExprPtr &left, ExprPtr &right, const Expr &at)
{
    const SqlType ta = left->type;
    const SqlType tb = right->type;
    if (ta == tb || passive(ta) || passive(tb))
        return;
    // A text literal that is not a date fails here; a computed value gets a Convert node.
    if (ta == SqlType::Date) {
        toDate(right);
    } else if (tb == SqlType::Date) {
        toDate(left);
    } else if (ta == SqlType::YesNo && isNumeric(tb)) {
        if (isNumberLiteral(*right))
            coerce(right, SqlType::YesNo, false);
        else
            toNumber(left);
    } else if (tb == SqlType::YesNo && isNumeric(ta)) {
        if (isNumberLiteral(*left))
            coerce(left, SqlType::YesNo, false);
        else
            toNumber(right);
    } else if (isNumeric(ta) && isNumeric(tb)) {
        return;
    } else if (ta == SqlType::Text && isNumeric(tb) && isLiteral(*left, LiteralKind::Text) && jet::parseNumber(left->text)) {
        coerce(left, tb, false);
    } else if (tb == SqlType::Text && isNumeric(ta) && isLiteral(*right, LiteralKind::Text) && jet::parseNumber(right->text)) {
        coerce(right, ta, false);
    } else {
        fail(at.pos, QStringLiteral("type mismatch in comparison: %1 with %2").arg(sqlTypeName(ta), sqlTypeName(tb)));
    }
}

// With an operand, each WHEN value is compared against it; without one, each WHEN must be a
// condition. args alternates WHEN and THEN, so results sit at odd indexes. The result type folds
// all THEN values and ELSE with unifyTypes, and each is then coerced to it. THEN true with THEN
// 2.5 gives Double and true becomes -1, while THEN 1 beside THEN 2.5 stays Integer.
void Binder::bindCase(ExprPtr &e, Scope &scope)
{
    Expr &x = *e;
    if (x.operand)
        bindExpr(x.operand, scope);
    for (size_t i = 0; i + 1 < x.args.size(); i += 2) {
        bindExpr(x.args[i], scope);
        if (x.operand)
            bindComparison(x.operand, x.args[i], x);
        else
            toCondition(x.args[i]);
        bindExpr(x.args[i + 1], scope);
    }
    if (x.elseValue)
        bindExpr(x.elseValue, scope);
    SqlType t = SqlType::Null;
    for (size_t i = 1; i < x.args.size(); i += 2)
        t = unifyTypes(t, x.args[i]->type);
    if (x.elseValue)
        t = unifyTypes(t, x.elseValue->type);
    for (size_t i = 1; i < x.args.size(); i += 2)
        coerce(x.args[i], t, false);
    if (x.elseValue)
        coerce(x.elseValue, t, false);
    x.type = t;
}

// Each argument is converted by the letter at its position in argTypes, and the last letter covers
// every further argument: with "TN" and three arguments they become text, number, number. Letters
// other than T, N and D leave the argument as bound.
void Binder::bindFunction(ExprPtr &e, Scope &scope)
{
    Expr &x = *e;
    const FunctionInfo *info = findFunction(x.text);
    if (!info)
        fail(x.pos, QStringLiteral("unknown function '%1'").arg(x.text));
    const QLatin1StringView argTypes(info->argTypes);
    for (size_t i = 0; i < x.args.size(); ++i) {
        ExprPtr &a = x.args[i];
        if (a->kind == ExprKind::Star)
            continue; // count(*)
        bindExpr(a, scope);
        const char kind = argTypes.at(qMin(qsizetype(i), argTypes.size() - 1)).toLatin1();
        if (kind == 'T')
            toText(a);
        else if (kind == 'N')
            toNumber(a);
        else if (kind == 'D')
            toDate(a);
    }
    if (x.text == QLatin1String("format") && !x.args.empty()) {
        // Format reads a date as its day number and a yes/no value as -1 or 0.
        if (x.args[0]->type == SqlType::Date || x.args[0]->type == SqlType::YesNo)
            coerce(x.args[0], SqlType::Double, false);
        // Only a literal pattern is checked at bind time; a computed pattern is not.
        if (x.args.size() > 1 && isLiteral(*x.args[1], LiteralKind::Text) && !jet::parseFormatPattern(x.args[1]->text))
            fail(x.args[1]->pos, QStringLiteral("format pattern '%1' is not supported").arg(x.args[1]->text));
    }
    // CStr gives a yes/no value's number, as & does: true is "-1"; Min and Max
    // compare yes/no values as those numbers (so Max of true and false is 0).
    const bool byNumber = x.text == QLatin1String("cstr") || x.text == QLatin1String("min") || x.text == QLatin1String("max");
    // Only the first argument is converted.
    if (byNumber && !x.args.empty() && x.args[0]->type == SqlType::YesNo)
        coerce(x.args[0], SqlType::Integer, false);
    // Fixed takes the table's type. FirstArg takes the first argument's type after the conversions
    // above, or Unknown when there is none. Sum keeps Integer and gives Double for any other type,
    // Null and Unknown included. Unify works as the result of CASE does.
    switch (info->rule) {
    case ResultRule::Fixed:
        x.type = info->result;
        return;
    case ResultRule::FirstArg:
        x.type = x.args.empty() ? SqlType::Unknown : x.args[0]->type;
        return;
    case ResultRule::Sum:
        x.type = x.args[0]->type == SqlType::Integer ? SqlType::Integer : SqlType::Double;
        return;
    case ResultRule::Unify: {
        SqlType t = SqlType::Null;
        for (const ExprPtr &a : x.args)
            t = unifyTypes(t, a->type);
        for (ExprPtr &a : x.args)
            coerce(a, t, false);
        x.type = t;
        return;
    }
    }
}

// The current scope is the parent, so the sub-query may use outer columns. The call fails unless
// exactly one column comes out, and that column's type is returned.
SqlType Binder::bindSubquery(Query &q, Scope &scope, const Expr &at)
{
    bindQuery(q, &scope);
    if (q.columns.size() != 1)
        fail(at.pos, QStringLiteral("a sub-query here must give exactly one column"));
    return q.columns[0].type;
}

} // namespace qv::sql
