// Datasets through the real server on both engines: every published dataset
// opens on the demo account set; packets, independent cursors that name their
// statement, blobs on demand, filters.
#include "ServerHarness.h"

using namespace qv;
using namespace qv::servertest;

namespace {

// Fixture for every test below. INSTANTIATE_TEST_SUITE_P at the end runs each test once with
// Engine::Sqlite and once with Engine::Postgres, and the tests reach the server through client()
// or their own connectedClient.
class Datasets : public SharedServerTest {
protected:
    // Packet size as the tests use it: -1 reads every row in the open, 0 returns only the fields,
    // and n returns at most n rows. The statement is set only when non-empty, so passing {} leaves
    // OpenArgs' own default in place.
    protocol::Outcome<protocol::OpenReply> open(const QString &dataset, int packetSize,
                                                const QString &statement = {},
                                                RemoteObject object = RemoteObject::Business)
    {
        protocol::OpenArgs args;
        args.dataset = dataset;
        if (!statement.isEmpty())
            args.statement = statement;
        args.packetSize = packetSize;
        return client().call(args, object);
    }
};

} // namespace

TEST_P(Datasets, EveryPublishedDatasetOpensOnTheDemoAccountSet)
{
    // Pairs a remote object with the number of provider names the test expects it to publish on
    // the demo account set.
    struct Module {
        RemoteObject object;
        int expected;
    };
    for (const Module &module : {Module{RemoteObject::Business, 166}, Module{RemoteObject::Report, 54}}) {
        const auto names = client().call(protocol::GetProviderNamesArgs{}, module.object);
        ASSERT_TRUE(names.ok());
        EXPECT_EQ(names->names.size(), module.expected);
        for (const QString &name : names->names) {
            SCOPED_TRACE(name.toStdString());
            auto reply = open(name, 2000, {}, module.object);
            // Only a failure whose text contains this server message gets a retry with a client
            // statement. Any other failure reaches the ASSERT below and stops the test.
            if (!reply.ok() && reply.error.text.contains(QStringLiteral("没有自己的语句"))) {
                // Datasets that serve client statements only.
                const QString statement = name == QLatin1String("pAccountTemp")
                                              ? QStringLiteral("select * from Act_QVSys")
                                              : QStringLiteral("select ID, MC from CK order by ID");
                reply = open(name, 2000, statement, module.object);
            }
            // An empty result from checkRowWidth means every row has as many values as there are
            // fields.
            ASSERT_TRUE(reply.ok()) << qPrintable(reply.error.describe());
            EXPECT_FALSE(reply->fields.isEmpty());
            EXPECT_TRUE(protocol::checkRowWidth(reply->rows, reply->fields.size()).isEmpty());
            // A nonzero cursor means rows remain beyond the 2000 sent. Closing it stops the loop
            // from leaving an open cursor per dataset on the shared client.
            if (reply->cursor)
                client().call(protocol::CloseCursorArgs{reply->cursor}, module.object);
        }
    }
}

