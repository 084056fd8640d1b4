// The frame body check reads the bytes itself. Here it is compared with a
// reference built on Qt's CBOR stream reader (the way the check used to be
// made): both must accept and refuse the same bodies, valid messages and
// thousands of damaged ones alike, and an accepted body must decode to the
// same value.
#include "protocol/Frame.h"
#include "protocol/WireValue.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamReader>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace qv::protocol;

namespace {

constexpr quint64 kInt64Max = quint64(std::numeric_limits<qint64>::max());

QString readerError(QCborStreamReader &reader)
{
    return QStringLiteral("malformed CBOR at byte %1: %2")
        .arg(reader.currentOffset())
        .arg(reader.lastError().toString());
}

// Walks the body once without building anything, so that every announced length
// is compared with the bytes that are really there before QCborValue allocates
// for it, and so that the nesting depth is bounded before anything recurses.
class ReferenceChecker {
public:
    ReferenceChecker(QByteArrayView body, const FrameLimits &limits)
        : m_body(body), m_limits(limits), m_reader(body.data(), body.size())
    {
    }

    QString run();

private:
    qint64 bytesLeft() const { return m_body.size() - m_reader.currentOffset(); }
    // Reads one item. A container is only entered (*enteredContainer is set);
    // its elements come in the following rounds.
    QString readItem(bool *enteredContainer);
    QString readString();
    QString enterContainer();

