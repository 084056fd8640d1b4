// Expressions, by the original engine's operator precedence (lowest first):
// OR, AND, NOT, comparisons (= <> < <= > >= LIKE BETWEEN IN IS), &, + -, MOD,
// \, * /, unary minus, ^.
#include "sql/Parser.h"

#include "sql/JetFunctions.h"

#include <QRegularExpression>

namespace qv::sql {

namespace {

// Limit on how deeply parseExpr, parseNot and parseUnary may recurse, counted through DepthGuard;
// once past it, parsing fails with "expression nested too deeply" instead of recursing further.
constexpr int kMaxDepth = 200;

// Digits (with an optional minus) that a 64-bit integer holds exactly.
bool isWholeNumber(const QString &text)
{
    // toLongLong accepts an optional sign and reports failure when the value does not fit in 64
    // bits. For example, "9223372036854775807" passes and "9223372036854775808" does not.
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

// Increments the shared depth counter on construction and decrements it on any exit from the
// scope, so each recursive parse level counts exactly once while it is active.
struct DepthGuard {
    explicit DepthGuard(int &depth) : m_depth(depth) { ++m_depth; }
    ~DepthGuard() { --m_depth; }
    int &m_depth;
};

// Returns an empty string when the date does not exist or a time field is out of range;
// dateLiteralText and parseDateLiteral treat that empty string as failure. An hour of 99, which
// the hour lambda returns for a bad am/pm hour, fails here through h > 23.
QString canonicalDateTime(int y, int mo, int d, int h, int mi, int s)
{
    const QDate date(y, mo, d);
    if (!date.isValid() || h > 23 || mi > 59 || s > 59)
        return {};
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    // The time part is written only when it is not midnight, so a literal with 00:00 gives just
    // "yyyy-MM-dd" and equals the same date written without a time.
    if (h || mi || s)
        text += QStringLiteral(" %1:%2:%3").arg(h, 2, 10, QLatin1Char('0')).arg(mi, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

// Tries three forms in order: year first with - or / separators, then month/day/year, then a time
// with no date. Each form allows an optional time with optional seconds and am/pm. Returns the
// canonical "yyyy-MM-dd[ hh:mm:ss]" text, or an empty string when no form matches or a field is
// invalid.
QString dateLiteralText(QStringView text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(am|pm)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression us(QStringLiteral(
        R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(am|pm)?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression timeOnly(QStringLiteral(
        R"(^(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*(am|pm)?$)"), QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed().toString();
    // Without am/pm the hour stays as written and is range-checked later. With am/pm it must be 1
    // to 12: 12 am gives 0, 12 pm gives 12, and 3 pm gives 15.
    auto hour = [](int h, const QString &ampm) {
        if (ampm.isEmpty())
            return h;
        if (h < 1 || h > 12)
            return 99;
        return (h % 12) + (ampm.compare(QLatin1String("pm"), Qt::CaseInsensitive) == 0 ? 12 : 0);
    };
    // When there is no time part, captures 4 to 7 are empty and toInt gives 0 for each, so a bare
    // date becomes midnight and gets no time suffix.
    QRegularExpressionMatch m = iso.match(t);
    if (m.hasMatch()) {
        return canonicalDateTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                 hour(m.captured(4).toInt(), m.captured(7)), m.captured(5).toInt(),
                                 m.captured(6).toInt());
    }
    m = us.match(t);
    if (m.hasMatch()) {
        // In this form the month comes first, so capture 3 is the year and capture 1 the month.
        return canonicalDateTime(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt(),
                                 hour(m.captured(4).toInt(), m.captured(7)), m.captured(5).toInt(),
                                 m.captured(6).toInt());
    }
    m = timeOnly.match(t);
    if (m.hasMatch()) {
        // A time alone is that time on day 0.
        return canonicalDateTime(1899, 12, 30, hour(m.captured(1).toInt(), m.captured(4)),
                                 m.captured(2).toInt(), m.captured(3).toInt());
    }
    return {};
}

// The left operand is stored in args[0] and the right in args[1]; the Emitter's writers read them
// in that order.
ExprPtr Parser::makeBinary(BinaryOp op, ExprPtr left, ExprPtr right, SourcePos pos)
{
    auto e = makeExpr(ExprKind::Binary, pos);
    e->binaryOp = op;
    e->args.push_back(std::move(left));
    e->args.push_back(std::move(right));
    return e;
}

// Entry point for a full expression. Parentheses, function arguments, IN list items and CASE parts
// all come back through here, which is what makes nesting count against kMaxDepth.
ExprPtr Parser::parseExpr()
{
    DepthGuard guard(m_depth);
    if (m_depth > kMaxDepth)
        fail(peek(), QStringLiteral("expression nested too deeply"));
    return parseOr();
}

// Chains are built in a loop, not by recursion, so a OR b OR c becomes (a OR b) OR c and a long
// chain does not add depth.
ExprPtr Parser::parseOr()
{
    ExprPtr left = parseAnd();
    while (peek().isKeyword(u"or")) {
        const SourcePos pos = next().pos;
        left = makeBinary(BinaryOp::Or, std::move(left), parseAnd(), pos);
    }
    return left;
}

ExprPtr Parser::parseAnd()
{
    ExprPtr left = parseNot();
    while (peek().isKeyword(u"and")) {
        const SourcePos pos = next().pos;
        left = makeBinary(BinaryOp::And, std::move(left), parseNot(), pos);
    }
    return left;
}

// A NOT followed by EXISTS is left to parsePrimary, which builds a negated Exists node. Repeated
// NOTs recurse and are depth-guarded.
ExprPtr Parser::parseNot()
{
    if (peek().isKeyword(u"not") && !peek(1).isKeyword(u"exists")) {
        DepthGuard guard(m_depth);
        if (m_depth > kMaxDepth)
            fail(peek(), QStringLiteral("expression nested too deeply"));
        auto e = makeExpr(ExprKind::Unary, next().pos);
        e->unaryOp = UnaryOp::Not;
        e->args.push_back(parseNot());
        return e;
    }
    return parseComparison();
}

// Comparisons chain to the left: a = b = c becomes (a = b) = c. Each right side is parsed at the &
// level, so it cannot contain another comparison.
ExprPtr Parser::parseComparison()
{
    ExprPtr left = parseConcat();
    for (;;) {
        const Token &t = peek();
        static const std::pair<const char16_t *, BinaryOp> ops[] = {
            {u"=", BinaryOp::Equal}, {u"<>", BinaryOp::NotEqual}, {u"!=", BinaryOp::NotEqual},
            {u"<", BinaryOp::Less}, {u"<=", BinaryOp::LessEqual}, {u">", BinaryOp::Greater},
            {u">=", BinaryOp::GreaterEqual},
        };
        bool matched = false;
        for (const auto &[symbol, op] : ops) {
            if (t.isSymbol(symbol)) {
                next();
                left = makeBinary(op, std::move(left), parseConcat(), t.pos);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // NOT is taken here only when it directly precedes LIKE, BETWEEN or IN; in that case two
        // tokens are consumed. Any other NOT falls through to the final branch and ends the chain.
        const bool negated = t.isKeyword(u"not")
                             && (peek(1).isKeyword(u"like") || peek(1).isKeyword(u"between") || peek(1).isKeyword(u"in"));
        const Token &op = negated ? peek(1) : t;
        if (op.isKeyword(u"like")) {
            next();
            if (negated)
                next();
            auto e = makeExpr(ExprKind::Like, op.pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseConcat());
            left = std::move(e);
        } else if (op.isKeyword(u"between")) {
            next();
            if (negated)
                next();
            auto e = makeExpr(ExprKind::Between, op.pos);
            e->negated = negated;
            e->args.push_back(std::move(left));
            e->args.push_back(parseConcat());
            // The bounds are parsed at the & level, so the AND that separates them is consumed
            // here and is never read as a logical AND.
            expectKeyword(u"and");
            e->args.push_back(parseConcat());
            left = std::move(e);
        } else if (op.isKeyword(u"in")) {
            next();
            if (negated)
                next();
            expectSymbol(u"(");
            // IN ( SELECT becomes an InQuery holding the parsed query. Otherwise an InList is
            // built whose args[0] is the tested value and every later arg is a list item; at least
            // one item is required.
            if (peek().isKeyword(u"select")) {
                auto e = makeExpr(ExprKind::InQuery, op.pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->query = parseQuery();
                left = std::move(e);
            } else {
                auto e = makeExpr(ExprKind::InList, op.pos);
                e->negated = negated;
                e->args.push_back(std::move(left));
                do {
                    e->args.push_back(parseExpr());
                } while (acceptSymbol(u","));
                left = std::move(e);
            }
            expectSymbol(u")");
        } else if (t.isKeyword(u"is")) {
            next();
            auto e = makeExpr(ExprKind::IsNull, t.pos);
            e->negated = acceptKeyword(u"not");
            expectKeyword(u"null");
            e->args.push_back(std::move(left));
            left = std::move(e);
        } else {
            return left;
        }
    }
}

// & binds more loosely than + and -, so a & b + c parses as a & (b + c). The resulting left-nested
// chain is the one Emitter::concatenation flattens.
ExprPtr Parser::parseConcat()
{
    ExprPtr left = parseAdditive();
    while (peek().isSymbol(u"&")) {
        const SourcePos pos = next().pos;
        left = makeBinary(BinaryOp::Concat, std::move(left), parseAdditive(), pos);
    }
    return left;
}

ExprPtr Parser::parseAdditive()
{
    ExprPtr left = parseModulo();
    for (;;) {
        BinaryOp op;
        if (peek().isSymbol(u"+"))
            op = BinaryOp::Add;
        else if (peek().isSymbol(u"-"))
            op = BinaryOp::Subtract;
        else
            return left;
        const SourcePos pos = next().pos;
        left = makeBinary(op, std::move(left), parseModulo(), pos);
    }
}

ExprPtr Parser::parseModulo()
{
    ExprPtr left = parseIntDivide();
    while (peek().isKeyword(u"mod")) {
        const SourcePos pos = next().pos;
        left = makeBinary(BinaryOp::Modulo, std::move(left), parseIntDivide(), pos);
    }
    return left;
}

ExprPtr Parser::parseIntDivide()
{
    ExprPtr left = parseMultiplicative();
    // A backslash is integer division. It binds more loosely than * and / but more tightly than
    // MOD.
    while (peek().isSymbol(u"\\")) {
        const SourcePos pos = next().pos;
        left = makeBinary(BinaryOp::IntDivide, std::move(left), parseMultiplicative(), pos);
    }
    return left;
}

ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        BinaryOp op;
        if (peek().isSymbol(u"*"))
            op = BinaryOp::Multiply;
        else if (peek().isSymbol(u"/"))
            op = BinaryOp::Divide;
        else
            return left;
        const SourcePos pos = next().pos;
        left = makeBinary(op, std::move(left), parseUnary(), pos);
    }
}

// Signs nest by recursion, so "- - x" becomes two unary nodes. Each level is depth-guarded.
ExprPtr Parser::parseUnary()
{
    if (peek().isSymbol(u"-") || peek().isSymbol(u"+")) {
        DepthGuard guard(m_depth);
        if (m_depth > kMaxDepth)
            fail(peek(), QStringLiteral("expression nested too deeply"));
        const Token &t = next();
        ExprPtr operand = parseUnary();
        // A minus before a number literal is part of the literal.
        if (t.isSymbol(u"-") && operand->kind == ExprKind::Literal
            && (operand->literal == LiteralKind::Integer || operand->literal == LiteralKind::Double)
            && !operand->text.startsWith(QLatin1Char('-'))) {
            operand->text.prepend(QLatin1Char('-'));
            operand->pos = t.pos;
            // "9223372036854775808" does not fit in 64 bits, so parsePrimary made it a Double.
            // With the minus prepended it fits, so it turns back into an exact Integer.
            if (operand->literal == LiteralKind::Double && isWholeNumber(operand->text))
                operand->literal = LiteralKind::Integer; // -9223372036854775808
            return operand;
        }
        // An operand that is not a bare number stays under a Negate node. For example, "-2^2"
        // gives Negate(Power(2, 2)), because the operand came from parsePower.
        auto e = makeExpr(ExprKind::Unary, t.pos);
        e->unaryOp = t.isSymbol(u"-") ? UnaryOp::Negate : UnaryOp::Plus;
        e->args.push_back(std::move(operand));
        return e;
    }
    return parsePower();
}

// ^ chains to the left: 2^3^2 becomes (2^3)^2. A signed exponent is allowed, so 2^-1 takes the
// literal -1 as its right side.
ExprPtr Parser::parsePower()
{
    ExprPtr left = parsePrimary();
    while (peek().isSymbol(u"^")) {
        const SourcePos pos = next().pos;
        ExprPtr right;
        if (peek().isSymbol(u"-") || peek().isSymbol(u"+"))
            right = parseUnary();
        else
            right = parsePrimary();
        left = makeBinary(BinaryOp::Power, std::move(left), std::move(right), pos);
    }
    return left;
}

ExprPtr Parser::parsePrimary()
{
    const Token &t = peek();
    switch (t.kind) {
    case TokenKind::Integer:
    case TokenKind::Number: {
        next();
        auto e = makeExpr(ExprKind::Literal, t.pos);
        e->literal = t.kind == TokenKind::Integer ? LiteralKind::Integer : LiteralKind::Double;
        e->text = t.text;
        // A whole number stays exact as long as 64 bits hold it: going
        // through a double would lose the digits past the 15th.
        if (e->literal == LiteralKind::Integer && !isWholeNumber(t.text))
            e->literal = LiteralKind::Double;
        return e;
    }
    case TokenKind::String: {
        next();
        auto e = makeExpr(ExprKind::Literal, t.pos);
        e->literal = LiteralKind::Text;
        e->text = t.text;
        return e;
    }
    case TokenKind::Date:
        next();
        return parseDateLiteral(t);
    case TokenKind::Symbol:
        if (t.isSymbol(u"("))
            return parseParenthesized();
        if (t.isSymbol(u"?"))
            fail(t, QStringLiteral("parameters are not supported"));
        failUnexpected(t, QStringLiteral("an expression"));
    case TokenKind::End:
        failUnexpected(t, QStringLiteral("an expression"));
    case TokenKind::Identifier:
    case TokenKind::BracketIdentifier:
        break;
    }
    // Only plain identifiers get these checks; a bracketed identifier goes straight to parseName,
    // so [null] or [case] is read as a column.
    if (t.kind == TokenKind::Identifier) {
        if (t.isKeyword(u"null")) {
            next();
            return makeExpr(ExprKind::Literal, t.pos);
        }
        if (t.isKeyword(u"true") || t.isKeyword(u"false") || t.isKeyword(u"yes") || t.isKeyword(u"no")) {
            // A boolean word followed by '.' or '(' is read as a qualifier or a function name, not
            // as a literal.
            if (!peek(1).isSymbol(u".") && !peek(1).isSymbol(u"(")) {
                next();
                auto e = makeExpr(ExprKind::Literal, t.pos);
                e->literal = LiteralKind::Boolean;
                e->boolean = t.isKeyword(u"true") || t.isKeyword(u"yes");
                return e;
            }
        }
        if (t.isKeyword(u"exists") || (t.isKeyword(u"not") && peek(1).isKeyword(u"exists"))) {
            const bool negated = t.isKeyword(u"not");
            next();
            if (negated)
                next();
            auto e = makeExpr(ExprKind::Exists, t.pos);
            e->negated = negated;
            expectSymbol(u"(");
            e->query = parseQuery();
            expectSymbol(u")");
            return e;
        }
        if (t.isKeyword(u"case"))
            return parseCase();
        if (peek(1).isSymbol(u"("))
            return parseFunction(next());
        // A reserved word that starts none of the forms above cannot be a column name.
        if (isReserved(t))
            failUnexpected(t, QStringLiteral("an expression"));
    }
    return parseName();
}

// A parenthesized expression yields its inner node directly; no node records the parentheses. Only
// (SELECT ...) gets a Subquery node.
ExprPtr Parser::parseParenthesized()
{
    const Token &open = next();
    if (peek().isKeyword(u"select")) {
        auto e = makeExpr(ExprKind::Subquery, open.pos);
        e->query = parseQuery();
        expectSymbol(u")");
        return e;
    }
    ExprPtr inner = parseExpr();
    expectSymbol(u")");
    return inner;
}

// Reads either a bare column or qualifier.column; the second part must be a name, or expectName
// fails with the message naming the qualifier.
ExprPtr Parser::parseName()
{
    const Token &first = next();
    if (!peek().isSymbol(u".")) {
        auto e = makeExpr(ExprKind::Column, first.pos);
        e->text = first.text;
        return e;
    }
    next();
    auto e = makeExpr(ExprKind::Column, first.pos);
    e->qualifier = first.text;
    e->text = expectName(QStringLiteral("a column name after '%1.'").arg(first.text));
    return e;
}

ExprPtr Parser::parseFunction(const Token &name)
{
    // iif, switch and isnull are accepted even without an entry in the function table; every other
    // unknown name fails before its arguments are read.
    const FunctionInfo *info = findFunction(name.text);
    const QString lower = name.text.toLower();
    const bool special = lower == QLatin1String("iif") || lower == QLatin1String("switch")
                         || lower == QLatin1String("isnull");
    if (!info && !special)
        fail(name, QStringLiteral("unknown function '%1'").arg(name.text));
    expectSymbol(u"(");
    std::vector<ExprPtr> args;
    if (!peek().isSymbol(u")")) {
        do {
            // * is accepted as an argument only for count, where it becomes a Star node.
            if (peek().isSymbol(u"*") && info && lower == QLatin1String("count"))
                args.push_back(makeExpr(ExprKind::Star, next().pos));
            else
                args.push_back(parseExpr());
        } while (acceptSymbol(u","));
    }
    expectSymbol(u")");
    // Arity is checked after all the arguments are read, so the error reports the count actually
    // found, for example "takes 1 to 2 argument(s), not 3".
    const int n = int(args.size());
    auto arity = [&](int min, int max) {
        if (n < min || n > max) {
            const QString expected = min == max ? QString::number(min) : QStringLiteral("%1 to %2").arg(min).arg(max);
            fail(name, QStringLiteral("function '%1' takes %2 argument(s), not %3").arg(name.text, expected).arg(n));
        }
    };
    // iif(c, a, b) becomes a Case with no operand: args holds [c, a] and elseValue holds b,
    // matching how caseExpr walks condition/value pairs.
    if (lower == QLatin1String("iif")) {
        arity(3, 3);
        auto e = makeExpr(ExprKind::Case, name.pos);
        e->args.push_back(std::move(args[0]));
        e->args.push_back(std::move(args[1]));
        e->elseValue = std::move(args[2]);
        return e;
    }
    if (lower == QLatin1String("switch")) {
        if (n < 2 || n % 2 != 0)
            fail(name, QStringLiteral("function 'switch' takes pairs of condition and value"));
        auto e = makeExpr(ExprKind::Case, name.pos);
        e->args = std::move(args); // no ELSE: Null when no condition holds
        return e;
    }
    // isnull(x) becomes an IsNull test that is not negated; isnull(a, b) becomes a call to nz with
    // both arguments.
    if (lower == QLatin1String("isnull")) {
        arity(1, 2);
        if (n == 1) {
            auto e = makeExpr(ExprKind::IsNull, name.pos);
            e->args.push_back(std::move(args[0]));
            return e;
        }
        // isnull(a, b) as the server dialect writes it: the first value unless Null.
        auto e = makeExpr(ExprKind::Function, name.pos);
        e->text = QStringLiteral("nz");
        e->args = std::move(args);
        return e;
    }
    // info is non-null here, because each of the three special names returned above.
    arity(info->minArgs, info->maxArgs);
    auto e = makeExpr(ExprKind::Function, name.pos);
    // The table's spelling replaces the typed one, so the emitter's lookups by e.text, and
    // argumentType's checks for "format" and "cstr", see one spelling whatever case was written.
    e->text = QString::fromLatin1(info->name);
    e->args = std::move(args);
    return e;
}

// If the word after CASE is not WHEN, an operand is parsed first (the simple form). At least one
// WHEN is required, and args alternates condition and result, the layout caseExpr steps through
// two at a time.
ExprPtr Parser::parseCase()
{
    const Token &start = next();
    auto e = makeExpr(ExprKind::Case, start.pos);
    if (!peek().isKeyword(u"when"))
        e->operand = parseExpr();
    if (!peek().isKeyword(u"when"))
        failUnexpected(peek(), QStringLiteral("WHEN"));
    while (acceptKeyword(u"when")) {
        e->args.push_back(parseExpr());
        expectKeyword(u"then");
        e->args.push_back(parseExpr());
    }
    if (acceptKeyword(u"else"))
        e->elseValue = parseExpr();
    expectKeyword(u"end");
    return e;
}

// An empty result means no form matched or a field was out of range, such as month 13 or "13 pm";
// either way the literal is rejected with its text in the message.
ExprPtr Parser::parseDateLiteral(const Token &t)
{
    const QString canonical = dateLiteralText(t.text);
    if (canonical.isEmpty())
        fail(t, QStringLiteral("invalid date literal #%1#").arg(t.text));
    auto e = makeExpr(ExprKind::Literal, t.pos);
    e->literal = LiteralKind::Date;
    e->text = canonical;
    return e;
}

} // namespace qv::sql
