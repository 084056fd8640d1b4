// The client data module against the demo account set: the query pool, the
// one-value lookups, the exec-SQL path, number formats and SetID; datasets on
// one provider that read, fetch blobs and save independently; the report
// module on the business connection.
#include "ServerFixture.h"

#include "client/core/data/TDataBb.h"
#include "client/core/net/SaveBatch.h"

using namespace qv::client;
using namespace qv::client::test;

namespace {

// Every test runs through the fixture's client data module, data(), on the same account set.
class TDataTest : public ServerFixture {};

TEST_F(TDataTest, EverySharedDataSetHasItsProviderAndTheCommonSettings)
{
    const QStringList names = data().dataSetNames();
    // 117 shared datasets, each on the module's packet size and on a provider whose name starts
    // with p or dsp.
    EXPECT_EQ(names.size(), 117);
    for (const QString &name : names) {
        DataSet *ds = data().dataSet(name);
        ASSERT_NE(ds, nullptr) << qPrintable(name);
        EXPECT_EQ(ds->packetSize(), TData::kPacketSize) << qPrintable(name);
        EXPECT_TRUE(ds->providerName().startsWith(u'p') || ds->providerName().startsWith(u"dsp"))
            << qPrintable(name);
    }
    EXPECT_EQ(data().dataSet(u"cdsLookUp")->providerName(), QStringLiteral("pTmp"));
    EXPECT_EQ(data().dataSet(u"hphelp")->providerName(), QStringLiteral("pHp"));
    EXPECT_EQ(data().dataSet(u"AppMenu")->commandText(), QStringLiteral("select * from AppMenu order by mIndex"));
    EXPECT_EQ(data().tmp()->name(), QStringLiteral("Tmp"));
}

TEST_F(TDataTest, EverySharedDataSetOpensOnTheServer)
{
    // Each provider name exists on the server and its statement runs.
    for (const QString &name : data().dataSetNames()) {
        DataSet *ds = data().dataSet(name);
        // These providers carry statements the caller passes, so opening them alone has nothing to
        // run. The comparison ignores case.
        if (ds->providerName().compare(u"pTmp", Qt::CaseInsensitive) == 0
            || ds->providerName().compare(u"pTmpf", Qt::CaseInsensitive) == 0
            || ds->providerName().compare(u"pTmpl", Qt::CaseInsensitive) == 0
            || ds->providerName().compare(u"pQryPub", Qt::CaseInsensitive) == 0
            || ds->providerName().compare(u"pPub", Qt::CaseInsensitive) == 0
            || ds->providerName().compare(u"pAccountTemp", Qt::CaseInsensitive) == 0)
            continue; // the channels have no statement of their own
        EXPECT_TRUE(ds->open()) << qPrintable(name) << ": " << qPrintable(ds->lastError().toString());
        ds->close();
    }
}

TEST_F(TDataTest, NestedLookupsTakeTwoPoolDataSetsAndKeepTheirOwnValues)
{
    // The pool hands out TMP0 first. The outer list keeps it busy while each inner lookup needs a
    // pool dataset of its own.
    DataSet *outer = data().getPoolQuery();
    EXPECT_EQ(outer->name(), QStringLiteral("TMP0"));
    ASSERT_TRUE(data().runSql(outer, QStringLiteral("select ID, MC from CK order by ID"), true));
    QStringList seen;
    for (bool more = outer->first(); more && !outer->eof(); more = outer->next()) {
        const qint64 id = outer->fieldByName(u"ID")->asInteger();
        const auto inner = data().queryValue(QStringLiteral("select MC from CK where ID=%1").arg(id));
        ASSERT_TRUE(inner.ok()) << qPrintable(inner.error);
        EXPECT_EQ(inner.value.toString(), outer->fieldByName(u"MC")->asString());
        seen << inner.value.toString();
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("办公用品仓库"), QStringLiteral("耗材配件仓库")}));
    // One nested lookup at a time grows the pool to exactly two, and the lookup closes TMP1 once
    // it has its value.
    EXPECT_EQ(data().poolSize(), 2);
    EXPECT_EQ(data().poolQuery(1)->name(), QStringLiteral("TMP1"));
    EXPECT_FALSE(data().poolQuery(1)->isActive()) << "a lookup gives its pool dataset back";
    EXPECT_TRUE(outer->isActive());
    outer->close();
    EXPECT_EQ(data().getPoolQuery(), outer) << "the first free pool dataset is handed out again";
}