TEST_P(Datasets, PacketsEndExactlyAndCursorsBelongToTheirDataset)
{
    const QString all = QStringLiteral("select ID, BH, PM from HP order by ID");
    // More than 20 rows means packets of 10 need at least two fetches after the open. With 21 rows
    // the packets are 10, 10, then 1 marked as the end.
    const qint64 total = client().scalar(QStringLiteral("select count(*) from HP")).toLongLong();
    ASSERT_GT(total, 20);

    auto first = open(QStringLiteral("pTmp"), 10, all);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(first->rows.size(), 10);
    EXPECT_FALSE(first->endOfData);
    ASSERT_GT(first->cursor, 0);
    // seen adds up rows across packets. last holds the latest ID, so each later row must have a
    // larger one, matching "order by ID".
    qint64 seen = first->rows.size();
    qint64 last = first->rows.last().value(0).toLongLong();
    for (;;) {
        const auto more = client().call(protocol::FetchArgs{first->cursor, 10});
        ASSERT_TRUE(more.ok()) << qPrintable(more.error.describe());
        for (const protocol::Row &row : more->rows) {
            EXPECT_GT(row.value(0).toLongLong(), last) << "rows keep the statement's order";
            last = row.value(0).toLongLong();
        }
        seen += more->rows.size();
        if (more->endOfData) {
            // With 30 rows the packets must be 10, 10, 10 with the third marked as the end, never
            // a fourth empty fetch.
            EXPECT_FALSE(more->rows.isEmpty()) << "the end is known with the last rows, not one fetch later";
            break;
        }
    }
    EXPECT_EQ(seen, total);
    // Reaching the end closes the cursor on the server, so one more fetch fails.
    EXPECT_FALSE(client().call(protocol::FetchArgs{first->cursor, 10}).ok()) << "a finished cursor is closed";

    // Exactly as many rows as the packet: the end comes with them.
    auto exact = open(QStringLiteral("pTmp"), int(total), all);
    // With packet size equal to total, every row comes in the open, endOfData is set, and cursor 0
    // means no cursor is kept.
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact->rows.size(), total);
    EXPECT_TRUE(exact->endOfData);
    EXPECT_EQ(exact->cursor, 0);

    // The field list alone, then everything; opening the dataset again leaves
    // the earlier cursor as it was.
    auto fieldsOnly = open(QStringLiteral("pTmp"), 0, all);
    // Packet size 0 gives the statement's three fields and no rows, yet still leaves a cursor that
    // the fetch below reads in full.
    ASSERT_TRUE(fieldsOnly.ok());
    EXPECT_EQ(fieldsOnly->fields.size(), 3);
    EXPECT_TRUE(fieldsOnly->rows.isEmpty());
    auto again = open(QStringLiteral("pTmp"), 5, all);
    ASSERT_TRUE(again.ok());
    // A fetch size of -1 reads every remaining row. fieldsOnly had read none, so it yields all
    // total rows although pTmp was opened again in between.
    const auto whole = client().call(protocol::FetchArgs{fieldsOnly->cursor, -1});
    ASSERT_TRUE(whole.ok()) << qPrintable(whole.error.describe());
    EXPECT_EQ(whole->rows.size(), total);
    const auto rest = client().call(protocol::FetchArgs{again->cursor, -1});
    ASSERT_TRUE(rest.ok());
    // again took 5 rows in its open, so rest must bring exactly total minus 5.
    EXPECT_EQ(again->rows.size() + rest->rows.size(), total);
    EXPECT_TRUE(rest->endOfData);

    // Another dataset's cursor is untouched by it; a cursor is closed on request.
    auto other = open(QStringLiteral("pTmpf"), 5, all);
    auto third = open(QStringLiteral("pTmpl"), 5, all);
    ASSERT_TRUE(other.ok() && third.ok());
    // pTmpf and pTmpl run the same statement. Closing third's cursor must leave other's cursor
    // readable.
    EXPECT_TRUE(client().call(protocol::CloseCursorArgs{third->cursor}).ok());
    EXPECT_FALSE(client().call(protocol::FetchArgs{third->cursor, 5}).ok());
    EXPECT_TRUE(client().call(protocol::FetchArgs{other->cursor, 5}).ok());
}

