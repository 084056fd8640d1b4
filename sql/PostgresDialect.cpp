// PostgreSQL: names folded to lower case (the schema's tables are created so),
// dates as timestamp(0), yes/no as boolean, texts as citext. What PostgreSQL
// lacks is supplied by the qv_ functions of PostgresFunctions.
#include "sql/DialectCommon.h"

#include "sql/JetValues.h"

namespace qv::sql {

namespace {

// to_char's spelling of a date pattern of Format.
QString toCharPattern(const QString &pattern)
{
    QString out;
    // afterHour records that the last letter run was an hour, and it survives ':' and 'm' runs, so
    // in "h:mm" the mm becomes minutes (MI) rather than month (MM).
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        int n = 0;
        // n is the length of the run of identical characters starting at i, and the whole run
        // becomes one piece. For example, "yyyy" gives n = 4 and YYYY, while "yy" or "yyy" gives
        // YY.
        while (i + n < pattern.size() && pattern[i + n] == c)
            ++n;
        // A single letter gets to_char's FM prefix, which drops padding, so "d" on the fifth
        // prints 5 and "dd" prints 05. Any character other than y, m, d, h, n or s, separators
        // included, is wrapped in double quotes so that to_char copies it literally.
        QString piece;
        if (c == QLatin1Char('y'))
            piece = n >= 4 ? QStringLiteral("YYYY") : QStringLiteral("YY");
        else if (c == QLatin1Char('m'))
            piece = afterHour ? (n >= 2 ? QStringLiteral("MI") : QStringLiteral("FMMI"))
                              : (n >= 2 ? QStringLiteral("MM") : QStringLiteral("FMMM"));
        else if (c == QLatin1Char('d'))
            piece = n >= 2 ? QStringLiteral("DD") : QStringLiteral("FMDD");
        else if (c == QLatin1Char('h'))
            piece = n >= 2 ? QStringLiteral("HH24") : QStringLiteral("FMHH24");
        else if (c == QLatin1Char('n'))
            piece = n >= 2 ? QStringLiteral("MI") : QStringLiteral("FMMI");
        else if (c == QLatin1Char('s'))
            piece = n >= 2 ? QStringLiteral("SS") : QStringLiteral("FMSS");
        else
            piece = QLatin1Char('"') + QString(n, c) + QLatin1Char('"');
        // Tracing "dd/mm/yyyy hh:nn" gives DD"/"MM"/"YYYY" "HH24":"MI. The space clears the flag,
        // so in "hh mm" the mm reads as month.
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c != QLatin1Char(':') && c != QLatin1Char('m'))
            afterHour = false;
        out += piece;
        // i jumps past the whole run, so each run is translated exactly once.
        i += n;
    }
    return out;
}

// Format needs its pattern at translation time on PostgreSQL: the pattern is
// taken apart here and the parts passed to qv_format_number, or turned into a
// to_char pattern for dates.
std::optional<QString> writeFormat(const Expr &call, const QStringList &args, const Dialect &dialect, QString *error)
{
    // With the value alone, Format falls back to qv_str, the plain text form.
    if (args.size() == 1)
        return QStringLiteral("qv_str(%1)").arg(args[0]);
    // args holds the already translated SQL of each argument, so the pattern's literal text has to
    // be read from the Expr itself.
    const Expr &pattern = *call.args[1];
    // Only a text literal can be taken apart at translation time. A column or computed pattern
    // sets *error and gives nullopt.
    if (pattern.kind != ExprKind::Literal || pattern.literal != LiteralKind::Text) {
        *error = QStringLiteral("format with a pattern that is not a constant text is not supported on PostgreSQL");
        return std::nullopt;
    }
    const std::optional<jet::FormatPattern> f = jet::parseFormatPattern(pattern.text);
    // parseFormatPattern gives nullopt for a pattern it cannot split, and that is reported with
    // the pattern quoted.
    if (!f) {
        *error = QStringLiteral("format pattern '%1' is not supported").arg(pattern.text);
        return std::nullopt;
    }
    QString value = args[0];
    // A text operand is first turned into a double by qv_cdbl, so qv_cdate in the date branch
    // receives a day number and qv_format_number receives a number.
    if (call.args[0]->type == SqlType::Text)
        value = QStringLiteral("qv_cdbl(%1)").arg(value);
    if (f->isDate) {
        // The translated date pattern is passed to to_char as a text literal.
        return QStringLiteral("to_char(qv_cdate(%1), %2)").arg(value, dialect.textLiteral(toCharPattern(f->datePattern)));
    }
    const jet::NumberPattern &n = f->number;
    // The eight arguments follow qv_format_number's parameter order. The grouping and percent
    // flags become the dialect's TRUE/FALSE literals, and the prefix and suffix become quoted text
    // literals.
    return QStringLiteral("qv_format_number(%1, %2, %3, %4, %5, %6, %7, %8)")
        .arg(value)
        .arg(n.minDecimals)
        .arg(n.maxDecimals)
        .arg(n.integerZeros)
        .arg(n.grouping ? dialect.trueLiteral : dialect.falseLiteral,
             n.percent ? dialect.trueLiteral : dialect.falseLiteral, dialect.textLiteral(n.prefix),
             dialect.textLiteral(n.suffix));
}

