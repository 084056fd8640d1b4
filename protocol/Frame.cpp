/*
 * Splits a byte stream into frames and builds them; each frame is a big-endian 32-bit body length
 * followed by one CBOR value. FrameReader::feed collects header and body bytes across calls and
 * queues complete bodies. next() decodes one queued body per call, and finish() reports a stream
 * that stopped inside a frame. Each body first passes BodyChecker, a single scan that bounds
 * lengths, nesting, tags and simple values, before QCborValue parses it. When rows are kept,
 * decodeResultFrameBody places a splicedRowsHead placeholder in front of a result's rows array. A
 * reader failure is sticky: fail() keeps the first message and drops buffered input.
 */
#include "protocol/Frame.h"

#include "protocol/WireValue.h"

#include <QVarLengthArray>

#include <algorithm>
#include <QtEndian>

#include <limits>

namespace qv::protocol {

namespace {

// The largest argument a major type 0 or 1 integer may carry and still fit in qint64.
constexpr quint64 kInt64Max = quint64(std::numeric_limits<qint64>::max());

// Walks the body once without building anything, so that every announced length
// is compared with the bytes that are really there before QCborValue allocates
// for it, and so that the nesting depth is bounded before anything recurses.
// It reads the bytes itself: a frame of 100 000 values is checked in a fraction
// of the time QCborValue then takes to build it.
class BodyChecker {
public:
    BodyChecker(QByteArrayView body, const FrameLimits &limits)
        : m_data(reinterpret_cast<const uchar *>(body.data())), m_size(body.size()), m_limits(limits)
    {
    }

    QString run();

private:
    // One open container. A definite container counts `remaining` down, and a map counts keys and
    // values separately. An indefinite container counts `seen` up until its break byte.
    struct Level {
        quint64 remaining = 0; // items still to come in a container of known length
        bool indefinite = false;
        bool map = false;
        quint64 seen = 0; // items read in an indefinite container
    };