TEST_P(Datasets, BlobAndMemoColumnsComeOnDemand)
{
    // 880000 on Sqlite, 880001 on Postgres.
    const qint64 id = 880000 + (GetParam() == Engine::Postgres ? 1 : 0);
    // A fixed byte value; the test only checks that it comes back unchanged.
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a00ff00");
    protocol::ChangePacket packet;
    packet.fields = QStringList{QStringLiteral("ID"), QStringLiteral("YGID"), QStringLiteral("pict")};
    // Values follow packet.fields: ID, then YGID, then pict.
    packet.inserted << protocol::Row{id, qint64(1), picture};
    const auto saved = client().call(protocol::ApplyUpdatesArgs{QStringLiteral("pHp_Pict"), packet});
    // The call succeeding is not enough; the apply must also report committed.
    ASSERT_TRUE(saved.ok() && saved->committed) << qPrintable(saved.error.describe());

    const QString statement = QStringLiteral("select * from hp_pict where ID = %1").arg(id);
    auto opened = open(QStringLiteral("pHp_Pict"), -1, statement);
    ASSERT_TRUE(opened.ok());
    const int pict = fieldIndex(opened->fields, QStringLiteral("pict"));
    ASSERT_GE(pict, 0);
    EXPECT_EQ(opened->fields[pict].type, protocol::FieldType::Blob);
    // A BlobOnDemand column is not sent with the row. The row holds the notFetched marker until
    // FetchBlobsArgs asks for the bytes.
    EXPECT_TRUE(opened->fields[pict].has(protocol::FieldFlag::BlobOnDemand));
    ASSERT_EQ(opened->rows.size(), 1);
    EXPECT_TRUE(protocol::isNotFetched(opened->rows[0][pict]));

    protocol::FetchBlobsArgs blobs;
    blobs.dataset = QStringLiteral("pHp_Pict");
    // keyFields and keyValues pair up by position to find the row; here ID alone.
    blobs.keyFields = QStringList{QStringLiteral("ID")};
    blobs.keyValues = protocol::Row{id};
    const auto fetched = client().call(blobs);
    ASSERT_TRUE(fetched.ok()) << qPrintable(fetched.error.describe());
    // Only the blob column comes back, not the whole row.
    ASSERT_EQ(fetched->fields, QStringList{QStringLiteral("pict")});
    EXPECT_EQ(fetched->values[0].toByteArray(), picture);

    protocol::OpenArgs inline_;
    inline_.dataset = QStringLiteral("pHp_Pict");
    inline_.statement = statement;
    inline_.packetSize = -1;
    // includeBlobs sends the bytes inside the row itself, so no second call is needed.
    inline_.includeBlobs = true;
    opened = client().call(inline_);
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened->rows[0][pict].toByteArray(), picture);

    // A key that names no row, and a key field the dataset does not have.
    blobs.keyValues = protocol::Row{qint64(-5)};
    // The ID -5 names no row, so the lookup fails.
    EXPECT_FALSE(client().call(blobs).ok());
    blobs.keyFields = QStringList{QStringLiteral("NoSuchField")};
    // The key field name does not exist, so the call fails even with a valid ID.
    EXPECT_FALSE(client().call(blobs).ok());
}

