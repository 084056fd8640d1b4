// Saving, auditing, un-auditing and deleting documents through the store
// against the real server: all or nothing, and never over another clerk's
// change.
#include "StoreFixture.h"

#include "client/core/data/Numbering.h"
#include "client/core/dataset/DataSet.h"
#include "client/documents/DocumentStore.h"
#include "client/documents/Posting.h"
#include "db/Connection.h"

#include <QDate>
#include <QElapsedTimer>

#include <cstdio>

namespace qv::client::test {
namespace {

const DocumentTables kReceipt{QStringLiteral("CGSHZB"), QStringLiteral("CGSH"), {}, QStringLiteral("采购入库单"),
                              QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH")};
const DocumentTables kRequisition{QStringLiteral("LLZB"), QStringLiteral("LL"), {}, QStringLiteral("物品领用单"),
                                  QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID; DJBH,DJBH")};

// One document as an editor holds it: its header and its lines.
struct Document {
    std::unique_ptr<DataSet> header;
    std::unique_ptr<DataSet> lines;
};

Document openDocument(TData &data, const DocumentTables &tables, const QString &headerProvider,
                      const QString &lineProvider, qint64 id)
{
    Document d{data.createDataSet(tables.headerTable, headerProvider),
               data.createDataSet(tables.lineTable, lineProvider)};
    EXPECT_TRUE(data.runSql(d.header.get(), QStringLiteral("select * from %1 where ID=%2").arg(tables.headerTable).arg(id),
                            true))
        << data.lastError().toStdString();
    EXPECT_TRUE(data.runSql(d.lines.get(),
                            QStringLiteral("select * from %1 where ZBID=%2 order by HH").arg(tables.lineTable).arg(id),
                            true))
        << data.lastError().toStdString();
    return d;
}

Document openReceipt(TData &data, qint64 id)
{
    return openDocument(data, kReceipt, QStringLiteral("pCgshzb"), QStringLiteral("pCgsh"), id);
}

void set(DataSet &ds, const char *field, const QVariant &value)
{
    Field *f = ds.fieldByName(QString::fromLatin1(field));
    ASSERT_TRUE(f) << field;
    ASSERT_TRUE(f->setValue(value)) << field << ": " << ds.lastError().toString().toStdString();
}

// A new purchase receipt as the editor starts it: "新单" or a given number,
// and `lineCount` lines.
Document newReceipt(TData &data, const QString &number, qint64 id, QDate date, int lineCount)
{
    Document d = openReceipt(data, -1);
    EXPECT_TRUE(d.header->append());
    set(*d.header, "DJBH", number);
    set(*d.header, "ID", id);
    set(*d.header, "RQ", date);
    set(*d.header, "CKID", 1);
    set(*d.header, "GYSID", 1);
    set(*d.header, "CGLX", 1);
    set(*d.header, "uFlag", 0);
    d.lines->disableControls();
    for (int i = 1; i <= lineCount; ++i) {
        EXPECT_TRUE(d.lines->append());
        set(*d.lines, "RECID", QStringLiteral("t%1-%2").arg(id).arg(i));
        set(*d.lines, "HH", i);
        set(*d.lines, "HPID", 1 + i % 20);
        set(*d.lines, "SL", 1 + i % 9);
        set(*d.lines, "DJ", 2.5);
        set(*d.lines, "NZK", 1);
        set(*d.lines, "NSL", 0);
        EXPECT_TRUE(d.lines->post()) << d.lines->lastError().toString().toStdString();
    }
    d.lines->enableControls();
    return d;
}

QString headerText(DataSet &header, const char *field)
{
    return header.fieldByName(QString::fromLatin1(field))->asString();
}

class DocumentStoreTest : public StoreTest {
protected:
    // A saved, unaudited receipt of two lines written straight into the tables.
    void writeReceipt(qint64 id, int uFlag = 0)
    {
        exec(QStringLiteral("insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
                            "(%1,'CS%1',#2099-07-01#,1,2,1,3,%2)")
                 .arg(id)
                 .arg(uFlag));
        for (int hh = 1; hh <= 2; ++hh)
            exec(QStringLiteral("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL,DJBH) values "
                                "('w%1-%2',%1,%2,#2099-07-01#,%2,%3,2,1,0,'CS%1')")
                     .arg(id)
                     .arg(hh)
                     .arg(hh * 5));
    }
    int count(const QString &sql) { return value(sql).toInt(); }
};

TEST_P(DocumentStoreTest, SaveDrawsTheNumberAndWritesLinesAndHeaderTogether)
{
    Document d = newReceipt(data(), QStringLiteral("新单"), 0, QDate(2099, 5, 3), 2);
    DocumentStore store(data(), kReceipt);
    const SaveOutcome saved = store.save(*d.header, *d.lines, true);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();

    const QString number = headerText(*d.header, "DJBH");
    EXPECT_EQ(number, QStringLiteral("CS2099050001"));
    EXPECT_EQ(d.header->fieldByName(u"ID")->asInteger(), 2099050001);
    EXPECT_EQ(d.lines->changeCount(), 0);
    EXPECT_EQ(rows("select ZBID, HH, DJBH, SL from CGSH where ZBID=2099050001 order by HH"),
              (QStringList{"2099050001 | 1 | CS2099050001 | 2", "2099050001 | 2 | CS2099050001 | 3"}));
    EXPECT_EQ(count("select count(*) from CGSHZB where DJBH='CS2099050001' and uFlag=0"), 1);

    // A later change to the saved document goes through the same way.
    ASSERT_TRUE(d.lines->first() && d.lines->edit());
    set(*d.lines, "SL", 7);
    ASSERT_TRUE(d.lines->post());
    ASSERT_TRUE(store.save(*d.header, *d.lines, false).ok());
    EXPECT_EQ(count("select SL from CGSH where ZBID=2099050001 and HH=1"), 7);
    // A line deleted in the window goes from the server with the next save.
    ASSERT_TRUE(d.lines->last() && d.lines->remove());
    ASSERT_TRUE(store.save(*d.header, *d.lines, false).ok());
    EXPECT_EQ(rows("select HH from CGSH where ZBID=2099050001"), QStringList{"1"});

    // The next document of the month takes the next number.
    Document next = newReceipt(data(), QStringLiteral("新单"), 0, QDate(2099, 5, 20), 1);
    ASSERT_TRUE(store.save(*next.header, *next.lines, true).ok());
    EXPECT_EQ(headerText(*next.header, "DJBH"), QStringLiteral("CS2099050002"));
}

TEST_P(DocumentStoreTest, RefusedHeaderLeavesNoLinesBehind)
{
    // Another clerk takes the number first.
    auto other = connectAnother();
    ASSERT_TRUE(other);
    exec(*other, "insert into CGSHZB(ID,DJBH,RQ,CKID,uFlag) values (11,'CS2099050099',#2099-05-01#,1,0)");

    Document d = newReceipt(data(), QStringLiteral("CS2099050099"), 2099050099, QDate(2099, 5, 1), 3);
    DocumentStore store(data(), kReceipt);
    const SaveOutcome saved = store.save(*d.header, *d.lines, false);
    EXPECT_EQ(saved.failed, SavePart::Header) << saved.error.toStdString();
    EXPECT_FALSE(saved.error.isEmpty());
    EXPECT_EQ(count("select count(*) from CGSH where ZBID=2099050099"), 0);
    EXPECT_EQ(count("select count(*) from CGSHZB where ID=2099050099"), 0);
    // Nothing the clerk entered is lost: the lines are still pending.
    EXPECT_EQ(d.lines->recordCount(), 3);
    EXPECT_EQ(d.lines->changeCount(), 3);
}

TEST_P(DocumentStoreTest, RefusedSaveGivesUpTheDrawnNumberAndTheNextSaveDrawsAgain)
{
    // The number the save will draw is already taken by a document written
    // past the numbering.
    exec("insert into CGSHZB(ID,DJBH,RQ,CKID,uFlag) values (12,'CS2099060001',#2099-06-01#,1,0)");
    Document d = newReceipt(data(), QStringLiteral("新单"), 0, QDate(2099, 6, 9), 2);
    DocumentStore store(data(), kReceipt);
    const SaveOutcome refused = store.save(*d.header, *d.lines, true);
    EXPECT_EQ(refused.failed, SavePart::Header);
    EXPECT_EQ(headerText(*d.header, "DJBH"), QStringLiteral("新单"));
    EXPECT_EQ(count("select count(*) from CGSH where ZBID=2099060001"), 0);

    const SaveOutcome saved = store.save(*d.header, *d.lines, true);
    ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
    EXPECT_EQ(headerText(*d.header, "DJBH"), QStringLiteral("CS2099060002"));
    EXPECT_EQ(rows("select ZBID, DJBH from CGSH order by HH").filter(QStringLiteral("CS209906")),
              (QStringList{"2099060002 | CS2099060002", "2099060002 | CS2099060002"}));
}

// The server goes away after it has written the lines and while it writes
// the header: a trigger the test adds makes that one header insert slow, and
// the server is killed meanwhile. Nothing of the document may remain.
TEST_P(DocumentStoreTest, ServerKilledBetweenLinesAndHeaderLeavesNothing)
{
    constexpr int kLines = 300;
    constexpr qint64 kId = 2099080002;
    auto direct = directConnection();
    ASSERT_TRUE(direct);
    const bool postgres = GetParam() == StoreEngine::Postgres;
    if (postgres) {
        ASSERT_TRUE(direct->exec(QStringLiteral(
            "CREATE FUNCTION qv_test_slow() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_sleep(4); RETURN NEW; END $$")));
        ASSERT_TRUE(direct->exec(QStringLiteral("CREATE TRIGGER qv_test_slow BEFORE INSERT ON cgshzb FOR EACH ROW "
                                                "WHEN (NEW.id = %1) EXECUTE FUNCTION qv_test_slow()")
                                     .arg(kId)));
    } else {
        // Counting a five-fold cross join of the items takes seconds.
        ASSERT_TRUE(direct->exec(QStringLiteral("CREATE TRIGGER qv_test_slow AFTER INSERT ON CGSHZB WHEN NEW.ID = %1 "
                                                "BEGIN SELECT count(*) FROM HP a, HP b, HP c, HP d, HP e; END")
                                     .arg(kId)));
    }

    DocumentStore store(data(), kReceipt);
    Document d = newReceipt(data(), QStringLiteral("CS2099080002"), kId, QDate(2099, 8, 1), kLines);
    SaveOutcome outcome;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(restartAfterKill(1500, [&] { outcome = store.save(*d.header, *d.lines, false); }));
    const qint64 answeredMs = clock.elapsed();
    // The kill came before the answer: the save was in flight.
    EXPECT_FALSE(outcome.ok()) << "answered after " << answeredMs << " ms";
    EXPECT_EQ(d.lines->changeCount(), kLines); // still pending, nothing lost

    // Dropping the trigger waits for the old transaction to end (PostgreSQL
    // ends it when it finds its client gone).
    ASSERT_TRUE(direct->exec(QStringLiteral("DROP TRIGGER qv_test_slow") + (postgres ? QStringLiteral(" ON cgshzb") : QString())));
    if (postgres) {
        ASSERT_TRUE(direct->exec(QStringLiteral("DROP FUNCTION qv_test_slow()")));
    }
    m_data = connectAnother();
    ASSERT_TRUE(m_data);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(kId)), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(kId)), 0);

