// The frame reader under friendly and hostile input: frames split anywhere,
// lengths checked when they are read, malformed CBOR refused, and no byte
// sequence that crashes it or makes it hold more than its limit.
#include "protocol/Frame.h"
#include "protocol/Messages.h"
#include "protocol/WireValue.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

#include <random>

using namespace qv::protocol;

namespace {

// Builds the four-byte length prefix of a frame, most significant byte first: 1001 (0x3E9) gives
// the bytes 00 00 03 E9. It can announce any length, including one the body does not match or one
// over a limit.
QByteArray header(quint32 length)
{
    QByteArray out(4, '\0');
    out[0] = char(length >> 24);
    out[1] = char(length >> 16);
    out[2] = char(length >> 8);
    out[3] = char(length);
    return out;
}

// Puts a body behind its true length without going through encodeFrame, so bodies that encodeFrame
// would never produce (empty, malformed, over a limit) can reach the reader.
QByteArray rawFrame(const QByteArray &body)
{
    return header(quint32(body.size())) + body;
}

QList<QCborValue> sampleValues()
{
    QCborMap map;
    map.insert(QStringLiteral("kind"), QStringLiteral("result"));
    map.insert(QStringLiteral("text"), QStringLiteral("仓库 A"));
    QCborArray rows;
    // Three hundred rows make this frame far longer than the largest random piece of 700 bytes, so
    // it is split over many feeds; i % 7 gives byte strings of 0 to 6 bytes, the empty one
    // included.
    for (int i = 0; i < 300; ++i)
        rows.append(encodeRow({i, QStringLiteral("货品%1").arg(i), QByteArray(i % 7, 'x'), 1.5 * i}));
    map.insert(QStringLiteral("rows"), rows);
    // Next to the large map sit a small integer, an empty text, an empty array and a date. The
    // date is the current time, so its bytes change from run to run while the comparison stays
    // exact.
    return {QCborValue(1), map, QCborValue(QStringLiteral("")), QCborArray{}, encodeValue(QDateTime::currentDateTime())};
}

// Feeds `stream` in pieces chosen by nextSize and collects every frame.
QList<QCborValue> readAll(const QByteArray &stream, const std::function<qsizetype()> &nextSize,
                          FrameReader &reader)
{
    QList<QCborValue> out;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        // The minimum trims the last piece to what is left, so a chunker that returns 1 << 30
        // sends the whole stream in one feed.
        const qsizetype n = std::min(nextSize(), stream.size() - pos);
        EXPECT_TRUE(reader.feed(QByteArrayView(stream).sliced(pos, n))) << reader.error().toStdString();
        pos += n;
        QCborValue value;
        // Complete frames are drained after every piece, so only an incomplete frame is left in
        // the reader before the next feed.
        while (reader.next(&value) == FrameReader::Status::Frame)
            out.append(value);
    }
    return out;
}

QByteArray streamOf(const QList<QCborValue> &values)
{
    QByteArray stream;
    for (const QCborValue &v : values)
        stream += encodeFrame(v);
    return stream;
}

TEST(FrameReader, ResumesPartialFramesWhateverTheChunking)
{
    const QList<QCborValue> values = sampleValues();
    const QByteArray stream = streamOf(values);

    // Five chunkings: single bytes, the whole stream at once, and three seeded random sequences of
    // 1 to 700 bytes, so a failure repeats from run to run.
    const std::vector<std::pair<std::string, std::function<qsizetype()>>> chunkings = [] {
        std::vector<std::pair<std::string, std::function<qsizetype()>>> out;
        out.emplace_back("byteByByte", [] { return qsizetype(1); });
        out.emplace_back("allAtOnce", [] { return qsizetype(1) << 30; });
        for (unsigned seed : {1u, 7u, 2024u}) {
            // The generator sits behind a shared pointer so that copies of the std::function keep
            // advancing one sequence instead of each restarting its own copy.
            auto rng = std::make_shared<std::mt19937>(seed);
            out.emplace_back("random" + std::to_string(seed), [rng] {
                return qsizetype(std::uniform_int_distribution<int>(1, 700)(*rng));
            });
        }
        return out;
    }();
    for (const auto &[name, nextSize] : chunkings) {
        FrameReader reader;
        const QList<QCborValue> got = readAll(stream, nextSize, reader);
        // ASSERT stops on a count mismatch because the loop below indexes got by the indexes of
        // values.
        ASSERT_EQ(got.size(), values.size()) << name;
        for (qsizetype i = 0; i < values.size(); ++i)
            EXPECT_EQ(got[i].toCbor(), values[i].toCbor()) << name << " frame " << i;
        // After the last frame nothing may remain: the reader is between frames, holds no bytes,
        // and finish finds no truncated frame.
        EXPECT_TRUE(reader.atFrameBoundary()) << name;
        EXPECT_EQ(reader.buffered(), 0) << name;
        EXPECT_TRUE(reader.finish()) << name;
    }
}

