/*
 * Converts table values held in QVariant to CBOR and back: null, a not-fetched marker sent as CBOR
 * undefined, integers, doubles, booleans, text, bytes, and dates sent as tagged canonical text.
 * Rows and lists of rows take one of two paths. encodeValue/decodeValue/decodeRow/decodeRows work
 * on QCborValue trees. splicedRows() instead writes a row list straight to bytes behind a local
 * tag, cborWithSplices() copies those bytes in place while serialising a message, and decodeRows()
 * reads such bytes with RowBytesReader, falling back to a full parse whenever that reader
 * declines. Dates parsed from text are cached per thread, and sameValue/sameRow compare values
 * with nulls equal to each other and NaN equal to NaN.
 */
#include "protocol/WireValue.h"

#include "common/DayNumber.h"

#include <QCborArray>
#include <QCborMap>
#include <QHash>

#include <cmath>
#include <cstring>
#include <limits>

namespace qv::protocol {

namespace {

// A QDate is sent as its date-time at 00:00, which writeDateTimeText() shortens to the bare
// "YYYY-MM-DD" form.
QDateTime midnight(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

// The not-fetched marker is a QVariant of type NotFetched. The encoders send it as CBOR undefined.
QVariant notFetched()
{
    return QVariant::fromValue(NotFetched{});
}

bool isNotFetched(const QVariant &value)
{
    // Only the meta type is compared, so every NotFetched value counts as the marker.
    return value.metaType() == QMetaType::fromType<NotFetched>();
}

bool isNullValue(const QVariant &value)
{
    // Both an invalid QVariant and a valid one reporting isNull() count as null. Each of them goes
    // out as CBOR null.
    return !value.isValid() || value.isNull();
}

namespace {

// The canonical text of a date-time into `text`; its length, 0 when the value
// has none. Written digit by digit: packets carry tens of thousands of dates,
// and formatting through QString::arg costs more than everything else a value
// needs on its way out. The same text as common::toDateText.
int writeDateTimeText(const QDateTime &value, char (&text)[19])
{
    // An invalid date-time has no text. Returning 0 makes the encoders send null in its place.
    if (!value.isValid())
        return 0;
    int year = 0;
    int month = 0;
    int day = 0;
    value.date().getDate(&year, &month, &day);
    // Years outside 1..9999 do not fit four digits. They too give 0 and so travel as null.
    if (year < 1 || year > 9999)
        return 0;
    const QTime time = value.time();
    // Writes `number` right to left into `width` digits, padding with zeros. For example, put(5,
    // 3, 2) writes "03" into text[5] and text[6].
    const auto put = [&text](int at, int number, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[at + i] = char('0' + number % 10);
            number /= 10;
        }
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    // Anything less than one second past midnight is sent as a bare date. For example, 2024-01-05
    // 00:00:00.400 becomes "2024-01-05". At other times the milliseconds are simply dropped, so
    // 12:00:00.500 becomes "12:00:00".
    if (time.msecsSinceStartOfDay() < 1000)
        return 10;
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    return 19;
}

} // namespace

QString dateTimeText(const QDateTime &value)
{
    char text[19];
    const int length = writeDateTimeText(value, text);
    // A length of 0 gives a null QString. Callers test the result with isEmpty() to learn that a
    // value has no text.
    return length == 0 ? QString() : QString::fromLatin1(text, length);
}

namespace {

// Dates already built on this thread, by their fields. Making a local
// date-time asks the C library for the zone's offset, which costs more than
// the rest of a row; the dates of a packet repeat a great deal.
class DateTimeCache {
public:
    // The pointer refers into the hash and is only valid until the next insert(), which may rehash
    // the table or clear it.
    const QDateTime *find(qint64 key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? nullptr : &it.value();
    }
    void insert(qint64 key, const QDateTime &value)
    {
        // When the cache is full it is emptied all at once instead of evicting single entries.
        // This keeps it at no more than 4096 dates per thread.
        if (m_values.size() >= kMaxEntries)
            m_values.clear();
        m_values.insert(key, value);
    }

private:
    static constexpr qsizetype kMaxEntries = 4096;
    QHash<qint64, QDateTime> m_values;
};

DateTimeCache &dateTimeCache()
{
    // Each thread has its own cache, so lookups and inserts need no lock.
    thread_local DateTimeCache cache;
    return cache;
}

} // namespace

namespace {

// The date of a text given as its characters (QString or UTF-8 bytes).
template <typename Text>
std::optional<QDateTime> parseDateTimeChars(const Text &text, qsizetype size)
{
    // `digits` returns -1 as soon as it meets a non-digit. In the byte form, bytes from 0x80
    // upward are negative chars, so they fail the same test.
    const auto at = [&](qsizetype i, char c) { return text[i] == c; };
    const auto digits = [&](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            const auto c = text[i];
            if (c < '0' || c > '9')
                return -1;
            value = value * 10 + int(c - '0');
        }
        return value;
    };
    // Only the two canonical lengths are accepted: 10 for a bare date and 19 for a date with a
    // time.
    if (size != 10 && size != 19)
        return std::nullopt;
    const int year = digits(0, 4);
    const int month = digits(5, 2);
    const int day = digits(8, 2);
    // Month 00 and day 00 pass this check. They are rejected further down by QDate::isValid, but
    // only when the key is not already in the cache, and the cache only ever holds valid dates.
    if (year < 1 || month < 0 || day < 0 || !at(4, '-') || !at(7, '-'))
        return std::nullopt;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (size == 19) {
        hour = digits(11, 2);
        minute = digits(14, 2);
        second = digits(17, 2);
        if (!at(10, ' ') || !at(13, ':') || !at(16, ':') || hour < 0 || minute < 0 || second < 0)
            return std::nullopt;
    }
    // Every field fits its digits, so the key is unique to the date and time.
    const qint64 key = ((((qint64(year) * 100 + month) * 100 + day) * 100 + hour) * 100 + minute) * 100 + second;
    // For "2024-01-05 13:07:09" the key is 20240105130709. A bare "2024-01-05" gets
    // 20240105000000, which is the same key as its own midnight and the same QDateTime.
    DateTimeCache &cache = dateTimeCache();
    if (const QDateTime *known = cache.find(key))
        return *known;
    // Validation runs only on a cache miss. A cached key was validated when it was inserted, so a
    // hit can skip these checks.
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const QDateTime value(QDate(year, month, day), QTime(hour, minute, second));
    // Even with valid fields, the resulting local date-time can still be invalid. Such a value is
    // neither cached nor returned.
    if (!value.isValid())
        return std::nullopt;
    cache.insert(key, value);
    return value;
}

// Characters of a QString compared as char16_t.
struct Utf16Chars {
    // Lets the template index a QString's UTF-16 units without converting them to a copy.
    const char16_t *data;
    char16_t operator[](qsizetype i) const { return data[i]; }
};

} // namespace

std::optional<QDateTime> parseWireDateTime(const QString &text)
{
    return parseDateTimeChars(Utf16Chars{reinterpret_cast<const char16_t *>(text.constData())}, text.size());
}

std::optional<QDateTime> parseWireDateTime(QByteArrayView utf8)
{
    // UTF-8 bytes are indexed as char. Any multi-byte character fails the digit and separator
    // checks, since the canonical form is pure ASCII.
    return parseDateTimeChars(utf8.data(), utf8.size());
}

// Tells whether encodeValue() can send the value as it is. A date counts only when it has
// canonical text. Any type not listed here, other than null and the marker, would be sent as null.
bool isWireValue(const QVariant &value)
{
    if (isNullValue(value) || isNotFetched(value))
        return true;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QDateTime:
        return !dateTimeText(value.toDateTime()).isEmpty();
    case QMetaType::QDate:
        return !dateTimeText(midnight(value.toDate())).isEmpty();
    default:
        return false;
    }
}

QCborValue encodeValue(const QVariant &value)
{
    if (isNullValue(value))
        return QCborValue(nullptr);
    if (isNotFetched(value))
        return QCborValue(QCborValue::Undefined);
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // An unsigned value above qint64's maximum cannot be held by the qint64 integer the
        // decoder produces. It is therefore sent as a double, which loses precision beyond 2^53.
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return QCborValue(value.toDouble());
        return QCborValue(qint64(value.toULongLong()));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // All other integer types are widened to qint64. decodeValue() returns every integer as a
        // qint64, whatever type it had when it was sent.
        return QCborValue(value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = value.metaType().id() == QMetaType::QDate ? midnight(value.toDate())
                                                                        : value.toDateTime();
        const QString text = dateTimeText(dt);
        // A date without canonical text is sent as null, which matches what isWireValue() reports
        // for it.
        if (text.isEmpty())
            return QCborValue(nullptr);
        return QCborValue(QCborTag(kDateTimeTag), QCborValue(text));
    }
    default:
        return QCborValue(nullptr);
    }
}