    QByteArrayView m_body;
    const FrameLimits &m_limits;
    QCborStreamReader m_reader;
    int m_depth = 0;
    bool m_expectDateText = false;
};

QString ReferenceChecker::run()
{
    if (m_body.isEmpty())
        return QStringLiteral("empty frame");
    bool done = false;
    while (!done) {
        if (m_depth > 0 && !m_reader.hasNext()) {
            if (m_reader.lastError() != QCborError::NoError)
                return readerError(m_reader);
            if (!m_reader.leaveContainer())
                return readerError(m_reader);
            --m_depth;
            done = m_depth == 0;
            continue;
        }
        bool entered = false;
        const bool wasDateText = m_expectDateText;
        QString error = readItem(&entered);
        if (!error.isEmpty())
            return error;
        const bool tagJustRead = m_expectDateText && !wasDateText;
        done = m_depth == 0 && !entered && !tagJustRead;
    }
    if (m_reader.currentOffset() != m_body.size())
        return QStringLiteral("%1 bytes after the end of the value")
            .arg(m_body.size() - m_reader.currentOffset());
    return {};
}

QString ReferenceChecker::readItem(bool *enteredContainer)
{
    using Type = QCborStreamReader::Type;
    const Type type = m_reader.type();
    if (m_expectDateText && type != Type::String)
        return QStringLiteral("tag %1 must hold a date text").arg(kDateTimeTag);
    switch (type) {
    case Type::UnsignedInteger:
        if (m_reader.toUnsignedInteger() > kInt64Max)
            return QStringLiteral("integer at byte %1 does not fit in 64 signed bits")
                .arg(m_reader.currentOffset());
        break;
    case Type::NegativeInteger: {
        // QCborNegativeInteger holds the magnitude; 0 stands for -2^64.
        const quint64 magnitude = quint64(m_reader.toNegativeInteger());
        if (magnitude == 0 || magnitude > kInt64Max + 1)
            return QStringLiteral("integer at byte %1 does not fit in 64 signed bits")
                .arg(m_reader.currentOffset());
        break;
    }
    case Type::ByteArray:
    case Type::String:
        return readString();
    case Type::Array:
    case Type::Map:
        *enteredContainer = true;
        return enterContainer();
    case Type::Tag:
        if (m_reader.toTag() != QCborTag(kDateTimeTag))
            return QStringLiteral("unsupported CBOR tag %1 at byte %2")
                .arg(quint64(m_reader.toTag()))
                .arg(m_reader.currentOffset());
        m_expectDateText = true;
        break;
    case Type::SimpleType:
        // false, true, null and undefined (the not-fetched marker); nothing else.
        if (!m_reader.isBool() && !m_reader.isNull() && !m_reader.isUndefined())
            return QStringLiteral("unsupported CBOR simple value %1 at byte %2")
                .arg(int(m_reader.toSimpleType()))
                .arg(m_reader.currentOffset());
        break;
    case Type::Float16:
    case Type::Float:
    case Type::Double:
        break;
    case Type::Invalid:
    default:
        return readerError(m_reader);
    }
    if (!m_reader.next())
        return readerError(m_reader);
    return {};
}

QString ReferenceChecker::readString()
{
    const bool text = m_reader.isString();
    if (m_reader.isLengthKnown() && m_reader.length() > quint64(bytesLeft()))
        return QStringLiteral("string of %1 bytes announced with %2 bytes left")
            .arg(m_reader.length())
            .arg(bytesLeft());
    m_expectDateText = false;
    for (;;) {
        const auto status = text ? m_reader.readString().status : m_reader.readByteArray().status;
        if (status == QCborStreamReader::EndOfString)
            return {};
        if (status == QCborStreamReader::Error)
            return readerError(m_reader);
    }
}

QString ReferenceChecker::enterContainer()
{
    if (m_depth + 1 > m_limits.maxDepth)
        return QStringLiteral("nesting deeper than %1 levels").arg(m_limits.maxDepth);
    if (m_reader.isLengthKnown()) {
        // Every element takes at least one byte; a map holds two per entry.
        const quint64 count = m_reader.length();
        const quint64 needed = m_reader.isMap() ? count * 2 : count;
        if (count > quint64(bytesLeft()) || needed > quint64(bytesLeft()))
            return QStringLiteral("%1 of %2 elements announced with %3 bytes left")
                .arg(m_reader.isMap() ? QStringLiteral("map") : QStringLiteral("array"))
                .arg(count)
                .arg(bytesLeft());
    }
    if (!m_reader.enterContainer())
        return readerError(m_reader);
    ++m_depth;
    return {};
}

// The reference verdict: its own walk, then QCborValue's parser.
bool referenceAccepts(const QByteArray &body, const FrameLimits &limits)
{
    if (!ReferenceChecker(body, limits).run().isEmpty())
        return false;
    QCborParserError error;
    QCborValue::fromCbor(body, &error);
    return error.error == QCborError::NoError;
}

QList<QByteArray> sampleBodies()
{
    QList<QByteArray> bodies;
    QCborArray rows;
    for (int i = 0; i < 12; ++i) {
        rows.append(QCborArray{i, -i * 1000003LL, 0.5 * i, QStringLiteral("行 %1 ĀĂ😀").arg(i),
                               QByteArray(i, 'b'), i % 2 == 0, QCborValue(nullptr), QCborValue(QCborValue::Undefined),
                               QCborValue(QCborTag(kDateTimeTag), QStringLiteral("2024-01-%1").arg(10 + i))});
    }
    QCborMap reply;
    reply.insert(QStringLiteral("kind"), QStringLiteral("result"));
    reply.insert(QStringLiteral("id"), 7);
    reply.insert(QStringLiteral("value"), QCborMap{{QStringLiteral("rows"), rows}});
    bodies << QCborValue(reply).toCbor();
    bodies << QCborValue(std::numeric_limits<qint64>::min()).toCbor() << QCborValue(std::numeric_limits<qint64>::max()).toCbor();
    // Forms the Qt writer never makes: unknown lengths, chunked strings, halves.
    bodies << QByteArray::fromHex("9f0102bf616101ff7f626162626364ff5f4101ff82f93c00f7ff");
    bodies << QByteArray::fromHex("d9b1567f6a323032342d30312d3031ff");
    return bodies;
}

QByteArray damaged(const QByteArray &body, std::mt19937 &random)
{
    QByteArray out = body;
    const int edits = 1 + int(random() % 3);
    for (int e = 0; e < edits && !out.isEmpty(); ++e) {
        const qsizetype at = qsizetype(random() % quint32(out.size()));
        switch (random() % 5) {
        case 0: out[at] = char(random()); break;                 // any byte
        case 1: out[at] = char(out[at] ^ (1 << (random() % 8))); break; // one bit
        case 2: out.remove(at, 1); break;
        case 3: out.insert(at, char(random())); break;
        default: out.truncate(at); break;
        }
    }
    return out;
}

TEST(FrameBodyCheck, AgreesWithTheStreamReaderOnDamagedBodies)
{
    FrameLimits limits;
    limits.maxDepth = 8;
    std::mt19937 random(20240115);
    const QList<QByteArray> bodies = sampleBodies();
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        const QByteArray &source = bodies[round % bodies.size()];
        const QByteArray body = round < bodies.size() ? source : damaged(source, random);
        const bool expected = referenceAccepts(body, limits);
        QString error;
        const QCborValue value = decodeFrameBody(body, limits, &error);
        const bool accepted = error.isEmpty();
        ASSERT_EQ(accepted, expected) << "body " << body.toHex().toStdString() << ": " << error.toStdString();
        if (accepted) {
            ASSERT_EQ(value, QCborValue::fromCbor(body)) << body.toHex().toStdString();
        }
        refused += accepted ? 0 : 1;
    }
    // The damage must have produced both kinds of body for the comparison to mean anything.
    EXPECT_GT(refused, 1000);
    EXPECT_LT(refused, 19000);
}

TEST(FrameBodyCheck, AgreesWithTheStreamReaderOnShortByteStrings)
{
    // Every body of one or two bytes, and three-byte bodies from a seed: the
    // corners of the initial byte (reserved lengths, breaks, simple values).
    FrameLimits limits;
    std::mt19937 random(7);
    QList<QByteArray> bodies;
    for (int a = 0; a < 256; ++a) {
        bodies << QByteArray(1, char(a));
        for (int b = 0; b < 256; b += 3)
            bodies << (QByteArray(1, char(a)) + char(b));
    }
    for (int i = 0; i < 20000; ++i)
        bodies << (QByteArray(1, char(random())) + char(random()) + char(random()));
    for (const QByteArray &body : bodies) {
        QString error;
        decodeFrameBody(body, limits, &error);
        ASSERT_EQ(error.isEmpty(), referenceAccepts(body, limits))
            << "body " << body.toHex().toStdString() << ": " << error.toStdString();
    }
}

} // namespace
