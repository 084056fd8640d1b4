/*
 * Checks the client's bill-type table and the code that turns a bill name and ID into an action.
 * Names and aliases resolve to a BillType whose code, header query and windows drive the
 * drill-down. billRequest validates the name and ID. openBill then either calls a window
 * registered on a BillWindows, hands a query to its loader, or refuses with a warning box.
 * openBillList does the same for list windows. The pool-query helpers run against a recording
 * temporary dataset that logs the SQL it receives and serves preset rows.
 */
#include "client/core/forms/BillWindows.h"
#include "client/core/util/ListQueries.h"

#include "client/core/dataset/MemoryDataSource.h"
#include "tests/client/util/MessageBoxWatcher.h"

#include <QComboBox>

#include "tests/client/util/RecordingTmpTest.h"
#include "tests/client/util/TestFields.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

using test::MessageBoxWatcher;

TEST(BillTypes, NamesAndAliasesFindTheirKind)
{
    // Several names share one code. 采购订单 and 帐户转入 exist as types but have an empty code text.
    const QList<std::pair<const char *, const char *>> cases{
        {"采购收货", "CS"}, {"采购入库", "CS"}, {"现金采购", "CS"}, {"挂帐采购", "CS"},
        {"现金销售", "XS"}, {"挂帐销售", "XS"}, {"库存盘点", "KCPD"}, {"盘亏盘盈", "KCPD"},
        {"库存调整", "KCTZ"}, {"仓库调入", "CKDB"}, {"仓库调出", "CKDB"},
        {"其它库存变动-减少", "QB"}, {"其它库存变动-增加", "QB"}, {"物品领用", "LL"}, {"物品归还", "TL"},
        {"采购订单", ""}, {"帐户转入", ""},
    };
    for (const auto &[name, code] : cases) {
        const BillType *type = billTypeByName(QString::fromUtf8(name));
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->codeText(), QString::fromLatin1(code)) << name;
    }
    EXPECT_EQ(billTypeByName(QStringLiteral("不存在")), nullptr);
    EXPECT_EQ(billTypeByName(QString()), nullptr);
    // The code lookup ignores case, and "kcpd" returns the name 盘亏盘盈.
    EXPECT_EQ(billTypeName(QStringLiteral("kcpd")), QStringLiteral("盘亏盘盈"));
    EXPECT_TRUE(billTypeName(QStringLiteral("aExport")).isEmpty());
}

TEST(BillTypes, EveryDrillDownQueryEndsReadyForTheId)
{
    for (const BillType &type : billTypes()) {
        const QString query = QString::fromUtf8(type.headerQuery);
        if (query.isEmpty())
            continue;
        // The ID is appended directly. For 42, billHeaderQuery gives "...where Z.ID = 42 order by
        // Z.DJBH".
        EXPECT_TRUE(query.endsWith(QStringLiteral("where Z.ID = "))) << type.name;
        EXPECT_TRUE(query.contains(QString::fromUtf8(type.headerTable))) << type.name;
    }
    const BillType *receipt = billTypeByCode(QStringLiteral("CS"));
    EXPECT_TRUE(billHeaderQuery(*receipt, 42).endsWith(QStringLiteral("where Z.ID = 42 order by Z.DJBH")));
}

TEST(BillTypes, StockTakingAliasOpensTheKcpdWindow)
{
    for (const char *name : {"库存盘点", "盘亏盘盈"}) {
        const auto request = billRequest(QString::fromUtf8(name), 7);
        ASSERT_TRUE(request) << name;
        EXPECT_EQ(request->billType, QStringLiteral("KCPD")) << name;
        EXPECT_EQ(QString::fromUtf8(request->type->billWindow), QStringLiteral("TFrmpd"));
        // Stock taking opens editable; the 物品归还 request in the next test opens view-only.
        EXPECT_FALSE(request->viewOnly);
    }
    const auto adjust = billRequest(QStringLiteral("库存调整"), 7);
    ASSERT_TRUE(adjust);
    EXPECT_EQ(adjust->billType, QStringLiteral("KCTZ"));
}

TEST(BillTypes, DrillDownRefusesEmptyUnknownAndNonPositive)
{
    EXPECT_FALSE(billRequest(QString(), 1));
    EXPECT_FALSE(billRequest(QStringLiteral("不存在"), 1));
    // The ID must be a positive integer; text such as " 12 " is accepted after trimming.
    for (const QVariant &id : {QVariant(0), QVariant(-3), QVariant(QStringLiteral("abc")), QVariant(1.5), QVariant()})
        EXPECT_FALSE(billRequest(QStringLiteral("领料"), id)) << id.toString().toStdString();
    EXPECT_TRUE(billRequest(QStringLiteral("领料"), QStringLiteral(" 12 ")));
}

