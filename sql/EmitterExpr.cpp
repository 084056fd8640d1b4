// Writing expressions.
#include "sql/Emitter.h"

#include "sql/JetFunctions.h"

namespace qv::sql {

QString Emitter::expr(const Expr &e)
{
    const ExprWriter writer = m_writers[size_t(e.kind)];
    if (!writer)
        unsupported(e.pos, QStringLiteral("this construct"));
    QString text = (this->*writer)(e);
    if (e.type == SqlType::Text && !m_caselessGroups.isEmpty() && m_caselessGroups.contains(text))
        text = apply(m_dialect.textCast, {text}) + m_dialect.textCollate;
    return text;
}

QString Emitter::literal(const Expr &e)
{
    switch (e.literal) {
    case LiteralKind::Null: return QStringLiteral("NULL");
    case LiteralKind::Integer:
    case LiteralKind::Double: return e.text;
    case LiteralKind::Text: return m_dialect.textLiteral(e.text);
    case LiteralKind::Date: return apply(m_dialect.dateLiteral, {e.text});
    case LiteralKind::Boolean: return e.boolean ? m_dialect.trueLiteral : m_dialect.falseLiteral;
    }
    return {};
}

QString Emitter::column(const Expr &e)
{
    const QString name = m_dialect.identifier(e.boundName.isEmpty() ? e.text : e.boundName);
    if (e.boundQualifier.isEmpty())
        return name;
    return m_dialect.identifier(e.boundQualifier) + QLatin1Char('.') + name;
}

QString Emitter::star(const Expr &e)
{
    if (e.qualifier.isEmpty())
        return QStringLiteral("*");
    return m_dialect.identifier(e.qualifier) + QStringLiteral(".*");
}

// An operand that is Null whatever its rows (the Null literal, an iif of two
// Nulls) is given the type its operator needs where the engine asks for one.
QString Emitter::typed(const Expr &e, SqlType want)
{
    QString text = expr(e);
    if (e.type != SqlType::Null)
        return text;
    const auto it = m_dialect.typedNull.constFind(int(want));
    if (it == m_dialect.typedNull.constEnd())
        return text;
    const bool literal = e.kind == ExprKind::Literal && e.literal == LiteralKind::Null;
    if (!literal && !m_dialect.nullThroughText.isEmpty())
        text = apply(m_dialect.nullThroughText, {text});
    return apply(it.value(), {text});
}

namespace {

// What a Null operand of an arithmetic operator becomes: the other operand's
// number type, or a double.
SqlType numberBeside(const Expr &other)
{
    return isNumeric(other.type) ? other.type : SqlType::Double;
}

// What a Null operand of a comparison becomes: the other operand's type.
SqlType comparedWith(const Expr &other)
{
    return other.type == SqlType::Null || other.type == SqlType::Unknown ? SqlType::Text : other.type;
}

} // namespace

// The type a function reads its argument i as, for a Null argument; Null where
// the engine may choose (Nz of Nulls is Null, whatever its consumer needs).
SqlType Emitter::argumentType(const Expr &call, size_t i)
{
    const FunctionInfo *info = findFunction(call.text);
    if (!info)
        return SqlType::Null;
    const QLatin1StringView argTypes(info->argTypes);
    switch (argTypes.at(qMin(qsizetype(i), argTypes.size() - 1)).toLatin1()) {
    case 'T': return SqlType::Text;
    case 'D': return SqlType::Date;
    case 'N': return SqlType::Double;
    default: break;
    }
    if (info->kind == FunctionKind::Aggregate || call.text == QLatin1String("format"))
        return SqlType::Double;
    if (call.text == QLatin1String("cstr"))
        return SqlType::Text;
    return call.type;
}

QString Emitter::unary(const Expr &e)
{
    const auto it = m_dialect.unary.constFind(int(e.unaryOp));
    if (it == m_dialect.unary.constEnd())
        unsupported(e.pos, QStringLiteral("this operator"));
    const SqlType want = e.unaryOp == UnaryOp::Not ? SqlType::YesNo : SqlType::Double;
    return apply(it.value(), {typed(*e.args[0], want)});
}

bool Emitter::isTextComparison(const Expr &a, const Expr &b) const
{
    return a.type == SqlType::Text || b.type == SqlType::Text;
}

// An operand of a text comparison. Stored text columns compare without regard
// to case by their declaration; other operands are made to.
QString Emitter::textOperand(const Expr &e, bool left)
{
    QString text = expr(e);
    const bool stored = e.kind == ExprKind::Column && e.baseColumn;
    const bool constant = e.kind == ExprKind::Literal;
    if (!stored && !constant)
        text = apply(m_dialect.textCast, {text});
    if (left)
        text += m_dialect.textCollate;
    return text;
}

QString Emitter::binary(const Expr &e)
{
    const auto it = m_dialect.binary.constFind(int(e.binaryOp));
    if (it == m_dialect.binary.constEnd())
        unsupported(e.pos, QStringLiteral("operator %1").arg(binaryOpText(e.binaryOp)));
    const Expr &a = *e.args[0];
    const Expr &b = *e.args[1];
    switch (e.binaryOp) {
    case BinaryOp::Equal:
    case BinaryOp::NotEqual:
    case BinaryOp::Less:
    case BinaryOp::LessEqual:
    case BinaryOp::Greater:
    case BinaryOp::GreaterEqual:
        if (isTextComparison(a, b)) {
            QString left = textOperand(a, true);
            QString right = textOperand(b, false);
            // Two constants: one of them must carry the comparison's rule.
            if (a.kind == ExprKind::Literal && b.kind == ExprKind::Literal)
                left = apply(m_dialect.textCast, {expr(a)}) + m_dialect.textCollate;
            return apply(it.value(), {left, right});
        }
        return apply(it.value(), {typed(a, comparedWith(b)), typed(b, comparedWith(a))});
    case BinaryOp::And:
    case BinaryOp::Or:
        return apply(it.value(), {typed(a, SqlType::YesNo), typed(b, SqlType::YesNo)});
    case BinaryOp::Concat:
        return concatenation(e);
    case BinaryOp::TextAdd:
        return apply(it.value(), {typed(a, SqlType::Text), typed(b, SqlType::Text)});
    case BinaryOp::DateAdd:
    case BinaryOp::DateSubtract:
        return apply(it.value(), {typed(a, SqlType::Date), typed(b, SqlType::Double)});
    case BinaryOp::DateDiff:
        return apply(it.value(), {typed(a, SqlType::Date), typed(b, SqlType::Date)});
    default:
        break;
    }
    return apply(it.value(), {typed(a, numberBeside(b)), typed(b, numberBeside(a))});
}

// A chain of & is written as one flat call: nested calls, one per &, overflow
// the engine's parser once a text has a few dozen pieces (the backup writes a
// memo's line breaks as chr(13) & chr(10)). The original & is associative, so
// the chain is taken apart whatever its parentheses.
QString Emitter::concatenation(const Expr &e)
{
    QStringList parts;
    std::vector<const Expr *> pending{&e};
    while (!pending.empty()) {
        const Expr *x = pending.back();
        pending.pop_back();
        if (x->kind == ExprKind::Binary && x->binaryOp == BinaryOp::Concat) {
            pending.push_back(x->args[1].get()); // the left side comes off first
            pending.push_back(x->args[0].get());
        } else {
            parts << typed(*x, SqlType::Text);
        }
    }
    if (parts.size() == 2)
        return apply(m_dialect.binary.value(int(BinaryOp::Concat)), parts);
    return concatenationOf(parts);
}

// One call over at most concatArguments pieces; a longer list becomes calls
// over groups, so the nesting stays shallow.
QString Emitter::concatenationOf(const QStringList &parts) const
{
    const int most = m_dialect.concatArguments;
    if (most <= 0 || parts.size() <= most)
        return apply(m_dialect.concatAll, {parts.join(QStringLiteral(", "))});
    QStringList groups;
    for (qsizetype i = 0; i < parts.size(); i += most)
        groups << concatenationOf(parts.mid(i, most));
    return concatenationOf(groups);
}

QString Emitter::like(const Expr &e)
{
    return apply(e.negated ? m_dialect.notLike : m_dialect.like,
                 {typed(*e.args[0], SqlType::Text), typed(*e.args[1], SqlType::Text)});
}

// A bound of a text BETWEEN or an item of a text IN list: computed texts are
// made to compare without regard to case, as the value is.
QString Emitter::textBound(const Expr &e, bool text)
{
    QString out = typed(e, text ? SqlType::Text : SqlType::Null);
    if (text && e.type == SqlType::Text && e.kind != ExprKind::Literal && !(e.kind == ExprKind::Column && e.baseColumn))
        out = apply(m_dialect.textCast, {out});
    return out;
}

QString Emitter::between(const Expr &e)
{
    const Expr &v = *e.args[0];
    // The type the three meet on: the first that is not Null.
    SqlType type = SqlType::Text;
    for (const ExprPtr &a : e.args) {
        if (a->type != SqlType::Null && a->type != SqlType::Unknown) {
            type = a->type;
            break;
        }
    }
    const bool text = type == SqlType::Text;
    const QString value = text ? apply(m_dialect.textCast, {typed(v, SqlType::Text)}) + m_dialect.textCollate
                               : typed(v, type);
    auto bound = [&](const Expr &b) { return text ? textBound(b, true) : typed(b, type); };
    return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
        .arg(value, e.negated ? QStringLiteral("NOT ") : QString(), bound(*e.args[1]), bound(*e.args[2]));
}

QString Emitter::inList(const Expr &e)
{
    const Expr &v = *e.args[0];
    SqlType type = v.type;
    for (size_t i = 1; (type == SqlType::Null || type == SqlType::Unknown) && i < e.args.size(); ++i)
        type = e.args[i]->type;
    QString value = typed(v, type);
    if (v.type == SqlType::Text && !(v.kind == ExprKind::Column && v.baseColumn))
        value = apply(m_dialect.textCast, {value});
    if (v.type == SqlType::Text)
        value += m_dialect.textCollate;
    QStringList items;
    for (size_t i = 1; i < e.args.size(); ++i)
        items << (v.type == SqlType::Text ? textBound(*e.args[i], true) : typed(*e.args[i], type));
    return QStringLiteral("(%1 %2IN (%3))").arg(value, e.negated ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", ")));
}

