// The document editor's other actions on purchase receipts: moving between
// documents with the save prompt, cancelling a new document, barcode entry,
// item attribute columns, view-only documents and keyboard picking.
#include "ReceiptFixture.h"

#include "client/core/data/StockCost.h"
#include "client/core/views/DbButtonEdit.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/PartnerWindows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace qv::client::test {
namespace {

// Adds two helpers on top of ReceiptTest so that tests can start from documents already written to
// the database instead of only new ones.
class EditorActionsTest : public ReceiptTest {
protected:
    // A saved receipt of `lineCount` lines; answers its ID.
    qint64 savedReceipt(int lineCount)
    {
        // Each line takes the item at index i of demo.itemCodes, so lineCount must not exceed that
        // list's size or at() fails. Quantity and price are both "1", which later tests compare
        // against.
        auto receipt = openNewReceipt();
        fillHeader(*receipt);
        for (int i = 0; i < lineCount; ++i)
            enterLine(*receipt, i, demo.itemCodes.at(i), QStringLiteral("1"), QStringLiteral("1"));
        // EXPECT rather than ASSERT, so a failed save is reported but the helper still returns
        // whatever ID the header holds.
        EXPECT_TRUE(receipt->save());
        // Read after save(), so the value is the header key the save left behind. Tests use it as
        // ZBID for lines and as ID for headers.
        return receipt->header()->fieldByName(u"ID")->asInteger();
    }

    // Loads one or more saved headers into a single editor so it can page between them. The mode
    // string is stored in settings().editMode before the datasets are set and load() runs; tests
    // here pass "M" or "V".
    std::unique_ptr<PurchaseReceipt> openReceipts(const QList<qint64> &ids, const QString &mode)
    {
        // The IDs become a comma list inside the query's IN clause; for example, ids {12, 7} give
        // " where Z.ID in (12,7)".
        QStringList keys;
        for (qint64 id : ids)
            keys << QString::number(id);
        // The editor does not query the headers itself: runSql fills the shared Cgshzb dataset
        // first. That dataset and Cgsh are then handed over with setDataSets.
        TData &data = session->data();
        DataSet *headers = data.dataSet(u"Cgshzb");
        EXPECT_TRUE(data.runSql(
            headers, PurchaseReceipt::headerQuery(QStringLiteral(" where Z.ID in (") + keys.join(u',') + u')'), true));
        auto receipt = std::make_unique<PurchaseReceipt>(*session);
        receipt->settings().editMode = mode;
        receipt->setDataSets(headers, data.dataSet(u"Cgsh"));
        EXPECT_TRUE(receipt->load().ok);
        return receipt;
    }
};

// Two is saved first with two lines, then one with one line. Both are opened in the order {two,
// one}, so the editor starts on two, where only aNext is enabled.
TEST_F(EditorActionsTest, MovingAsksToSaveAndShowsEachDocumentsLines)
{
    MessageBoxWatcher boxes;
    const qint64 two = savedReceipt(2);
    const qint64 one = savedReceipt(1);
    // Documents made within the same second still give their lines keys of their own.
    const QString both = QStringLiteral(" from CGSH where ZBID in (") + QString::number(two) + u',' + QString::number(one) + u')';
    // Two plus one lines gives 3 rows. The distinct RECID count of 3 then proves that no two lines
    // share a key.
    EXPECT_EQ(value(QStringLiteral("select count(*)") + both).toInt(), 3);
    EXPECT_EQ(rows(QStringLiteral("select distinct RECID") + both).size(), 3);
    auto receipt = openReceipts({two, one}, QStringLiteral("M"));
    DataSet &lines = *receipt->lines();
    // The lines dataset holds only the current header's lines: 2 while on two, then 1 after moving
    // to one.
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_FALSE(receipt->actions().action(u"aPrior")->isEnabled());
    EXPECT_TRUE(receipt->actions().action(u"aNext")->isEnabled());

    // On the last of the two headers, aNext turns off and aPrior turns on.
    ASSERT_TRUE(receipt->moveNext());
    EXPECT_EQ(receipt->header()->fieldByName(u"ID")->asInteger(), one);
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_FALSE(receipt->actions().action(u"aNext")->isEnabled());
    EXPECT_TRUE(receipt->actions().action(u"aPrior")->isEnabled());

    // A change waits: Cancel stays on the document with the change ...
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QStringLiteral("9")));
    // The edited SL cell is what makes canSave true and the move ask first.
    ASSERT_TRUE(receipt->canSave());
    boxes.expect(1, QMessageBox::Cancel);
    // Cancel makes movePrior return false. The editor stays on one, and the unsaved 9 is still in
    // the grid.
    EXPECT_FALSE(receipt->movePrior());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存单据吗?")});
    EXPECT_EQ(receipt->header()->fieldByName(u"ID")->asInteger(), one);
    EXPECT_EQ(cell(lines, 0, QStringLiteral("SL")).toDouble(), 9.0);

    // ... Yes saves it and moves on.
    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    // Yes writes SL 9 for one to CGSH before moving to two. Once the move is done, canSave is
    // false again.
    ASSERT_TRUE(receipt->movePrior());
    EXPECT_EQ(receipt->header()->fieldByName(u"ID")->asInteger(), two);
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(value(QStringLiteral("select SL from CGSH where ZBID = ") + QString::number(one)).toDouble(), 9.0);
    EXPECT_FALSE(receipt->canSave());
}

