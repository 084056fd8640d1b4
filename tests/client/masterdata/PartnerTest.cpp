// What the vendor, customer and item registers do beyond the generic rules:
// derived values, the search box and the area tree, the walk-in customer,
// the stock limits, pickers that leave out records out of use, and a save
// that meets another clerk's deletion.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/forms/Picking.h"
#include "client/masterdata/CustomerInfo.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/PartnerWindows.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/core/views/ReconcileDialog.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QStandardItem>
#include <QToolButton>
#include <QPushButton>

namespace qv::client::test {
namespace {

class PartnerTest : public LoggedInShellTest {
protected:
    // Creates a register window through the factory, keeps ownership in window (replacing any
    // earlier one) and loads it. A result that is not a RegisterList returns null and fails the
    // test.
    RegisterList *open(QWidget *(*factory)(ClientSession &, const QString &))
    {
        window.reset(factory(*session, QString()));
        auto *list = qobject_cast<RegisterList *>(window.get());
        const LoadResult loaded = list ? list->load() : LoadResult::failure(QStringLiteral("no list"));
        EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
        return list;
    }

    // Returns one field's values across all records, as text, in list order.
    QStringList column(DataSet &ds, const char *field)
    {
        QStringList values;
        for (int r = 0; r < ds.recordCount(); ++r)
            values << ds.valueAt(r, *ds.fieldByName(QString::fromLatin1(field))).toString();
        return values;
    }

