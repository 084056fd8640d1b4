/*
 * Tests the delete guard, which asks the database whether other tables still hold a record's key
 * before that record is deleted. deleteGuardQuery builds the lookup SQL for a table name and key.
 * checkDeleteGuard runs that SQL through queries and reports an outcome and a message without
 * showing anything. deleteGuard does the same check but shows a message box and returns true when
 * the deletion must stop. GuardTest takes queries, the asked list of SQL and the canned answer
 * rows from the recording fixture; MessageBoxWatcher answers and records the boxes. The file also
 * covers filling drop-downs by object name and the PickerRegistry lookup.
 */
#include "client/core/util/DeleteGuard.h"
#include "client/core/util/DictionaryList.h"
#include "client/core/forms/PickerRegistry.h"

#include "client/core/dataset/MemoryDataSource.h"
#include "tests/client/util/MessageBoxWatcher.h"

#include <QComboBox>
#include <QLineEdit>

#include "tests/client/util/RecordingTmpTest.h"
#include "tests/client/util/TestFields.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

using test::MessageBoxWatcher;

class GuardTest : public test::RecordingTmpTest {
protected:
    void SetUp() override
    {
        // The canned result has one integer column, matching the single value that each select top
        // 1 1 probe returns.
        serveTmp({test::fieldDef("X", FieldType::Integer)});
    }
};

TEST_F(GuardTest, ItemsAreLookedUpInTheLineTables)
{
    // Table names match regardless of case across these tests: hp and HP pick the same guard, and
    // so do CK and ck.
    const auto sql = deleteGuardQuery(QStringLiteral("hp"), QStringLiteral("5"));
    ASSERT_TRUE(sql);
    EXPECT_EQ(*sql, QStringLiteral(" select top 1 1 from CGSH where hpid = 5 union "
                                   " select top 1 1 from LL where hpid = 5 union "
                                   " select top 1 1 from XSKD where hpid = 5 union "
                                   " select top 1 1 from KCPD where hpid = 5"));
}

TEST_F(GuardTest, WarehousesAreLookedUpInTheHeaderTables)
{
    const auto sql = deleteGuardQuery(QStringLiteral("CK"), QStringLiteral("2"));
    ASSERT_TRUE(sql);
    // Five lookups joined by four unions; CKDBZB appears twice, once for each of its two key
    // columns.
    EXPECT_EQ(sql->count(QStringLiteral("union")), 4);
    for (const char *part : {"CGSHZB where ckid = 2", "LLZB where ckid = 2", "KCPDZB where ckid = 2",
                             "CKDBZB where DCCID = 2", "CKDBZB where DRCID = 2"})
        EXPECT_TRUE(sql->contains(QString::fromLatin1(part))) << part;
    // The item query reads from LL, but the warehouse query must not.
    EXPECT_FALSE(sql->contains(QStringLiteral("from LL ")));
}

TEST_F(GuardTest, TextKeysAreQuoted)
{
    // Keys compared with text columns are quoted, and an embedded quote is doubled, so O'Neil
    // becomes 'O''Neil…'. DEPT quotes even the numeric key 3. ZH has no guard, so no query is
    // built.
    EXPECT_EQ(*deleteGuardQuery(QStringLiteral("YHZ"), QStringLiteral("O'Neil组")),
              QStringLiteral(" select top 1 1 from AppUser where gName = 'O''Neil组'"));
    EXPECT_TRUE(deleteGuardQuery(QStringLiteral("DEPT"), QStringLiteral("3"))
                    ->contains(QStringLiteral("AppUserGroup where gMemo = '3'")));
    EXPECT_FALSE(deleteGuardQuery(QStringLiteral("ZH"), QStringLiteral("1")));
}

TEST_F(GuardTest, AReferencedRecordIsKeptWithTheTablesMessage)
{
    MessageBoxWatcher boxes;
    // A single row holding 1 means the probe found a reference, so the guard refuses the deletion
    // and shows a Warning box.
    answer = {{qint64(1)}};
    boxes.expect();
    EXPECT_TRUE(deleteGuard(queries, QStringLiteral("ck"), QStringLiteral("2")));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("仓库可能被单据引用,不能删除！"));
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("资料删除失败"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Warning);
}