TEST_F(EditorActionsTest, CancellingANewDocumentLeavesNothing)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    // The header is filled and a line entered, so the document counts as changed and cancelling
    // must ask.
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("1"));
    // The number is read before cancelling because a confirmed cancel empties the header.
    const QString number = receipt->header()->fieldByName(u"DJBH")->asString();
    boxes.expect(1, QMessageBox::No);
    // No makes cancelChanges return false and leaves the document editable.
    EXPECT_FALSE(receipt->cancelChanges());
    EXPECT_TRUE(receipt->canSave()) << "No keeps the document";
    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    // Yes empties both datasets. The count of 0 for that DJBH shows that nothing reached CGSHZB.
    ASSERT_TRUE(receipt->cancelChanges());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("没有保存的数据会丢失，确实要取消吗？")});
    EXPECT_FALSE(receipt->canSave());
    EXPECT_TRUE(receipt->header()->isEmpty());
    EXPECT_TRUE(receipt->lines()->isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt(), 0);
}

// The update gives the second demo item a barcode and a JQJ of 8.5. Each case either expects one
// message box with its text and no new line, or, when message is null, a new line.
TEST_F(EditorActionsTest, BarcodeEntryAppendsALineAtRetailPrice)
{
    const QString code = demo.itemCodes.at(1);
    exec(*session, QStringLiteral("update HP set BARCODE = '6901234567892', JQJ = 8.5 where BH = '") + code + u'\'');
    auto receipt = openNewReceipt();
    DataSet &lines = *receipt->lines();
    const struct {
        const char *barcode;
        const char *quantity;
        const char *message; // nullptr: a line is added
    } cases[] = {
        {"", "1", "条码不能为空！"},
        {"6901234567892", "", "数量不能为空！"},
        {"0000000000000", "1", "输入的货品条码不正确，请重新输入！"},
        {"6901234567892", "3", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.barcode);
        // A fresh watcher per case keeps texts() to the boxes of that case alone.
        MessageBoxWatcher boxes;
        if (c.message)
            boxes.expect();
        const int before = lines.recordCount();
        receipt->barcodeBox()->setText(QString::fromLatin1(c.barcode));
        receipt->quantityBox()->setText(QString::fromLatin1(c.quantity));
        // Pressing Return in the barcode box is what triggers the entry; the quantity box is only
        // read.
        QTest::keyClick(receipt->barcodeBox(), Qt::Key_Return);
        if (c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(lines.recordCount(), before);
            continue;
        }
        // The valid case appends a row with the item's code in aBH, SL 3 from the quantity box and
        // DJ 8.5 taken from JQJ. It also clears the barcode box for the next scan.
        ASSERT_EQ(lines.recordCount(), before + 1);
        const int row = lines.recordCount() - 1;
        EXPECT_EQ(cell(lines, row, QStringLiteral("aBH")), code);
        EXPECT_DOUBLE_EQ(cell(lines, row, QStringLiteral("SL")).toDouble(), 3.0);
        EXPECT_DOUBLE_EQ(cell(lines, row, QStringLiteral("DJ")).toDouble(), 8.5);
        EXPECT_TRUE(receipt->barcodeBox()->text().isEmpty());
    }
}

