/*
 * Implements the qv_ scalar functions that the SQLite dialect's translations call, as SQLite user
 * functions that installSqliteFunctions registers on a connection. Every function reads its
 * sqlite3_value arguments through shared readers: textOf for text, numberOf for numbers and
 * numeric texts, dayNumberOf for numbers and date texts, and concatText for printing values. Most
 * functions first return NULL when an argument is NULL, then fail the call with an error message
 * on a type mismatch or an out-of-range value, and otherwise set exactly one result. kFunctions
 * pairs each SQL name and arity with its function, and registration walks that table in order.
 */
#include "sql/SqliteFunctions.h"

#include "sql/JetValues.h"
#include "sql/Parser.h"

#include "common/DayNumber.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <optional>

namespace qv::sql {

namespace {

QString textOf(sqlite3_value *v)
{
    // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count is the length
    // of the UTF-8 form just produced; a NULL value yields a null QString.
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context *ctx, const QString &message)
{
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

// A value as a number: numbers as they are, texts that are numbers; nullopt
// for anything else.
std::optional<double> numberOf(sqlite3_value *v)
{
    // Blobs and NULLs give nullopt, so QV_NUMBER_ARG reports them as a type mismatch.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: return jet::parseNumber(textOf(v));
    default: return std::nullopt;
    }
}

// A value as a day number: date texts (the stored form) and numbers.
std::optional<double> dayNumberOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const QString text = textOf(v);
        // The text is first read as a date as it stands; if that fails, dateLiteralText is tried
        // as a second reading, and an empty result from it means the text is not a date.
        if (std::optional<double> n = jet::dayNumber(text))
            return n;
        const QString canonical = dateLiteralText(text);
        return canonical.isEmpty() ? std::nullopt : jet::dayNumber(canonical);
    }
    default: return std::nullopt;
    }
}

// Reads argument i as a number or fails the call with a type mismatch.
#define QV_NUMBER_ARG(name, i)                                   \
    const std::optional<double> name = numberOf(argv[i]);        \
    if (!name) {                                                 \
        resultError(ctx, QStringLiteral("type mismatch"));       \
        return;                                                  \
    }

// Makes the call return NULL as soon as any of the first n arguments is NULL; fnFormat passes
// argc, so either of its forms is covered.
#define QV_NULL_GIVES_NULL(n)                                    \
    for (int k = 0; k < (n); ++k) {                              \
        if (isNull(argv[k])) {                                   \
            sqlite3_result_null(ctx);                            \
            return;                                              \
        }                                                        \
    }

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    // Integers and floats are passed straight through as doubles; any other value, such as text,
    // goes through jet::val on its text.
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT)
        sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    else
        sqlite3_result_double(ctx, jet::val(textOf(argv[0])));
}

void fnStr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    switch (sqlite3_value_type(argv[0])) {
    // Integers are printed exactly by QString::number rather than going through the double
    // formatting that floats use.
    case SQLITE_INTEGER: resultText(ctx, QString::number(sqlite3_value_int64(argv[0]))); return;
    case SQLITE_FLOAT: resultText(ctx, jet::numberText(sqlite3_value_double(argv[0]))); return;
    default: resultText(ctx, textOf(argv[0])); return;
    }
}

void fnFormat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(argc);
    // With a single argument the pattern is a null QString, and jet::format decides what an empty
    // pattern shows.
    const QString pattern = argc > 1 ? textOf(argv[1]) : QString();
    // A number is preferred over a date, so a numeric text is formatted as a number; only a value
    // that fails both readings is returned unchanged.
    std::optional<double> value = numberOf(argv[0]);
    if (!value) {
        value = dayNumberOf(argv[0]);
        if (!value) { // a text that is neither a number nor a date is shown as it is
            resultText(ctx, textOf(argv[0]));
            return;
        }
    }
    const std::optional<QString> text = jet::format(*value, pattern);
    if (!text) {
        resultError(ctx, QStringLiteral("format pattern '%1' is not supported").arg(pattern));
        return;
    }
    resultText(ctx, *text);
}

// A whole number that 64 bits hold; nullopt (with the error set) for one past
// them, which no conversion may take on.
std::optional<qint64> wholeNumber(sqlite3_context *ctx, double v)
{
    // The upper bound is exclusive because 9223372036854775808 is 2^63, one more than the largest
    // qint64; the negated test also rejects NaN.
    const double whole = jet::roundHalfEven(v);
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) {
        resultError(ctx, QStringLiteral("overflow"));
        return std::nullopt;
    }
    return qint64(whole);
}

void fnCint(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    QV_NUMBER_ARG(v, 0);
    if (const std::optional<qint64> n = wholeNumber(ctx, *v))
        sqlite3_result_int64(ctx, *n);
}

