// The pickers keep their registers too: "增加(&A)" and "修改(&E)" open the
// register's own dialog on the picker's list, "删除(&D)" deletes after the
// reference checks and the question. Also the "其他" menu of the lists.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/HelpPicker.h"
#include "client/masterdata/ItemPicker.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"

#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace qv::client::test {
namespace {

// Fixture on a logged-in shell whose helpers every test here shares: value() runs one query on the
// session and returns its single value as text, for checking what reached the database, and boxes
// records the message boxes the pickers raise.
class PickerEditTest : public LoggedInShellTest {
protected:
    QString value(const QString &sql) { return session->data().queryValue(sql).value.toString(); }

    // One watcher serves a whole test, so a test calls clear() before a new expectation whenever
    // texts() must hold only the boxes of the next step.
    MessageBoxWatcher boxes;
};

TEST_F(PickerEditTest, TheSupplierPickerAddsAndModifiesThroughTheVendorDialog)
{
    HelpPicker picker(*session, supplierHelp());
    ASSERT_TRUE(picker.load());
    DataSet &list = picker.list();
    const int before = list.recordCount();
    // Read before the add because the add dialog gives the new record the largest ID plus one,
    // which the picker's list must then show.
    const QString next = value(QStringLiteral("select max(ID)+1 from GYS"));

    std::unique_ptr<RegisterEditor> editor = picker.openEditor(u'A');
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("基础资料增加"));
    // The new ID shows in the picker's own list, so the dialog edits a row of that list rather
    // than a copy.
    EXPECT_EQ(fieldText(list, QStringLiteral("ID")), next);
    ASSERT_TRUE(setFieldValue(list, QStringLiteral("MC"), QStringLiteral("新华文具")));
    ASSERT_TRUE(setFieldValue(list, QStringLiteral("DQID"), 3));
    // Setting the name fills the quick code from the initials: 新华文具 gives XHWJ.
    EXPECT_EQ(fieldText(list, QStringLiteral("ZJM")), QStringLiteral("XHWJ")); // the dialog's own rules run
    ASSERT_TRUE(editor->save(false));
    // The editor is destroyed before the count, and the saved row must still be in the list
    // afterwards.
    editor.reset();
    EXPECT_EQ(list.recordCount(), before + 1); // at once in the picker, ready to be chosen
    EXPECT_EQ(value(QStringLiteral("select MC from GYS where ID = ") + next), QStringLiteral("新华文具"));

    // Makes the new record current, because the modify dialog works on whichever row the list is
    // on.
    ASSERT_TRUE(list.locate(QStringLiteral("ID"), {next.toInt()}));
    editor = picker.openEditor(u'M');
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("基础资料修改"));
    // The test puts the current row into edit mode itself before changing a field.
    ASSERT_TRUE(list.edit());
    ASSERT_TRUE(setFieldValue(list, QStringLiteral("LXR"), QStringLiteral("王五")));
    ASSERT_TRUE(editor->save(false));
    EXPECT_EQ(value(QStringLiteral("select LXR from GYS where ID = ") + next), QStringLiteral("王五"));

    // The vendor dialog's duplicate rule holds in the picker too.
    editor = picker.openEditor(u'A');
    ASSERT_TRUE(editor);
    // The same name as the record saved above, so the save below must be refused; the results of
    // these two sets are not checked.
    setFieldValue(list, QStringLiteral("MC"), QStringLiteral("新华文具"));
    setFieldValue(list, QStringLiteral("DQID"), 3);
    boxes.expect();
    EXPECT_FALSE(editor->save(false));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("【供应商简称】不能重复，请重新输入！")});
    // Drops the refused row so the picker's list does not keep it.
    editor->cancelEdit();
}

TEST_F(PickerEditTest, PickerDeletionsStopAtEveryReference)
{
    // Supplier 701 is referenced by a purchase order header, 702 by a receipt header, and 703 by
    // nothing.
    exec(*session, QStringLiteral("insert into GYS (ID, BH, MC, DQID) values (701, '0701', '订单供应商', 3)"));
    exec(*session, QStringLiteral("insert into GYS (ID, BH, MC, DQID) values (702, '0702', '收货供应商', 3)"));
    exec(*session, QStringLiteral("insert into GYS (ID, BH, MC, DQID) values (703, '0703', '空闲供应商', 3)"));
    exec(*session, QStringLiteral("insert into CGDDZB (ID, DJBH, GYSID) values (9701, 'CD2026010001', 701)"));
    exec(*session, QStringLiteral("insert into CGSHZB (ID, DJBH, GYSID) values (9702, 'CS2026019701', 702)"));
    const struct {
        int id;
        bool deleted;
        const char *message;
    } cases[] = {
        {701, false, "该数据已被引用,不能删除！"}, // a purchase order
        {702, false, "该数据已被引用,不能删除！"}, // a receipt
        {703, true, "确定要删除此项资料吗?"},
    };
    HelpPicker picker(*session, supplierHelp());
    ASSERT_TRUE(picker.load());
    for (const auto &c : cases) {
        ASSERT_TRUE(picker.list().locate(QStringLiteral("ID"), {c.id})) << c.id;
        boxes.clear();
        // One box answered Yes: a referenced record shows only its refusal and no question, while
        // the free record gets the question and is deleted.
        boxes.expect(1, QMessageBox::Yes);
        EXPECT_EQ(picker.deleteRecord(), c.deleted) << c.id;
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.id;
        // The database decides: 1 for the refused suppliers and 0 for 703.
        EXPECT_EQ(value(QStringLiteral("select count(*) from GYS where ID = %1").arg(c.id)), c.deleted ? u"0" : u"1") << c.id;
        // A deleted record is gone from the picker's list as well as from the table.
        EXPECT_EQ(picker.list().locate(QStringLiteral("ID"), {c.id}), !c.deleted) << c.id;
    }

    // "No" keeps the record.
    exec(*session, QStringLiteral("insert into GYS (ID, BH, MC, DQID) values (704, '0704', '留下供应商', 3)"));
    // Reloads the list, because 704 was inserted after load() and locate() would not find it
    // otherwise.
    ASSERT_TRUE(picker.search());
    ASSERT_TRUE(picker.list().locate(QStringLiteral("ID"), {704}));
    boxes.clear();
    boxes.expect(1, QMessageBox::No);
    EXPECT_FALSE(picker.deleteRecord());
    EXPECT_EQ(value(QStringLiteral("select count(*) from GYS where ID = 704")), QStringLiteral("1"));

    // The walk-in customer is never deleted, before any other check.
    HelpPicker customers(*session, customerHelp());
    ASSERT_TRUE(customers.load());
    ASSERT_TRUE(customers.list().locate(QStringLiteral("ID"), {1}));
    boxes.clear();
    boxes.expect();
    EXPECT_FALSE(customers.deleteRecord());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("散客不能删除！")});
}