TEST(FrameReader, AnnouncedLengthOverTheLimitIsRefusedBeforeTheBody)
{
    FrameLimits limits;
    limits.maxFrameSize = 1000;
    for (quint32 length : {1001u, 0x80000000u, 0xFFFFFFFFu}) {
        FrameReader reader(limits);
        // The header arrives with the first body bytes; none of them is kept.
        EXPECT_FALSE(reader.feed(header(length) + QByteArray(512, '\x81')));
        // Zero buffered bytes shows that the 512 body bytes arriving in the same chunk were
        // dropped, not stored.
        EXPECT_EQ(reader.buffered(), 0);
        EXPECT_TRUE(reader.error().contains(QStringLiteral("over the limit of 1000 bytes")))
            << reader.error().toStdString();
        // Sticky: the stream is not resynchronised.
        EXPECT_FALSE(reader.feed(encodeFrame(QCborValue(1))));
        QCborValue value;
        // next also reports the error state instead of the frame fed after the failure.
        EXPECT_EQ(reader.next(&value), FrameReader::Status::Error);
    }

    // Refused as soon as the fourth header byte is read, with no body at all.
    FrameReader reader(limits);
    // Three header bytes do not yet give a length, so this feed succeeds; the fourth completes the
    // length and is refused at once.
    EXPECT_TRUE(reader.feed(header(0x80000000u).first(3)));
    EXPECT_FALSE(reader.feed(header(0x80000000u).last(1)));
}

// A server holds a peer's first frame (its hello) to a small limit; the frames
// after it, even when they arrive in the same chunk, have the common limit.
TEST(FrameReader, FirstFrameHasItsOwnLimit)
{
    FrameLimits limits;
    limits.maxFrameSize = 1000;
    // Bodies of 52 bytes (2-byte head plus 50) and 903 bytes (3-byte head plus 900): the first
    // fits the first-frame limit of 100, the second only the common limit of 1000.
    const QByteArray small = encodeFrame(QCborValue(QByteArray(50, 'h')));
    const QByteArray large = encodeFrame(QCborValue(QByteArray(900, 'c')));

    FrameReader first(limits);
    first.limitFirstFrame(100);
    // Only the header is fed: 101 is over 100 and is refused before any body arrives.
    EXPECT_FALSE(first.feed(header(101)));
    EXPECT_TRUE(first.error().contains(QStringLiteral("first frame of 101 bytes is over the limit of 100 bytes")))
        << first.error().toStdString();

    FrameReader after(limits);
    after.limitFirstFrame(100);
    // Both frames come in one chunk; the large one passes because the first-frame limit applies
    // only to the frame that came first.
    ASSERT_TRUE(after.feed(small + large)) << after.error().toStdString();
    QCborValue value;
    EXPECT_EQ(after.next(&value), FrameReader::Status::Frame);
    EXPECT_EQ(after.next(&value), FrameReader::Status::Frame);
    EXPECT_EQ(value.toByteArray().size(), 900);
    EXPECT_FALSE(after.feed(header(1001))) << "the common limit still holds";
}