bool decodeValue(const QCborValue &value, QVariant &out, DecodeErrors &errors,
                 NotFetchedMarker marker)
{
    switch (value.type()) {
    case QCborValue::Null:
        // CBOR null comes back as an invalid QVariant, which is what isNullValue() tests for
        // first.
        out = QVariant();
        return true;
    case QCborValue::Undefined:
        // Callers that pass Refused use this to reject the marker in places where a not-fetched
        // value makes no sense.
        if (marker == NotFetchedMarker::Refused)
            return errors.fail(QStringLiteral("the not-fetched marker is not allowed here"));
        out = notFetched();
        return true;
    case QCborValue::Integer:
        out = QVariant(qint64(value.toInteger()));
        return true;
    case QCborValue::Double:
        out = QVariant(value.toDouble());
        return true;
    case QCborValue::False:
    case QCborValue::True:
        out = QVariant(value.toBool());
        return true;
    case QCborValue::String: {
        QString text = value.toString();
        // Text always arrives as a non-null QString, an empty one for empty text. This keeps an
        // empty text apart from the invalid QVariant that null produces. Bytes are treated the
        // same way below.
        out = QVariant(text.isNull() ? QStringLiteral("") : text);
        return true;
    }
    case QCborValue::ByteArray: {
        QByteArray bytes = value.toByteArray();
        out = QVariant(bytes.isNull() ? QByteArray("") : bytes);
        return true;
    }
    default:
        break;
    }
    // Only the date tag is accepted, and its content must be text in one of the two canonical
    // lengths. Any other tag falls through to the error below.
    if (value.isTag() && value.tag() == QCborTag(kDateTimeTag)) {
        const QCborValue inner = value.taggedValue();
        if (!inner.isString())
            return errors.fail(QStringLiteral("a date must be text, found %1").arg(cborTypeName(inner)));
        const auto date = parseWireDateTime(inner.toString());
        if (!date)
            return errors.fail(QStringLiteral("'%1' is not a date in the form YYYY-MM-DD[ HH:MM:SS]")
                                   .arg(inner.toString().left(40)));
        out = QVariant(*date);
        return true;
    }
    return errors.fail(QStringLiteral("expected a value (null, integer, double, text, bytes, "
                                      "yes/no or date), found %1")
                           .arg(cborTypeName(value)));
}