void fnCdbl(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    QV_NUMBER_ARG(v, 0);
    sqlite3_result_double(ctx, *v);
}

void fnCdate(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    const std::optional<double> n = dayNumberOf(argv[0]);
    const QString text = n ? jet::dateText(*n) : QString();
    if (text.isEmpty()) {
        resultError(ctx, QStringLiteral("type mismatch: '%1' is not a date").arg(textOf(argv[0])));
        return;
    }
    resultText(ctx, text);
}

void fnDayNumber(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    const std::optional<double> n = dayNumberOf(argv[0]);
    if (!n) {
        resultError(ctx, QStringLiteral("type mismatch: '%1' is not a date").arg(textOf(argv[0])));
        return;
    }
    sqlite3_result_double(ctx, *n);
}

template <double (*F)(double)>
void fnNumeric(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    // Integer input keeps an integer result, so qv_int(7) gives the integer 7, while qv_int(-2.5)
    // takes the double path and gives -3.0 by floor.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, qint64(F(double(sqlite3_value_int64(argv[0])))));
        return;
    }
    QV_NUMBER_ARG(v, 0);
    sqlite3_result_double(ctx, F(*v));
}

double floorOf(double v) { return std::floor(v); }
double truncOf(double v) { return std::trunc(v); }
double signOf(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

void fnRound(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    QV_NUMBER_ARG(v, 0);
    QV_NUMBER_ARG(n, 1);
    // The result keeps the type of the value being rounded: an integer first argument gives an
    // integer result, and anything else gives a double.
    const double r = jet::roundHalfEven(*v, int(*n));
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, qint64(r));
    else
        sqlite3_result_double(ctx, r);
}

void fnSqr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    QV_NUMBER_ARG(v, 0);
    if (*v < 0) {
        resultError(ctx, QStringLiteral("invalid procedure call: square root of a negative number"));
        return;
    }
    sqlite3_result_double(ctx, std::sqrt(*v));
}

enum class DatePart { Year, Month, Day, Hour, Minute, Second, Weekday };

template <DatePart P>
void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    // An unreadable value, or a day number that yields an invalid QDateTime, ends the call with a
    // type mismatch.
    const std::optional<double> n = dayNumberOf(argv[0]);
    const QDateTime dt = n ? common::dateTimeFromDayNumber(*n) : QDateTime();
    if (!dt.isValid()) {
        resultError(ctx, QStringLiteral("type mismatch: '%1' is not a date").arg(textOf(argv[0])));
        return;
    }
    int v = 0;
    switch (P) {
    case DatePart::Year: v = dt.date().year(); break;
    case DatePart::Month: v = dt.date().month(); break;
    case DatePart::Day: v = dt.date().day(); break;
    case DatePart::Hour: v = dt.time().hour(); break;
    case DatePart::Minute: v = dt.time().minute(); break;
    case DatePart::Second: v = dt.time().second(); break;
    // Qt numbers Monday 1 to Sunday 7, so Sunday gives 7 % 7 + 1 = 1 and Monday gives 1 % 7 + 1 =
    // 2.
    case DatePart::Weekday: v = dt.date().dayOfWeek() % 7 + 1; break; // Sunday is 1
    }
    sqlite3_result_int(ctx, v);
}

void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    // qv_now and qv_today are registered without SQLITE_DETERMINISTIC, because their results
    // change from call to call.
    resultText(ctx, common::toDateText(QDateTime::currentDateTime()));
}

void fnToday(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, common::toDateText(QDate::currentDate()));
}

// A length or start of Left, Right and Mid: rounded to a whole number, and
// refused below 'least' with the one message both engines give.
std::optional<qint64> textPosition(sqlite3_context *ctx, sqlite3_value *v, double least, const char *function)
{
    const std::optional<double> n = numberOf(v);
    if (!n) {
        resultError(ctx, QStringLiteral("type mismatch"));
        return std::nullopt;
    }
    const double whole = jet::roundHalfEven(*n);
    // The negated comparison also refuses NaN; Left and Right allow 0, while Mid's start must be
    // at least 1.
    if (!(whole >= least)) {
        resultError(ctx, QStringLiteral("invalid procedure call or argument: %1").arg(QLatin1String(function)));
        return std::nullopt;
    }
    // Capping at 1e15 keeps the qint64 conversion in range for huge counts; resultPiece clamps the
    // count to the text anyway.
    return whole > 1e15 ? qint64(1e15) : qint64(whole);
}

// The characters from 'start' (0-based), at most 'count' of them, counted as
// code points as both engines count them.
void resultPiece(sqlite3_context *ctx, sqlite3_value *text, qint64 start, qint64 count)
{
    // Working on UCS-4 counts each code point once, so a character outside the BMP is not split.
    // Example: "abcdef", start 4, count 10 gives from 4 and n = bound(0, 10, 2) = 2, which yields
    // "ef".
    const QList<uint> chars = textOf(text).toUcs4();
    const qint64 size = chars.size();
    const qint64 from = qBound<qint64>(0, start, size);
    const qint64 n = qBound<qint64>(0, count, size - from);
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData()) + from, qsizetype(n)));
}

