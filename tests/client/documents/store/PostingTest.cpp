// Posting documents written by the test straight into the tables: the ledger
// rows of every key, row by row, on both engines.
#include "StoreFixture.h"

#include "client/core/net/SaveBatch.h"
#include "client/documents/Posting.h"

#include <QElapsedTimer>

#include <cstdio>

namespace qv::client::test {
namespace {

// One document to post and what it must leave in Inv_ItemList: each expected string is one ledger
// row, its cells in kLedgerColumns order and formatted by StoreTest::rows, so numbers print short
// and Null prints as -. An empty expected list means posting writes no row at all.
struct PostingCase {
    const char *name;
    PostingDocument document;
    QStringList setup; // header and lines
    // BillType | Flag | HH | SL | DJ | CBDJ | JE | CKID | YGID | NZK | NSL | CustVendID | F1
    QStringList expected;
};

// Ends with a space so a where clause can be appended directly, and its column order is the cell
// order of every expected string.
const QString kLedgerColumns = QStringLiteral(
    "select BillType, Flag, HH, SL, DJ, CBDJ, JE, CKID, YGID, NZK, NSL, CustVendID, F1 from Inv_ItemList ");

QList<PostingCase> postingCases()
{
    // In the two return cases the number starts with XX, and the BillType cell shows the second
    // field, CT or XT. In StockTaking, pd2 counts SL 7 against KCSL 9, so its row holds -2 and JE
    // -2 × 1.5 = -3. In StockAdjustment, tz1 keeps its SL of -2 as given rather than -2 - 5, and
    // tz2, with SL 0, writes nothing. Transfer writes two rows per line: Flag 1 with CKID 2 taken
    // from DRCID, and Flag -1 with CKID 1 taken from DCCID.
    return {
        {"PurchaseReceipt",
         {QStringLiteral("CS2099010001"), {}, QStringLiteral("采购入库单")},
         {"insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
          "(2099010001,'CS2099010001',#2099-01-05#,1,2,1,3,1)",
          "insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('cs1',2099010001,1,#2099-01-05#,1,10,2.5,0.9,13)",
          "insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('cs2',2099010001,2,#2099-01-05#,2,4,1.25,1,0)"},
         {"CS | 1 | 1 | 10 | 2.5 | 2.5 | 25 | 1 | 3 | 0.9 | 13 | 2 | 1",
          "CS | 1 | 2 | 4 | 1.25 | 1.25 | 5 | 1 | 3 | 1 | 0 | 2 | 1"}},
        {"PurchaseReturn",
         {QStringLiteral("XX2099010002"), QStringLiteral("CT"), {}},
         {"insert into CGTHZB(ID,DJBH,RQ,CKID,GYSID,THLX,YGID,uFlag) values "
          "(2099010002,'XX2099010002',#2099-01-05#,2,4,2,5,1)",
          "insert into CGTH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values ('ct1',2099010002,1,#2099-01-05#,3,3,2,1,13)"},
         {"CT | -1 | 1 | 3 | 2 | 2 | 6 | 2 | 5 | 1 | 13 | 4 | 2"}},
        {"SalesDelivery",
         {QStringLiteral("XS2099010003"), {}, {}},
         {"insert into XSKDZB(ID,DJBH,RQ,CKID,KHID,XSLX,YGID,uFlag) values "
          "(2099010003,'XS2099010003',#2099-01-05#,1,6,2,3,1)",
          "insert into XSKD(ZBID,HH,RQ,HPID,SL,DJ,CBDJ,NZK,NSL) values (2099010003,1,#2099-01-05#,1,5,3,1.2,0.95,13)"},
         {"XS | -1 | 1 | 5 | 3 | 1.2 | 15 | 1 | 3 | 0.95 | 13 | 6 | 2"}},
        {"SalesReturn",
         {QStringLiteral("XX2099010004"), QStringLiteral("XT"), {}},
         {"insert into XSTHZB(ID,DJBH,RQ,CKID,KHID,THLX,YGID,uFlag) values "
          "(2099010004,'XX2099010004',#2099-01-05#,2,6,1,0,1)",
          "insert into XSTH(ZBID,HH,RQ,HPID,SL,DJ,CBDJ,NZK,NSL) values (2099010004,1,#2099-01-05#,2,2,3,1.1,1,0)"},
         {"XT | 1 | 1 | 2 | 3 | 1.1 | 6 | 2 | 0 | 1 | 0 | 6 | 1"}},
        {"Requisition",
         {QStringLiteral("LL2099010005"), {}, {}},
         {"insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099010005,'LL2099010005',#2099-01-05#,1,7,1)",
          "insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('ll1',2099010005,1,#2099-01-05#,1,2,1.2)"},
         {"LL | -1 | 1 | 2 | 1.2 | 1.2 | 2.4 | 1 | 7 | 1 | 0 | - | -"}},
        {"Return",
         {QStringLiteral("TL2099010006"), {}, {}},
         {"insert into TLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099010006,'TL2099010006',#2099-01-05#,2,7,1)",
          "insert into TL(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('tl1',2099010006,1,#2099-01-05#,1,1,1.2)"},
         {"TL | 1 | 1 | 1 | 1.2 | 1.2 | 1.2 | 2 | 7 | 1 | 0 | - | -"}},
        {"ProductIntake",
         {QStringLiteral("CP2099010007"), QStringLiteral("CJ"), {}},
         {"insert into CPJCZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099010007,'CP2099010007',#2099-01-05#,1,7,1)",
          "insert into CPJC(ZBID,HH,RQ,HPID,SL,DJ) values (2099010007,1,#2099-01-05#,4,8,0.5)"},
         {"CJ | 1 | 1 | 8 | 0.5 | 0.5 | 4 | 1 | 0 | 1 | 0 | - | -"}},
        {"StockTaking",
         {QStringLiteral("PD2099010008"), {}, QStringLiteral("盘点单")},
         {"insert into KCPDZB(ID,DJBH,RQ,CKID,BillType,YGID,uFlag) values "
          "(2099010008,'PD2099010008',#2099-01-05#,2,'KCPD',7,1)",
          // counted as booked: no row
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('pd1',2099010008,1,#2099-01-05#,1,10,10,2)",
          // counted below book: a negative quantity into stock, amount (SL - KCSL) x DJ
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('pd2',2099010008,2,#2099-01-05#,2,7,9,1.5)",
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('pd3',2099010008,3,#2099-01-05#,3,5,4,2)",
          // no book quantity at all: everything counted is a surplus
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('pd4',2099010008,4,#2099-01-05#,4,3,1)"},
         {"KCPD | 1 | 2 | -2 | 1.5 | 1.5 | -3 | 2 | 0 | 1 | 0 | - | -",
          "KCPD | 1 | 3 | 1 | 2 | 2 | 2 | 2 | 0 | 1 | 0 | - | -",
          "KCPD | 1 | 4 | 3 | 1 | 1 | 3 | 2 | 0 | 1 | 0 | - | -"}},
        {"StockAdjustment",
         {QStringLiteral("PD2099010009"), {}, QStringLiteral("库存调整")},
         {"insert into KCPDZB(ID,DJBH,RQ,CKID,BillType,uFlag) values (2099010009,'PD2099010009',#2099-01-05#,1,'KCTZ',1)",
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('tz1',2099010009,1,#2099-01-05#,1,-2,5,2)",
          "insert into KCPD(RECID,ZBID,HH,RQ,HPID,SL,KCSL,DJ) values ('tz2',2099010009,2,#2099-01-05#,2,0,5,2)"},
         {"KCTZ | 1 | 1 | -2 | 2 | 2 | -4 | 1 | 0 | 1 | 0 | - | -"}},
        {"Transfer",
         {QStringLiteral("DB2099010010"), {}, {}},
         {"insert into CKDBZB(ID,DJBH,RQ,DCCID,DRCID,DBTYPE,uFlag) values "
          "(2099010010,'DB2099010010',#2099-01-05#,1,2,'CKDB',1)",
          "insert into CKDB(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('db1',2099010010,1,#2099-01-05#,1,3,2)"},
         {"CKDB | 1 | 1 | 3 | 2 | 2 | 6 | 2 | 0 | 1 | 0 | - | -",
          "CKDB | -1 | 1 | 3 | 2 | 2 | 6 | 1 | 0 | 1 | 0 | - | -"}},
        {"OtherChangeOut",
         {QStringLiteral("QB2099010011"), {}, {}},
         {"insert into QTKCBDZB(ID,DJBH,RQ,CKID,QTKCBDLXID,uFlag) values (2099010011,'QB2099010011',#2099-01-05#,1,4,1)",
          "insert into QTKCBD(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('qb1',2099010011,1,#2099-01-05#,1,2,1.2)"},
         {"QB | -1 | 1 | 2 | 1.2 | 1.2 | 2.4 | 1 | 0 | 1 | 0 | - | -"}},
        {"OtherChangeIn",
         {QStringLiteral("QB2099010012"), {}, {}},
         {"insert into QTKCBDZB(ID,DJBH,RQ,CKID,QTKCBDLXID,uFlag) values (2099010012,'QB2099010012',#2099-01-05#,2,3,1)",
          "insert into QTKCBD(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('qb2',2099010012,1,#2099-01-05#,1,6,0)"},
         {"QB | 1 | 1 | 6 | 0 | 0 | 0 | 2 | 0 | 1 | 0 | - | -"}},
        {"PurchaseRequisitionWritesNothing",
         {QStringLiteral("CQ2099010013"), {}, {}},
         {"insert into CGSQZB(ID,DJBH,RQ,uFlag) values (2099010013,'CQ2099010013',#2099-01-05#,1)",
          "insert into CGSQ(ZBID,HH,RQ,HPID,SL,DJ) values (2099010013,1,#2099-01-05#,1,2,1.2)"},
         {}},
    };
}

// Parameterised by engine through StoreTest, so every test below runs once on SQLite and once on
// PostgreSQL.
class PostingTest : public StoreTest {};

TEST_P(PostingTest, EveryKeyWritesTheRowsOfItsTable)
{
    // The cases run in table order on one connection. SCOPED_TRACE labels any failure with the
    // case name. A failed ASSERT in this body ends the whole test, including the cases after it,
    // while a failed EXPECT lets the loop go on.
    for (const PostingCase &c : postingCases()) {
        SCOPED_TRACE(c.name);
        for (const QString &sql : c.setup)
            exec(sql);
        // Flag desc puts the +1 row of a line before its -1 row, which is the order Transfer's two
        // expected rows are written in.
        const QString where = QStringLiteral("where DJBH='%1' order by HH, Flag desc").arg(c.document.number);
        const auto posted = posting::post(data(), c.document);
        ASSERT_TRUE(posted.ok()) << posted.error.toStdString();
        EXPECT_EQ(rows(kLedgerColumns + where), c.expected);
        // Every row is dated with its line.
        EXPECT_EQ(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1' and RQ=#2099-01-05#")
                             .arg(c.document.number))
                      .toInt(),
                  c.expected.size());

        // Posting again rewrites the rows instead of doubling them.
        ASSERT_TRUE(posting::post(data(), c.document).ok());
        EXPECT_EQ(rows(kLedgerColumns + where), c.expected);

        // After unposting, no row for this number may remain, not even one left over from the
        // second post.
        ASSERT_TRUE(posting::unpost(data(), c.document).ok());
        EXPECT_TRUE(rows(kLedgerColumns + where).isEmpty());
    }
}

// The two requisitions share store, HPID and date and differ only in number. Removal therefore has
// to go by DJBH: after unposting the first, the second's row with SL 3 must still be there.
TEST_P(PostingTest, OnlyTheDocumentsOwnRowsAreRemoved)
{
    exec("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099020001,'LL2099020001',#2099-02-01#,1,7,1)");
    exec("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('a1',2099020001,1,#2099-02-01#,1,2,1)");
    exec("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099020002,'LL2099020002',#2099-02-01#,1,7,1)");
    exec("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('b1',2099020002,1,#2099-02-01#,1,3,1)");
    const PostingDocument first{QStringLiteral("LL2099020001"), {}, {}};
    const PostingDocument second{QStringLiteral("LL2099020002"), {}, {}};
    ASSERT_TRUE(posting::post(data(), first).ok());
    ASSERT_TRUE(posting::post(data(), second).ok());
    ASSERT_TRUE(posting::unpost(data(), first).ok());
    EXPECT_EQ(rows("select DJBH, SL from Inv_ItemList where DJBH like 'LL209902%' order by DJBH"),
              QStringList{"LL2099020002 | 3"});
}

// A document number with a quote cannot break out of its literal.
TEST_P(PostingTest, NumbersAreQuoted)
{
    // The header stores the number with its quote doubled inside the literal, so DJBH holds
    // LL20990'01 with one quote.
    exec("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values (2099030001,'LL20990''01',#2099-03-01#,1,7,1)");
    exec("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ) values ('q1',2099030001,1,#2099-03-01#,1,2,1)");
    const PostingDocument odd{QStringLiteral("LL20990'01"), {}, {}};
    // Post must quote the number itself in its own statements. The checks below quote it by hand
    // the same way, and the row reads back with a single quote.
    ASSERT_TRUE(posting::post(data(), odd).ok());
    EXPECT_EQ(rows("select DJBH, SL from Inv_ItemList where DJBH='LL20990''01'"), QStringList{"LL20990'01 | 2"});
    ASSERT_TRUE(posting::unpost(data(), odd).ok());
    EXPECT_EQ(value("select count(*) from Inv_ItemList where DJBH='LL20990''01'").toInt(), 0);
}

// One statement per row kind: a requisition of 2 000 first-in-first-out
// lines, each drawn from a line of one receipt, posts with a few statements
// whatever its size. The figure is printed, not asserted.
TEST_P(PostingTest, LargeRequisitionPostsInFewStatements)
{
    constexpr int kLines = 2000;
    // All 4 003 setup statements (one update, two headers, 2 000 lines of each document) go
    // through one SaveBatch and are committed together. Only the requisition's post and its unpost
    // are timed.
    SaveBatch setup(data().cn());
    setup.addStatement("update HP set HPHSFSID=2");
    setup.addStatement("insert into CGSHZB(ID,DJBH,RQ,CKID,GYSID,CGLX,YGID,uFlag) values "
                       "(2099040001,'CS2099040001',#2099-04-01#,1,2,1,3,1)");
    setup.addStatement("insert into LLZB(ID,DJBH,RQ,CKID,YGID,uFlag) values "
                       "(2099040002,'LL2099040002',#2099-04-02#,1,3,1)");
    double drawn = 0;
    // Line i of the receipt holds SL 50 of HPID 1 + i % 40. Line i of the requisition draws 1 + i
    // % 7 of the same HPID from that receipt line through SRCNO and SRCSEQ = i. Every draw, from 1
    // to 7, fits inside the 50 received.
    for (int i = 1; i <= kLines; ++i) {
        setup.addStatement(QStringLiteral("insert into CGSH(RECID,ZBID,HH,RQ,HPID,SL,DJ,NZK,NSL) values "
                                          "('big%1',2099040001,%1,#2099-04-01#,%2,50,1.5,1,0)")
                               .arg(i)
                               .arg(1 + i % 40));
        setup.addStatement(QStringLiteral("insert into LL(RECID,ZBID,HH,RQ,HPID,SL,DJ,SRCNO,SRCSEQ) values "
                                          "('req%1',2099040002,%1,#2099-04-02#,%2,%3,1.5,'CS2099040001',%1)")
                               .arg(i)
                               .arg(1 + i % 40)
                               .arg(1 + i % 7));
        // Over i = 1..2000 this adds up to 8000. Take 2000 ones, then i % 7 over 285 full cycles
        // gives 5985, and i = 1996..2000 add 1+2+3+4+5 = 15, so 2000 + 5985 + 15 = 8000.
        drawn += 1 + i % 7;
    }
    ASSERT_TRUE(setup.commit().ok);
    // The receipt is posted first so that its ledger rows exist for the requisition's draws to be
    // counted against in RefSL.
    ASSERT_TRUE(posting::post(data(), {QStringLiteral("CS2099040001"), {}, {}}).ok());

    const PostingDocument requisition{QStringLiteral("LL2099040002"), {}, {}};
    QElapsedTimer clock;
    clock.start();
    const auto posted = posting::post(data(), requisition);
    const qint64 postMs = clock.elapsed();
    ASSERT_TRUE(posted.ok()) << posted.error.toStdString();
    // One ledger row per requisition line.
    EXPECT_EQ(value("select count(*) from Inv_ItemList where DJBH='LL2099040002'").toInt(), kLines);
    EXPECT_EQ(value("select sum(RefSL) from Inv_ItemList where DJBH='CS2099040001'").toDouble(), drawn);
    // Since SRCSEQ equals the receipt's HH, each receipt row must carry exactly its own draw, not
    // just the right total.
    EXPECT_EQ(value("select count(*) from Inv_ItemList where DJBH='CS2099040001' and RefSL=1+HH mod 7").toInt(),
              kLines);
    clock.restart();
    ASSERT_TRUE(posting::unpost(data(), requisition).ok());
    const qint64 unpostMs = clock.elapsed();
    // Unposting the requisition brings RefSL back to 0 on the receipt's rows, which themselves
    // stay.
    EXPECT_EQ(value("select sum(RefSL) from Inv_ItemList where DJBH='CS2099040001'").toDouble(), 0.0);
    // storeEngineName takes a TestParamInfo, so one is built here with index 0, which the name
    // does not use.
    std::printf("[ figures  ] %s: posting %d lines %lld ms, removing them %lld ms\n",
                storeEngineName({GetParam(), 0}).c_str(), kLines, postMs, unpostMs);
}

// storeEngineName supplies the Sqlite and Postgres suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Engines, PostingTest, ::testing::Values(StoreEngine::Sqlite, StoreEngine::Postgres),
                         storeEngineName);

} // namespace
} // namespace qv::client::test