QCborValue encodeRow(const Row &row)
{
    QCborArray array;
    for (const QVariant &value : row)
        array.append(encodeValue(value));
    return array;
}

// A negative width accepts rows of any length. Otherwise the row must have exactly `width` values.
bool decodeRow(const QCborValue &value, Row &out, DecodeErrors &errors, qsizetype width,
               NotFetchedMarker marker)
{
    if (!value.isArray())
        return errors.fail(QStringLiteral("expected a row (an array), found %1").arg(cborTypeName(value)));
    const QCborArray array = value.toArray();
    if (width >= 0 && array.size() != width)
        return errors.fail(QStringLiteral("row of %1 values for %2 fields").arg(array.size()).arg(width));
    out.clear();
    out.reserve(array.size());
    DecodeErrors quiet; // the index goes into the path only when a value fails
    for (qsizetype i = 0; i < array.size(); ++i) {
        QVariant v;
        const QCborValue element = array.at(i);
        // The value is decoded a second time, now into `errors` inside the index scope. The same
        // input fails the same way, so the message reported is the real one and carries the
        // value's index.
        if (!decodeValue(element, v, quiet, marker)) {
            DecodeErrors::Scope scope(errors, i);
            return decodeValue(element, v, errors, marker);
        }
        out.append(std::move(v));
    }
    return true;
}