    // The clerk saves again once the server is back.
    DocumentStore again(*m_data, kReceipt);
    Document retry = newReceipt(*m_data, QStringLiteral("CS2099080002"), kId, QDate(2099, 8, 1), kLines);
    ASSERT_TRUE(again.save(*retry.header, *retry.lines, false).ok());
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(kId)), kLines);
}

TEST_P(DocumentStoreTest, AuditOfTheFinalLevelPostsAndUnauditRemoves)
{
    writeReceipt(2099070001);
    Document d = openReceipt(data(), 2099070001);
    DocumentStore store(data(), kReceipt);
    const auto audited = store.audit(*d.header, *d.lines, 1, QStringLiteral("审核员"));
    ASSERT_TRUE(audited.ok()) << audited.error.toStdString();
    EXPECT_EQ(audited.value, 1);
    EXPECT_EQ(rows("select uFlag, AuditName from CGSHZB where ID=2099070001"), QStringList{"1 | 审核员"});
    EXPECT_EQ(rows("select BillType, Flag, HH, SL, JE from Inv_ItemList where DJBH='CS2099070001' order by HH"),
              (QStringList{"CS | 1 | 1 | 5 | 10", "CS | 1 | 2 | 10 | 20"}));

    // Audited: deleting is refused and changes nothing.
    const auto refused = store.remove(*d.header, *d.lines);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(count("select count(*) from CGSH where ZBID=2099070001"), 2);

    const auto back = store.unaudit(*d.header, *d.lines, 1);
    ASSERT_TRUE(back.ok()) << back.error.toStdString();
    EXPECT_EQ(d.header->fieldByName(u"uFlag")->asInteger(), 0);
    EXPECT_EQ(count("select count(*) from Inv_ItemList where DJBH='CS2099070001'"), 0);

    // Audited again after a change: the rows follow the current lines.
    exec("update CGSH set SL=6 where ZBID=2099070001 and HH=1");
    ASSERT_TRUE(store.audit(*d.header, *d.lines, 1, QStringLiteral("审核员")).ok());
    EXPECT_EQ(rows("select HH, SL from Inv_ItemList where DJBH='CS2099070001' order by HH"),
              (QStringList{"1 | 6", "2 | 10"}));
}