TEST_F(EditorActionsTest, ItemAttributesGetColumnsAfterTheSizeColumn)
{
    const QString code = demo.itemCodes.at(0);
    // The attribute values and the column list in company rights are both set before the receipt
    // opens, so its grid is built with them.
    exec(*session, QStringLiteral("update HP set SX1 = '红色', SX4 = 2.5 where BH = '") + code + u'\'');
    session->rights().company.itemAttributes = {{QStringLiteral("SX1"), QStringLiteral("颜色")},
                                                {QStringLiteral("SX4"), QStringLiteral("克重")}};
    auto receipt = openNewReceipt();
    DbGrid *grid = receipt->grid();
    // The attribute columns follow aGG in the order the rights list them, SX1 at spec + 1 and SX4
    // at spec + 2. They take the caption from the list.
    const int spec = grid->columnOf(QStringLiteral("aGG"));
    EXPECT_EQ(grid->columnOf(QStringLiteral("SX1")), spec + 1);
    EXPECT_EQ(grid->columnOf(QStringLiteral("SX4")), spec + 2);
    EXPECT_EQ(grid->columnTitle(QStringLiteral("SX1")), QStringLiteral("颜色"));
    EXPECT_EQ(grid->columnWidth(QStringLiteral("SX1")), 130);
    EXPECT_EQ(grid->columnWidth(QStringLiteral("SX4")), 40);
    // Entering the code in aBH copies the item's SX1 and SX4 values from HP into the line.
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("aBH"), code));
    EXPECT_EQ(cell(*receipt->lines(), 0, QStringLiteral("SX1")), QStringLiteral("红色"));
    EXPECT_DOUBLE_EQ(cell(*receipt->lines(), 0, QStringLiteral("SX4")).toDouble(), 2.5);
}

TEST_F(EditorActionsTest, ViewOnlyChangesNothing)
{
    const qint64 id = savedReceipt(1);
    // Mode "V" makes the grid read-only and turns off every editing action, while aExit stays on.
    // Triggering the disabled aNew returns false.
    auto receipt = openReceipts({id}, QStringLiteral("V"));
    EXPECT_TRUE(receipt->grid()->isReadOnly());
    for (const char *name : {"aNew", "aSave", "aDel", "aInsert", "aDelete", "aAudit", "aModify"})
        EXPECT_FALSE(receipt->actions().action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(receipt->actions().action(u"aExit")->isEnabled());
    EXPECT_FALSE(receipt->actions().trigger(u"aNew"));
}

TEST_F(EditorActionsTest, EnterInTheEmptySupplierBoxOpensTheSupplierList)
{
    auto receipt = openNewReceipt();
    // The box is found by object name, so renaming edtGYSMC breaks this test.
    auto *box = receipt->findChild<DbButtonEdit *>(QStringLiteral("edtGYSMC"));
    ASSERT_TRUE(box);
    receipt->show();
    box->setFocus();
    // keyClick does not return while the modal VendorList runs its own event loop. A timer
    // therefore checks the active modal widget every 20 ms and rejects the list, which lets
    // keyClick return.
    auto *timer = new QTimer;
    timer->setInterval(20);
    bool listed = false;
    QObject::connect(timer, &QTimer::timeout, [&] {
        if (auto *list = qobject_cast<VendorList *>(QApplication::activeModalWidget())) {
            timer->stop();
            listed = true;
            list->reject();
        }
    });
    timer->start();
    QTest::keyClick(box, Qt::Key_Return);
    // The timer lives on the heap and is deleted here, once keyClick has returned; listed stays
    // false if no list ever appeared.
    delete timer;
    EXPECT_TRUE(listed);
    receipt->hide();
}

TEST_F(EditorActionsTest, IssuesBelowStockAreSavedOnlyWhenTheClerkAgrees)
{
    MessageBoxWatcher boxes;
    session->rights().company.noNegativeStock = true;
    auto receipt = openNewReceipt();
    // Both the company rule and the document's own warning flag are set; the test turns on the two
    // together.
    receipt->settings().warnsNegativeStock = true; // as an issue document declares it
    fillHeader(*receipt);
    const QString date = receipt->header()->fieldByName(u"RQ")->asDateTime().date().toString(Qt::ISODate);
    const auto stock = stockQty(session->data(), demo.itemIds.at(0), date, demo.warehouseId);
    ASSERT_TRUE(stock.ok());
    // The quantity is the current stock plus 5, so the issue takes stock below zero. For example,
    // a stock of 10 with 15 entered leaves -5.
    enterLine(*receipt, 0, demo.itemCodes.at(0), QString::number(stock.value + 5), QStringLiteral("1"));
    const QString name = cell(*receipt->lines(), 0, QStringLiteral("aPM"));
    const QString number = receipt->header()->fieldByName(u"DJBH")->asString();

    boxes.expect(1, QMessageBox::No);
    // No refuses the save, and the count of 0 for the number shows that nothing was written. The
    // message lists the row number, code, name and current stock.
    EXPECT_FALSE(receipt->save());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("仓库出货后下列货品库存为负数：\n序号：1|编号：") + demo.itemCodes.at(0)
                                         + QStringLiteral("|货品名称：") + name + QStringLiteral("(库存数为：")
                                         + QString::number(stock.value) + QStringLiteral(")\n继续保存单据吗？")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt(), 0);

    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    // Yes saves the same document unchanged, so the header row now exists once.
    EXPECT_TRUE(receipt->save());
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt(), 1);
}