Dialect makePostgres()
{
    // The common dialect supplies every field not overridden below.
    Dialect d = commonDialect();
    d.engine = Engine::Postgres;
    d.name = QStringLiteral("PostgreSQL");
    d.foldIdentifiers = true;
    d.keywords = keywordSet({
        "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "authorization", "binary",
        "both", "case", "cast", "check", "collate", "collation", "column", "concurrently", "constraint", "create",
        "cross", "current_catalog", "current_date", "current_role", "current_schema", "current_time",
        "current_timestamp", "current_user", "default", "deferrable", "desc", "distinct", "do", "else", "end",
        "except", "false", "fetch", "for", "foreign", "freeze", "from", "full", "grant", "group", "having",
        "ilike", "in", "initially", "inner", "intersect", "into", "is", "isnull", "join", "lateral", "leading",
        "left", "like", "limit", "localtime", "localtimestamp", "natural", "not", "notnull", "null", "offset",
        "on", "only", "or", "order", "outer", "overlaps", "placing", "primary", "references", "returning",
        "right", "select", "session_user", "similar", "some", "symmetric", "table", "tablesample", "then", "to",
        "trailing", "true", "union", "unique", "user", "using", "variadic", "verbose", "when", "where", "window",
        "with"});
    d.trueLiteral = QStringLiteral("TRUE");
    d.falseLiteral = QStringLiteral("FALSE");
    // %1 is the date's text, placed inside a TIMESTAMP literal.
    d.dateLiteral = QStringLiteral("TIMESTAMP '%1'");
    // No collation clause is added; comparison without regard to case comes from the citext type
    // instead.
    d.textCollate = QString();
    d.textCast = QStringLiteral("CAST(%1 AS citext)");
    // No escape character: the programs' patterns use only % and _.
    d.like = QStringLiteral("(%1 ILIKE %2 ESCAPE '')");
    d.notLike = QStringLiteral("(%1 NOT ILIKE %2 ESCAPE '')");
    d.externalTables = false;
    d.derivedNeedsAlias = true;
    // PostgreSQL sorts Null as the largest value.
    d.nullsFirst = QStringLiteral(" NULLS FIRST");
    d.nullsLast = QStringLiteral(" NULLS LAST");
    // %1 is the row count. WITH TIES also keeps the rows equal to the last one under the query's
    // ORDER BY.
    d.limitWithTies = QStringLiteral(" FETCH FIRST %1 ROWS WITH TIES");
    // An untyped NULL leaves PostgreSQL to choose between overloads ("operator
    // is not unique"): it is given the type the operand needs.
    d.typedNull = {
        {int(SqlType::Integer), QStringLiteral("CAST(%1 AS bigint)")},
        {int(SqlType::Double), QStringLiteral("CAST(%1 AS double precision)")},
        {int(SqlType::Text), QStringLiteral("CAST(%1 AS citext)")},
        {int(SqlType::Date), QStringLiteral("CAST(%1 AS timestamp(0))")},
        {int(SqlType::YesNo), QStringLiteral("CAST(%1 AS boolean)")},
    };
    d.nullThroughText = QStringLiteral("CAST(%1 AS text)");
    // A bare constant in GROUP BY is refused ("non-integer constant"), a cast
    // one is not.
    d.constantKey = QStringLiteral("CAST(%1 AS text)");

    // An array has no limit on its elements, a call has (100 arguments).
    d.concatAll = QStringLiteral("qv_concat_all(CAST(ARRAY[%1] AS text[]))");
    d.concatArguments = 0;
    // Divide casts the left operand to double precision, so integer division is not truncated: 7 /
    // 2 gives 3.5, not 3.
    d.binary.insert({
        {int(BinaryOp::Divide), QStringLiteral("(CAST(%1 AS double precision) / %2)")},
        {int(BinaryOp::Power), QStringLiteral("power(%1, %2)")},
    });
    // A boolean cast to integer is 1 for true, and the negation gives -1, matching the '-1' of
    // qv_str(boolean). Text conversions go through the qv_ functions, so they share their value
    // rules.
    d.conversions.insert({
        {int(Conversion::YesNoToNumber), QStringLiteral("(- CAST(%1 AS integer))")},
        {int(Conversion::DateToText), QStringLiteral("qv_str(%1)")},
        {int(Conversion::TextToDate), QStringLiteral("qv_cdate(CAST(%1 AS text))")},
        {int(Conversion::NumberToDate), QStringLiteral("qv_cdate(CAST(%1 AS double precision))")},
        {int(Conversion::TextToNumber), QStringLiteral("qv_cdbl(CAST(%1 AS text))")},
    });
    // In each template, %1 and %2 stand for the call's translated arguments. int uses floor and
    // fix uses trunc, so -2.5 gives -3 and -2 respectively. weekday adds 1 to DOW, whose Sunday is
    // 0, giving 1 to 7 from Sunday. instr lowers both texts, so the search ignores case and gives
    // 0 when nothing is found. chr rounds its argument through qv_cint before the integer cast.
    addFunctions(d, {
        {"stdev", "stddev_samp(%1)"},
        {"var", "var_samp(%1)"},
        {"val", "qv_val(CAST(%1 AS text))"},
        {"cdbl", "CAST(%1 AS double precision)"},
        {"csng", "CAST(%1 AS double precision)"},
        {"cdate", "%1"},
        {"int", "floor(%1)"},
        {"fix", "trunc(%1)"},
        {"sgn", "CAST(sign(%1) AS integer)"},
        {"sqr", "sqrt(%1)"},
        {"year", "CAST(EXTRACT(YEAR FROM %1) AS integer)"},
        {"month", "CAST(EXTRACT(MONTH FROM %1) AS integer)"},
        {"day", "CAST(EXTRACT(DAY FROM %1) AS integer)"},
        {"hour", "CAST(EXTRACT(HOUR FROM %1) AS integer)"},
        {"minute", "CAST(EXTRACT(MINUTE FROM %1) AS integer)"},
        {"second", "CAST(EXTRACT(SECOND FROM %1) AS integer)"},
        {"weekday", "(CAST(EXTRACT(DOW FROM %1) AS integer) + 1)"},
        {"now", "CAST(LOCALTIMESTAMP AS timestamp(0))"},
        {"date", "CAST(CURRENT_DATE AS timestamp(0))"},
        {"len", "length(CAST(%1 AS text))"},
        {"trim", "btrim(%1, ' ')"},
        {"instr", "strpos(lower(%1), lower(%2))"},
        {"space", "repeat(' ', %1)"},
        {"chr", "chr(CAST(qv_cint(%1) AS integer))"},
    });
    // Format takes its pattern apart at translation time (writeFormat).
    d.functions.insert(QStringLiteral("format"), FunctionForm{QString(), &writeFormat});

    // These are the type names used for columns of each SqlType. They match typedNull's casts,
    // except that Integer columns use integer while the Null cast uses bigint.
    d.columnTypes = {
        {int(SqlType::Text), QStringLiteral("citext")},
        {int(SqlType::Integer), QStringLiteral("integer")},
        {int(SqlType::Double), QStringLiteral("double precision")},
        {int(SqlType::Date), QStringLiteral("timestamp(0)")},
        {int(SqlType::YesNo), QStringLiteral("boolean")},
        {int(SqlType::Blob), QStringLiteral("bytea")},
    };
    // An identity column keeps its own counter, which explicit values do not move.
    d.identitySync = QStringLiteral("SELECT setval(pg_get_serial_sequence(%3, %4), max(%2)) FROM %1 HAVING max(%2) > 0");
    return d;
}

} // namespace

// The dialect is built once, on the first call, and the same object is returned after that; C++
// guarantees that a function-local static is initialised only once, even when threads race.
const Dialect &postgresDialect()
{
    static const Dialect dialect = makePostgres();
    return dialect;
}

} // namespace qv::sql