    std::unique_ptr<QWidget> window;
    MessageBoxWatcher boxes;
};

TEST_F(PartnerTest, ANewVendorTakesItsFullNameAndQuickCodeFromTheShortName)
{
    // openEditor(u'A') opens the editor on a new record in the list's data set.
    RegisterList *list = open(createVendorWindow);
    ASSERT_TRUE(list);
    std::unique_ptr<RegisterEditor> editor = list->openEditor(u'A');
    ASSERT_TRUE(editor);
    DataSet &ds = *list->dataSet();
    // Setting DQID to 7 fills the area name aDQMC from the area data.
    ASSERT_TRUE(setFieldValue(ds, QStringLiteral("DQID"), 7));
    EXPECT_EQ(fieldText(ds, QStringLiteral("aDQMC")), QStringLiteral("广东省"));
    // The short name feeds two fields: QC copies it, and ZJM takes initials, five letters from six
    // characters here.
    ASSERT_TRUE(setFieldValue(ds, QStringLiteral("MC"), QStringLiteral("南方办公用品")));
    EXPECT_EQ(fieldText(ds, QStringLiteral("QC")), QStringLiteral("南方办公用品"));
    EXPECT_EQ(fieldText(ds, QStringLiteral("ZJM")), QStringLiteral("NFBGY"));
    // The check reads the server, so the derived quick code must have been saved, not just set in
    // the client's data set.
    ASSERT_TRUE(editor->save(false));
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select ZJM from GYS where MC = '南方办公用品'")).value.toString(),
              QStringLiteral("NFBGY"));
}

TEST_F(PartnerTest, TheButtonBesideTheAreaOpensTheAreaRegisterAndRefreshesTheList)
{
    RegisterList *list = open(createVendorWindow);
    ASSERT_TRUE(list);
    std::unique_ptr<RegisterEditor> editor = list->openEditor(u'A');
    ASSERT_TRUE(editor);
    // The button is found by its object name, DQID followed by Button.
    auto *button = editor->findChild<QToolButton *>(QStringLiteral("DQIDButton"));
    ASSERT_TRUE(button);
    // An area added meanwhile shows in the list once the register closes.
    exec(*session, QStringLiteral("insert into DQ (ID, MC, ParentCode) values (301, '西南地区', 1)"));
    // DialogCloser closes the area register as it opens and records the titles of the dialogs it
    // closed.
    DialogCloser closer;
    button->click();
    EXPECT_EQ(closer.titles(), QStringList{QStringLiteral("地区资料")});
    EXPECT_TRUE(session->data().dataSet(u"Dq")->locate(QStringLiteral("ID"), {301}));
    // The editor is cancelled and the area deleted so later tests see the seed data.
    editor->cancelEdit();
    exec(*session, QStringLiteral("delete from DQ where ID = 301"));
}

TEST_F(PartnerTest, SearchBoxAndAreaTreeNarrowTheVendors)
{
    RegisterList *list = open(createVendorWindow);
    ASSERT_TRUE(list);
    DataSet &ds = *list->dataSet();
    // The expected count comes from the server, so the check holds whatever the seed contains.
    const int all = session->data().queryValue(QStringLiteral("select count(*) from GYS")).value.toInt();
    EXPECT_EQ(ds.recordCount(), all); // an empty box matches everything
    list->searchBox()->setText(QStringLiteral("金海"));
    // The box text takes effect only when the data set is reopened.
    ASSERT_TRUE(list->openDataSet());
    EXPECT_EQ(column(ds, "MC"), QStringList{QStringLiteral("金海纸业")});
    list->searchBox()->setText(QStringLiteral("jh")); // quick codes are matched in capitals
    ASSERT_TRUE(list->openDataSet());
    EXPECT_EQ(column(ds, "MC"), QStringList{QStringLiteral("金海纸业")});

    // 华东地区 holds 上海, 浙江 and 江苏: its vendors and those of the areas below.
    ASSERT_TRUE(list->openTreeNode(QStringLiteral("2")));
    EXPECT_EQ(column(ds, "BH"), (QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0003")}));
    ASSERT_TRUE(list->openTreeNode(QString())); // the top node, whatever the box holds
    EXPECT_EQ(ds.recordCount(), all);
}

TEST_F(PartnerTest, AnEmptyListOffersNeitherEditNorDeleteAndCountsNothing)
{
    RegisterList *list = open(createVendorWindow);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->actions().action(u"aOpen")->isEnabled());
    // Text that no vendor matches empties the list.
    list->searchBox()->setText(QStringLiteral("没有这个供应商"));
    ASSERT_TRUE(list->openDataSet());
    EXPECT_TRUE(list->dataSet()->isEmpty());
    // With no current record, both the open and delete actions switch off; the open action was on
    // while the list had rows.
    EXPECT_FALSE(list->actions().action(u"aOpen")->isEnabled());
    EXPECT_FALSE(list->actions().action(u"aDelete")->isEnabled());
    // The totals text joins its lines with CRLF: the record count, an empty line, then the sum of
    // the list's total field, 0 here.
    EXPECT_EQ(list->totalsText(), QStringLiteral("总记录数 : 0\r\n\r\n期初应付款 : 0"));
}

TEST_F(PartnerTest, TotalsCountTheRowsAndSumTheShownNumbers)
{
    // Accounts 1 and 2 get 1000.5 and 200, and their sum must appear in the text as 1,200.5.
    exec(*session, QStringLiteral("update ZH set QCJE = 1000.5 where ID = 1"));
    exec(*session, QStringLiteral("update ZH set QCJE = 200 where ID = 2"));
    RegisterList *list = open(createAccountWindow);
    ASSERT_TRUE(list);
    const int rows = list->dataSet()->recordCount();
    const QString text = list->totalsText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("总记录数 : %1\r\n\r\n期初余额 : ").arg(rows))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1,200.5"))) << text.toStdString();
    // With "EMPTY" as the total fields, only the count line remains.
    list->setTotalFields(QStringLiteral("EMPTY"));
    EXPECT_EQ(list->totalsText(), QStringLiteral("总记录数 : %1").arg(rows));
}

TEST_F(PartnerTest, TheToolbarFollowsTheUsersRightsOnTheRegister)
{
    // Group 77 gets the Delete and Print rights on object mnuCk and nothing more, and the current
    // user is then placed in that group alone.
    exec(*session, QStringLiteral("insert into Sys_GroupFuncRight (CompanyCode, UserGroupNo, FuncNodeNo, ObjectName, FuncItems) "
                                  "values ('QV', 77, '9901', 'mnuCk', 'Delete,Print')"));
    TGlobal &global = session->global();
    global.userCode = QStringLiteral("U77");
    global.groupList = QStringLiteral("(77)");
    global.shareUserWithRights();
    RegisterList *list = open(createStockCodeWindow);
    ASSERT_TRUE(list);
    // Without the New right the new action is off, while delete follows the granted right and open
    // stays on.
    EXPECT_FALSE(list->actions().action(u"aNew")->isEnabled());
    EXPECT_TRUE(list->actions().action(u"aDelete")->isEnabled());
    EXPECT_TRUE(list->actions().action(u"aOpen")->isEnabled());
    // The rights row is removed so later tests see the seed data.
    exec(*session, QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = 77"));
}

TEST_F(PartnerTest, TheWalkInCustomerIsNeverDeleted)
{
    RegisterList *list = open(createCustomerWindow);
    ASSERT_TRUE(list);
    // Customer ID 1 is the walk-in customer.
    ASSERT_TRUE(list->dataSet()->locate(QStringLiteral("ID"), {1}));
    boxes.expect();
    // Delete pressed in the grid runs the delete action.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key goes to the grid's view, the widget that receives typing.
    QApplication::sendEvent(list->grid()->view(), &press);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("散客不能删除！")});
    // The row is still on the server after the refusal.
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select count(*) from KH where ID = 1")).value.toInt(), 1);
}