QCborValue encodeRows(const QList<Row> &rows)
{
    QCborArray array;
    for (const Row &row : rows)
        array.append(encodeRow(row));
    return array;
}

namespace {

// Marks the placeholder of splicedRows(). From CBOR's first-come-first-served
// range; never written to a frame.
constexpr quint64 kSplicedTag = 0x51760001;

// The first bytes of a CBOR item: its major type and argument, the argument in
// as few bytes as it fits (as Qt's writer does).
void appendHead(QByteArray &out, quint8 major, quint64 argument)
{
    // For example, argument 500 in major type 4 needs 2 bytes with info 25, giving 0x99 0x01 0xF4.
    // Arguments below 24 fit in the first byte itself.
    const char type = char(major << 5);
    if (argument < 24) {
        out.append(char(type | char(argument)));
        return;
    }
    int bytes = 8;
    char info = 27;
    if (argument <= 0xff) {
        bytes = 1;
        info = 24;
    } else if (argument <= 0xffff) {
        bytes = 2;
        info = 25;
    } else if (argument <= 0xffffffffu) {
        bytes = 4;
        info = 26;
    }
    char head[9];
    head[0] = char(type | info);
    for (int i = 0; i < bytes; ++i)
        head[1 + i] = char(argument >> (8 * (bytes - 1 - i)));
    out.append(head, bytes + 1);
}

void appendInteger(QByteArray &out, qint64 value)
{
    // Negative numbers use major type 1 with argument -1 - value. For example, -5 gives argument
    // 4, which is the single byte 0x24.
    if (value >= 0)
        appendHead(out, 0, quint64(value));
    else
        appendHead(out, 1, ~quint64(value)); // -1 - value
}

void appendDouble(QByteArray &out, double value)
{
    // The double's bits are copied with memcpy and written big-endian after 0xfb, the head of a
    // 64-bit float.
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[9];
    bytes[0] = char(0xfb); // always the full 64 bits, as encodeValue() sends it
    for (int i = 0; i < 8; ++i)
        bytes[1 + i] = char(bits >> (8 * (7 - i)));
    out.append(bytes, 9);
}

void appendText(QByteArray &out, const QString &text)
{
    // Most texts of a ledger are codes and numbers: plain ASCII goes byte for
    // byte, without a converted copy.
    const qsizetype length = text.size();
    // The scan checks whether every UTF-16 unit is below 0x80. In that case the UTF-8 length
    // equals the character count, and each unit is narrowed to one byte.
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.constData());
    qsizetype ascii = 0;
    while (ascii < length && chars[ascii] < 0x80)
        ++ascii;
    // Any non-ASCII character sends the whole text through toUtf8(). The head then gives the UTF-8
    // byte length, not the character count.
    if (ascii < length) {
        const QByteArray utf8 = text.toUtf8();
        appendHead(out, 3, quint64(utf8.size()));
        out.append(utf8);
        return;
    }
    appendHead(out, 3, quint64(length));
    const qsizetype at = out.size();
    out.resize(at + length);
    char *to = out.data() + at;
    for (qsizetype i = 0; i < length; ++i)
        to[i] = char(chars[i]);
}