// What another clerk did meanwhile, and what this clerk then tries.
struct ConflictCase {
    const char *name;
    std::function<void(DocumentStore &, Document &)> otherClerk;
    std::function<bool(DocumentStore &, Document &)> thisClerk; // true: succeeded
    QString headerAfter;  // uFlag of the stored header; empty: gone
    int ledgerRowsAfter;
};

TEST_P(DocumentStoreTest, AnotherClerksAuditOrDeleteIsNeverOverwritten)
{
    const auto audit = [](DocumentStore &store, Document &d) {
        return store.audit(*d.header, *d.lines, 1, QStringLiteral("甲")).ok();
    };
    const QList<ConflictCase> cases = {
        {"AuditAfterAudit", audit, audit, QStringLiteral("1 | 甲"), 2},
        {"AuditAfterDelete",
         [](DocumentStore &store, Document &d) { ASSERT_TRUE(store.remove(*d.header, *d.lines).ok()); }, audit, {}, 0},
        {"SaveAfterAudit", audit,
         [](DocumentStore &store, Document &d) {
             EXPECT_TRUE(d.lines->first() && d.lines->edit());
             set(*d.lines, "SL", 99);
             EXPECT_TRUE(d.lines->post());
             return store.save(*d.header, *d.lines, false).ok();
         },
         QStringLiteral("1 | 甲"), 2},
        {"DeleteAfterAudit", audit,
         [](DocumentStore &store, Document &d) { return store.remove(*d.header, *d.lines).ok(); },
         QStringLiteral("1 | 甲"), 2},
    };
    qint64 id = 2099090001;
    for (const ConflictCase &c : cases) {
        SCOPED_TRACE(c.name);
        writeReceipt(++id);
        auto otherData = connectAnother();
        ASSERT_TRUE(otherData);
        // Both clerks open the document while it is a draft.
        Document mine = openReceipt(data(), id);
        Document theirs = openReceipt(*otherData, id);
        DocumentStore myStore(data(), kReceipt);
        DocumentStore theirStore(*otherData, kReceipt);
        c.otherClerk(theirStore, theirs);

        EXPECT_FALSE(c.thisClerk(myStore, mine));
        EXPECT_EQ(myStore.lastFailure(), SavePart::Conflict);
        const QStringList header =
            rows(QStringLiteral("select uFlag, AuditName from CGSHZB where ID=%1").arg(id));
        EXPECT_EQ(header, c.headerAfter.isEmpty() ? QStringList() : QStringList{c.headerAfter});
        EXPECT_EQ(count(QStringLiteral("select count(*) from Inv_ItemList where DJBH='CS%1'").arg(id)),
                  c.ledgerRowsAfter);
        EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID=%1 and SL=99").arg(id)), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(id)),
                  c.headerAfter.isEmpty() ? 0 : 2);
        // This clerk's window still shows what was read, not a half-done step.
        EXPECT_EQ(mine.header->fieldByName(u"uFlag")->asInteger(), 0);
    }
}

