// Rows written straight to bytes for the server's replies: the frame must be
// byte for byte the one the value tree gives, for every kind of value, and
// read back as the same rows.
#include "protocol/DatasetOperations.h"
#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/WireValue.h"

#include <QCborArray>
#include <QCborMap>
#include <QDateTime>
#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv::protocol;

namespace {

// Rows with each kind of value the wire can carry. Integers, negatives and string or byte lengths
// sit on both sides of the points where CBOR needs a longer head (24, 256, 65536, 2^32). There are
// quint64 values at and just past the qint64 maximum, short, uchar and float variants, signed
// zero, infinity and NaN. Dates run from year 1 to 9999, plus an invalid one and year 10000, and
// there is one empty row.
QList<Row> everyKind()
{
    // A leap day with seconds; the next two date-times differ only by 500 milliseconds, so whole
    // seconds and fractions are both encoded.
    const QDateTime noon(QDate(2024, 2, 29), QTime(12, 30, 5));
    return {
        {QVariant(), QVariant(QString()), notFetched(), true, false},
        {0, 23, 24, 255, 256, 65535, 65536, qint64(4294967295LL), qint64(4294967296LL)},
        {-1, -24, -25, -256, -257, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()},
        {QVariant::fromValue(quint64(std::numeric_limits<qint64>::max())),
         QVariant::fromValue(quint64(std::numeric_limits<qint64>::max()) + 1), QVariant::fromValue(short(-7)),
         QVariant::fromValue(uchar(200)), QVariant::fromValue(2.5f)},
        {0.0, -0.0, 1.0 / 3.0, 1e300, std::numeric_limits<double>::infinity(), std::nan("")},
        {QStringLiteral(""), QStringLiteral("a"), QStringLiteral("仓库 A \"引号\" ' 😀"), QString(24, u'x'),
         QString(300, u'y'), QString(70000, u'z')},
        {QByteArray(""), QByteArray("\0\1\2", 3), QByteArray(300, '\xff')},
        {noon, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 500)),
         QDate(1, 1, 1), QDate(9999, 12, 31), QDateTime(), QDate(10000, 1, 1)},
        {QVariant::fromValue(QPoint(1, 2))}, // not a wire value: null
        {},
    };
}

// The same reply is encoded once from the value tree (toCbor) and once with the rows spliced in as
// bytes (toSplicedCbor). The hex strings are compared so that a failure prints both frames
// readably.
TEST(SplicedRows, FrameIsTheSameBytesAsTheValueTree)
{
    const QList<Row> rows = everyKind();
    FetchReply reply;
    reply.rows = rows;
    reply.endOfData = true;
    const QByteArray tree = encodeMessageFrame(Result::success(9, toCbor(reply)));
    const QByteArray spliced = encodeMessageFrame(Result::success(9, toSplicedCbor(reply)));
    // Without this, two empty frames would pass the comparison.
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(spliced.toHex().toStdString(), tree.toHex().toStdString());

    // An open reply carries a cursor and a field list besides its rows, so splicing is checked
    // where the rows sit among other keys.
    OpenReply open;
    open.cursor = 4;
    FieldInfo field;
    field.name = QStringLiteral("A");
    field.type = FieldType::Text;
    open.fields.append(field);
    open.rows = {{1}, {QStringLiteral("二")}};
    EXPECT_EQ(encodeMessageFrame(Result::success(3, toSplicedCbor(open))),
              encodeMessageFrame(Result::success(3, toCbor(open))));
}