TEST_F(PartnerTest, AnItemsMinimumStockMayNotExceedItsMaximum)
{
    RegisterList *list = open(createItemWindow);
    ASSERT_TRUE(list);
    DataSet &ds = *list->dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {1}));
    std::unique_ptr<RegisterEditor> editor = list->openEditor(u'M');
    ASSERT_TRUE(editor);
    // The record is put into edit mode explicitly before the fields change.
    ASSERT_TRUE(ds.edit());
    // SX 10 with XX 0 is refused with a message box. With SX set back to 0 the save passes, so
    // equal values are accepted.
    setFieldValue(ds, QStringLiteral("SX"), 10);
    setFieldValue(ds, QStringLiteral("XX"), 0);
    boxes.expect();
    EXPECT_FALSE(editor->save(false));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("最低库存应该小于最高库存，请重新输入！")});
    setFieldValue(ds, QStringLiteral("SX"), 0);
    EXPECT_TRUE(editor->save(false)); // both 0 pass
}

TEST_F(PartnerTest, ANewItemsDefaultsFollowItsNumber)
{
    RegisterList *list = open(createItemWindow);
    ASSERT_TRUE(list);
    std::unique_ptr<RegisterEditor> editor = list->openEditor(u'A');
    ASSERT_TRUE(editor);
    DataSet &ds = *list->dataSet();
    const QString code = fieldText(ds, QStringLiteral("BH"));
    // With the seed data the next free number is 0049, and the barcode starts as a copy of it.
    EXPECT_EQ(code, QStringLiteral("0049"));
    EXPECT_EQ(fieldText(ds, QStringLiteral("BARCODE")), code);
    // Other defaults of a new item: HPHSFSID is 1 and IsMaterial is set.
    EXPECT_EQ(ds.fieldByName(u"HPHSFSID")->asInteger(), 1);
    EXPECT_TRUE(ds.fieldByName(u"IsMaterial")->asBool());
    setFieldValue(ds, QStringLiteral("PM"), QStringLiteral("办公用品A4纸"));
    // ZJM takes five letters, one per leading character of the name, and the Latin A is kept as it
    // is.
    EXPECT_EQ(fieldText(ds, QStringLiteral("ZJM")), QStringLiteral("BGYPA"));
    // Cancelling drops the new record with all its derived values, leaving no pending change.
    editor->cancelEdit();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(PartnerTest, TheItemTreesPopUpKeepsCategories)
{
    RegisterList *list = open(createItemWindow);
    ASSERT_TRUE(list);
    // The new category is expected to get the number after the highest one on the server.
    const qint64 next = session->data().queryValue(QStringLiteral("select max(ItemType) from Pub_ItemType")).value.toLongLong() + 1;
    ASSERT_TRUE(addItemCategory(list, QStringLiteral("劳保用品")));
    ASSERT_TRUE(findNode(list->treeModel(), QString::number(next)));
    ASSERT_TRUE(renameItemCategory(list, QString::number(next), QStringLiteral("劳保")));
    EXPECT_EQ(findNode(list->treeModel(), QString::number(next))->text(), QStringLiteral("劳保"));
    // Two refusals follow, each raising one message box.
    boxes.expect(2);
    EXPECT_FALSE(deleteItemCategory(list, QStringLiteral("1"))); // has sub-categories
    EXPECT_FALSE(deleteItemCategory(list, QStringLiteral("8"))); // items use it
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("有子节点，不能删除！"), QStringLiteral("该数据已被引用,不能删除！")}));
    // The new category has neither sub-categories nor items, so it can be deleted and its node
    // leaves the tree.
    EXPECT_TRUE(deleteItemCategory(list, QString::number(next)));
    EXPECT_FALSE(findNode(list->treeModel(), QString::number(next)));
}