// What encodeValue() makes of the value, written as bytes.
void appendValue(QByteArray &out, const QVariant &value)
{
    // Must produce the same bytes encodeValue() would: 0xf6 null, 0xf5 true, 0xf4 false, 0xf7
    // undefined. RowBytesReader and the full parse both read this output.
    if (isNullValue(value)) {
        out.append(char(0xf6));
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out.append(value.toBool() ? char(0xf5) : char(0xf4));
        return;
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            appendDouble(out, value.toDouble());
        else
            appendInteger(out, qint64(value.toULongLong()));
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        appendInteger(out, value.toLongLong());
        return;
    case QMetaType::Float:
    case QMetaType::Double:
        appendDouble(out, value.toDouble());
        return;
    case QMetaType::QString:
        // The switch has already checked the type, so the QString is read in place instead of
        // being copied out through toString().
        appendText(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(value.constData());
        appendHead(out, 2, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        char text[19];
        const int length = writeDateTimeText(value.metaType().id() == QMetaType::QDate
                                                 ? midnight(value.toDate())
                                                 : *static_cast<const QDateTime *>(value.constData()),
                                             text);
        if (length == 0) {
            out.append(char(0xf6));
            return;
        }
        // A date is written as the tag head, then a text head with the length, then the 10 or 19
        // ASCII characters.
        appendHead(out, 6, kDateTimeTag);
        appendHead(out, 3, quint64(length));
        out.append(text, length);
        return;
    }
    default:
        // NotFetched is not one of the listed types, so it lands here and becomes undefined. Every
        // other unlisted type becomes null, as in encodeValue().
        if (isNotFetched(value))
            out.append(char(0xf7));
        else
            out.append(char(0xf6));
        return;
    }
}

// Containers down to the result's value map may hold placeholders.
constexpr int kSpliceDepth = 2;

bool holdsSplice(const QCborValue &value, int depth)
{
    // Only maps are searched. With depth 2 a placeholder is found at the top, as a map's value, or
    // as a value of a map held in a map, but never inside an array.
    if (isSplicedValue(value))
        return true;
    if (depth == 0 || !value.isMap())
        return false;
    const QCborMap map = value.toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (holdsSplice(it.value(), depth - 1))
            return true;
    }
    return false;
}

void appendSpliced(QByteArray &out, const QCborValue &value, int depth)
{
    if (isSplicedValue(value)) {
        // Only the byte string's contents are written, not the tag. The receiver therefore reads
        // the plain array of row arrays that splicedRows() built.
        out.append(value.taggedValue().toByteArray());
        return;
    }
    // Anything that holds no placeholder is serialised whole by Qt. Only maps on the path to a
    // placeholder are rewritten key by key, with a map head giving their size.
    if (depth == 0 || !value.isMap() || !holdsSplice(value, depth)) {
        out.append(value.toCbor());
        return;
    }
    const QCborMap map = value.toMap();
    appendHead(out, 5, quint64(map.size()));
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        out.append(it.key().toCbor());
        appendSpliced(out, it.value(), depth - 1);
    }
}

} // namespace

QCborValue splicedRows(const QList<Row> &rows)
{
    // With 1000 rows of 12 values the reservation below is 16 + 1000 * 12 * 10 = 120016 bytes. An
    // empty list reserves 16.
    QByteArray out;
    // About what a row of codes, numbers and dates takes, so the buffer seldom grows.
    out.reserve(16 + rows.size() * (rows.isEmpty() ? 0 : rows.first().size()) * 10);
    // The result is an outer array head with the row count, then each row's array head with its
    // width, then that row's values.
    appendHead(out, 4, quint64(rows.size()));
    for (const Row &row : rows) {
        appendHead(out, 4, quint64(row.size()));
        for (const QVariant &value : row)
            appendValue(out, value);
    }
    // The bytes are wrapped in a byte string under the local tag. cborWithSplices() writes them in
    // place of this placeholder, and decodeRows() reads them directly.
    return QCborValue(QCborTag(kSplicedTag), QCborValue(out));
}

QByteArray splicedRowsHead(qint64 length)
{
    QByteArray head;
    // These are the bytes that come before `length` content bytes in a splicedRows() placeholder's
    // own CBOR encoding: the tag head, then the byte-string head.
    appendHead(head, 6, kSplicedTag);
    appendHead(head, 2, quint64(length));
    return head;
}