TEST_F(TDataTest, LookupsWithoutARowAnswerByColumnType)
{
    // count(*) still returns its row of 0. The others return none and are answered by column type:
    // 0 for numbers, an empty QString for text, and an invalid QVariant for the date column.
    const struct {
        const char *sql;
        QVariant expected;
    } cases[] = {
        {"select count(*) from HP where 1=0", QVariant(qint64(0))},
        {"select ID from CK where 1=0", QVariant(0)},
        {"select JJ from HP where 1=0", QVariant(0)},
        {"select ZT from HP where 1=0", QVariant(0)},
        {"select MC from CK where 1=0", QVariant(QString())},
        {"select RQ from LLZB where 1=0", QVariant()},
    };
    for (const auto &c : cases) {
        const auto v = data().queryValue(QString::fromLatin1(c.sql));
        ASSERT_TRUE(v.ok()) << c.sql << ": " << qPrintable(v.error);
        // Validity is compared first, because an invalid QVariant and an empty string both read as
        // an empty string.
        EXPECT_EQ(v.value.isValid(), c.expected.isValid()) << c.sql;
        if (c.expected.typeId() == QMetaType::QString) {
            EXPECT_EQ(v.value.typeId(), QMetaType::QString) << c.sql;
        }
        if (c.expected.isValid()) {
            EXPECT_EQ(v.value.toString(), c.expected.toString()) << c.sql;
        }
    }
    EXPECT_FALSE(data().queryExists(QStringLiteral("select * from HP where 1=0")).value);
    EXPECT_TRUE(data().queryExists(QStringLiteral("select * from HP")).value);
}

TEST_F(TDataTest, AFailingStatementAnswersFalseWithTheServersText)
{
    DataSet *tmp = data().tmp();
    // A failing statement answers false, leaves the error text on the module and leaves the
    // dataset closed.
    EXPECT_FALSE(data().runSql(tmp, QStringLiteral("select nosuch from HP"), true));
    EXPECT_FALSE(data().lastError().isEmpty());
    EXPECT_FALSE(tmp->isActive());
    EXPECT_FALSE(data().tryExecSql(QStringLiteral("update nosuchtable set a=1")));
    EXPECT_FALSE(data().queryValue(QStringLiteral("select from")).ok());
    // runSqlQuiet reports nothing here, but the dataset must still end up closed.
    data().runSqlQuiet(QStringLiteral("delete from nosuchtable"), tmp);
    EXPECT_FALSE(tmp->isActive());
    // The channel works again at once.
    EXPECT_TRUE(data().runSql(tmp, QStringLiteral("select * from CK"), true));
    // CK holds two rows in this account set.
    EXPECT_EQ(tmp->recordCount(), 2);
}

TEST_F(TDataTest, ACommandRunsThroughTheChannel)
{
    DataSet *tmpf = data().tmpf();
    // The doubled quotes inside the literal must reach the table as single ones; false runs the
    // text as a command without opening rows.
    ASSERT_TRUE(data().runSql(tmpf, QStringLiteral("update CK set BZ=") + QStringLiteral("'O''Neil''s shelf'")
                                        + QStringLiteral(" where ID=2"),
                              false))
        << qPrintable(data().lastError());
    EXPECT_EQ(value(QStringLiteral("select BZ from CK where ID=2")).toString(), QStringLiteral("O'Neil's shelf"));
}

TEST_F(TDataTest, FloatingFieldsShowThousandsAndEditWithoutThem)
{
    DataSet *hp = data().hp();
    ASSERT_TRUE(data().runSql(hp, QStringLiteral("select * from HP where ID=14"), true));
    Field *price = hp->fieldByName(u"JJ");
    ASSERT_NE(price, nullptr);
    // Floating fields show thousands separators and up to two decimals, and their edit text drops
    // the separators.
    EXPECT_EQ(price->displayFormat(), QStringLiteral("#,0.##"));
    price->setValue(1234.5);
    EXPECT_EQ(price->displayText(), QStringLiteral("1,234.5"));
    EXPECT_EQ(price->text(), QStringLiteral("1234.5"));

    price->setDisplayFormat(QStringLiteral("#,0.00"));
    EXPECT_EQ(price->displayText(), QStringLiteral("1,234.50"));
    // The edit format is the display format without its grouping, so the two fixed decimals stay.
    EXPECT_EQ(price->effectiveEditFormat(), QStringLiteral("0.00"));
    EXPECT_EQ(price->text(), QStringLiteral("1234.50"));
    // Drops the 1234.5, so the stored row stays as it was.
    hp->cancel();
    // A window's own format stays when the dataset is opened again.
    ASSERT_TRUE(data().runSql(hp, QStringLiteral("select * from HP where ID=14"), true));
    EXPECT_EQ(hp->fieldByName(u"JJ")->displayFormat(), QStringLiteral("#,0.00"));
    EXPECT_TRUE(hp->fieldByName(u"ID")->displayFormat().isEmpty()) << "keys show as plain integers";
}