TEST_F(PartnerTest, PickersOfferOnlyRecordsInUse)
{
    // Vendor 4 is marked out of use. In select mode only vendors with ZT 0 are listed.
    exec(*session, QStringLiteral("update GYS set ZT = 1 where ID = 4"));
    VendorList picker(*session);
    picker.setSelectMode(true);
    ASSERT_TRUE(picker.load().ok);
    DataSet &ds = *picker.dataSet();
    const int inUse = session->data().queryValue(QStringLiteral("select count(*) from GYS where ZT = 0")).value.toInt();
    EXPECT_EQ(ds.recordCount(), inUse);
    EXPECT_FALSE(column(ds, "MC").contains(QStringLiteral("联创电脑")));
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {2}));
    // choose() records the current row, and the id comes back as text.
    picker.choose();
    EXPECT_TRUE(picker.isChosen());
    EXPECT_EQ(picker.chosenId(), QStringLiteral("2"));
    EXPECT_EQ(picker.chosenName(), QStringLiteral("金海纸业"));
    exec(*session, QStringLiteral("update GYS set ZT = 0 where ID = 4"));
}

TEST_F(PartnerTest, TheVendorBoxPickerWritesNameAndKey)
{
    // Registration links the picker buttons to their register windows.
    registerMasterDataWindows(*session);
    QWidget host;
    QLineEdit box(&host);
    // The object name tells onPickerButton which register to open; GYS selects the vendors.
    box.setObjectName(QStringLiteral("RzButtonEdit_GYS"));
    // Choose the first vendor as soon as the picker shows.
    QTimer::singleShot(200, [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<RegisterList *>(w); list && list->isVisible())
                list->choose();
        }
    });
    EXPECT_TRUE(onPickerButton(session->pickers(), &box));
    // The box shows the chosen name, while the key is kept apart and read back through pickedKeys.
    EXPECT_EQ(box.text(), QStringLiteral("佳美文具"));
    EXPECT_EQ(pickedKeys(box), QStringList{QStringLiteral("1")});
}

