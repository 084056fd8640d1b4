// Messages and operations: every kind survives a frame unchanged, and decoding
// is strict, naming the field that is wrong.
#include "protocol/Messages.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

using namespace qv::protocol;

namespace {

// No time spec is given, so the QDateTime is in local time; hour, minute and second default to
// midnight.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Five fields and rows of exactly five values; the strict cases depend on these counts, for
// example "row of 4 values for 5 fields" once a value is removed.
ChangePacket samplePacket()
{
    ChangePacket packet;
    packet.fields = {QStringLiteral("ID"), QStringLiteral("PM"), QStringLiteral("TP"),
                     QStringLiteral("RQ"), QStringLiteral("JE")};
    // An empty QByteArray next to a null QVariant, an empty text, and dates with and without a
    // time: the round trip must keep each of them apart.
    packet.inserted = {{qint64(1), QStringLiteral("复印纸"), QByteArray(""), local(2024, 1, 15), 12.5},
                       {qint64(2), QStringLiteral(""), QVariant(), local(2024, 1, 15, 9, 30), 0.0}};
    ModifiedRow modified;
    // Old values may hold the not-fetched marker; the strict cases show that it is refused in
    // inserted rows and in new values.
    modified.oldValues = {qint64(7), QStringLiteral("旧名"), notFetched(), QVariant(), 3.0};
    // New values map a field index to its value; each index must be below the five fields, so a
    // key of 7 or a text key is refused.
    modified.newValues = {{1, QStringLiteral("新名")}, {4, QVariant()}};
    packet.modified = {modified};
    packet.deleted = {{qint64(9), QStringLiteral("删"), notFetched(), local(2023, 12, 31, 23, 59, 59), QVariant()}};
    // -1 is the lowest maxErrors the decoder accepts; -2 is refused in the strict cases.
    packet.maxErrors = -1;
    return packet;
}

QList<FieldInfo> sampleFields()
{
    // One field of each shape: a required row key, text and decimal with size and scale, a blob
    // loaded on demand, and a computed field of unknown type.
    return {
        {QStringLiteral("ID"), FieldType::Integer, 0, 0, FieldFlag::RowKey | FieldFlag::Required},
        {QStringLiteral("PM"), FieldType::Text, 60, 0, FieldFlag::UpdateOnly},
        {QStringLiteral("TP"), FieldType::Blob, 0, 0, FieldFlag::UpdateOnly | FieldFlag::BlobOnDemand},
        {QStringLiteral("JE"), FieldType::Decimal, 18, 4, FieldFlag::Locating},
        {QStringLiteral("aCKMC"), FieldType::Unknown, 0, 0, FieldFlag::Computed},
    };
}

// One Arguments value per operation; EveryOperationHasItsArgumentsType requires this list to cover
// every Operation up to Batch, so a new operation needs an entry here.
QList<Arguments> everyArguments()
{
    // One Execute without a dataset and one with a dataset and a DateTime parameter; the second is
    // used only inside the batch.
    ExecuteArgs execute{std::nullopt, QStringLiteral("update HP set PM='纸' where ID=1"), {}};
    ExecuteArgs executeOnDataset{QStringLiteral("pTmp"), QStringLiteral("delete from LL where ZBID=1"),
                                 {{QStringLiteral("d"), FieldType::DateTime, local(2024, 3, 1)}}};
    // Open appears twice: with no statement and a packet size of 2000, and with a statement,
    // kAllRows and two parameters, one of unknown type with a null value.
    return {
        SetFilterArgs{{QStringLiteral("Hp"), QStringLiteral("ZT=0")}},
        GetAccountsArgs{},
        ConnectActArgs{0, QString(), QStringLiteral("001"), QString(), QString()},
        GetServerDateArgs{},
        GetServerDateTimeArgs{},
        GetTableNamesArgs{},
        CompactDatabaseArgs{QStringLiteral("QvData"), QString()},
        BackupDataArgs{QStringLiteral("演示帐套")},
        NextBillNoArgs{QStringLiteral("CS202401")},
        CreateAccountSetArgs{QStringLiteral("002"), QStringLiteral("测试帐套"), QStringLiteral("澜石公司")},
        DeleteAccountSetArgs{QStringLiteral("002")},
        LoginArgs{QStringLiteral("sys"), QStringLiteral("密码 pw")},
        GetProviderNamesArgs{},
        OpenArgs{QStringLiteral("pHp"), std::nullopt, 2000, {}, false},
        OpenArgs{QStringLiteral("pTmp"), QStringLiteral("select * from HP where RQ<=#2024-01-15#"), kAllRows,
                 {{QStringLiteral("p1"), FieldType::Integer, qint64(5)}, {QStringLiteral("p2"), FieldType::Unknown, QVariant()}},
                 true},
        FetchArgs{12, 2000},
        CloseCursorArgs{12},
        FetchBlobsArgs{QStringLiteral("pHp_Pict"), {QStringLiteral("ID")}, {qint64(3)}},
        ApplyUpdatesArgs{QStringLiteral("pHp"), samplePacket()},
        execute,
        GetParamsArgs{QStringLiteral("pLl")},
        BatchArgs{{ApplyUpdatesArgs{QStringLiteral("pLl"), samplePacket()}, executeOnDataset,
                   ApplyUpdatesArgs{QStringLiteral("pLlzb"), ChangePacket{}}}},
    };
}

QList<Message> everyMessage()
{
    QList<Message> messages{
        Hello{kProtocolVersion, {QStringLiteral("ZurI.datas"), QStringLiteral("ZurI.DatasBb")},
              QStringLiteral("QvClient 前台")},
        HelloReply{kProtocolVersion, {QStringLiteral("ZurI.datas")}, QStringLiteral("QvServer"), true},
        HelloReply{kProtocolVersion, {QStringLiteral("ZurI.datas")}, QStringLiteral("QvServer"), false},
        // Version 1 knows no loginRequired: the field is left out.
        HelloReply{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("QvServer"), std::nullopt},
        Result::success(5, toCbor(IntegerReply{-1})),
        Result::failure(6, {QStringLiteral("语法错误"), QStringLiteral("translate"), 2, 14}),
        Result::failure(7, {QStringLiteral("no such table: XX"), QString(), 0, 0}),
        ProtocolError{QStringLiteral("frame of 99999999 bytes is over the limit")},
    };
    // Ids are incremented before use, so the first call gets 101 and each call a fresh id.
    quint64 id = 100;
    for (const Arguments &arguments : everyArguments()) {
        const Operation op = operationOf(arguments);
        messages.append(Call{++id, RemoteObject::Business, arguments});
        // A Report call is added only for operations that object offers; the decoder refuses a
        // call that names an operation its object lacks.
        if (offers(RemoteObject::Report, op))
            messages.append(Call{++id, RemoteObject::Report, arguments});
    }
    return messages;
}

// Sends a value through encodeFrame and a fresh FrameReader with default limits; EXPECT is used
// instead of ASSERT because the helper returns a value.
QCborValue throughFrame(const QCborValue &value)
{
    FrameReader reader;
    EXPECT_TRUE(reader.feed(encodeFrame(value)));
    QCborValue out;
    EXPECT_EQ(reader.next(&out), FrameReader::Status::Frame) << reader.error().toStdString();
    return out;
}

TEST(Messages, EveryMessageSurvivesAFrame)
{
    const QList<Message> messages = everyMessage();
    // The 8 fixed messages plus one Business call for each of the 22 Arguments values make exactly
    // 30, so this passes only if at least one Report call was added.
    ASSERT_GT(messages.size(), 30);
    for (const Message &message : messages) {
        const QCborValue encoded = toCbor(message);
        QString error;
        // Decoding starts from what the frame reader produced, not from the map in memory, so the
        // wire form is what gets tested.
        const auto decoded = decodeMessage(throughFrame(encoded), &error);
        ASSERT_TRUE(decoded) << error.toStdString() << "\n" << encoded.toDiagnosticNotation().toStdString();
        EXPECT_TRUE(*decoded == message) << encoded.toDiagnosticNotation().toStdString();
        // Byte-exact: no value changed its kind on the way (1 vs 1.0, '' vs null).
        EXPECT_EQ(toCbor(*decoded).toCbor(), encoded.toCbor());
    }
}

// A server that does not require a login answers a version-1 client exactly
// as before the field existed; from version 2 the field is always there.
TEST(Messages, HelloReplySaysWhetherALoginIsRequired)
{
    const QCborMap old = toCbor(Message(HelloReply{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("QvServer"),
                                                   std::nullopt}))
                             .toMap();
    // Keys are collected in iteration order and compared as an ordered list, so both the set of
    // keys and their order are checked.
    QStringList keys;
    for (auto it = old.begin(); it != old.end(); ++it)
        keys << it.key().toString();
    EXPECT_EQ(keys, (QStringList{"kind", "version", "objects", "server"}));

    // At version 2 with true, loginRequired is written as a CBOR boolean.
    const QCborValue wire = toCbor(Message(HelloReply{2, {}, QStringLiteral("QvServer"), true}));
    EXPECT_TRUE(wire.toMap().value(QStringLiteral("loginRequired")).toBool());
    QCborMap wrongType = wire.toMap();
    // Replacing the boolean with the integer 1 must fail, and the error must name the field.
    wrongType.insert(QStringLiteral("loginRequired"), 1);
    QString error;
    EXPECT_FALSE(decodeMessage(wrongType, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("loginRequired"))) << error.toStdString();
}

TEST(Messages, EveryOperationHasItsArgumentsType)
{
    QSet<Operation> seen;
    for (const Arguments &arguments : everyArguments())
        seen.insert(operationOf(arguments));
    // This relies on Operation values running from 0 to Batch without gaps: the number of distinct
    // operations met must equal Batch + 1.
    EXPECT_EQ(seen.size(), int(Operation::Batch) + 1);
    for (int i = 0; i <= int(Operation::Batch); ++i) {
        const auto op = Operation(i);
        // Each operation's name must map back to the same operation.
        EXPECT_EQ(operationFromName(operationName(op)), op);
    }
}

template <typename Reply>
void expectReplyRoundTrip(const Reply &reply)
{
    // The reply is encoded on its own, passed through a frame, and then wrapped as the value of a
    // successful Result with id 1 for decodeReply.
    const QCborValue encoded = toCbor(reply);
    const Result result = Result::success(1, throughFrame(encoded));
    QString error;
    const auto decoded = decodeReply<Reply>(result, &error);
    ASSERT_TRUE(decoded) << error.toStdString() << "\n" << encoded.toDiagnosticNotation().toStdString();
    EXPECT_TRUE(*decoded == reply) << encoded.toDiagnosticNotation().toStdString();
    EXPECT_EQ(toCbor(*decoded).toCbor(), encoded.toCbor());
}

TEST(Messages, EveryReplySurvivesAFrame)
{
    const QList<FieldInfo> fields = sampleFields();
    // A five-value row that matches sampleFields, with a not-fetched blob and a null last value.
    const Row row{qint64(1), QStringLiteral("铅笔"), notFetched(), 2.5, QVariant()};
    expectReplyRoundTrip(EmptyReply{});
    expectReplyRoundTrip(IntegerReply{2024010001});
    expectReplyRoundTrip(TextReply{QStringLiteral("2024-01-15 08:00:00")});
    expectReplyRoundTrip(TextReply{QString()});
    expectReplyRoundTrip(NamesReply{{QStringLiteral("pHp"), QStringLiteral("pTmp")}});
    // Cursor 3 with endOfData false and cursor 0 with endOfData true are the two shapes the
    // consistency cases below allow.
    expectReplyRoundTrip(OpenReply{.cursor = 3, .fields = fields, .rows = {row, row}, .endOfData = false});
    expectReplyRoundTrip(OpenReply{.cursor = 0, .fields = fields, .rows = {}, .endOfData = true});
    expectReplyRoundTrip(FetchReply{{row}, true});
    // The explicit length of 5 keeps the trailing zero byte that a plain C string would stop
    // before.
    expectReplyRoundTrip(FetchBlobsReply{{QStringLiteral("TP"), QStringLiteral("BZ")},
                                         {QByteArray("\x89PNG\0", 5), QVariant()}});
    // Failed entries' current rows are checked against the two field names: the Modify one carries
    // two values with true, the Delete one none with false; each saved row carries two values.
    const ApplyUpdatesReply applied{
        1, true,
        {{ChangeKind::Modify, 0, QStringLiteral("记录已被其他用户修改"), true, {qint64(7), QStringLiteral("别人改的")}},
         {ChangeKind::Delete, 0, QStringLiteral("记录已被其他用户删除"), false, {}}},
        {QStringLiteral("ID"), QStringLiteral("PM")},
        {{ChangeKind::Insert, 0, {qint64(41), QStringLiteral("新")}},
         {ChangeKind::Insert, 1, {qint64(42), QStringLiteral("")}}}};
    expectReplyRoundTrip(applied);
    expectReplyRoundTrip(ExecuteReply{-1});
    expectReplyRoundTrip(LoginReply{LoginStatus::LoggedIn, QString(), 1, QStringLiteral("SYS"),
                                    QStringLiteral("管理员"), QStringLiteral("(1)")});
    expectReplyRoundTrip(LoginReply{LoginStatus::WrongPassword, QString::fromUtf8(kWrongPasswordText), 0, {}, {}, {}});
    expectReplyRoundTrip(GetParamsReply{{{QStringLiteral("id"), FieldType::Integer, QVariant()}}});
    expectReplyRoundTrip(BatchReply{true, -1, {}, {applied, ExecuteReply{3}}});
    // A batch that failed at item 1 with two results is accepted, while the consistency cases
    // refuse one that failed at item 0 with two results.
    expectReplyRoundTrip(BatchReply{false, 1, {QStringLiteral("违反唯一约束"), QStringLiteral("database")},
                                    {ExecuteReply{1}, ApplyUpdatesReply{2, false, {}, {}, {}}}});
}

TEST(Messages, FailedResultGivesItsErrorInsteadOfAReply)
{
    QString error;
    // A failure result makes decodeReply return nothing and copy the result's error text
    // unchanged.
    const auto reply = decodeReply<IntegerReply>(Result::failure(3, {QStringLiteral("找不到帐套")}), &error);
    EXPECT_FALSE(reply);
    EXPECT_EQ(error, QStringLiteral("找不到帐套"));
}

// Returns `root` with the value at `path` replaced (or removed when nullopt).
// Path segments are map keys, or array indexes written as digits.
QCborValue withPath(const QCborValue &root, QStringList path, std::optional<QCborValue> value)
{
    // When the path is used up the replacement is returned; removal is done one level up, where
    // the parent still holds the key.
    if (path.isEmpty())
        return value.value_or(QCborValue());
    const QString key = path.takeFirst();
    // In an array the segment is read as an index; removing an element shifts the ones after it,
    // so the row is one value shorter.
    if (root.isArray()) {
        QCborArray array = root.toArray();
        const int index = key.toInt();
        if (path.isEmpty() && !value)
            array.removeAt(index);
        else
            array[index] = withPath(array.at(index), path, value);
        return array;
    }
    QCborMap map = root.toMap();
    if (path.isEmpty() && !value)
        map.remove(key);
    else
        map[key] = withPath(map.value(key), path, value);
    return map;
}

QCborValue callOf(const Arguments &arguments, RemoteObject object = RemoteObject::Business)
{
    // Wraps the arguments as a Call with id 1, on the Business object unless another is given.
    return toCbor(Message(Call{1, object, arguments}));
}

// An invalid value marks a field for removal; NamesTheField turns it into std::nullopt for
// withPath.
const QCborValue kRemove(QCborValue::Invalid);

struct StrictCase {
    const char *name;
    QCborValue base;
    QString path; // '/'-separated
    QCborValue value; // Invalid: remove the field
    const char *expected;
};

class StrictDecoding : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictDecoding, NamesTheField)
{
    const StrictCase &c = GetParam();
    // Segments are split on '/', so "args/packet/inserted/0/4" reaches the fifth value of the
    // first inserted row.
    const QStringList path = c.path.split(QLatin1Char('/'));
    const QCborValue broken = withPath(c.base, path, c.value.isInvalid() ? std::nullopt
                                                                         : std::optional(c.value));
    QString error;
    EXPECT_FALSE(decodeMessage(throughFrame(broken), &error)) << broken.toDiagnosticNotation().toStdString();
    // The whole error text must match, so both the field path prefix and the wording are fixed.
    EXPECT_EQ(error.toStdString(), std::string(c.expected));
}