// A cap below the common limit holds every frame whose header comes while it
// is set (a peer that has not logged in); lifted, the common limit holds again.
TEST(FrameReader, CappedFramesUntilTheCapIsLifted)
{
    FrameLimits limits;
    limits.maxFrameSize = 1000;
    const QByteArray medium = encodeFrame(QCborValue(QByteArray(300, 'm')));

    FrameReader capped(limits);
    // medium's body is 303 bytes (3-byte head plus 300), over the cap of 200 though under the
    // common 1000.
    capped.capFrames(200);
    EXPECT_FALSE(capped.feed(medium));
    EXPECT_TRUE(capped.error().contains(QStringLiteral("over the limit of 200 bytes"))) << capped.error().toStdString();

    FrameReader lifted(limits);
    lifted.capFrames(200);
    ASSERT_TRUE(lifted.feed(encodeFrame(QCborValue(1))));
    QCborValue value;
    ASSERT_EQ(lifted.next(&value), FrameReader::Status::Frame);
    // A cap of zero lifts it, so medium is then held only to the common limit.
    lifted.capFrames(0);
    ASSERT_TRUE(lifted.feed(medium)) << lifted.error().toStdString();
    EXPECT_EQ(lifted.next(&value), FrameReader::Status::Frame);
    EXPECT_FALSE(lifted.feed(header(1001))) << "the common limit still holds";
}

TEST(FrameReader, FrameOfExactlyTheLimitIsAccepted)
{
    FrameLimits limits;
    limits.maxFrameSize = 64;
    const QByteArray body = QCborValue(QByteArray(62, 'a')).toCbor(); // 2-byte head + 62
    ASSERT_EQ(body.size(), 64);
    FrameReader reader(limits);
    ASSERT_TRUE(reader.feed(rawFrame(body)));
    QCborValue value;
    EXPECT_EQ(reader.next(&value), FrameReader::Status::Frame);

    QString error;
    // Sixty-three bytes need a two-byte head, giving a 65-byte body, one over the limit, so
    // encodeFrame returns an empty array and sets the error.
    EXPECT_TRUE(encodeFrame(QCborValue(QByteArray(63, 'a')), limits, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("over the limit"))) << error.toStdString();
}

TEST(FrameReader, TruncatedStreamIsReportedAtTheEnd)
{
    // The second sample value is the 300-row map, so the last cut leaves a long frame one byte
    // short.
    const QByteArray frame = encodeFrame(sampleValues()[1]);
    const struct {
        const char *name;
        qsizetype cut;
        const char *message;
    } cases[] = {
        {"insideHeader", 2, "inside a frame header: 2 of 4"},
        {"afterHeader", 4, "inside a frame: 0 of"},
        {"insideBody", frame.size() - 1, "inside a frame:"},
    };
    for (const auto &c : cases) {
        FrameReader reader;
        // Each cut is a valid prefix, so the feed succeeds and the fault shows only at next and
        // finish.
        ASSERT_TRUE(reader.feed(frame.first(c.cut)));
        QCborValue value;
        EXPECT_EQ(reader.next(&value), FrameReader::Status::NeedMore);
        // finish treats bytes left over as truncation; the cuts stop inside the header, right
        // after it, and one byte before the end.
        EXPECT_FALSE(reader.finish()) << c.name;
        EXPECT_TRUE(reader.error().contains(QLatin1String(c.message)))
            << c.name << ": " << reader.error().toStdString();
    }
}

TEST(FrameReader, TotalBufferedInputIsCapped)
{
    FrameLimits limits;
    limits.maxFrameSize = 100;
    limits.maxBuffered = 150;
    const QByteArray frame = encodeFrame(QCborValue(QByteArray(78, 'z')), limits); // 80-byte body
    FrameReader reader(limits);
    ASSERT_TRUE(reader.feed(frame));
    // A second complete frame that nobody takes would hold 160 bytes.
    EXPECT_FALSE(reader.feed(frame));
    EXPECT_TRUE(reader.error().contains(QStringLiteral("more than 150 bytes")));
    // After the refusal nothing stays buffered, not even the first frame that was accepted.
    EXPECT_EQ(reader.buffered(), 0);

    FrameReader taking(limits);
    // Ten frames of 84 bytes, 840 in all, pass because each is taken before the next is fed: the
    // cap is on bytes held at once, not on bytes seen.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(taking.feed(frame));
        QCborValue value;
        ASSERT_EQ(taking.next(&value), FrameReader::Status::Frame);
    }
}