TEST(SplicedRows, ReadBackAsTheRowsThatWereSent)
{
    FetchReply reply;
    reply.rows = everyKind();
    FrameReader reader;
    // keepResultRowsAsBytes is not set here, so the spliced frame is parsed into an ordinary value
    // tree and decoded like any reply.
    ASSERT_TRUE(reader.feed(encodeMessageFrame(Result::success(1, toSplicedCbor(reply)))));
    QCborValue value;
    ASSERT_EQ(reader.next(&value), FrameReader::Status::Frame) << reader.error().toStdString();
    QString error;
    const auto message = decodeMessage(value, &error);
    ASSERT_TRUE(message) << error.toStdString();
    const auto decoded = decode<FetchReply>(std::get<Result>(*message).value, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    ASSERT_EQ(decoded->rows.size(), reply.rows.size());
    for (qsizetype r = 0; r < reply.rows.size(); ++r) {
        Row expected;
        DecodeErrors errors;
        // The expected row is the sent row after a round trip through encodeRow and decodeRow.
        // Kinds the wire changes, such as the QPoint, are then compared in the form the value tree
        // gives them.
        ASSERT_TRUE(decodeRow(encodeRow(reply.rows[r]), expected, errors, -1, NotFetchedMarker::Allowed));
        EXPECT_TRUE(sameRow(decoded->rows[r], expected)) << "row " << r;
    }
}

// A result frame whose value is {rows: <rows>, endOfData: true}, the rows
// given as raw CBOR so that forms this server never writes can be tried.
QByteArray fetchResultBody(const QByteArray &rows)
{
    // Encodes a Latin-1 key or word as a CBOR text string.
    const auto text = [](const char *t) { return QCborValue(QString::fromLatin1(t)).toCbor(); };
    // The keys are joined by hand in a fixed order, so the rows bytes go into the frame exactly as
    // given, unchecked by any encoder.
    return QByteArray::fromHex("a4") + text("kind") + text("result") + text("id") + QCborValue(1).toCbor() + text("ok")
           + QCborValue(true).toCbor() + text("value") + QByteArray::fromHex("a2") + text("rows") + rows
           + text("endOfData") + QCborValue(true).toCbor();
}

// Either a decoded reply or the error that stopped decoding; reply is empty on failure.
struct Decoded {
    std::optional<FetchReply> reply;
    QString error;
};

// Wraps body in a hand-written frame header and feeds it to a fresh reader, with rows kept as
// bytes or not. The error comes from the reader when the frame is refused, and from the message or
// reply decoder otherwise.
Decoded decodeFetch(const QByteArray &body, bool keepRowsAsBytes)
{
    FrameReader reader;
    reader.keepResultRowsAsBytes(keepRowsAsBytes);
    Decoded out;
    // The header is a zero byte followed by the body length in three bytes, most significant
    // first: a 300-byte body gets 00 00 01 2C.
    if (!reader.feed(QByteArray(1, '\0') + char(body.size() >> 16) + char(body.size() >> 8) + char(body.size()) + body))
        return {std::nullopt, reader.error()};
    QCborValue value;
    if (reader.next(&value) != FrameReader::Status::Frame)
        return {std::nullopt, reader.error()};
    const auto message = decodeMessage(value, &out.error);
    if (message)
        out.reply = decode<FetchReply>(std::get<Result>(*message).value, &out.error);
    return out;
}

TEST(SplicedRows, RowsKeptAsBytesReadAsTheValueTreeDoes)
{
    FetchReply every;
    every.rows = everyKind();
    every.endOfData = true;
    // The value-tree encoding of every kind, used here as raw rows bytes.
    const QByteArray everyRows = QCborValue(encodeRows(every.rows)).toCbor();
    const struct {
        const char *name;
        QByteArray rows;
    } cases[] = {
        {"everyKind", everyRows},
        {"noRows", QByteArray::fromHex("80")},
        {"halfAndSingleFloats", QByteArray::fromHex("8182f93c00fa3fc00000")},
        {"unknownLengths", QByteArray::fromHex("9f9f0102ff820304ff")},
        {"chunkedText", QByteArray::fromHex("81817f6161626263ff")},
        {"longInteger", QByteArray::fromHex("81811b00000000000000ff")},
        {"badDate", QByteArray::fromHex("8181d9b1566a323032342d31332d3031")},
        {"dateNotText", QByteArray::fromHex("8181d9b156187b")},
        {"rowNotArray", QByteArray::fromHex("8101")},
        {"notFetched", QByteArray::fromHex("8182f701")},
        {"mapInARow", QByteArray::fromHex("8181a0")},
    };
    // Each case is read both ways: both must fail with the same text, or both must succeed with
    // the same rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body = fetchResultBody(c.rows);
        const Decoded tree = decodeFetch(body, false);
        const Decoded bytes = decodeFetch(body, true);
        ASSERT_EQ(bool(bytes.reply), bool(tree.reply)) << bytes.error.toStdString() << " / " << tree.error.toStdString();
        if (!tree.reply) {
            EXPECT_EQ(bytes.error, tree.error);
            continue;
        }
        ASSERT_EQ(bytes.reply->rows.size(), tree.reply->rows.size());
        for (qsizetype r = 0; r < tree.reply->rows.size(); ++r)
            EXPECT_TRUE(sameRow(bytes.reply->rows[r], tree.reply->rows[r])) << "row " << r;
    }
    // The server's own frame, through a client's reader.
    const QByteArray serverFrame = encodeMessageFrame(Result::success(1, toSplicedCbor(every)));
    // The server's header is cut off because decodeFetch writes its own; only the row count is
    // checked here.
    const Decoded spliced = decodeFetch(serverFrame.mid(kFrameHeaderSize), true);
    ASSERT_TRUE(spliced.reply) << spliced.error.toStdString();
    EXPECT_EQ(spliced.reply->rows.size(), every.rows.size());
}

TEST(SplicedRows, OnlyTheRowsOfAResultAreKeptAsBytes)
{
    // A call's arguments and other messages come out of the reader as before.
    FrameReader reader;
    reader.keepResultRowsAsBytes(true);
    // A call, not a result, whose value has a rows key; with rows kept as bytes it must still come
    // back as the same map.
    const QCborMap call{{QStringLiteral("kind"), QStringLiteral("call")},
                        {QStringLiteral("value"), QCborMap{{QStringLiteral("rows"), QCborArray{QCborArray{1}}}}}};
    ASSERT_TRUE(reader.feed(encodeFrame(call)));
    QCborValue value;
    ASSERT_EQ(reader.next(&value), FrameReader::Status::Frame);
    EXPECT_EQ(value, QCborValue(call));
}

TEST(SplicedRows, PlaceholderNeverLeavesInAFrame)
{
    // Wherever the encoder does not look for it, a placeholder is a tag no
    // peer accepts, so the frame is refused rather than read wrongly.
    FetchReply reply;
    reply.rows = {{1, 2}};
    QCborMap deep;
    // Nested two maps down and framed with plain encodeFrame; the reader must report an error
    // whose text names an unsupported CBOR tag.
    deep.insert(QStringLiteral("inner"), QCborMap{{QStringLiteral("value"), toSplicedCbor(reply)}});
    const QByteArray frame = encodeFrame(QCborMap{{QStringLiteral("outer"), deep}});
    FrameReader reader;
    ASSERT_TRUE(reader.feed(frame));
    QCborValue value;
    EXPECT_EQ(reader.next(&value), FrameReader::Status::Error);
    EXPECT_TRUE(reader.error().contains(QStringLiteral("unsupported CBOR tag"))) << reader.error().toStdString();
}

} // namespace