TEST_P(Datasets, CursorsOnOneDatasetAreIndependentAndNameTheStatementOfTheirRows)
{
    // Two lists on one dataset, read in turns: neither cuts the other short.
    const QString items = QStringLiteral("select ID, BH, PM from HP order by ID");
    const QString stores = QStringLiteral("select ID, MC from CK order by ID");
    const qint64 itemCount = client().scalar(QStringLiteral("select count(*) from HP")).toLongLong();
    const qint64 storeCount = client().scalar(QStringLiteral("select count(*) from CK")).toLongLong();
    // At least two stores means the inner open with packet 1 leaves rows behind, so its cursor
    // exists to fetch.
    ASSERT_GE(storeCount, 2);
    // Packet size 5; holdCursor is set separately so the outer open keeps a held handle.
    protocol::OpenArgs outerArgs{QStringLiteral("pTmp"), items, 5, {}, false};
    outerArgs.holdCursor = true;
    auto outer = client().call(outerArgs);
    auto inner = open(QStringLiteral("pTmp"), 1, stores);
    ASSERT_TRUE(outer.ok() && inner.ok());
    // Two opens on the same dataset get distinct cursors; the second does not replace the first.
    ASSERT_NE(outer->cursor, inner->cursor);
    EXPECT_EQ(outer->held, outer->cursor) << "while rows remain, the held cursor is the open's cursor";
    EXPECT_EQ(inner->held, 0);
    qint64 outerRows = outer->rows.size();
    qint64 innerRows = inner->rows.size();
    // Takes one fetch from each cursor in turn until both report the end. With two stores, the
    // inner list ends on its first fetch while the outer keeps going.
    for (bool outerDone = false, innerDone = false; !outerDone || !innerDone;) {
        if (!outerDone) {
            const auto more = client().call(protocol::FetchArgs{outer->cursor, 5});
            ASSERT_TRUE(more.ok()) << qPrintable(more.error.describe());
            // Width 3 here and 2 below match each statement's column count, so each cursor's rows
            // come from its own statement.
            EXPECT_TRUE(protocol::checkRowWidth(more->rows, 3).isEmpty());
            outerRows += more->rows.size();
            outerDone = more->endOfData;
        }
        if (!innerDone) {
            const auto more = client().call(protocol::FetchArgs{inner->cursor, 1});
            ASSERT_TRUE(more.ok()) << qPrintable(more.error.describe());
            EXPECT_TRUE(protocol::checkRowWidth(more->rows, 2).isEmpty());
            innerRows += more->rows.size();
            innerDone = more->endOfData;
        }
    }
    EXPECT_EQ(outerRows, itemCount);
    EXPECT_EQ(innerRows, storeCount);
    client().call(protocol::CloseCursorArgs{outer->held});

    // A row with a blob, read by a held cursor; then a second open of the same
    // dataset that has neither that row nor the columns saved below.
    const qint64 id = 880100 + (GetParam() == Engine::Postgres ? 1 : 0);
    const QByteArray picture = QByteArray::fromHex("89504e470d0a1a0a0102");
    // Removes any row with this ID before the insert.
    client().exec(QStringLiteral("delete from hp_pict where ID = %1").arg(id));
    protocol::ChangePacket insert;
    insert.fields = QStringList{QStringLiteral("ID"), QStringLiteral("YGID"), QStringLiteral("pict")};
    insert.inserted << protocol::Row{id, qint64(1), picture};
    const auto inserted = client().call(protocol::ApplyUpdatesArgs{QStringLiteral("pHp_Pict"), insert});
    ASSERT_TRUE(inserted.ok() && inserted->committed) << qPrintable(inserted.error.describe());

    protocol::OpenArgs held;
    held.dataset = QStringLiteral("pHp_Pict");
    held.statement = QStringLiteral("select * from hp_pict where ID = %1").arg(id);
    held.packetSize = -1;
    held.holdCursor = true;
    const auto first = client().call(held);
    ASSERT_TRUE(first.ok()) << qPrintable(first.error.describe());
    // One packet held every row, so cursor is 0. holdCursor still keeps a positive held handle.
    EXPECT_TRUE(first->endOfData);
    EXPECT_EQ(first->cursor, 0);
    ASSERT_GT(first->held, 0) << "a held cursor outlives its last row";
    // A second open of the same dataset with packet 0 and a statement that excludes this ID. It
    // gets its own held handle.
    held.statement = QStringLiteral("select ID from hp_pict where ID <> %1").arg(id);
    held.packetSize = 0;
    const auto second = client().call(held);
    ASSERT_TRUE(second.ok()) << qPrintable(second.error.describe());
    ASSERT_GT(second->held, 0);
    ASSERT_NE(second->held, first->held);
    // A held cursor past its last row answers a fetch with no rows and endOfData rather than an
    // error.
    const auto after = client().call(protocol::FetchArgs{first->held, 10});
    ASSERT_TRUE(after.ok()) << "a finished held cursor has no more rows, and says so";
    EXPECT_TRUE(after->rows.isEmpty());
    EXPECT_TRUE(after->endOfData);

    // The fourth value names first->held, so the lookup runs against the first statement, which
    // has the row.
    protocol::FetchBlobsArgs blobs{QStringLiteral("pHp_Pict"), {QStringLiteral("ID")}, {id}, first->held};
    const auto fetched = client().call(blobs);
    ASSERT_TRUE(fetched.ok()) << qPrintable(fetched.error.describe());
    ASSERT_EQ(fetched->fields, QStringList{QStringLiteral("pict")});
    EXPECT_EQ(fetched->values[0].toByteArray(), picture);
    // Without a cursor the call keeps to the dataset's last statement, as
    // older clients expect: that one does not have the row.
    blobs.cursor = 0;
    // With cursor 0 the lookup uses pHp_Pict's last statement, the second open, which excludes
    // this ID.
    EXPECT_FALSE(client().call(blobs).ok());

    const QByteArray redrawn = QByteArray::fromHex("89504e470d0a1a0a0304");
    protocol::ChangePacket change;
    change.fields = insert.fields;
    protocol::ModifiedRow modified;
    // oldValues is the row as read, with the blob left unfetched. newValues maps field index to
    // new value: 1 is YGID and 2 is pict.
    modified.oldValues = protocol::Row{id, qint64(1), protocol::notFetched()};
    modified.newValues.insert(1, qint64(2));
    modified.newValues.insert(2, redrawn);
    change.modified << modified;
    // Passing first->held applies the change against that cursor's statement, not the second
    // open's.
    const auto applied = client().call(protocol::ApplyUpdatesArgs{QStringLiteral("pHp_Pict"), change, first->held});
    ASSERT_TRUE(applied.ok()) << qPrintable(applied.error.describe());
    EXPECT_TRUE(applied->committed);
    EXPECT_EQ(applied->errorCount, 0);
    EXPECT_EQ(client().scalar(QStringLiteral("select YGID from hp_pict where ID = %1").arg(id)).toLongLong(), 2);
    blobs.cursor = first->held;
    // Reads the blob through the held cursor again to see the new bytes.
    EXPECT_EQ(client().call(blobs)->values.value(0).toByteArray(), redrawn);

    // In a batch as well.
    change.modified[0].oldValues = protocol::Row{id, qint64(2), protocol::notFetched()};
    change.modified[0].newValues = {{1, qint64(3)}};
    protocol::BatchArgs batch;
    batch.items << protocol::ApplyUpdatesArgs{QStringLiteral("pHp_Pict"), change, first->held};
    const auto ran = client().call(batch);
    // The batch call can succeed while the batch itself reports failure in ran->ok. The message
    // shows whichever error applies.
    ASSERT_TRUE(ran.ok() && ran->ok) << qPrintable(ran.ok() ? ran->error.describe() : ran.error.describe());
    EXPECT_EQ(client().scalar(QStringLiteral("select YGID from hp_pict where ID = %1").arg(id)).toLongLong(), 3);

    // A cursor of another dataset, and a released one, are refused by name.
    const auto wrongDataset = client().call(protocol::ApplyUpdatesArgs{QStringLiteral("pCk"), change, first->held});
    ASSERT_FALSE(wrongDataset.ok());
    // The cursor belongs to pHp_Pict, so using it with pCk fails and the error names its real
    // dataset.
    EXPECT_TRUE(wrongDataset.error.text.contains(QStringLiteral("pHp_Pict"))) << qPrintable(wrongDataset.error.text);
    protocol::OpenArgs releasing;
    releasing.dataset = QStringLiteral("pHp_Pict");
    releasing.statement = held.statement;
    releasing.packetSize = 1;
    // release frees second->held as part of this open.
    releasing.release = second->held;
    const auto third = client().call(releasing);
    ASSERT_TRUE(third.ok()) << qPrintable(third.error.describe());
    EXPECT_FALSE(client().call(protocol::FetchArgs{second->held, 1}).ok()) << "released with the open";
    ASSERT_TRUE(client().call(protocol::CloseCursorArgs{first->held}).ok());
    const auto gone = client().call(blobs);
    ASSERT_FALSE(gone.ok());
    // blobs.cursor still names first->held, now closed. The error must carry the server's message
    // for that case.
    EXPECT_TRUE(gone.error.text.contains(QStringLiteral("不存在或已关闭"))) << qPrintable(gone.error.text);
    if (third->cursor)
        client().call(protocol::CloseCursorArgs{third->cursor});
    // Removes the test row again.
    client().exec(QStringLiteral("delete from hp_pict where ID = %1").arg(id));
}