// Built from samplePacket, so the cases on kApply count against its five fields.
const QCborValue kApply = callOf(ApplyUpdatesArgs{QStringLiteral("pHp"), samplePacket()});
// An Open call with a statement and a packet size of 10, used for the packetSize, statement and
// params cases.
const QCborValue kOpen = callOf(OpenArgs{QStringLiteral("pTmp"), QStringLiteral("select 1"), 10, {}, false});
// A batch of one Execute item, whose op is replaced to show that Open is refused inside a batch.
const QCborValue kBatch = callOf(BatchArgs{{ExecuteArgs{std::nullopt, QStringLiteral("delete from X"), {}}}});
const QCborValue kResult = toCbor(Message(Result::success(4, toCbor(IntegerReply{1}))));
const QCborValue kFailure = toCbor(Message(Result::failure(4, {QStringLiteral("x")})));
const QCborValue kHello = toCbor(Message(Hello{1, {QStringLiteral("ZurI.datas")}, QStringLiteral("c")}));

// Wraps text in the protocol's date tag, so badDate tests the text inside the tag and not its CBOR
// type.
QCborValue dateTag(const char *text)
{
    return QCborValue(QCborTag(kDateTimeTag), QString::fromLatin1(text));
}

// Each case edits one field of a valid message and expects decodeMessage's exact text, which
// begins with the message kind and the path, such as call.args.packet.inserted[0][3].
INSTANTIATE_TEST_SUITE_P(
    Messages, StrictDecoding,
    ::testing::Values(
        StrictCase{"idAsText", kApply, "id", QStringLiteral("1"), "call.id: expected an integer, found text"},
        StrictCase{"idZero", kApply, "id", 0, "call.id: 0 is outside 1..9223372036854775807"},
        StrictCase{"opMissing", kApply, "op", kRemove, "call.op: missing field"},
        StrictCase{"opUnknown", kApply, "op", QStringLiteral("Drop"), "call.op: unknown operation 'Drop'"},
        StrictCase{"objectUnknown", kApply, "object", QStringLiteral("ZurI.other"),
                   "call.object: unknown remote object 'ZurI.other'"},
        StrictCase{"reportHasNoAccounts", callOf(GetAccountsArgs{}), "object", QStringLiteral("ZurI.DatasBb"),
                   "call.op: ZurI.DatasBb does not offer GetAccounts"},
        StrictCase{"extraField", kApply, "extra", 1, "call: unknown field 'extra'"},
        StrictCase{"argsNotMap", kApply, "args", QCborArray{}, "call.args: expected a map, found an array"},
        StrictCase{"datasetAsInteger", kApply, "args/dataset", 5,
                   "call.args.dataset: expected text, found an integer"},
        StrictCase{"shortRow", kApply, "args/packet/inserted/0/4", kRemove,
                   "call.args.packet.inserted[0]: row of 4 values for 5 fields"},
        StrictCase{"changedIndexOutside", kApply, "args/packet/modified/0/new", QCborMap{{7, 1}},
                   "call.args.packet.modified[0].new: changed field 7 is not an index below 5"},
        StrictCase{"changedIndexAsText", kApply, "args/packet/modified/0/new", QCborMap{{QStringLiteral("PM"), 1}},
                   "call.args.packet.modified[0].new: changed field text is not an index below 5"},
        StrictCase{"notFetchedAsNewValue", kApply, "args/packet/modified/0/new",
                   QCborMap{{1, QCborValue(QCborValue::Undefined)}},
                   "call.args.packet.modified[0].new[1]: the not-fetched marker is not allowed here"},
        StrictCase{"notFetchedInInsert", kApply, "args/packet/inserted/0/2", QCborValue(QCborValue::Undefined),
                   "call.args.packet.inserted[0][2]: the not-fetched marker is not allowed here"},
        StrictCase{"maxErrorsBelowMinusOne", kApply, "args/packet/maxErrors", -2,
                   "call.args.packet.maxErrors: -2 is outside -1..2147483647"},
        StrictCase{"repeatedFieldName", kApply, "args/packet/fields/1", QStringLiteral("id"),
                   "call.args.packet.fields: field name 'id' appears twice"},
        StrictCase{"badDate", kApply, "args/packet/inserted/0/3", dateTag("2024-13-01"),
                   "call.args.packet.inserted[0][3]: '2024-13-01' is not a date in the form YYYY-MM-DD[ HH:MM:SS]"},
        StrictCase{"packetMissingDeleted", kApply, "args/packet/deleted", kRemove,
                   "call.args.packet.deleted: missing field"},
        StrictCase{"packetSizeTooSmall", kOpen, "args/packetSize", -2,
                   "call.args.packetSize: -2 is outside -1..2147483647"},
        StrictCase{"statementAsBytes", kOpen, "args/statement", QByteArray("select 1"),
                   "call.args.statement: expected text, found bytes"},
        StrictCase{"paramWithoutValue", kOpen, "args/params", QCborArray{QCborMap{{QStringLiteral("name"), QStringLiteral("a")}}},
                   "call.args.params[0].value: missing field"},
        StrictCase{"openInBatch", kBatch, "args/items/0/op", QStringLiteral("Open"),
                   "call.args.items[0].op: 'Open' cannot be part of a batch"},
        StrictCase{"resultWithoutValue", kResult, "value", kRemove, "result.value: missing field"},
        StrictCase{"resultValueNotMap", kResult, "value", QCborArray{}, "result.value: expected a map, found an array"},
        StrictCase{"failureWithoutText", kFailure, "error/text", kRemove, "result.error.text: missing field"},
        StrictCase{"okAsInteger", kResult, "ok", 1, "result.ok: expected yes/no, found an integer"},
        StrictCase{"helloObjectsAsText", kHello, "objects", QStringLiteral("ZurI.datas"),
                   "hello.objects: expected an array, found text"},
        StrictCase{"helloObjectNotText", kHello, "objects/0", 1, "hello.objects[0]: expected text, found an integer"},
        StrictCase{"helloWithoutClient", kHello, "client", kRemove, "hello.client: missing field"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Messages, RepeatedKeyIsRefused)
{
    // {"kind": "error", "text": "a", "text": "b"}
    const QByteArray body = QByteArray::fromHex("a3646b696e64656572726f7264746578746161647465787461" "62");
    FrameReader reader;
    // A hand-built header: only its last byte holds the length, which is enough while the body is
    // under 256 bytes.
    QByteArray frame(4, '\0');
    frame[3] = char(body.size());
    ASSERT_TRUE(reader.feed(frame + body));
    QCborValue value;
    // The reader passes the frame on; refusing the repeated key is left to decodeMessage.
    ASSERT_EQ(reader.next(&value), FrameReader::Status::Frame) << reader.error().toStdString();
    QString error;
    EXPECT_FALSE(decodeMessage(value, &error));
    EXPECT_EQ(error, QStringLiteral("field 'text' appears twice"));
}

struct ReplyCase {
    const char *name;
    std::function<QString()> decodeError;
    const char *expected;
};

// Defers decoding: the returned function keeps its own copy of value, runs decode<T> only when
// called, expects it to fail and returns the error text.
template <typename T>
std::function<QString()> broken(const QCborValue &value)
{
    return [value] {
        QString error;
        EXPECT_FALSE(decode<T>(value, &error));
        return error;
    };
}

TEST(Messages, RepliesAndArgumentsAreCheckedForConsistency)
{
    // A valid OpenReply with cursor 3, more rows to come and the five sample fields; each case
    // breaks one part of it.
    const QCborValue open = toCbor(OpenReply{.cursor = 3, .fields = sampleFields(), .rows = {}, .endOfData = false});
    // Each case is a value whose fields are each well-formed but do not fit together, such as a
    // row width that differs from the field list.
    const ReplyCase cases[] = {
        {"finishedOpenKeepsCursor", broken<OpenReply>(withPath(open, {QStringLiteral("endOfData")}, true)),
         "cursor: a finished open must not keep a cursor"},
        {"openWithoutCursor", broken<OpenReply>(withPath(open, {QStringLiteral("cursor")}, 0)),
         "cursor: an open with more rows needs a cursor"},
        {"rowTooShort", broken<OpenReply>(withPath(open, {QStringLiteral("rows")}, QCborArray{QCborArray{1}})),
         "rows[0]: row of 1 values for 5 fields"},
        {"repeatedField", broken<OpenReply>(withPath(open, {QStringLiteral("fields"), QStringLiteral("1"), QStringLiteral("name")}, QStringLiteral("id"))),
         "fields[1]: field name 'id' appears twice"},
        {"unknownType", broken<OpenReply>(withPath(open, {QStringLiteral("fields"), QStringLiteral("0"), QStringLiteral("type")}, QStringLiteral("money"))),
         "fields[0].type: unknown field type 'money'"},
        {"unknownFlag", broken<OpenReply>(withPath(open, {QStringLiteral("fields"), QStringLiteral("0"), QStringLiteral("flags")}, QCborArray{QStringLiteral("primary")})),
         "fields[0].flags: unknown flag 'primary'"},
        {"savedRowWidth", broken<ApplyUpdatesReply>(toCbor(ApplyUpdatesReply{0, true, {}, {QStringLiteral("ID")}, {{ChangeKind::Insert, 0, {1, 2}}}})),
         "saved[0]: row of 2 values for 1 fields"},
        {"currentRowWidth", broken<ApplyUpdatesReply>(toCbor(ApplyUpdatesReply{1, true, {{ChangeKind::Modify, 0, QStringLiteral("x"), true, {1}}}, {QStringLiteral("ID"), QStringLiteral("PM")}, {}})),
         "failed[0]: row of 1 values for 2 fields"},
        {"failedKind", broken<ApplyUpdatesReply>(withPath(toCbor(ApplyUpdatesReply{1, false, {{ChangeKind::Delete, 0, QStringLiteral("x"), false, {}}}, {}, {}}),
                                                          {QStringLiteral("failed"), QStringLiteral("0"), QStringLiteral("kind")}, QStringLiteral("update"))),
         "failed[0].kind: unknown change kind 'update'"},
        {"resultsAfterFailure", broken<BatchReply>(toCbor(BatchReply{false, 0, {QStringLiteral("x")}, {ExecuteReply{1}, ExecuteReply{2}}})),
         "results: 2 results after the failed item 0"},
        {"keyValuesCount", broken<FetchBlobsArgs>(toCbor(FetchBlobsArgs{QStringLiteral("pHp"), {QStringLiteral("ID")}, {1, 2}})),
         "keyValues: row of 2 values for 1 fields"},
        {"noKey", broken<FetchBlobsArgs>(toCbor(FetchBlobsArgs{QStringLiteral("pHp"), {}, {}})), "keyFields: no key field"},
        {"fetchNothing", broken<FetchArgs>(toCbor(FetchArgs{1, 0})), "count: a fetch of 0 rows"},
    };
    // The lambdas run here, inside the test, so their EXPECT_FALSE is reported against it; the
    // decoder's whole error text is then compared.
    for (const ReplyCase &c : cases)
        EXPECT_EQ(c.decodeError().toStdString(), std::string(c.expected)) << c.name;
}

} // namespace