TEST_P(DocumentStoreTest, RemoveDeletesLinesAndHeaderTogether)
{
    writeReceipt(2099100001);
    Document d = openReceipt(data(), 2099100001);
    DocumentStore store(data(), kReceipt);
    const auto removed = store.remove(*d.header, *d.lines);
    ASSERT_TRUE(removed.ok()) << removed.error.toStdString();
    EXPECT_TRUE(d.header->isEmpty());
    EXPECT_EQ(count("select count(*) from CGSHZB where ID=2099100001"), 0);
    EXPECT_EQ(count("select count(*) from CGSH where ZBID=2099100001"), 0);
}

// A requisition of first-in-first-out items drawn from receipt lines, with
// two audit levels: only the final level posts and raises RefSL, and only an
// un-audit from there lowers it again.
TEST_P(DocumentStoreTest, SourceQuantitiesFollowTheFinalAuditLevel)
{
    exec("update HP set HPHSFSID=2 where ID=5");
    exec("update HP set HPHSFSID=1 where ID=6");
    exec("insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
         "(2099110001,'CS2099110001',#2099-11-01#,1,2,1,3,1)");
    exec("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('s1',2099110001,1,#2099-11-01#,5,20,2,1,0)");
    exec("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('s2',2099110001,2,#2099-11-01#,6,20,2,1,0)");
    ASSERT_TRUE(posting::post(data(), {QStringLiteral("CS2099110001"), {}, {}}).ok());

    exec("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099110002,'LL2099110002',#2099-11-02#,1,7,0)");
    const char *lines[] = {
        // two lines drawn from the same receipt line add up
        "('l1',2099110002,1,#2099-11-02#,5,3,2,'CS2099110001',1)",
        "('l2',2099110002,2,#2099-11-02#,5,2,2,'CS2099110001',1)",
        // an item costed by weighted average draws nothing
        "('l3',2099110002,3,#2099-11-02#,6,4,2,'CS2099110001',2)",
        // a line without a source changes nothing
        "('l4',2099110002,4,#2099-11-02#,5,1,2,null,null)",
    };
    for (const char *line : lines)
        exec(QStringLiteral("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ) values ") + line);

    const QString drawn = QStringLiteral("select HH, iif(RefSL is null,0,RefSL) from Inv_ItemList "
                                         "where DJBH='CS2099110001' order by HH");
    const QString issued = QStringLiteral("select count(*) from Inv_ItemList where DJBH='LL2099110002'");
    Document d = openDocument(data(), kRequisition, QStringLiteral("pLlzb"), QStringLiteral("pLl"), 2099110002);
    DocumentStore store(data(), kRequisition);

    // First of two levels: nothing posted, nothing drawn; un-audit from there
    // gives nothing back.
    ASSERT_TRUE(store.audit(*d.header, *d.lines, 2, QStringLiteral("甲")).ok());
    EXPECT_EQ(count(issued), 0);
    EXPECT_EQ(rows(drawn), (QStringList{"1 | 0", "2 | 0"}));
    ASSERT_TRUE(store.unaudit(*d.header, *d.lines, 2).ok());
    EXPECT_EQ(rows(drawn), (QStringList{"1 | 0", "2 | 0"}));

    ASSERT_TRUE(store.audit(*d.header, *d.lines, 2, QStringLiteral("甲")).ok());
    const auto final = store.audit(*d.header, *d.lines, 2, QStringLiteral("乙"));
    ASSERT_TRUE(final.ok()) << final.error.toStdString();
    EXPECT_EQ(final.value, 2);
    EXPECT_EQ(count(issued), 4);
    EXPECT_EQ(rows(drawn), (QStringList{"1 | 5", "2 | 0"}));

    // A third audit is refused and draws nothing more.
    EXPECT_FALSE(store.audit(*d.header, *d.lines, 2, QStringLiteral("丙")).ok());
    EXPECT_EQ(rows(drawn), (QStringList{"1 | 5", "2 | 0"}));

    ASSERT_TRUE(store.unaudit(*d.header, *d.lines, 2).ok());
    EXPECT_EQ(count(issued), 0);
    EXPECT_EQ(rows(drawn), (QStringList{"1 | 0", "2 | 0"}));
}