void fnLeft(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    const std::optional<qint64> n = textPosition(ctx, argv[1], 0, "Left");
    if (n)
        resultPiece(ctx, argv[0], 0, *n);
}

void fnRight(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    const std::optional<qint64> n = textPosition(ctx, argv[1], 0, "Right");
    if (!n)
        return;
    const qint64 size = textOf(argv[0]).toUcs4().size();
    // The start is the length minus the count, floored at 0. For "abcdef" with n 2 the start is 4,
    // giving "ef"; with n 10 the start is 0 and the whole text is returned.
    resultPiece(ctx, argv[0], size - qMin(*n, size), *n);
}

void fnMid(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(argc);
    const std::optional<qint64> start = textPosition(ctx, argv[1], 1, "Mid");
    if (!start)
        return;
    // Without a third argument the count is the same cap textPosition uses, so Mid returns the
    // rest of the text.
    std::optional<qint64> count = qint64(1e15);
    if (argc > 2)
        count = textPosition(ctx, argv[2], 0, "Mid");
    if (count)
        resultPiece(ctx, argv[0], *start - 1, *count);
}

QString concatText(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return jet::numberText(sqlite3_value_double(v));
    default: return textOf(v);
    }
}

// Replace: the text found without regard to case; an empty one is not looked for.
void fnReplace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(3);
    // Every argument is turned into text, so numbers can be searched and substituted as well.
    QString text = concatText(argv[0]);
    const QString find = concatText(argv[1]);
    if (!find.isEmpty())
        text.replace(find, concatText(argv[2]), Qt::CaseInsensitive);
    resultText(ctx, text);
}

void fnSpace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    QV_NUMBER_ARG(n, 0);
    // A fractional count is truncated by the qsizetype conversion, so 2.7 gives two spaces.
    if (*n < 0 || *n > 1e6) {
        resultError(ctx, QStringLiteral("invalid procedure call: Space"));
        return;
    }
    resultText(ctx, QString(qsizetype(*n), QLatin1Char(' ')));
}

// Chr: the character of a code (the backup writes line breaks as chr(13) & chr(10)).
void fnChr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(1);
    QV_NUMBER_ARG(n, 0);
    const double code = jet::roundHalfEven(*n);
    // Codes outside 0..0xFFFF, and the surrogate range, are refused because a lone surrogate half
    // cannot stand as a single character.
    if (code < 0 || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        resultError(ctx, QStringLiteral("invalid procedure call: Chr(%1)").arg(jet::numberText(*n)));
        return;
    }
    resultText(ctx, QString(QChar(char16_t(code))));
}

// &, over any number of pieces: Null counts as an empty text, unless every
// piece is Null.
void fnConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QString text;
    bool allNull = true;
    for (int i = 0; i < argc; ++i) {
        // allNull only stays true while every argument seen so far is NULL. Example: (NULL, 'a',
        // 1) gives "a1", while (NULL, NULL) gives NULL.
        allNull = allNull && isNull(argv[i]);
        text += concatText(argv[i]);
    }
    if (allNull)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, text);
}

void fnDateAdd(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    const std::optional<double> d = dayNumberOf(argv[0]);
    QV_NUMBER_ARG(days, 1);
    // An unreadable date and a sum that jet::dateText cannot express both produce an empty text
    // and the same range error.
    const QString text = d ? jet::dateText(*d + *days) : QString();
    if (text.isEmpty()) {
        resultError(ctx, QStringLiteral("date out of range"));
        return;
    }
    resultText(ctx, text);
}

void fnDateDiff(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    const std::optional<double> a = dayNumberOf(argv[0]);
    const std::optional<double> b = dayNumberOf(argv[1]);
    if (!a || !b) {
        resultError(ctx, QStringLiteral("type mismatch"));
        return;
    }
    // The difference is a double number of days, so time-of-day differences appear as fractions.
    sqlite3_result_double(ctx, *a - *b);
}

void fnDiv(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    QV_NUMBER_ARG(a, 0);
    QV_NUMBER_ARG(b, 1);
    // Zero is refused with an error instead of returning an infinity or NaN.
    if (*b == 0) {
        resultError(ctx, QStringLiteral("division by zero"));
        return;
    }
    sqlite3_result_double(ctx, *a / *b);
}