TEST_P(Datasets, AClientThatNeverReleasesItsCursorsIsStoppedWithAClearError)
{
    // A client of its own, so no other test's cursors count.
    auto greedy = connectedClient(*m_server);
    ASSERT_TRUE(greedy);
    // Held cursors 0 to 1023 all open; the 1025th open is refused.
    constexpr int kLimit = 1024;
    protocol::OpenArgs args{QStringLiteral("pTmp"), QStringLiteral("select ID from CK"), -1, {}, false};
    args.holdCursor = true;
    // Keeps the first held handle so it can be released at the end.
    qint64 firstHeld = 0;
    for (int i = 0; i < kLimit; ++i) {
        const auto opened = greedy->call(args);
        ASSERT_TRUE(opened.ok()) << i << ": " << qPrintable(opened.error.describe());
        if (i == 0)
            firstHeld = opened->held;
    }
    const auto refused = greedy->call(args);
    ASSERT_FALSE(refused.ok());
    // The refusal is checked by this piece of the server's error text.
    EXPECT_TRUE(refused.error.text.contains(QStringLiteral("游标"))) << qPrintable(refused.error.text);
    // An all-rows read keeps no cursor and still works; releasing one makes room.
    EXPECT_TRUE(greedy->openAll(QStringLiteral("pTmp"), QStringLiteral("select ID from CK")).ok());
    // The new held cursor is created in the same open that releases firstHeld, so the count stays
    // at kLimit and the open succeeds.
    args.release = firstHeld;
    EXPECT_TRUE(greedy->call(args).ok());
}