QString Emitter::inQuery(const Expr &e)
{
    const Expr &v = *e.args[0];
    const SqlType rowType = e.query->columns.empty() ? SqlType::Null : e.query->columns.front().type;
    QString value = typed(v, rowType);
    if (v.type == SqlType::Text)
        value = apply(m_dialect.textCast, {value}) + m_dialect.textCollate;
    m_columnTypes = {v.type}; // the sub-query's column: of the value's type, caseless for a text
    const QString rows = query(*e.query);
    return QStringLiteral("(%1 %2IN (%3))").arg(value, e.negated ? QStringLiteral("NOT ") : QString(), rows);
}

QString Emitter::exists(const Expr &e)
{
    return QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), query(*e.query));
}

QString Emitter::isNull(const Expr &e)
{
    return QStringLiteral("(%1 IS %2NULL)").arg(expr(*e.args[0]), e.negated ? QStringLiteral("NOT ") : QString());
}

QString Emitter::caseExpr(const Expr &e)
{
    QString out = QStringLiteral("CASE");
    if (e.operand)
        out += QLatin1Char(' ') + expr(*e.operand);
    // Every branch gives the CASE's type, a branch that is always Null too.
    for (size_t i = 0; i + 1 < e.args.size(); i += 2) {
        const QString when = e.operand ? typed(*e.args[i], comparedWith(*e.operand)) : typed(*e.args[i], SqlType::YesNo);
        out += QStringLiteral(" WHEN %1 THEN %2").arg(when, typed(*e.args[i + 1], e.type));
    }
    if (e.elseValue)
        out += QStringLiteral(" ELSE ") + typed(*e.elseValue, e.type);
    return out + QStringLiteral(" END");
}

QString Emitter::function(const Expr &e)
{
    const FunctionForm *form = m_dialect.function(e.text, int(e.args.size()));
    if (!form)
        unsupported(e.pos, QStringLiteral("function '%1'").arg(e.text));
    QStringList args;
    for (size_t i = 0; i < e.args.size(); ++i)
        args << typed(*e.args[i], argumentType(e, i));
    if (form->writer) {
        QString error;
        const std::optional<QString> text = form->writer(e, args, m_dialect, &error);
        if (!text)
            throw TranslateException{makeError(Phase::Emit, m_text, e.pos, error)};
        return *text;
    }
    return apply(form->pattern, args);
}

QString Emitter::subquery(const Expr &e)
{
    return QLatin1Char('(') + query(*e.query) + QLatin1Char(')');
}

QString Emitter::convert(const Expr &e)
{
    const auto it = m_dialect.conversions.constFind(int(e.conversion));
    if (it == m_dialect.conversions.constEnd())
        unsupported(e.pos, QStringLiteral("this conversion"));
    return apply(it.value(), {expr(*e.args[0])});
}

} // namespace qv::sql