struct HostileCase {
    const char *name;
    QByteArray body;
    const char *message;
};

class HostileBody : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileBody, IsRefusedWithAClearText)
{
    const HostileCase &c = GetParam();
    FrameReader reader;
    // A hostile body may be refused by feed, as the header or body arrives, or later by next; both
    // paths must give a text containing the expected message.
    if (!reader.feed(rawFrame(c.body))) {
        EXPECT_TRUE(reader.error().contains(QLatin1String(c.message))) << reader.error().toStdString();
        return;
    }
    QCborValue value;
    // If feed accepted it, next must fail, the error must stay set, and the bad frame must not
    // stay buffered.
    EXPECT_EQ(reader.next(&value), FrameReader::Status::Error);
    EXPECT_TRUE(reader.error().contains(QLatin1String(c.message))) << reader.error().toStdString();
    EXPECT_TRUE(reader.hasError());
    EXPECT_EQ(reader.buffered(), 0);
}

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray nested(int depth)
{
    // Repeats one byte depth times and ends with one more; nested(32) must be accepted and
    // nested(10000) refused for its depth.
    return QByteArray(depth, '\x81') + QByteArray(1, '\x01');
}

// Each case feeds one body through rawFrame and looks for its text in the error; the lambda names
// each instance after its case, so names must stay valid test names.
INSTANTIATE_TEST_SUITE_P(
    Frames, HostileBody,
    ::testing::Values(
        HostileCase{"emptyFrame", QByteArray(), "empty frame"},
        HostileCase{"breakOutsideContainer", hex("ff"), "malformed CBOR"},
        HostileCase{"reservedAdditionalInfo", hex("1c"), "malformed CBOR"},
        HostileCase{"truncatedInteger", hex("1a0001"), "malformed CBOR"},
        HostileCase{"arrayMissingElements", hex("830102"), "malformed CBOR"},
        HostileCase{"unterminatedIndefiniteArray", hex("9f01"), "malformed CBOR"},
        HostileCase{"unterminatedChunkedText", hex("7f6161"), "malformed CBOR"},
        HostileCase{"mapMissingAValue", hex("a1616b"), "malformed CBOR"},
        HostileCase{"invalidUtf8Text", hex("62c328"), "malformed CBOR"},
        HostileCase{"trailingBytes", hex("0102"), "1 bytes after the end of the value"},
        HostileCase{"hugeArrayCount", hex("9b000000010000000001"), "array of 4294967296 elements"},
        HostileCase{"hugeMapCount", hex("ba7fffffff01"), "map of 2147483647 elements"},
        HostileCase{"hugeTextLength", hex("7b7fffffffffffffff61"), "string of 9223372036854775807 bytes"},
        HostileCase{"hugeBytesLength", hex("5a7fffffff00"), "string of 2147483647 bytes"},
        HostileCase{"deepNesting", nested(10000), "nesting deeper than 32 levels"},
        HostileCase{"integerAboveInt64", hex("1bffffffffffffffff"), "does not fit in 64 signed bits"},
        HostileCase{"integerBelowInt64", hex("3b8000000000000000"), "does not fit in 64 signed bits"},
        HostileCase{"minusTwoToThe64", hex("3bffffffffffffffff"), "does not fit in 64 signed bits"},
        HostileCase{"unknownTag", hex("c074323031332d30332d32315432303a30343a30305a"), "unsupported CBOR tag 0"},
        HostileCase{"nestedDateTags", hex("d9b156d9b1566a323032342d30312d3031"), "must hold a date text"},
        HostileCase{"reservedSimpleValue", hex("f0"), "unsupported CBOR simple value 16"}),
    [](const auto &info) { return std::string(info.param.name); });