namespace {

// Reads rows straight from their bytes, as decodeRows() would from the
// QCborValue, for the forms this program's server writes. Anything else (and
// any error) answers false, and the rows are read the slow way, which also
// gives the error its text.
class RowBytesReader {
public:
    RowBytesReader(const QByteArray &bytes, NotFetchedMarker marker)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()), m_marker(marker)
    {
    }

    bool read(QList<Row> &out, qsizetype width)
    {
        quint64 rows = 0;
        // Each row takes at least one byte, so a count larger than the buffer cannot be right.
        // Rejecting it also keeps reserve() from being asked for an absurd size.
        if (!head(4, &rows) || rows > quint64(m_size))
            return false;
        out.reserve(qsizetype(rows));
        for (quint64 r = 0; r < rows; ++r) {
            quint64 values = 0;
            // A width mismatch is left to the slow path, which reports it with its own message.
            if (!head(4, &values) || values > quint64(m_size - m_pos) || (width >= 0 && values != quint64(width)))
                return false;
            Row row;
            row.reserve(qsizetype(values));
            for (quint64 v = 0; v < values; ++v) {
                QVariant value;
                if (!readValue(value))
                    return false;
                row.append(std::move(value));
            }
            out.append(std::move(row));
        }
        // Bytes left over after the last row also send the rows to the slow path.
        return m_pos == m_size;
    }

private:
    // The argument of an item of the given major type with a known length.
    bool head(quint8 major, quint64 *argument)
    {
        // A mismatched major type returns false without consuming anything.
        if (m_pos >= m_size || m_data[m_pos] >> 5 != major)
            return false;
        return readArgument(argument);
    }
    bool readArgument(quint64 *argument)
    {
        const quint8 info = m_data[m_pos++] & 0x1f;
        if (info < 24) {
            *argument = info;
            return true;
        }
        // Info 28 to 31 are reserved values or indefinite lengths, which the slow path handles.
        // Info 24 to 27 take 1, 2, 4 or 8 argument bytes.
        if (info > 27)
            return false;
        const int bytes = 1 << (info - 24);
        if (m_size - m_pos < bytes)
            return false;
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | m_data[m_pos + i];
        m_pos += bytes;
        *argument = v;
        return true;
    }
    bool readText(QString &text)
    {
        quint64 length = 0;
        if (!head(3, &length) || length > quint64(m_size - m_pos))
            return false;
        // Empty text becomes a non-null empty QString, as decodeValue() gives it.
        text = length == 0 ? QStringLiteral("")
                           : QString::fromUtf8(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length));
        m_pos += qint64(length);
        return true;
    }
    bool readValue(QVariant &out)
    {
        if (m_pos >= m_size)
            return false;
        const quint8 initial = m_data[m_pos];
        switch (initial >> 5) {
        case 0:
        case 1: {
            quint64 n = 0;
            // For major type 1 the value is ~n, that is -1 - n. For example, byte 0x24 gives n =
            // 4, which reads as -5. An argument above qint64's maximum goes to the slow path.
            if (!readArgument(&n) || n > quint64(std::numeric_limits<qint64>::max()))
                return false;
            out = QVariant(initial >> 5 == 0 ? qint64(n) : qint64(~n));
            return true;
        }
        case 2: {
            quint64 length = 0;
            if (!head(2, &length) || length > quint64(m_size - m_pos))
                return false;
            out = QVariant(length == 0 ? QByteArray("")
                                       : QByteArray(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length)));
            m_pos += qint64(length);
            return true;
        }
        case 3: {
            QString text;
            if (!readText(text))
                return false;
            out = QVariant(std::move(text));
            return true;
        }
        case 6: {
            quint64 tag = 0;
            quint64 length = 0;
            // Only the date tag with text directly inside is read here. Any other tag, or a date
            // tag whose content is not text, sends the rows to the slow path.
            if (!readArgument(&tag) || tag != kDateTimeTag || !head(3, &length) || length > quint64(m_size - m_pos))
                return false;
            const auto date =
                parseWireDateTime(QByteArrayView(reinterpret_cast<const char *>(m_data + m_pos), qsizetype(length)));
            if (!date)
                return false;
            m_pos += qint64(length);
            out = QVariant(*date);
            return true;
        }
        case 7:
            return readSimple(initial, out);
        default:
            return false;
        }
    }
    bool readSimple(quint8 initial, QVariant &out)
    {
        // Consumes the initial byte. Only a 64-bit float reads any further bytes.
        ++m_pos;
        switch (initial) {
        case 0xf4:
        case 0xf5:
            out = QVariant(initial == 0xf5);
            return true;
        case 0xf6:
            out = QVariant();
            return true;
        case 0xf7:
            if (m_marker == NotFetchedMarker::Refused)
                return false;
            out = notFetched();
            return true;
        case 0xfb: {
            if (m_size - m_pos < 8)
                return false;
            quint64 bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | m_data[m_pos + i];
            m_pos += 8;
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            out = QVariant(value);
            return true;
        }
        default:
            return false; // half and single floats are read the slow way
        }
    }

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    NotFetchedMarker m_marker;
};

} // namespace

