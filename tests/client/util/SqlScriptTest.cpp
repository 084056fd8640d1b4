/*
 * Tests the SQL script helpers. iifColumn builds a conditional column in one of two dialects,
 * chosen by its first argument. tableInsertScript reads a whole table through the recording
 * queries and appends a delete line and one insert per row to the caller's list. TableScriptTest
 * serves a temporary dataset with integer, text, date-time, double, yes/no, memo and blob fields
 * and connects dataSet to it through the provider name pTmp.
 */
#include "client/core/util/SqlScript.h"

#include "client/core/dataset/MemoryDataSource.h"

#include "tests/client/util/RecordingTmpTest.h"
#include "tests/client/util/TestFields.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

TEST(SqlScript, IifColumnFollowsTheDatabaseKind)
{
    // Kind 0 gives an iif(...) call and kind 1 a case … when 1 expression; both end with the alias
    // after as.
    EXPECT_EQ(iifColumn(0, QStringLiteral("Z.ZT"), QStringLiteral("是"), QStringLiteral("aZT"), QStringLiteral("否")),
              QStringLiteral("iif(Z.ZT,'是','否') as aZT"));
    EXPECT_EQ(iifColumn(1, QStringLiteral("Z.ZT"), QStringLiteral("是"), QStringLiteral("aZT"), QStringLiteral("否")),
              QStringLiteral("case Z.ZT when 1 then '是' else '否' end as aZT"));
}

class TableScriptTest : public test::RecordingTmpTest {
protected:
    void SetUp() override
    {
        serveTmp({test::fieldDef("ID", FieldType::Integer),
                  test::fieldDef("MC", FieldType::Text, 20),
                  test::fieldDef("RQ", FieldType::DateTime),
                  test::fieldDef("JE", FieldType::Double),
                  test::fieldDef("ZT", FieldType::YesNo),
                  test::fieldDef("BZ", FieldType::Memo),
                  test::fieldDef("PIC", FieldType::Blob)});
        dataSet.setSource(&source);
        dataSet.setProviderName(QStringLiteral("pTmp"));
    }

    DataSet dataSet;
};

TEST_F(TableScriptTest, WritesDeleteThenOneInsertPerRow)
{
    // The rows exercise the literal rules: text is trimmed and its quotes doubled, control
    // characters become chr() pieces joined with &, a midnight date-time loses its time while
    // 08:30 keeps it, empty values write Null, booleans write True and False, and 0.0 writes 0.
    answer = {
        {qint64(1), QStringLiteral(" O'Brien "), QDateTime(QDate(2024, 1, 5), QTime(0, 0)), 12.5, true,
         QStringLiteral("a\r\nb"), QByteArray("xyz")},
        {qint64(2), QVariant(), QDateTime(QDate(2024, 1, 6), QTime(8, 30)), 0.0, false, QVariant(), QVariant()},
        {qint64(3), QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), QVariant(), 0.0, false, QVariant(),
         QVariant()},
    };
    // The list already holds a line, and the script must be appended after it.
    QStringList lines{QStringLiteral("-- existing")};
    ASSERT_TRUE(tableInsertScript(queries, dataSet, QStringLiteral("BM"), lines));
    EXPECT_EQ(asked, QStringList{QStringLiteral("select * from BM")});
    const QString head = QStringLiteral("insert into BM(ID,MC,RQ,JE,ZT,BZ,PIC) ");
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("-- existing"), QStringLiteral("delete from BM"),
                           head + QStringLiteral("Values(1,'O''Brien','2024-01-05',12.5,True,'a' & chr(13) & chr(10) & 'b',null) "),
                           head + QStringLiteral("Values(2,Null,'2024-01-06 08:30:00',0,False,Null,Null) "),
                           head + QStringLiteral("Values(3,'a' & chr(0) & 'b',Null,0,False,Null,Null) ")}));
}

TEST_F(TableScriptTest, AnEmptyTableWritesNothing)
{
    QStringList lines;
    ASSERT_TRUE(tableInsertScript(queries, dataSet, QStringLiteral("BM"), lines));
    // With no rows there is no delete line either, so an empty table adds nothing to the script.
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(TableScriptTest, SkippedTablesAreNotEvenRead)
{
    answer = {{qint64(1), QStringLiteral("x"), QVariant(), 0.0, false, QVariant(), QVariant()}};
    // These names are skipped before any SQL is sent, so asked stays empty and each call still
    // reports success.
    for (const char *table : {"MSysObjects", "vi_Stock", "QY3", "QY1"}) {
        QStringList lines;
        EXPECT_TRUE(tableInsertScript(queries, dataSet, QString::fromLatin1(table), lines)) << table;
        EXPECT_TRUE(lines.isEmpty()) << table;
    }
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TableScriptTest, AFailedReadLeavesTheLinesAlone)
{
    source.setUnavailable(QStringLiteral("connection lost"));
    QStringList lines{QStringLiteral("keep")};
    // A failed read returns false and adds no delete line, so the script gets no delete for a
    // table whose rows were never read.
    EXPECT_FALSE(tableInsertScript(queries, dataSet, QStringLiteral("BM"), lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("keep")});
}

} // namespace
} // namespace qv::client