// \ and Mod round their operands to whole numbers first.
void fnIntDiv(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    QV_NUMBER_ARG(a, 0);
    QV_NUMBER_ARG(b, 1);
    const std::optional<qint64> x = wholeNumber(ctx, *a);
    // y is read only when x succeeded, so at most one error is set; an empty y therefore means the
    // error has already been set.
    const std::optional<qint64> y = x ? wholeNumber(ctx, *b) : std::nullopt;
    if (!y)
        return;
    if (*y == 0) {
        resultError(ctx, QStringLiteral("division by zero"));
        return;
    }
    // The one quotient 64 bits cannot hold overflows, as in the original.
    if (*x == std::numeric_limits<qint64>::min() && *y == -1) {
        resultError(ctx, QStringLiteral("overflow"));
        return;
    }
    sqlite3_result_int64(ctx, *x / *y);
}

void fnMod(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    QV_NUMBER_ARG(a, 0);
    QV_NUMBER_ARG(b, 1);
    const std::optional<qint64> x = wholeNumber(ctx, *a);
    const std::optional<qint64> y = x ? wholeNumber(ctx, *b) : std::nullopt;
    if (!y)
        return;
    if (*y == 0) {
        resultError(ctx, QStringLiteral("division by zero"));
        return;
    }
    // Any integer modulo -1 is 0; answering that directly avoids evaluating min % -1, which C++
    // does not define. The sign of the result otherwise follows x, so -7 mod 2 gives -1.
    sqlite3_result_int64(ctx, *y == -1 ? 0 : *x % *y);
}

void fnPow(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    QV_NULL_GIVES_NULL(2);
    QV_NUMBER_ARG(a, 0);
    QV_NUMBER_ARG(b, 1);
    sqlite3_result_double(ctx, std::pow(*a, *b));
}

// An arity of -1 tells SQLite that the function takes any number of arguments, as qv_concat does.
// A name listed twice with different arities, such as qv_format and qv_mid, is chosen by SQLite
// from the argument count.
struct Function {
    const char *name;
    int arity;
    void (*fn)(sqlite3_context *, int, sqlite3_value **);
    bool deterministic;
};

const Function kFunctions[] = {
    {"qv_val", 1, fnVal, true},
    {"qv_str", 1, fnStr, true},
    {"qv_format", 1, fnFormat, true},
    {"qv_format", 2, fnFormat, true},
    {"qv_cint", 1, fnCint, true},
    {"qv_cdbl", 1, fnCdbl, true},
    {"qv_cdate", 1, fnCdate, true},
    {"qv_daynumber", 1, fnDayNumber, true},
    {"qv_int", 1, fnNumeric<floorOf>, true},
    {"qv_fix", 1, fnNumeric<truncOf>, true},
    {"qv_sgn", 1, fnNumeric<signOf>, true},
    {"qv_round", 2, fnRound, true},
    {"qv_sqr", 1, fnSqr, true},
    {"qv_year", 1, fnDatePart<DatePart::Year>, true},
    {"qv_month", 1, fnDatePart<DatePart::Month>, true},
    {"qv_day", 1, fnDatePart<DatePart::Day>, true},
    {"qv_hour", 1, fnDatePart<DatePart::Hour>, true},
    {"qv_minute", 1, fnDatePart<DatePart::Minute>, true},
    {"qv_second", 1, fnDatePart<DatePart::Second>, true},
    {"qv_weekday", 1, fnDatePart<DatePart::Weekday>, true},
    {"qv_now", 0, fnNow, false},
    {"qv_today", 0, fnToday, false},
    {"qv_left", 2, fnLeft, true},
    {"qv_right", 2, fnRight, true},
    {"qv_mid", 2, fnMid, true},
    {"qv_mid", 3, fnMid, true},
    {"qv_space", 1, fnSpace, true},
    {"qv_replace", 3, fnReplace, true},
    {"qv_chr", 1, fnChr, true},
    {"qv_concat", -1, fnConcat, true},
    {"qv_dateadd", 2, fnDateAdd, true},
    {"qv_datediff", 2, fnDateDiff, true},
    {"qv_div", 2, fnDiv, true},
    {"qv_intdiv", 2, fnIntDiv, true},
    {"qv_mod", 2, fnMod, true},
    {"qv_pow", 2, fnPow, true},
};

} // namespace

bool installSqliteFunctions(sqlite3 *db, QString *error)
{
    for (const Function &f : kFunctions) {
        // SQLITE_DETERMINISTIC lets SQLite treat calls with equal arguments as giving equal
        // results, so it is left off qv_now and qv_today.
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, f.name, f.arity, flags, nullptr, f.fn, nullptr, nullptr, nullptr);
        // Registration stops at the first failure; functions registered before it stay registered
        // on the handle, and the message is written only when error is non-null.
        if (rc != SQLITE_OK) {
            if (error)
                *error = QStringLiteral("cannot register %1: %2").arg(QLatin1String(f.name), QString::fromUtf8(sqlite3_errmsg(db)));
            return false;
        }
    }
    return true;
}

} // namespace qv::sql