TEST(BillWindows, OpenBillDispatchesThroughTheRegisteredWindow)
{
    BillWindows windows;
    QList<BillRequest> opened;
    // Registered under the window class that the type names, which is how openBill finds it.
    windows.addBillWindow(QStringLiteral("TfrmStockTl"), [&](const BillRequest &r, QWidget *) { opened << r; });
    QStringList loaded;
    // Receives the dataset name and the SQL for kinds that only load a dataset, such as orders and
    // processes.
    windows.setLoader([&](const QString &dataSet, const QString &sql) { loaded << dataSet + QLatin1Char(':') + sql; });

    EXPECT_EQ(openBill(windows, QStringLiteral("物品归还"), 9), OpenBillOutcome::Opened);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].viewOnly);
    EXPECT_EQ(opened[0].id, 9);
    EXPECT_TRUE(opened[0].headerQuery.startsWith(QStringLiteral(" select Z.*, C.MC as aCKMC")));
    EXPECT_TRUE(opened[0].headerQuery.contains(QStringLiteral("TLZB Z")));

    // A kind whose window is not there yet opens nothing and says nothing.
    MessageBoxWatcher boxes;
    // The type's window class is not registered, so nothing opens and no box appears.
    EXPECT_EQ(openBill(windows, QStringLiteral("采购入库"), 9), OpenBillOutcome::NotAvailable);

    // Orders and processes only load a dataset.
    EXPECT_EQ(openBill(windows, QStringLiteral("采购订单"), 3), OpenBillOutcome::Loaded);
    EXPECT_EQ(openBill(windows, QStringLiteral("销售收款过程"), 4), OpenBillOutcome::Loaded);
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_TRUE(loaded[0].startsWith(QStringLiteral("Cgddzb:select Z.*")));
    EXPECT_TRUE(loaded[1].startsWith(QStringLiteral("XsSkgc:select Z.DJBH")));
    EXPECT_TRUE(loaded[1].endsWith(QStringLiteral("M.DDID = 4 order by Z.DJBH")));
    EXPECT_TRUE(boxes.seen().isEmpty());
}

TEST(BillWindows, RefusalsShowTheMessage)
{
    BillWindows windows;
    MessageBoxWatcher boxes;
    // Announces the three warning boxes that the refusals below raise.
    boxes.expect(3);
    EXPECT_EQ(openBill(windows, QString(), 1), OpenBillOutcome::Refused);
    EXPECT_EQ(openBill(windows, QStringLiteral("领料"), 0), OpenBillOutcome::Refused);
    // 零售 is not a known bill name, so openBill refuses it.
    EXPECT_EQ(openBill(windows, QStringLiteral("零售"), 5), OpenBillOutcome::Refused);
    ASSERT_EQ(boxes.seen().size(), 3);
    for (const auto &box : boxes.seen()) {
        EXPECT_EQ(box.text, QStringLiteral("不能打开此单据。"));
        EXPECT_EQ(box.title, QStringLiteral("操作失败"));
        EXPECT_EQ(box.icon, QMessageBox::Warning);
    }
}

TEST(BillWindows, OpenBillListFindsTheListWindowOfTheKind)
{
    BillWindows windows;
    QStringList opened;
    for (const char *kind : {"TfrmStockLlWork", "TFrmPdWork", "TfrmCgddzb", "TfrmProductInWork"}) {
        const QString name = QString::fromLatin1(kind);
        windows.addListWindow(name, [&opened, name](const QString &billType, QWidget *) {
            opened << name + QLatin1Char('/') + billType;
        });
    }
    EXPECT_TRUE(openBillList(windows, QStringLiteral("物品领用")));
    EXPECT_TRUE(openBillList(windows, QStringLiteral("库存盘点")));
    EXPECT_TRUE(openBillList(windows, QStringLiteral("采购订单")));
    EXPECT_TRUE(openBillList(windows, QStringLiteral("产品进仓")));
    // These kinds return false because their list window is not registered or they have none.
    EXPECT_FALSE(openBillList(windows, QStringLiteral("费用开支"))); // not registered
    EXPECT_FALSE(openBillList(windows, QStringLiteral("采购付款"))); // no list window
    // The bill type passed differs by kind: empty for 物品领用 and 采购订单, a code for the others.
    EXPECT_EQ(opened, (QStringList{"TfrmStockLlWork/", "TFrmPdWork/KCPD", "TfrmCgddzb/", "TfrmProductInWork/CJ"}));
}

class PoolQueryTest : public test::RecordingTmpTest {
protected:
    void SetUp() override
    {
        // Every served dataset has one Double column V. The tests set answer to the rows and read
        // asked for the SQL received.
        serveTmp({test::fieldDef("V", FieldType::Double)});
    }
};

TEST_F(PoolQueryTest, ItemPriceOfAnUnknownItemIsZero)
{
    // With no rows served, the price is 0.0.
    EXPECT_DOUBLE_EQ(itemPrice(queries, 77), 0.0);
    EXPECT_EQ(asked, QStringList{QStringLiteral("select JJJ from HP  where ID = 77")});
    answer = {{12.5}};
    EXPECT_DOUBLE_EQ(itemPrice(queries, 3), 12.5);
}

TEST_F(PoolQueryTest, FillListReplacesTheEntries)
{
    answer = {{1.0}, {2.5}};
    QComboBox list;
    list.addItems({QStringLiteral("old")});
    // Clears the old entry before adding one line per row; 2.5 comes out as the text "2.5".
    fillList(&list, queries, QStringLiteral("select V from T"));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(1), QStringLiteral("2.5"));
    // One dataset in the pool shows that fillList gave back the one it took.
    EXPECT_EQ(queries.poolSize(), 1); // the pool dataset was given back
}

} // namespace
} // namespace qv::client