TEST_F(PartnerTest, SavingAVendorAnotherClerkDeletedBringsUpTheReconcileDialog)
{
    // Vendor 601 exists only for this test. A second session deletes it while this list still
    // holds it.
    exec(*session, QStringLiteral("insert into GYS (ID, BH, MC, DQID) values (601, '0601', '将删供应商', 3)"));
    RegisterList *list = open(createVendorWindow);
    ASSERT_TRUE(list);
    DataSet &ds = *list->dataSet();
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {601}));
    auto other = loggedInSession();
    exec(*other, QStringLiteral("delete from GYS where ID = 601"));

    std::unique_ptr<RegisterEditor> editor = list->openEditor(u'M');
    ASSERT_TRUE(editor);
    ASSERT_TRUE(ds.edit());
    setFieldValue(ds, QStringLiteral("LXR"), QStringLiteral("张三"));
    QStringList seen;
    // The timer rejects the reconcile dialog that the failed save brings up, and records its title
    // so the test can count it.
    QTimer::singleShot(200, [&seen] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ReconcileDialog *>(w); dialog && dialog->isVisible()) {
                seen << dialog->windowTitle();
                dialog->reject(); // skip: the change stays pending
            }
        }
    });
    // The save fails, and the edit stays pending in the data set until it is cancelled.
    EXPECT_FALSE(editor->save(false));
    EXPECT_EQ(seen.size(), 1);
    EXPECT_TRUE(editor->isVisible() || !editor->isSaved()); // the dialog stays with the record
    EXPECT_GT(ds.changeCount(), 0);
    editor->cancelEdit();
    EXPECT_EQ(ds.changeCount(), 0);
}

TEST_F(PartnerTest, CustomerInformationShowsSixValuesOrNothing)
{
    exec(*session, QStringLiteral("update KH set QC = '明远科技有限公司', DH = '021-1', NSH = 'N1' where ID = 2"));
    CustomerInfo info(*session);
    // Customer 2's updated fields fill positions 0, 2 and 3 of the six values.
    ASSERT_TRUE(info.load(QStringLiteral("2")));
    const QStringList values = info.values();
    ASSERT_EQ(values.size(), 6);
    EXPECT_EQ(values.at(0), QStringLiteral("明远科技有限公司"));
    EXPECT_EQ(values.at(2), QStringLiteral("021-1"));
    EXPECT_EQ(values.at(3), QStringLiteral("N1"));
    // An unknown key still loads, giving six empty values rather than a shorter list.
    ASSERT_TRUE(info.load(QStringLiteral("999"))); // no such customer
    EXPECT_EQ(info.values(), QStringList(6, QString()));
}

TEST_F(PartnerTest, TwoClerksSavingOneVendorEachWriteTheirOwnChange)
{
    // Vendors are found again by their key alone, and a save sets only the
    // fields it changed: both saves land, neither undoes the other.
    RegisterList *mine = open(createVendorWindow);
    ASSERT_TRUE(mine);
    // A second login acts as the other clerk, with its own window and data set.
    auto otherSession = loggedInSession();
    std::unique_ptr<QWidget> otherWindow(createVendorWindow(*otherSession, QString()));
    auto *theirs = qobject_cast<RegisterList *>(otherWindow.get());
    ASSERT_TRUE(theirs && theirs->load().ok);
    // Each clerk finds vendor 3, opens the editor on it with u'M', changes one field and saves.
    const auto edit = [](RegisterList &list, const QString &field, const QString &value) {
        ASSERT_TRUE(list.dataSet()->locate(QStringLiteral("ID"), {3}));
        std::unique_ptr<RegisterEditor> editor = list.openEditor(u'M');
        ASSERT_TRUE(editor);
        ASSERT_TRUE(list.dataSet()->edit());
        ASSERT_TRUE(setFieldValue(*list.dataSet(), field, value));
        EXPECT_TRUE(editor->save(false));
    };
    edit(*mine, QStringLiteral("LXR"), QStringLiteral("李四"));
    edit(*theirs, QStringLiteral("DH"), QStringLiteral("0512-1234567"));
    // Both fields hold their new values, so neither save wrote the other's field back.
    const auto rows = session->data().selectRows(QStringLiteral("select LXR, DH from GYS where ID = 3"));
    ASSERT_TRUE(rows.ok() && rows.value.size() == 1);
    EXPECT_EQ(rows.value.first().value(0).toString(), QStringLiteral("李四"));
    EXPECT_EQ(rows.value.first().value(1).toString(), QStringLiteral("0512-1234567"));
}

} // namespace
} // namespace qv::client::test