TEST_F(TDataTest, SetIdStartsAtOneAndIgnoresZeroAndNegativeIds)
{
    exec(QStringLiteral("delete from Oa_House"));
    DataSet *house = data().dataSet(u"Oa_House");
    ASSERT_TRUE(house->open()) << qPrintable(house->lastError().toString());
    ASSERT_TRUE(house->isEmpty());
    EXPECT_FALSE(data().setId(*house).ok()) << "only a dataset that is inserting gets an ID";

    // On an empty table the first ID is 1. Each append is cancelled, so the table holds only the
    // rows inserted through exec.
    ASSERT_TRUE(house->append());
    auto first = data().setId(*house);
    ASSERT_TRUE(first.ok()) << qPrintable(first.error);
    EXPECT_EQ(first.value, 1);
    EXPECT_EQ(house->fieldByName(u"ID")->asInteger(), 1);
    house->cancel();

    // Rows with -7 and 0 leave the answer at 1; once 5 is stored, it becomes 6.
    exec(QStringLiteral("insert into Oa_House(ID,F_Name) values (-7,'负数')"));
    exec(QStringLiteral("insert into Oa_House(ID,F_Name) values (0,'零')"));
    ASSERT_TRUE(house->append());
    EXPECT_EQ(data().setId(*house).value, 1);
    house->cancel();

    exec(QStringLiteral("insert into Oa_House(ID,F_Name) values (5,'五')"));
    ASSERT_TRUE(house->append());
    EXPECT_EQ(data().setId(*house).value, 6);
    house->cancel();
}

TEST_F(TDataTest, NextTableIdIsMaxPlusOneAndOneForAnEmptyTable)
{
    // Oa_Keys is taken as empty and CK as holding IDs up to 2. The table name matches in any case,
    // and a name carrying a second statement is refused.
    EXPECT_EQ(data().nextTableId(QStringLiteral("Oa_Keys")).value, 1);
    EXPECT_EQ(data().nextTableId(QStringLiteral("CK")).value, 3);
    const qint64 topType = value(QStringLiteral("select max(ItemType) from Pub_ItemType")).toLongLong();
    EXPECT_EQ(data().nextTableId(QStringLiteral("pub_ItemType")).value, topType + 1);
    EXPECT_FALSE(data().nextTableId(QStringLiteral("CK; delete from CK")).ok());
}

TEST_F(TDataTest, QueryToFieldsCopiesInOrderOrClears)
{
    DataSet *ck = data().ck();
    ASSERT_TRUE(ck->open());
    ASSERT_TRUE(ck->locate(QStringLiteral("ID"), {1}));
    // Columns are copied in order into the semicolon-separated fields, MC into WZ and XH into
    // BMID, with the dataset put into edit. The answer is the number of rows found.
    EXPECT_EQ(data().queryToFields(QStringLiteral("select MC, XH from CK where ID=2"), ck,
                                   QStringLiteral("WZ;BMID"), false),
              1);
    EXPECT_TRUE(ck->isEditing());
    EXPECT_EQ(ck->fieldByName(u"WZ")->asString(), QStringLiteral("耗材配件仓库"));
    EXPECT_EQ(ck->fieldByName(u"BMID")->asInteger(), 2);
    ck->cancel();

    EXPECT_EQ(data().queryToFields(QStringLiteral("select MC, XH from CK where 1=0"), ck,
                                   QStringLiteral("WZ;BMID"), false),
              0);
    EXPECT_FALSE(ck->isEditing()) << "without a row and without clear nothing changes";
    // With clear set and no row, the fields get an empty string and 0 rather than null, which
    // again puts the dataset into edit.
    EXPECT_EQ(data().queryToFields(QStringLiteral("select MC, XH from CK where 1=0"), ck,
                                   QStringLiteral("WZ;BMID"), true),
              0);
    EXPECT_TRUE(ck->isEditing());
    EXPECT_EQ(ck->fieldByName(u"WZ")->value(), QVariant(QString()));
    EXPECT_EQ(ck->fieldByName(u"BMID")->asInteger(), 0);
    EXPECT_FALSE(ck->fieldByName(u"BMID")->isNull());
    ck->cancel();
    // -1 marks a failed statement, as distinct from 0 for no row.
    EXPECT_EQ(data().queryToFields(QStringLiteral("select bad from"), ck, QStringLiteral("WZ"), true), -1);
}

