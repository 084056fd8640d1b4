// Rows written straight to bytes for the server's replies: the frame must be
// byte for byte the one the value tree gives, for every kind of value, and
// read back as the same rows.
#include "protocol/DatasetOperations.h"
#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/WireValue.h"

#include <QCborMap>
#include <QDateTime>
#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv::protocol;

namespace {

QList<Row> everyKind()
{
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

TEST(SplicedRows, FrameIsTheSameBytesAsTheValueTree)
{
    const QList<Row> rows = everyKind();
    FetchReply reply;
    reply.rows = rows;
    reply.endOfData = true;
    const QByteArray tree = encodeMessageFrame(Result::success(9, toCbor(reply)));
    const QByteArray spliced = encodeMessageFrame(Result::success(9, toSplicedCbor(reply)));
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(spliced.toHex().toStdString(), tree.toHex().toStdString());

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
        ASSERT_TRUE(decodeRow(encodeRow(reply.rows[r]), expected, errors, -1, NotFetchedMarker::Allowed));
        EXPECT_TRUE(sameRow(decoded->rows[r], expected)) << "row " << r;
    }
}

TEST(SplicedRows, PlaceholderNeverLeavesInAFrame)
{
    // Wherever the encoder does not look for it, a placeholder is a tag no
    // peer accepts, so the frame is refused rather than read wrongly.
    FetchReply reply;
    reply.rows = {{1, 2}};
    QCborMap deep;
    deep.insert(QStringLiteral("inner"), QCborMap{{QStringLiteral("value"), toSplicedCbor(reply)}});
    const QByteArray frame = encodeFrame(QCborMap{{QStringLiteral("outer"), deep}});
    FrameReader reader;
    ASSERT_TRUE(reader.feed(frame));
    QCborValue value;
    EXPECT_EQ(reader.next(&value), FrameReader::Status::Error);
    EXPECT_TRUE(reader.error().contains(QStringLiteral("unsupported CBOR tag"))) << reader.error().toStdString();
}

} // namespace