bool isSplicedValue(const QCborValue &value)
{
    return value.isTag() && value.tag() == QCborTag(kSplicedTag);
}

QByteArray cborWithSplices(const QCborValue &value)
{
    if (!holdsSplice(value, kSpliceDepth))
        return value.toCbor();
    QByteArray out;
    appendSpliced(out, value, kSpliceDepth);
    return out;
}

bool decodeRows(const QCborValue &value, QList<Row> &out, DecodeErrors &errors, qsizetype width,
                NotFetchedMarker marker)
{
    out.clear();
    if (isSplicedValue(value)) {
        // Rows kept as bytes by the frame reader: read straight from there,
        // or, when something there is not as expected, the slow way.
        const QByteArray bytes = value.taggedValue().toByteArray();
        // On false, `out` may hold rows read before the reader stopped, so it is cleared before
        // the bytes are parsed in full.
        if (RowBytesReader(bytes, marker).read(out, width))
            return true;
        out.clear();
        QCborParserError parseError;
        const QCborValue tree = QCborValue::fromCbor(bytes, &parseError);
        if (parseError.error != QCborError::NoError)
            return errors.fail(QStringLiteral("malformed rows: %1").arg(parseError.errorString()));
        // The parsed tree is decoded the ordinary way. That path reports the error with its text
        // and its path.
        return decodeRows(tree, out, errors, width, marker);
    }
    if (!value.isArray())
        return errors.fail(QStringLiteral("expected an array, found %1").arg(cborTypeName(value)));
    const QCborArray array = value.toArray();
    out.reserve(array.size());
    DecodeErrors quiet; // the row's index goes into the path only when it fails
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QCborValue element = array.at(i);
        Row row;
        if (!decodeRow(element, row, quiet, width, marker)) {
            DecodeErrors::Scope scope(errors, i);
            // The second pass records the detailed reason and the row's index, and a general
            // failure is added on top of it.
            decodeRow(element, row, errors, width, marker);
            return errors.fail(QStringLiteral("invalid element"));
        }
        out.append(std::move(row));
    }
    return true;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // A null equals only another null, whichever of the two null forms either side holds.
    if (isNullValue(a) || isNullValue(b))
        return isNullValue(a) && isNullValue(b);
    // Values of different types are never the same, even when they are equal in number. For
    // example, a qint64 1 and a double 1.0 differ.
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        // NaN is taken as equal to NaN, which == alone would deny. A row holding NaN therefore
        // compares the same as itself.
        return x == y || (std::isnan(x) && std::isnan(y));
    }
    return a == b;
}

bool sameRow(const Row &a, const Row &b)
{
    // Rows of different lengths differ. Otherwise the values are compared in order with
    // sameValue().
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameValue(a[i], b[i]))
            return false;
    }
    return true;
}

} // namespace qv::protocol