TEST_F(EditorActionsTest, LineDeleteAsksWithTheItemsName)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("1"));
    DataSet &lines = *receipt->lines();
    const int count = lines.recordCount();
    const QString name = cell(lines, 0, QStringLiteral("aPM"));
    // Row 0 is made current; its aPM name is the one the prompt must quote.
    ASSERT_TRUE(lines.moveTo(0));
    boxes.expect(1, QMessageBox::No);
    // No keeps the line; the box title and text are both checked. Yes then removes exactly one
    // row.
    EXPECT_FALSE(receipt->deleteLine());
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen().first().title, QStringLiteral("资料删除"));
    EXPECT_EQ(boxes.seen().first().text, QStringLiteral("确定要删除【") + name + QStringLiteral("】这条明细吗?"));
    EXPECT_EQ(lines.recordCount(), count);
    boxes.expect(1, QMessageBox::Yes);
    EXPECT_TRUE(receipt->deleteLine());
    EXPECT_EQ(lines.recordCount(), count - 1);
}

TEST_F(EditorActionsTest, ModifyOpensADraftForChanges)
{
    const qint64 id = savedReceipt(1);
    auto receipt = openReceipts({id}, QStringLiteral("M"));
    // A saved document opened in "M" starts with aSave off. Only modify() turns on aSave and
    // aCancel, turns the listed actions off and makes the grid editable.
    EXPECT_FALSE(receipt->actions().action(u"aSave")->isEnabled());
    ASSERT_TRUE(receipt->modify());
    EXPECT_TRUE(receipt->actions().action(u"aSave")->isEnabled());
    EXPECT_TRUE(receipt->actions().action(u"aCancel")->isEnabled());
    for (const char *name : {"aNew", "aDel", "aAudit", "aUnAudit", "aPrint"})
        EXPECT_FALSE(receipt->actions().action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(receipt->grid()->isReadOnly());
}

TEST_F(EditorActionsTest, ChangesOfAnotherClerkAreNotOverwritten)
{
    MessageBoxWatcher boxes;
    const qint64 id = savedReceipt(1);
    const QString where = QStringLiteral(" where ID = ") + QString::number(id);
    auto receipt = openReceipts({id}, QStringLiteral("M"));

    // Audited elsewhere meanwhile: the changed line is refused, the server keeps its own.
    exec(*session, QStringLiteral("update CGSHZB set uFlag = 1") + where);
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QStringLiteral("7")));
    boxes.expect();
    // The save is refused with a message from the editor. The server row keeps the SL of 1 written
    // by savedReceipt, and canSave stays true, so the clerk can still save or cancel.
    EXPECT_FALSE(receipt->save());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("本单据已被其他用户"))) << boxes.texts().first().toStdString();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select SL from CGSH where ZBID = ") + QString::number(id)).toDouble(), 1.0);
    EXPECT_TRUE(receipt->canSave()) << "the clerk's change is not thrown away";

    // Deleted elsewhere: the audit is refused and nothing is posted.
    receipt.reset();
    exec(*session, QStringLiteral("update CGSHZB set uFlag = 0") + where);
    auto fresh = openReceipts({id}, QStringLiteral("M"));
    exec(*session, QStringLiteral("delete from CGSH where ZBID = ") + QString::number(id));
    exec(*session, QStringLiteral("delete from CGSHZB") + where);
    boxes.clear();
    boxes.expect();
    // The audit fails because the header row is gone. Inv_ItemList gets no rows for the document's
    // number, which the fresh header still holds.
    EXPECT_FALSE(fresh->audit(false));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("主表保存出错！"))) << boxes.texts().first().toStdString();
    const QString number = fresh->header()->fieldByName(u"DJBH")->asString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH = '") + number + u'\'').toInt(), 0);
}