    qint64 left() const { return m_size - m_pos; }
    QString malformed(qint64 at, const char *reason) const;
    // Reads the argument of the item whose first byte was at `at`; false when
    // the bytes run out or the additional information is reserved.
    bool readArgument(quint8 info, quint64 *value, qint64 at, QString *error);
    QString readIndefiniteString(quint8 major, qint64 at);
    QString checkUtf8(const uchar *text, quint64 length, qint64 at) const;
    QString pushContainer(bool map, bool indefinite, quint64 count, qint64 at);
    // One item of the current container is complete.
    void itemDone();

    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    const FrameLimits &m_limits;
    QVarLengthArray<Level, 16> m_stack;
    // Set once the outermost item is complete; run() then stops and requires that no bytes follow.
    bool m_topDone = false;
};

QString BodyChecker::malformed(qint64 at, const char *reason) const
{
    return QStringLiteral("malformed CBOR at byte %1: %2").arg(at).arg(QLatin1String(reason));
}

// info 0..23 is the value itself, and 24..27 select 1, 2, 4 or 8 following big-endian bytes (1 <<
// (info - 24)), so info 25 reads two bytes. 28..31 are refused here. m_pos moves past the argument
// bytes only on success.
bool BodyChecker::readArgument(quint8 info, quint64 *value, qint64 at, QString *error)
{
    if (info < 24) {
        *value = info;
        return true;
    }
    if (info > 27) {
        *error = malformed(at, "reserved additional information");
        return false;
    }
    const int bytes = 1 << (info - 24);
    if (left() < bytes) {
        *error = malformed(at, "unexpected end of data");
        return false;
    }
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | m_data[m_pos + i];
    m_pos += bytes;
    *value = v;
    return true;
}

// Validates UTF-8 without building a string. Each lead byte sets how many continuation bytes
// follow and the smallest code point that length may encode, so overlong forms, values above
// 0x10FFFF and surrogates 0xD800..0xDFFF are refused. For example, C0 80 decodes to 0, which is
// below the two-byte minimum 0x80, and fails. Errors point at the string item's first byte, not at
// the bad byte.
QString BodyChecker::checkUtf8(const uchar *text, quint64 length, qint64 at) const
{
    quint64 i = 0;
    while (i < length) {
        const uchar c = text[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((c & 0xe0) == 0xc0) {
            extra = 1;
            code = c & 0x1f;
            least = 0x80;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            code = c & 0x0f;
            least = 0x800;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            code = c & 0x07;
            least = 0x10000;
        } else {
            return malformed(at, "invalid UTF-8 text");
        }
        // The lead byte needs `extra` bytes after it. With 3 bytes left counting the lead (length
        // - i == 3), a four-byte form (extra 3) fails.
        if (length - i <= quint64(extra))
            return malformed(at, "invalid UTF-8 text");
        for (int k = 1; k <= extra; ++k) {
            const uchar next = text[i + k];
            if ((next & 0xc0) != 0x80)
                return malformed(at, "invalid UTF-8 text");
            code = (code << 6) | (next & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return malformed(at, "invalid UTF-8 text");
        i += quint64(extra) + 1;
    }
    return {};
}

// Each chunk must be a definite-length string of the same major type, so a nested unknown length
// is refused. The 0xff break ends the string, and each text chunk is checked as UTF-8 on its own.
QString BodyChecker::readIndefiniteString(quint8 major, qint64 at)
{
    for (;;) {
        if (left() < 1)
            return malformed(at, "unexpected end of data");
        const qint64 chunkAt = m_pos;
        const quint8 initial = m_data[m_pos++];
        if (initial == 0xff)
            return {};
        if (initial >> 5 != major || (initial & 0x1f) == 31)
            return malformed(chunkAt, "invalid chunk in a string of unknown length");
        quint64 length = 0;
        QString error;
        if (!readArgument(initial & 0x1f, &length, chunkAt, &error))
            return error;
        // Compared before advancing, so m_pos never passes the end of the body.
        if (length > quint64(left()))
            return QStringLiteral("string of %1 bytes announced with %2 bytes left").arg(length).arg(left());
        if (major == 3) {
            error = checkUtf8(m_data + m_pos, length, chunkAt);
            if (!error.isEmpty())
                return error;
        }
        m_pos += qint64(length);
    }
}

QString BodyChecker::pushContainer(bool map, bool indefinite, quint64 count, qint64 at)
{
    // Depth counts open containers: a maxDepth of 1 allows one container but nothing nested inside
    // it.
    if (m_stack.size() + 1 > m_limits.maxDepth)
        return QStringLiteral("nesting deeper than %1 levels").arg(m_limits.maxDepth);
    Level level;
    level.map = map;
    level.indefinite = indefinite;
    if (!indefinite) {
        // Every element takes at least one byte; a map holds two per entry.
        const quint64 bytes = quint64(m_size - at);
        // Testing count > bytes first keeps count * 2 from overflowing, since bytes is at most the
        // body size. An array that announces 1000 elements with 10 bytes left is refused here,
        // before QCborValue reserves room for it.
        if (count > bytes || (map && count * 2 > bytes))
            return QStringLiteral("%1 of %2 elements announced with %3 bytes left")
                .arg(map ? QStringLiteral("map") : QStringLiteral("array"))
                .arg(count)
                .arg(bytes);
        level.remaining = map ? count * 2 : count;
    }
    m_stack.append(level);
    return {};
}

// Finishing the last element of a definite container also finishes that container as an item of
// its parent. The loop climbs until it reaches a container with elements still due, an indefinite
// container, or the top.
void BodyChecker::itemDone()
{
    for (;;) {
        if (m_stack.isEmpty()) {
            m_topDone = true;
            return;
        }
        Level &level = m_stack.last();
        if (level.indefinite) {
            ++level.seen;
            return;
        }
        if (--level.remaining > 0)
            return;
        // The container is complete, which completes an item of its parent.
        m_stack.removeLast();
    }
}

QString BodyChecker::run()
{
    if (m_size == 0)
        return QStringLiteral("empty frame");
    // Set after the date-time tag, and cleared once a text string has been read.
    bool expectDateText = false;
    while (!m_topDone) {
        if (left() < 1)
            return malformed(m_pos, "unexpected end of data");
        const qint64 at = m_pos;
        const quint8 initial = m_data[m_pos++];
        const quint8 major = initial >> 5;
        const quint8 info = initial & 0x1f;
        // Checked before anything else, so a tag followed by a break, another tag or any other
        // non-text item is refused.
        if (expectDateText && major != 3)
            return QStringLiteral("tag %1 must hold a date text").arg(kDateTimeTag);
        if (info == 31) {
            switch (major) {
            case 2:
            case 3: {
                const QString error = readIndefiniteString(major, at);
                if (!error.isEmpty())
                    return error;
                expectDateText = false;
                itemDone();
                continue;
            }
            case 4:
            case 5: {
                const QString error = pushContainer(major == 5, true, 0, at);
                if (!error.isEmpty())
                    return error;
                continue;
            }
            case 7: {
                // The end of a container of unknown length.
                if (m_stack.isEmpty() || !m_stack.last().indefinite)
                    return malformed(at, "unexpected break");
                // An odd count means a key was read without its value.
                if (m_stack.last().map && m_stack.last().seen % 2 != 0)
                    return malformed(at, "map entry without a value");
                m_stack.removeLast();
                itemDone();
                continue;
            }
            default:
                return malformed(at, "unknown length where none is allowed");
            }
        }
        quint64 argument = 0;
        QString error;
        if (!readArgument(info, &argument, at, &error))
            return error;
        switch (major) {
        case 0:
        case 1:
            // A negative integer is -1 - argument: both fit when the argument does.
            if (argument > kInt64Max)
                return QStringLiteral("integer at byte %1 does not fit in 64 signed bits").arg(at);
            itemDone();
            break;
        case 2:
        case 3:
            // The first test catches a length larger than everything from the item's first byte.
            // The second catches one that fits in that span but not after the argument bytes.
            if (argument > quint64(m_size - at))
                return QStringLiteral("string of %1 bytes announced with %2 bytes left").arg(argument).arg(m_size - at);
            if (argument > quint64(left()))
                return malformed(at, "unexpected end of data");
            if (major == 3) {
                error = checkUtf8(m_data + m_pos, argument, at);
                if (!error.isEmpty())
                    return error;
            }
            m_pos += qint64(argument);
            expectDateText = false;
            itemDone();
            break;
        case 4:
        case 5:
            error = pushContainer(major == 5, false, argument, at);
            if (!error.isEmpty())
                return error;
            // An empty definite container has no elements to trigger itemDone, so it is closed at
            // once.
            if (argument == 0) {
                m_stack.removeLast();
                itemDone();
            }
            break;
        case 6:
            if (argument != kDateTimeTag)
                return QStringLiteral("unsupported CBOR tag %1 at byte %2").arg(argument).arg(at);
            // The tag itself does not complete an item; the date text that follows it does.
            expectDateText = true;
            break;
        default:
            // false, true, null, undefined (the not-fetched marker) and floats.
            if ((info >= 20 && info <= 23) || (info >= 25 && info <= 27)) {
                itemDone();
                break;
            }
            return QStringLiteral("unsupported CBOR simple value %1 at byte %2").arg(argument).arg(at);
        }
    }
    // Bytes after the single top-level value are refused, so a body holds exactly one item.
    if (m_pos != m_size)
        return QStringLiteral("%1 bytes after the end of the value").arg(m_size - m_pos);
    return {};
}

} // namespace

// Serializes through cborWithSplices. A body larger than maxFrameSize, or larger than a 32-bit
// length can state, is refused: the function returns an empty array and sets *error when a pointer
// is given.
QByteArray encodeFrame(const QCborValue &value, const FrameLimits &limits, QString *error)
{
    const QByteArray body = cborWithSplices(value);
    if (body.size() > limits.maxFrameSize || quint64(body.size()) > 0xFFFFFFFFu) {
        if (error)
            *error = QStringLiteral("frame of %1 bytes is over the limit of %2 bytes")
                         .arg(body.size())
                         .arg(limits.maxFrameSize);
        return {};
    }
    // The header comes first and is filled by qToBigEndian; the body follows unchanged.
    QByteArray frame(kFrameHeaderSize, Qt::Uninitialized);
    qToBigEndian(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

namespace {

// Walks a body that has passed the check; positions are byte offsets.
class CheckedCbor {
public:
    // Holds no size. Every read assumes BodyChecker has accepted the body, which keeps offsets in
    // bounds and bounds the recursion depth of skip() by maxDepth.
    explicit CheckedCbor(QByteArrayView body) : m_data(reinterpret_cast<const uchar *>(body.data())) {}

    quint8 major(qint64 at) const { return m_data[at] >> 5; }
    bool unknownLength(qint64 at) const { return (m_data[at] & 0x1f) == 31; }
    // The argument of the item at `at`, and where its content starts.
    quint64 argument(qint64 at, qint64 *content) const
    {
        const quint8 info = m_data[at] & 0x1f;
        if (info < 24) {
            *content = at + 1;
            return info;
        }
        const int bytes = 1 << (info - 24);
        quint64 v = 0;
        for (int i = 1; i <= bytes; ++i)
            v = (v << 8) | m_data[at + i];
        *content = at + 1 + bytes;
        return v;
    }
    // Where the item at `at` ends.
    qint64 skip(qint64 at) const
    {
        // A definite string ends after its bytes, a container after each element (two per map
        // entry), a tag after its content, and any other item after its argument. An unknown
        // length is walked item by item up to its break byte.
        const quint8 type = major(at);
        if (unknownLength(at)) {
            qint64 pos = at + 1;
            while (m_data[pos] != 0xff)
                pos = skip(pos);
            return pos + 1;
        }
        qint64 content = 0;
        const quint64 n = argument(at, &content);
        switch (type) {
        case 2:
        case 3:
            return content + qint64(n);
        case 4:
        case 5: {
            qint64 pos = content;
            for (quint64 i = 0; i < (type == 5 ? n * 2 : n); ++i)
                pos = skip(pos);
            return pos;
        }
        case 6:
            return skip(content);
        default:
            return content;
        }
    }
    // Whether the item at `at` is the text `text`.
    bool isText(qint64 at, QLatin1StringView text) const
    {
        // Only a definite-length text can match; its bytes are compared with the Latin-1 key.
        if (major(at) != 3 || unknownLength(at))
            return false;
        qint64 content = 0;
        const quint64 n = argument(at, &content);
        return n == quint64(text.size()) && std::equal(text.begin(), text.end(), m_data + content);
    }
    // The value of `key` in the map at `at` (of known length); -1 when none.
    qint64 valueOf(qint64 at, QLatin1StringView key) const
    {
        // Walks the entries of a definite-length map, skipping each key to find where its value
        // starts. The first matching key wins, and the function returns that value's offset.
        if (major(at) != 5 || unknownLength(at))
            return -1;
        qint64 pos = 0;
        const quint64 entries = argument(at, &pos);
        for (quint64 i = 0; i < entries; ++i) {
            const qint64 value = skip(pos);
            if (isText(pos, key))
                return value;
            pos = skip(value);
        }
        return -1;
    }

private:
    const uchar *m_data;
};

// The body with the rows of a result's value replaced by a placeholder that
// holds their bytes; empty when the body is not such a result.
QByteArray withResultRowsAsBytes(QByteArrayView body)
{
    const CheckedCbor cbor(body);
    // Only a top-level map with kind "result" and a value map that holds a rows array is
    // rewritten. Anything else returns empty, and the caller then decodes the body as usual.
    const qint64 kind = cbor.valueOf(0, QLatin1StringView("kind"));
    if (kind < 0 || !cbor.isText(kind, QLatin1StringView("result")))
        return {};
    const qint64 value = cbor.valueOf(0, QLatin1StringView("value"));
    const qint64 rows = value < 0 ? -1 : cbor.valueOf(value, QLatin1StringView("rows"));
    if (rows < 0 || cbor.major(rows) != 4)
        return {};
    // The placeholder head is built from the rows' byte length (end - rows) and goes in front of
    // the untouched rows bytes, so every other byte keeps its place. For rows running from offset
    // 40 to offset 940, it is built from 900.
    const qint64 end = cbor.skip(rows);
    const QByteArray head = splicedRowsHead(end - rows);
    QByteArray out;
    out.reserve(body.size() + head.size());
    out.append(body.first(rows)).append(head).append(body.sliced(rows));
    return out;
}

} // namespace

QCborValue decodeResultFrameBody(QByteArrayView body, const FrameLimits &limits, QString *error)
{
    // The body is checked before it is rewritten, so CheckedCbor only walks bytes that passed the
    // check.
    QString problem = BodyChecker(body, limits).run();
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return QCborValue(QCborValue::Invalid);
    }
    const QByteArray lifted = withResultRowsAsBytes(body);
    // Not a result with a rows array, so the body is decoded like any other frame.
    if (lifted.isEmpty())
        return decodeFrameBody(body, limits, error);
    QCborParserError parseError;
    QCborValue value = QCborValue::fromCbor(lifted, &parseError);
    if (parseError.error != QCborError::NoError) {
        if (error)
            *error = QStringLiteral("malformed CBOR: %1").arg(parseError.errorString());
        return QCborValue(QCborValue::Invalid);
    }
    return value;
}

QCborValue decodeFrameBody(QByteArrayView body, const FrameLimits &limits, QString *error)
{
    QString problem = BodyChecker(body, limits).run();
    QCborValue value;
    if (problem.isEmpty()) {
        QCborParserError parseError;
        // fromRawData wraps the view's bytes without copying. The value is parsed before the
        // function returns, while the view is still valid.
        value = QCborValue::fromCbor(QByteArray::fromRawData(body.data(), body.size()), &parseError);
        if (parseError.error != QCborError::NoError)
            problem = QStringLiteral("malformed CBOR: %1").arg(parseError.errorString());
    }
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return QCborValue(QCborValue::Invalid);
    }
    return value;
}

FrameReader::FrameReader(FrameLimits limits)
    : m_limits(limits)
{
    // A buffer smaller than one frame could never hold a frame that the size limit allows, so
    // maxBuffered is raised to maxFrameSize when it is lower.
    m_limits.maxBuffered = std::max(m_limits.maxBuffered, m_limits.maxFrameSize);
}

// Keeps only the first error and drops queued frames, the partial body and the buffered count. The
// false return lets callers write `return fail(...)`. From then on, feed, next and finish return
// at once.
bool FrameReader::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    m_complete.clear();
    m_body = QByteArray();
    m_buffered = 0;
    return false;
}

bool FrameReader::feed(QByteArrayView bytes)
{
    if (hasError())
        return false;
    // Each step takes only what the current header or body still needs, so one call can complete
    // several frames and hand the remaining bytes to the next header.
    while (!bytes.isEmpty()) {
        const qsizetype used =
            m_state == State::Header ? takeHeaderBytes(bytes) : takeBodyBytes(bytes);
        if (used < 0)
            return false;
        bytes = bytes.sliced(used);
    }
    return true;
}

qsizetype FrameReader::takeHeaderBytes(QByteArrayView bytes)
{
    // A header may arrive split over several feeds; m_headerFill records how much of it has come.
    const qsizetype count = std::min<qsizetype>(kFrameHeaderSize - m_headerFill, bytes.size());
    std::copy_n(bytes.data(), count, m_header + m_headerFill);
    m_headerFill += int(count);
    if (m_headerFill < kFrameHeaderSize)
        return count;

    const quint32 length = qFromBigEndian<quint32>(m_header);
    // Reset before the checks, so the next frame starts a fresh header.
    m_headerFill = 0;
    if (length == 0) {
        fail(QStringLiteral("empty frame"));
        return -1;
    }
    // The first frame may have a tighter limit (m_firstFrameLimit, when positive), and m_frameCap,
    // when positive, caps every frame. With a first-frame limit of 4096, a first header that
    // announces 10000 bytes fails as "first frame of 10000 bytes is over the limit of 4096 bytes".
    qint64 limit = m_framesStarted == 0 && m_firstFrameLimit > 0
                       ? std::min(m_firstFrameLimit, m_limits.maxFrameSize)
                       : m_limits.maxFrameSize;
    if (m_frameCap > 0)
        limit = std::min(limit, m_frameCap);
    // Counted before the message is built, so a count of 1 marks the first frame.
    ++m_framesStarted;
    if (qint64(length) > limit) {
        fail(QStringLiteral("%1 of %2 bytes is over the limit of %3 bytes")
                 .arg(m_framesStarted == 1 && limit < m_limits.maxFrameSize ? QStringLiteral("first frame")
                                                                             : QStringLiteral("frame"))
                 .arg(length)
                 .arg(limit));
        return -1;
    }
    m_bodyLength = length;
    m_body = QByteArray();
    m_state = State::Body;
    return count;
}

qsizetype FrameReader::takeBodyBytes(QByteArrayView bytes)
{
    // Takes no more than this frame still lacks, so any bytes after it go to the next header.
    const qsizetype count = std::min<qsizetype>(m_bodyLength - m_body.size(), bytes.size());
    // m_buffered counts the partial body plus the queued complete bodies, and next() subtracts a
    // body when it takes it. Input fed faster than frames are read therefore reaches maxBuffered.
    if (m_buffered + count > m_limits.maxBuffered) {
        fail(QStringLiteral("more than %1 bytes of input waiting").arg(m_limits.maxBuffered));
        return -1;
    }
    m_body.append(bytes.first(count));
    m_buffered += count;
    if (m_body.size() == m_bodyLength) {
        m_complete.append(m_body);
        m_body = QByteArray();
        m_state = State::Header;
    }
    return count;
}

FrameReader::Status FrameReader::next(QCborValue *value)
{
    if (hasError())
        return Status::Error;
    if (m_complete.isEmpty())
        return Status::NeedMore;
    // Bodies are decoded in arrival order, one per call.
    const QByteArray body = m_complete.takeFirst();
    m_buffered -= body.size();
    QString problem;
    // m_keepRows selects the path that keeps a result's rows as spliced bytes.
    QCborValue decoded =
        m_keepRows ? decodeResultFrameBody(body, m_limits, &problem) : decodeFrameBody(body, m_limits, &problem);
    if (!problem.isEmpty()) {
        // A bad body fails the whole reader and discards any frames queued behind it.
        fail(problem);
        return Status::Error;
    }
    *value = std::move(decoded);
    return Status::Frame;
}

bool FrameReader::finish()
{
    if (hasError())
        return false;
    // Complete frames still queued are not an error here and can still be taken with next(). Only
    // a stream that stops inside a body or a header fails.
    if (m_state == State::Body)
        return fail(QStringLiteral("the stream ended inside a frame: %1 of %2 bytes received")
                        .arg(m_body.size())
                        .arg(m_bodyLength));
    if (m_headerFill > 0)
        return fail(QStringLiteral("the stream ended inside a frame header: %1 of %2 bytes received")
                        .arg(m_headerFill)
                        .arg(kFrameHeaderSize));
    return true;
}

} // namespace qv::protocol