TEST_F(TDataTest, RemoteMethodsAnswerThroughTheMainConnection)
{
    const auto date = data().serverDate();
    ASSERT_TRUE(date.ok()) << qPrintable(date.error);
    EXPECT_TRUE(QDate::fromString(date.value, u"yyyy-MM-dd").isValid()) << qPrintable(date.value);
    const auto now = data().serverDateTime();
    ASSERT_TRUE(now.ok());
    // A later value is allowed in case the day turns between the two calls.
    EXPECT_TRUE(now.value.startsWith(date.value) || now.value > date.value);
    const auto tables = data().tableNames();
    ASSERT_TRUE(tables.ok());
    // tableNames answers one string with the names separated by |.
    EXPECT_TRUE(tables.value.split(u'|').contains(QStringLiteral("Inv_ItemList"), Qt::CaseInsensitive));
}

TEST_F(TDataTest, LookupsInsideALoopOverALongListLeaveTheListWhole)
{
    // More rows than one packet, so the list's cursor is still open on the
    // server while every kind of look-up runs on the same provider.
    const QString list = QStringLiteral("select A.ID, B.ID from HP A, HP B order by A.ID, B.ID");
    // HP joined with itself gives more rows than one packet, so the list is read in several
    // packets while the lookups run.
    const qint64 total = value(QStringLiteral("select count(*) from HP A, HP B")).toLongLong();
    ASSERT_GT(total, TData::kPacketSize);
    DataSet *tmp = data().tmp();
    DataSet *lookUp = data().dataSet(u"cdsLookUp"); // another shared dataset on pTmp
    ASSERT_TRUE(data().runSql(tmp, list, true)) << qPrintable(data().lastError());
    qint64 rows = 0;
    for (tmp->first(); !tmp->eof(); tmp->next()) {
        // Every 250 rows, a one-value lookup, a row selection and a reopen of cdsLookUp run on the
        // same provider between the list's packet reads.
        if (rows % 250 == 0) {
            const auto ck = data().queryValue(QStringLiteral("select count(*) from CK"));
            ASSERT_TRUE(ck.ok()) << qPrintable(ck.error);
            const auto bm = data().selectRows(QStringLiteral("select ID from BM"));
            ASSERT_TRUE(bm.ok()) << qPrintable(bm.error);
            ASSERT_TRUE(data().runSql(lookUp, QStringLiteral("select ID from HP"), true))
                << qPrintable(data().lastError());
        }
        ++rows;
    }
    EXPECT_EQ(rows, total);
    EXPECT_TRUE(tmp->lastError().message.isEmpty()) << qPrintable(tmp->lastError().toString());
    // Every row was reached once and the list has no error, so no lookup closed or moved its
    // server cursor.
    EXPECT_EQ(tmp->recordCount(), total);
    lookUp->close();
}