TEST_P(Datasets, AFilterAppliesToLaterFetchesOfThatDatasetAndKeepsItsOrder)
{
    const auto all = client().openAll(QStringLiteral("pHp"));
    ASSERT_TRUE(all.ok()) << qPrintable(all.error.describe());
    const int bh = fieldIndex(all->fields, QStringLiteral("BH"));
    const int zt = fieldIndex(all->fields, QStringLiteral("ZT"));
    ASSERT_GE(bh, 0);

    // Sends SetFilterArgs. The list's first item names the component and the second is the
    // expression; leaving out the second is refused below.
    const auto setFilter = [&](const QStringList &filter, RemoteObject object = RemoteObject::Business) {
        return client().call(protocol::SetFilterArgs{filter}, object);
    };
    ASSERT_TRUE(setFilter({QStringLiteral("Hp"), QStringLiteral("BH < '0010' and ZT = False")}).ok());
    auto filtered = client().openAll(QStringLiteral("pHp"));
    ASSERT_TRUE(filtered.ok()) << qPrintable(filtered.error.describe());
    EXPECT_EQ(filtered->fields, all->fields) << "the filter keeps the dataset's fields and their roles";
    // Nine rows pass this filter on the demo data.
    ASSERT_EQ(filtered->rows.size(), 9);
    for (qsizetype i = 0; i < filtered->rows.size(); ++i) {
        EXPECT_LT(filtered->rows[i][bh].toString(), QStringLiteral("0010"));
        EXPECT_EQ(filtered->rows[i][zt], QVariant(false));
        if (i > 0) {
            // Filtered rows stay in strictly ascending BH order.
            EXPECT_LT(filtered->rows[i - 1][bh].toString(), filtered->rows[i][bh].toString());
        }
    }
    // Other datasets on the same table are not filtered.
    EXPECT_EQ(client().openAll(QStringLiteral("pQProducts"))->rows.size(), all->rows.size());

    // An empty expression switches it off.
    ASSERT_TRUE(setFilter({QStringLiteral("Hp"), QString()}).ok());
    EXPECT_EQ(client().openAll(QStringLiteral("pHp"))->rows.size(), all->rows.size());

    // An unknown component is refused when the filter is set.
    EXPECT_FALSE(setFilter({QStringLiteral("NoSuchQuery"), QStringLiteral("1=1")}).ok());
    EXPECT_FALSE(setFilter({QStringLiteral("Hp")}).ok());
    // An unknown column is accepted when set and fails only on the next open, with error text
    // containing this server phrase.
    ASSERT_TRUE(setFilter({QStringLiteral("Hp"), QStringLiteral("NoSuchColumn = 1")}).ok());
    const auto broken = client().openAll(QStringLiteral("pHp"));
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(broken.error.text.contains(QStringLiteral("过滤条件")));
    // Clears the filter so pHp on the shared client is unfiltered for later tests.
    ASSERT_TRUE(setFilter({QStringLiteral("Hp"), QString()}).ok());

    // The report module has its own components, filtered the same way.
    ASSERT_TRUE(setFilter({QStringLiteral("CkkcHz"), QStringLiteral("ID = 2")}, RemoteObject::Report).ok());
    // The open goes to the Report object, whose component filter was set just above.
    const auto report = client().openAll(QStringLiteral("pCkkcHz"), QStringLiteral("select ID, MC from CK"),
                                         RemoteObject::Report);
    ASSERT_TRUE(report.ok()) << qPrintable(report.error.describe());
    ASSERT_EQ(report->rows.size(), 1);
    EXPECT_EQ(report->rows[0][0].toLongLong(), 2);
}