// Two clerks un-audit the same requisition: the quantities it drew from its
// source receipt are given back once, never twice.
TEST_P(DocumentStoreTest, SecondUnauditIsRefusedAndGivesNothingBackAgain)
{
    exec("update HP set HPHSFSID=2 where ID=7");
    exec("insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
         "(2099130001,'CS2099130001',#2099-12-01#,1,2,1,3,1)");
    exec("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('u1',2099130001,1,#2099-12-01#,7,20,2,1,0)");
    ASSERT_TRUE(posting::post(data(), {QStringLiteral("CS2099130001"), {}, {}}).ok());
    exec("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099130002,'LL2099130002',#2099-12-02#,1,7,0)");
    exec("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ) values "
         "('v1',2099130002,1,#2099-12-02#,7,6,2,'CS2099130001',1)");
    Document mine = openDocument(data(), kRequisition, QStringLiteral("pLlzb"), QStringLiteral("pLl"), 2099130002);
    DocumentStore myStore(data(), kRequisition);
    ASSERT_TRUE(myStore.audit(*mine.header, *mine.lines, 1, QStringLiteral("甲")).ok());
    const QString drawn = QStringLiteral("select RefSL from Inv_ItemList where DJBH='CS2099130001' and HH=1");
    EXPECT_EQ(value(drawn).toDouble(), 6.0);

    auto otherData = connectAnother();
    ASSERT_TRUE(otherData);
    Document theirs = openDocument(*otherData, kRequisition, QStringLiteral("pLlzb"), QStringLiteral("pLl"), 2099130002);
    DocumentStore theirStore(*otherData, kRequisition);
    ASSERT_TRUE(theirStore.unaudit(*theirs.header, *theirs.lines, 1).ok());
    EXPECT_EQ(value(drawn).toDouble(), 0.0);

    EXPECT_FALSE(myStore.unaudit(*mine.header, *mine.lines, 1).ok());
    EXPECT_EQ(myStore.lastFailure(), SavePart::Conflict);
    EXPECT_EQ(value(drawn).toDouble(), 0.0);
    EXPECT_EQ(mine.header->fieldByName(u"uFlag")->asInteger(), 1); // as read, until reopened
}