TEST_F(PickerEditTest, TheItemPickerKeepsItemsThroughTheItemDialog)
{
    ItemPicker picker(*session);
    ASSERT_TRUE(picker.load());
    // The add button is enabled after load() for the logged-in user of this fixture.
    EXPECT_TRUE(picker.editButtons().add->isEnabled()); // SYS may keep items
    ASSERT_TRUE(picker.search(QStringLiteral("订书")));
    // Counted on the filtered list, so the new item must match the search text for the count to
    // grow by one.
    const int before = picker.items().recordCount();

    std::unique_ptr<RegisterEditor> editor = picker.openEditor(u'A');
    ASSERT_TRUE(editor);
    DataSet &items = picker.items();
    // The ID the add dialog gave the new row, used for all later checks on HP.
    const QString id = fieldText(items, QStringLiteral("ID"));
    ASSERT_TRUE(setFieldValue(items, QStringLiteral("PM"), QStringLiteral("订书钉大号")));
    ASSERT_TRUE(setFieldValue(items, QStringLiteral("DW"), QStringLiteral("盒")));
    ASSERT_TRUE(setFieldValue(items, QStringLiteral("HPLBID"), 2));
    // Both the category's ID and its name are set, because the item needs them to save.
    ASSERT_TRUE(setFieldValue(items, QStringLiteral("aHPLBMC"), QStringLiteral("书写工具")));
    ASSERT_TRUE(editor->save(false)) << items.lastError().message.toStdString();
    editor.reset();
    EXPECT_EQ(items.recordCount(), before + 1);
    EXPECT_EQ(value(QStringLiteral("select PM from HP where ID = ") + id), QStringLiteral("订书钉大号"));

    // Ordered items stay; a free one goes after the question.
    exec(*session, QStringLiteral("insert into CGDD (ZBID, HH, HPID) values (9711, 1, %1)").arg(id));
    ASSERT_TRUE(items.locate(QStringLiteral("ID"), {id.toInt()}));
    boxes.expect();
    EXPECT_FALSE(picker.deleteRecord());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("该数据已被引用,不能删除！")});
    // Removing the order line frees the item, so the second delete asks and then succeeds.
    exec(*session, QStringLiteral("delete from CGDD where ZBID = 9711"));
    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    EXPECT_TRUE(picker.deleteRecord());
    EXPECT_EQ(value(QStringLiteral("select count(*) from HP where ID = ") + id), QStringLiteral("0"));
}

// Finds the list's tool button by its text and returns nullptr when the toolbar has none.
QToolButton *otherButton(RegisterList &list)
{
    for (QToolButton *b : list.toolBar()->findChildren<QToolButton *>()) {
        if (b->text() == u"其他")
            return b;
    }
    return nullptr;
}

TEST_F(PickerEditTest, TheItemListsOtherMenuUpdatesEveryQuickCode)
{
    // A clear quick code, so only the menu entry can fill it in: 办公用品文件夹 has more than five
    // initials and is cut to BGYPW.
    exec(*session, QStringLiteral("update HP set PM = '办公用品文件夹', ZJM = '' where ID = 3"));
    std::unique_ptr<QWidget> window(createItemWindow(*session, QString()));
    auto *list = qobject_cast<RegisterList *>(window.get());
    ASSERT_TRUE(list && list->load().ok);
    QToolButton *other = otherButton(*list);
    ASSERT_TRUE(other && other->menu());
    const QList<QAction *> entries = other->menu()->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->text(), QStringLiteral("更新助记码"));
    entries.first()->trigger();
    // Checked straight after trigger(), so the update must reach the database before trigger()
    // returns.
    EXPECT_EQ(value(QStringLiteral("select ZJM from HP where ID = 3")), QStringLiteral("BGYPW"));
    // The list shows the new codes.
    ASSERT_TRUE(list->dataSet()->locate(QStringLiteral("ID"), {3}));
    // The dataset is refreshed too, not only the table.
    EXPECT_EQ(fieldText(*list->dataSet(), QStringLiteral("ZJM")), QStringLiteral("BGYPW"));

    // A register without entries shows no "其他".
    std::unique_ptr<QWidget> vendors(createVendorWindow(*session, QString()));
    auto *vendorList = qobject_cast<RegisterList *>(vendors.get());
    ASSERT_TRUE(vendorList && vendorList->load().ok);
    // Shown first, because isVisible() is false for any widget whose window is hidden, and the
    // check below would then prove nothing.
    vendorList->show();
    ASSERT_TRUE(otherButton(*vendorList));
    EXPECT_FALSE(otherButton(*vendorList)->isVisible());
}

} // namespace
} // namespace qv::client::test