// Counterparts of the hostile cases: legal forms such as indefinite lengths, the extreme 64-bit
// integers and nesting at exactly 32 levels must still come out as frames.
TEST(FrameReader, AcceptsWhatTheCheckerMustNotRefuse)
{
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"indefiniteArray", hex("9f0102ff")},
        {"indefiniteMap", hex("bf616101ff")},
        {"chunkedText", hex("7f626162626364ff")},
        {"int64Min", hex("3b7fffffffffffffff")},
        {"int64Max", hex("1b7fffffffffffffff")},
        {"halfFloat", hex("f93c00")},
        {"undefined", hex("f7")},
        {"nestingAtTheLimit", nested(32)},
    };
    for (const auto &c : cases) {
        FrameReader reader;
        ASSERT_TRUE(reader.feed(rawFrame(c.body))) << c.name;
        QCborValue value;
        EXPECT_EQ(reader.next(&value), FrameReader::Status::Frame)
            << c.name << ": " << reader.error().toStdString();
    }
}

// The reader checks only that a frame is well-formed CBOR; these frames pass it and are refused
// one step later by decodeMessage, whose text names the problem.
TEST(FrameReader, ValidCborOfTheWrongShapeIsAMessageError)
{
    const struct {
        const char *name;
        QCborValue value;
        const char *message;
    } cases[] = {
        {"integer", QCborValue(5), "expected a map, found an integer"},
        {"array", QCborArray{QStringLiteral("call")}, "expected a map, found an array"},
        {"noKind", QCborMap{{QStringLiteral("id"), 1}}, "kind: missing field"},
        {"kindNotText", QCborMap{{QStringLiteral("kind"), 3}}, "kind: expected text, found an integer"},
        {"unknownKind", QCborMap{{QStringLiteral("kind"), QStringLiteral("exec")}}, "unknown message kind 'exec'"},
    };
    for (const auto &c : cases) {
        FrameReader reader;
        ASSERT_TRUE(reader.feed(encodeFrame(c.value)));
        QCborValue value;
        ASSERT_EQ(reader.next(&value), FrameReader::Status::Frame) << c.name;
        QString error;
        EXPECT_FALSE(decodeMessage(value, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
}

TEST(FrameReader, RandomBytesNeverCrashOrOverrunTheLimits)
{
    FrameLimits limits;
    // With small limits, a corrupted header byte easily announces more than 4096 bytes, and
    // maxBuffered bounds the check at the end of each round.
    limits.maxFrameSize = 4096;
    limits.maxBuffered = 8192;
    std::mt19937 rng(42);
    for (int round = 0; round < 3000; ++round) {
        QByteArray input;
        // Even rounds corrupt a valid frame and odd rounds send random bytes behind a correct
        // length, so both header and body checks are reached; seed 42 keeps every round
        // reproducible.
        if (round % 2 == 0) {
            // A valid small frame with a few bytes flipped.
            input = encodeFrame(encodeRow({round, QStringLiteral("值"), QByteArray(round % 50, 'b')}));
            // round is even here, so round % 4 is 0 or 2 and each frame gets 1 or 3 overwritten
            // bytes, which may land in the header.
            for (int flips = 0; flips < 1 + round % 4; ++flips)
                input[std::uniform_int_distribution<int>(0, int(input.size()) - 1)(rng)] =
                    char(rng());
        } else {
            input.resize(std::uniform_int_distribution<int>(1, 300)(rng));
            for (char &c : input)
                c = char(rng());
            input.prepend(header(quint32(input.size())));
        }
        FrameReader reader(limits);
        // The feed result is ignored because most inputs are expected to fail; only a crash or an
        // overrun fails a round.
        reader.feed(input);
        QCborValue value;
        while (reader.next(&value) == FrameReader::Status::Frame)
            decodeMessage(value, nullptr);
        EXPECT_LE(reader.buffered(), limits.maxBuffered);
    }
}

} // namespace