// The kind's posting key and form caption decide what the final audit writes:
// a product intake numbered CP posts as CJ; a stock-taking sheet posts the
// difference to the book quantity.
TEST_P(DocumentStoreTest, AuditPostsUnderTheKindsKeyAndCaption)
{
    struct Case {
        const char *name;
        DocumentTables tables;
        const char *headerProvider;
        const char *lineProvider;
        QStringList setup;
        QString number;
        QStringList expected; // BillType | Flag | HH | SL | JE
    };
    const QList<Case> cases = {
        {"ProductIntake",
         {QStringLiteral("CPJCZB"), QStringLiteral("CPJC"), QStringLiteral("CJ"), QStringLiteral("产品进仓单"), {}},
         "pCpjczb",
         "pCpjc",
         {"insert into CPJCZB(ID,DJBH,RQ,CKID,uFlag) values (2099140001,'CP2099140001',#2099-12-05#,1,0)",
          "insert into CPJC(ZBID,HH,RQ,HPID,SL,DJ) values (2099140001,1,#2099-12-05#,3,4,2.5)"},
         QStringLiteral("CP2099140001"),
         {"CJ | 1 | 1 | 4 | 10"}},
        {"StockTaking",
         {QStringLiteral("KCPDZB"), QStringLiteral("KCPD"), {}, QStringLiteral("盘点单"), {}},
         "pKcpdzb",
         "pKcpd",
         {"insert into KCPDZB(ID,DJBH,RQ,CKID,BillType,uFlag) values (2099140002,'PD2099140002',#2099-12-05#,1,'KCPD',0)",
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('k1',2099140002,1,#2099-12-05#,3,4,6,2.5)",
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('k2',2099140002,2,#2099-12-05#,4,6,6,2.5)"},
         QStringLiteral("PD2099140002"),
         {"KCPD | 1 | 1 | -2 | -5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &sql : c.setup)
            exec(sql);
        const qint64 id = billNoToId(c.number).value;
        Document d = openDocument(data(), c.tables, QString::fromLatin1(c.headerProvider),
                                  QString::fromLatin1(c.lineProvider), id);
        DocumentStore store(data(), c.tables);
        const auto audited = store.audit(*d.header, *d.lines, 1, QStringLiteral("甲"));
        ASSERT_TRUE(audited.ok()) << audited.error.toStdString();
        EXPECT_EQ(rows(QStringLiteral("select BillType, Flag, HH, SL, JE from Inv_ItemList where DJBH='%1' order by HH")
                           .arg(c.number)),
                  c.expected);
        ASSERT_TRUE(store.unaudit(*d.header, *d.lines, 1).ok());
        EXPECT_EQ(count(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'").arg(c.number)), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DocumentStoreTest,
                         ::testing::Values(StoreEngine::Sqlite, StoreEngine::Postgres), storeEngineName);

} // namespace
} // namespace qv::client::test