TEST_F(EditorActionsTest, CopyingAChangedDocumentAsksFirst)
{
    MessageBoxWatcher boxes;
    const qint64 id = savedReceipt(1);
    auto receipt = openReceipts({id}, QStringLiteral("M"));
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QStringLiteral("5")));
    boxes.expect(1, QMessageBox::No);
    // No on the save prompt discards the unsaved SL of 5. The copy takes the saved values, SL 1,
    // and gets an ID of its own, while the original row in CGSH keeps 1.
    ASSERT_TRUE(receipt->copyDocument());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存单据吗?")});
    EXPECT_DOUBLE_EQ(cell(*receipt->lines(), 0, QStringLiteral("SL")).toDouble(), 1.0) << "copied as saved";
    EXPECT_NE(receipt->header()->fieldByName(u"ID")->asInteger(), id);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select SL from CGSH where ZBID = ") + QString::number(id)).toDouble(), 1.0);
}

TEST_F(EditorActionsTest, EnterFromTheLastHeaderBoxGoesToTheLines)
{
    auto receipt = openNewReceipt();
    // The window is shown and events processed so that focus is really on edtBZ before Return is
    // sent.
    receipt->show();
    auto *remark = receipt->findChild<QLineEdit *>(QStringLiteral("edtBZ"));
    ASSERT_TRUE(remark);
    remark->setFocus();
    QApplication::processEvents();
    QTest::keyClick(remark, Qt::Key_Return);
    // Return in the last header box moves focus to the grid's table view.
    EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(receipt->grid()->view()));
    receipt->hide();
}

TEST_F(EditorActionsTest, ShortcutsWorkFromTheGrid)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("2"), QStringLiteral("3"));
    receipt->show();
    QTableView *view = receipt->grid()->view();
    view->setFocus();
    QApplication::processEvents();
    const QString first = receipt->header()->fieldByName(u"DJBH")->asString();

    // Ctrl+S in the grid saves the document, writing one CGSHZB row and clearing canSave.
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + first + u'\'').toInt(), 1);
    EXPECT_FALSE(receipt->canSave());

    // Ctrl+N starts a new document with a different number and kBlankLines empty lines. Insert
    // then adds one more, and none of the three keys may raise any message box.
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    EXPECT_NE(receipt->header()->fieldByName(u"DJBH")->asString(), first);
    EXPECT_EQ(receipt->lines()->recordCount(), DocumentEditor::kBlankLines);

    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(receipt->lines()->recordCount(), DocumentEditor::kBlankLines + 1);
    EXPECT_TRUE(boxes.seen().isEmpty()) << boxes.texts().join(u'|').toStdString();
    receipt->hide();
}

TEST_F(EditorActionsTest, ExportWritesTheLinesToAWorkbook)
{
    const qint64 id = savedReceipt(2);
    auto receipt = openReceipts({id}, QStringLiteral("M"));
    const QString path = m_folder->filePath(QStringLiteral("receipt.xlsx"));
    ASSERT_TRUE(receipt->exportDocument(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An .xlsx file is a zip archive, and zip files begin with the bytes "PK".
    EXPECT_TRUE(file.read(2) == "PK") << "a zip workbook";
}

TEST_F(EditorActionsTest, StoredColumnLayoutWinsOverTheDocumentsOwn)
{
    // The TableColumns rows for mnuCgsh are inserted before the receipt opens, so the grid is
    // built from them.
    exec(*session, QStringLiteral("insert into TableColumns (XH, TableName, FieldName, FieldCaption, IsShow, PrintIsShow, Width) "
                                  "values (1, 'mnuCgsh', 'aPM', '品名', True, True, 222)"));
    exec(*session, QStringLiteral("insert into TableColumns (XH, TableName, FieldName, FieldCaption, IsShow, PrintIsShow, Width) "
                                  "values (2, 'mnuCgsh', 'BZ', '说明', False, True, 60)"));
    auto receipt = openNewReceipt();
    DbGrid *grid = receipt->grid();
    EXPECT_EQ(grid->columnTitle(QStringLiteral("aPM")), QStringLiteral("品名"));
    EXPECT_EQ(grid->columnWidth(QStringLiteral("aPM")), 222);
    // IsShow False hides BZ in the grid. SL has no stored row, so it keeps the document's own
    // caption.
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("BZ")));
    EXPECT_EQ(grid->columnTitle(QStringLiteral("SL")), QStringLiteral("数量")) << "columns without a stored row keep the document's";
    // Only EXPECT checks come before this line, so the stored rows are removed even when a check
    // fails and no later test sees them.
    exec(*session, QStringLiteral("delete from TableColumns where TableName = 'mnuCgsh'"));
}

} // namespace
} // namespace qv::client::test