TEST_F(GuardTest, AnUnreferencedRecordMayGo)
{
    MessageBoxWatcher boxes;
    EXPECT_FALSE(deleteGuard(queries, QStringLiteral("HPLB"), QStringLiteral("4")));
    // One query was asked even though no row came back; an empty answer counts as no reference.
    EXPECT_EQ(asked.size(), 1);
    // A table without a guard runs nothing.
    EXPECT_FALSE(deleteGuard(queries, QStringLiteral("ZH"), QStringLiteral("4")));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(GuardTest, NoKeyStopsTheDeletion)
{
    MessageBoxWatcher boxes;
    boxes.expect();
    EXPECT_TRUE(deleteGuard(queries, QStringLiteral("HP"), QStringLiteral("  ")));
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].text, QStringLiteral("请选择网格内一条记录！"));
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("资料删除"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);
    // A key of only spaces is caught before any SQL is asked. It shows a Critical box rather than
    // the Warning used for a found reference.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(GuardTest, AFailedCheckKeepsTheRecordAndSaysWhy)
{
    // setUnavailable makes the data source fail with this text, and the text must reach the
    // message so the user sees the cause.
    source.setUnavailable(QStringLiteral("与服务器的连接已断开"));
    const DeleteGuardResult checked = checkDeleteGuard(queries, QStringLiteral("HP"), QStringLiteral("5"));
    EXPECT_EQ(checked.outcome, DeleteGuardOutcome::CheckFailed);
    EXPECT_TRUE(checked.refused());
    EXPECT_TRUE(checked.message.contains(QStringLiteral("与服务器的连接已断开"))) << qPrintable(checked.message);

    MessageBoxWatcher boxes;
    boxes.expect();
    // deleteGuard treats a failed check like a reference: it returns true and shows a Critical box
    // that carries the source's error.
    EXPECT_TRUE(deleteGuard(queries, QStringLiteral("CK"), QStringLiteral("2"))) << "the deletion must stop";
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_TRUE(boxes.seen()[0].text.contains(QStringLiteral("与服务器的连接已断开")));
    EXPECT_EQ(boxes.seen()[0].title, QStringLiteral("资料删除失败"));
    EXPECT_EQ(boxes.seen()[0].icon, QMessageBox::Critical);

    // Once the server answers again the pool dataset is free and the check runs.
    source.setUnavailable(QString());
    EXPECT_EQ(checkDeleteGuard(queries, QStringLiteral("HPLB"), QStringLiteral("4")).outcome,
              DeleteGuardOutcome::Allowed);
}

TEST_F(GuardTest, TheCheckAloneShowsNothing)
{
    struct Case {
        const char *table;
        const char *key;
        QList<RowValues> rows;
        DeleteGuardOutcome outcome;
        const char *message;
        int queries;
    };
    // Each row lists the table, the key, the canned rows, the expected outcome, the message and
    // the number of SQL statements asked. A row holding 0 counts as no reference. ZH, and the
    // non-numeric key x1 for HP, are Allowed without asking anything.
    const QList<Case> cases{
        {"ck", "2", {{qint64(1)}}, DeleteGuardOutcome::Referenced, "仓库可能被单据引用,不能删除！", 1},
        {"HPLB", "4", {}, DeleteGuardOutcome::Allowed, "", 1},
        {"HPLB", "4", {{qint64(0)}}, DeleteGuardOutcome::Allowed, "", 1},
        {"ZH", "4", {{qint64(1)}}, DeleteGuardOutcome::Allowed, "", 0},
        {"HP", "x1", {{qint64(1)}}, DeleteGuardOutcome::Allowed, "", 0},
        {"HP", " ", {}, DeleteGuardOutcome::NoKey, "请选择网格内一条记录！", 0},
    };
    MessageBoxWatcher boxes; // any box fails the test
    for (const Case &c : cases) {
        // asked is cleared for each case so that queries counts only that case's SQL.
        asked.clear();
        answer = c.rows;
        const DeleteGuardResult result =
            checkDeleteGuard(queries, QString::fromLatin1(c.table), QString::fromLatin1(c.key));
        EXPECT_EQ(result.outcome, c.outcome) << c.table << " " << c.key;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.table << " " << c.key;
        EXPECT_EQ(asked.size(), c.queries) << c.table << " " << c.key;
    }
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_F(GuardTest, DictionaryListsFillByTheirName)
{
    // Two canned rows serve every list filled below: the units box asks twice, while MZ asks once
    // and keeps both entries.
    answer = {{qint64(1)}, {qint64(2)}};
    QComboBox units;
    units.setObjectName(QStringLiteral("DW"));
    fillDictionaryList(&units, queries, QString());
    fillDictionaryList(&units, queries, QString());
    // The units are refilled every time.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral(" select TypeName from Pub_Project  where ParentCode = "
                                       "(select ItemType from Pub_Project where TypeName='计量单位')"));

    QComboBox nation;
    nation.setObjectName(QStringLiteral("MZ"));
    fillDictionaryList(&nation, queries, QString());
    fillDictionaryList(&nation, queries, QString());
    // Two entries are enough: the second drop-down asks nothing.
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(nation.count(), 2);

    QComboBox staff;
    staff.setObjectName(QStringLiteral("EMPLOYEE"));
    // The third argument is pasted unchanged into the in (...) clause, so the caller passes names
    // that are already quoted and comma-separated.
    fillDictionaryList(&staff, queries, QStringLiteral("'办公室','仓库'"));
    EXPECT_EQ(asked.last(), QStringLiteral(" select Y.XM   from YG Y, BM C  where   Y.BMID = C.ID  and C.MC in "
                                           "('办公室','仓库') order by Y.XM "));
}

TEST(PickerRegistry, NamedBoxesRunTheirPicker)
{
    PickerRegistry registry;
    QLineEdit box;
    box.setObjectName(QStringLiteral("RzButtonEdit_Stock"));
    EXPECT_FALSE(onPickerButton(registry, &box)); // not there yet: nothing happens

    // The lower-case key still finds the box named RzButtonEdit_Stock. The picker writes ids to
    // the tooltip and names to the text, and onPickerButton must then report true.
    registry.add(QStringLiteral("rzbuttonedit_stock"), [](QLineEdit &edit) {
        edit.setToolTip(QStringLiteral("1,3"));
        edit.setText(QStringLiteral("总仓,分仓"));
        return true;
    });
    EXPECT_TRUE(onPickerButton(registry, &box));
    EXPECT_EQ(box.toolTip(), QStringLiteral("1,3"));
    EXPECT_EQ(box.text(), QStringLiteral("总仓,分仓"));
}

} // namespace
} // namespace qv::client