TEST_P(Datasets, ExecuteAndParameters)
{
    // exec returns the affected row count; two CK rows have ID above 0 on the demo data.
    EXPECT_EQ(client().exec(QStringLiteral("update CK set BZ = BZ where ID > 0")), 2);
    const auto params = client().call(protocol::GetParamsArgs{QStringLiteral("pHp")});
    ASSERT_TRUE(params.ok());
    // pHp takes no parameters.
    EXPECT_TRUE(params->params.isEmpty());
    protocol::ExecuteArgs withParams{std::nullopt, QStringLiteral("delete from CK where ID = 1"),
                                     {protocol::Param{QStringLiteral("x"), protocol::FieldType::Integer, 1}}};
    // Any parameter list is refused, even one the statement never uses.
    EXPECT_FALSE(client().call(withParams).ok()) << "statements take no parameters";
    // A report work table made by one client is known to the statements of another.
    auto other = connectedClient(*m_server);
    ASSERT_TRUE(other);
    // Each engine run gets its own table name, with the engine's number appended.
    const QString table = QStringLiteral("rpt_Work%1").arg(int(GetParam()));
    // Drops any leftover table. The result is not checked, because the table may not exist.
    client().exec(QStringLiteral("drop table %1").arg(table));
    // Creating a table affects no rows, so exec returns 0.
    ASSERT_EQ(client().exec(QStringLiteral("create table %1 (A integer, B text(20))").arg(table)), 0);
    EXPECT_EQ(other->exec(QStringLiteral("insert into %1 (A, B) values (1, 'x')").arg(table)), 1);
    EXPECT_EQ(client().scalar(QStringLiteral("select B from %1 where A = 1").arg(table)).toString(), QStringLiteral("x"));
    EXPECT_EQ(other->exec(QStringLiteral("drop table %1").arg(table)), 0);
}

// engineLabel names each run after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, Datasets, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineLabel);