TEST_F(TDataTest, BlobFetchesAndSavesUseTheStatementTheirRowsCameFrom)
{
    // The length, 20, is given explicitly, so the whole test picture is kept byte for byte.
    const QByteArray picture("\x89PNG\r\n\x1a\n-cursor-test", 20);
    exec(QStringLiteral("delete from pub_PrintModal where ID = 78"));
    const QString own = QStringLiteral("select * from pub_PrintModal where ID = 78");
    {
        auto writer = data().createDataSet(QStringLiteral("Writer"), QStringLiteral("pPub_PrintModal"));
        ASSERT_TRUE(data().runSql(writer.get(), own, true)) << qPrintable(data().lastError());
        ASSERT_TRUE(writer->append());
        writer->fieldByName(u"ID")->setValue(78);
        writer->fieldByName(u"ObjectName")->setValue(QStringLiteral("frmCursor"));
        writer->fieldByName(u"FileStream")->setValue(picture);
        ASSERT_TRUE(writer->post());
        // An answer of 0 from applyUpdates(0) is taken as the row and its blob being saved.
        ASSERT_EQ(writer->applyUpdates(0), 0) << qPrintable(writer->lastError().toString());
    }

    // A list of the row, then another list on the same dataset that has
    // neither the row nor the columns being saved.
    auto list = data().createDataSet(QStringLiteral("List"), QStringLiteral("pPub_PrintModal"));
    ASSERT_TRUE(data().runSql(list.get(), own, true)) << qPrintable(data().lastError());
    auto other = data().createDataSet(QStringLiteral("Other"), QStringLiteral("pPub_PrintModal"));
    const QString otherRows = QStringLiteral("select ID, SystemName from pub_PrintModal where ID <> 78");
    // Other's statement has neither row 78 nor FileStream, so a blob fetch or save resolved
    // through the provider's latest statement instead of the list's own would fail.
    ASSERT_TRUE(data().runSql(other.get(), otherRows, true)) << qPrintable(data().lastError());

    ASSERT_EQ(list->recordCount(), 1);
    // Reading FileStream fetches the list row's blob after Other was opened.
    EXPECT_EQ(list->fieldByName(u"FileStream")->asBytes(), picture) << qPrintable(list->lastError().toString());

    ASSERT_TRUE(list->edit());
    list->fieldByName(u"ObjectName")->setValue(QStringLiteral("frmCursor2"));
    ASSERT_TRUE(list->post());
    ASSERT_EQ(list->applyUpdates(0), 0) << qPrintable(list->lastError().toString());
    EXPECT_EQ(value(QStringLiteral("select ObjectName from pub_PrintModal where ID = 78")).toString(),
              QStringLiteral("frmCursor2"));

    // The same through a batch, after yet another open of the other list.
    ASSERT_TRUE(data().runSql(other.get(), otherRows, true)) << qPrintable(data().lastError());
    ASSERT_TRUE(list->edit());
    list->fieldByName(u"ObjectName")->setValue(QStringLiteral("frmCursor3"));
    ASSERT_TRUE(list->post());
    // SaveBatch sends the list's changes over cn() in one commit.
    SaveBatch batch(data().cn());
    batch.addChanges(*list);
    const SaveBatch::Result saved = batch.commit();
    ASSERT_TRUE(saved.ok) << qPrintable(saved.error);
    EXPECT_EQ(value(QStringLiteral("select ObjectName from pub_PrintModal where ID = 78")).toString(),
              QStringLiteral("frmCursor3"));
    // Removes row 78 again, so the table is left as the other tests expect it.
    exec(QStringLiteral("delete from pub_PrintModal where ID = 78"));
}

TEST_F(TDataTest, ReportDataSetsOpenOnTheAccountSetOfTheLogin)
{
    TDataBb reports(data());
    DataSet *stock = reports.reportDataSet(QStringLiteral("pCkkcHz"));
    ASSERT_NE(stock, nullptr);
    // The report module runs the statement for pCkkcHz on the login's account set, and the row
    // count must match a direct count of CK.
    ASSERT_TRUE(reports.openReport(stock, QStringLiteral("select ID, MC from CK order by ID")))
        << qPrintable(reports.lastError());
    EXPECT_EQ(stock->recordCount(), value(QStringLiteral("select count(*) from CK")).toLongLong());
    EXPECT_GT(stock->recordCount(), 0);

    // The report module's filter works in the same session.
    ASSERT_TRUE(reports.setFilter(QStringLiteral("CkkcHz"), QStringLiteral("ID = 2")).ok())
        << qPrintable(reports.lastError());
    // With the filter ID = 2 on CkkcHz, the same statement returns only the row with ID 2.
    ASSERT_TRUE(reports.openReport(stock, QStringLiteral("select ID, MC from CK order by ID")));
    ASSERT_EQ(stock->recordCount(), 1);
    EXPECT_EQ(stock->fieldByName(u"ID")->asInteger(), 2);
    // Clearing the filter leaves later report openings in the session unfiltered.
    ASSERT_TRUE(reports.setFilter(QStringLiteral("CkkcHz"), QString()).ok());
}

} // namespace
