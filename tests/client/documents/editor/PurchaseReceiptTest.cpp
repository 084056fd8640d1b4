// A purchase receipt's life in the editor against the real server: numbered
// at creation or at its first save, lines by quick-pick and item picker,
// saved, audited into the ledger, un-audited, audited again from its current
// lines, refused deletion while audited, copied, deleted as a draft.
#include "ReceiptFixture.h"

#include "client/core/views/DbGrid.h"
#include "client/documents/ItemQuickPick.h"
#include "client/masterdata/ItemPicker.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace qv::client::test {
namespace {

// Runs `work` on the item picker once it is shown modally.
void onItemPicker(std::function<void(ItemPicker &)> work)
{
    // The timer has to be running before the call that opens the picker, because that call blocks
    // in the modal dialog's own event loop; the timer's ticks then run inside that loop. It has no
    // parent, and deleteLater below releases it.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Every 20 ms the timer looks at the active modal widget; ticks before the picker is up do
    // nothing.
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        if (auto *picker = qobject_cast<ItemPicker *>(QApplication::activeModalWidget())) {
            // The timer is stopped and released before work runs, so a tick during work, which may
            // search and close the dialog, cannot start it a second time.
            timer->stop();
            timer->deleteLater();
            work(*picker);
        }
    });
    timer->start();
}

void screenshot(QWidget &window, const char *name)
{
    // Writes a PNG of the window into QV_SCREENSHOT_DIR; mkpath creates the folder when it is
    // missing.
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    window.show();
    window.resize(1100, 640);
    // For an editor the grid is scrolled to the top-left, so every shot starts at the first row
    // and column.
    if (auto *editor = qobject_cast<DocumentEditor *>(&window))
        editor->grid()->view()->scrollToTop(), editor->grid()->view()->horizontalScrollBar()->setValue(0);
    // processEvents lets the show, resize and scroll take effect before grab. The save result is
    // an EXPECT, so a failed write marks the test but does not stop it.
    QApplication::processEvents();
    EXPECT_TRUE(window.grab().save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}

class PurchaseReceiptTest : public ReceiptTest {
protected:
    // The stock the item picker shows for an item in the demo warehouse.
    double pickerStock(const QString &code)
    {
        // A separate picker reads stock the way a user would see it. Its load, search and stock
        // steps are EXPECTs, so a failure is recorded and the function still returns.
        ItemPicker picker(*session);
        EXPECT_TRUE(picker.load());
        EXPECT_TRUE(picker.search(code));
        EXPECT_TRUE(picker.showStock());
        // The stock rows are matched by the demo warehouse's MC against the set's mc column.
        // Finding no row returns 0, the same as zero stock.
        const QString warehouse = value(QStringLiteral("select MC from CK where ID = ") + QString::number(demo.warehouseId)).toString();
        DataSet &ds = picker.stock();
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, *ds.fieldByName(u"mc")).toString() == warehouse)
                return ds.valueAt(r, *ds.fieldByName(u"qty")).toDouble();
        return 0;
    }

    // The ledger rows of a document in line order.
    QList<QVariantList> ledger(const QString &number)
    {
        // The callers read these columns by index: 0 BillType, 1 Flag, 2 HPID, 3 HH, 4 SL, 5 DJ, 6
        // CBDJ, 7 JE, 8 CKID, 9 CustVendID, 10 NZK, 11 NSL, 12 F1, 13 YGID.
        return rows(QStringLiteral("select BillType, Flag, HPID, HH, SL, DJ, CBDJ, JE, CKID, CustVendID, NZK, NSL, "
                                   "F1, YGID from Inv_ItemList where DJBH = '")
                    + number + QStringLiteral("' order by HH"));
    }
};

TEST_F(PurchaseReceiptTest, LivesFromNumberToLedgerAndBack)
{
    MessageBoxWatcher boxes;
    // running is read before openNewReceipt because the number is taken at creation; the check
    // below shows the stored counter already at running + 1.
    const int running = nextRunningNumber();
    auto receipt = openNewReceipt();
    DataSet &header = *receipt->header();
    DataSet &lines = *receipt->lines();

    // Numbered at creation: CS + year and month + the month's running number.
    const QString number = QStringLiteral("CS") + serverMonth() + QStringLiteral("%1").arg(running, 4, 10, QLatin1Char('0'));
    // For example, running 7 gives CS, then the server's yyyyMM, then 0007. The ID is the same
    // text without CS, read as a number.
    EXPECT_EQ(header.fieldByName(u"DJBH")->asString(), number);
    EXPECT_EQ(header.fieldByName(u"ID")->asInteger(), number.mid(2).toLongLong());
    EXPECT_EQ(nextRunningNumber(), running + 1) << "the number is taken when the document is created";
    EXPECT_EQ(lines.recordCount(), DocumentEditor::kBlankLines);
    EXPECT_EQ(receipt->statusText(), QStringLiteral("草稿"));
    EXPECT_EQ(header.fieldByName(u"aFPLX")->asString(), QStringLiteral("收据"));

    fillHeader(*receipt);
    EXPECT_EQ(header.fieldByName(u"YGID")->asInteger(), demo.employeeId) << "the handler's name gives the employee";

    // Line 1 by the quick-pick: a character on the item code opens it, Enter takes the first item.
    QTableView *view = receipt->grid()->view();
    receipt->show();
    view->setFocus();
    // Focus and current index both sit on aBH of row 0, so the keystroke below reaches that cell.
    view->setCurrentIndex(receipt->grid()->model()->index(0, receipt->grid()->columnOf(QStringLiteral("aBH"))));
    const QString first = demo.itemCodes.at(0);
    QTest::keyClick(view, first.at(0).toLatin1());
    ASSERT_TRUE(receipt->quickPick()->isVisible());
    QTest::keyClicks(receipt->quickPick()->searchBox(), first.mid(1));
    EXPECT_EQ(receipt->quickPick()->shownCode(0), first);
    screenshot(*receipt, "receipt_quick_pick");
    // Enter in the search box takes the first item shown. It closes the quick-pick, fills aBH and
    // aPM, and leaves the cursor on SL.
    QTest::keyClick(receipt->quickPick()->searchBox(), Qt::Key_Return);
    EXPECT_FALSE(receipt->quickPick()->isVisible());
    EXPECT_EQ(cell(lines, 0, QStringLiteral("aBH")), first);
    EXPECT_FALSE(cell(lines, 0, QStringLiteral("aPM")).isEmpty()) << "the item lookup fills the line";
    EXPECT_EQ(view->currentIndex().column(), receipt->grid()->columnOf(QStringLiteral("SL")));
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QStringLiteral("4")));
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("DJ"), QStringLiteral("2.5")));

    // Line 2 by the item picker from the cell's button.
    const QString second = demo.itemCodes.at(2);
    // Row 1 is made current before the button click, and the picked item lands on that record.
    ASSERT_TRUE(lines.moveTo(1));
    // Scheduled before editButtonClicked, which shows the picker modally; the check right after it
    // relies on choose having closed the picker.
    onItemPicker([second](ItemPicker &picker) {
        ASSERT_TRUE(picker.search(second));
        picker.choose();
    });
    receipt->grid()->editButtonClicked(QStringLiteral("aBH"));
    EXPECT_EQ(cell(lines, 1, QStringLiteral("aBH")), second);
    ASSERT_TRUE(setCell(*receipt, 1, QStringLiteral("SL"), QStringLiteral("10")));
    ASSERT_TRUE(setCell(*receipt, 1, QStringLiteral("DJ"), QStringLiteral("1.2")));
    screenshot(*receipt, "receipt_new_with_lines");

    ASSERT_TRUE(receipt->save()) << boxes.texts().join(u'|').toStdString();
    EXPECT_TRUE(boxes.seen().isEmpty());
    const qint64 id = header.fieldByName(u"ID")->asInteger();
    // Ordered by HH; column 4 is the header's DJBH, which each stored line carries as well.
    const auto stored = rows(QStringLiteral("select HH, HPID, SL, DJ, DJBH from CGSH where ZBID = ") + QString::number(id)
                             + QStringLiteral(" order by HH"));
    ASSERT_EQ(stored.size(), 2) << "blank lines are not saved";
    EXPECT_EQ(stored.at(0).value(0).toInt(), 1);
    EXPECT_EQ(stored.at(1).value(0).toInt(), 2);
    EXPECT_EQ(stored.at(1).value(4).toString(), number);
    // The header JE of 22 is 4 × 2.5 + 10 × 1.2 = 10 + 12.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select JE from CGSHZB where ID = ") + QString::number(id)).toDouble(), 22.0);
    EXPECT_FALSE(receipt->canSave());

    // Audit with one level: one "CS" row per line, into stock.
    const double stockBefore = pickerStock(second);
    ASSERT_TRUE(receipt->audit(false)) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(receipt->statusText(), QStringLiteral("已审核"));
    EXPECT_EQ(receipt->auditCaption(), QStringLiteral("审核"));
    EXPECT_FALSE(receipt->actions().action(u"aDel")->isEnabled());
    EXPECT_FALSE(receipt->actions().action(u"aModify")->isEnabled());
    EXPECT_TRUE(receipt->actions().action(u"aUnAudit")->isEnabled());
    screenshot(*receipt, "receipt_audited");
    EXPECT_DOUBLE_EQ(pickerStock(second), stockBefore + 10) << "the item picker shows the received stock";
    auto posted = ledger(number);
    ASSERT_EQ(posted.size(), 2);
    const struct {
        qint64 item;
        double quantity, price;
    } expected[] = {{demo.itemIds.at(0), 4, 2.5}, {demo.itemIds.at(2), 10, 1.2}};
    // Each posted row has BillType CS and Flag 1, plus the line's item and HH. CBDJ equals DJ and
    // JE is SL × DJ (10 and 12). It also carries the demo warehouse and supplier, NZK 1, NSL 0 and
    // the handler's YGID. F1 at index 12 is not checked.
    for (int i = 0; i < 2; ++i) {
        const QVariantList &row = posted.at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(row.value(0).toString(), QStringLiteral("CS"));
        EXPECT_EQ(row.value(1).toInt(), 1);
        EXPECT_EQ(row.value(2).toLongLong(), expected[i].item);
        EXPECT_EQ(row.value(3).toInt(), i + 1);
        EXPECT_DOUBLE_EQ(row.value(4).toDouble(), expected[i].quantity);
        EXPECT_DOUBLE_EQ(row.value(5).toDouble(), expected[i].price);
        EXPECT_DOUBLE_EQ(row.value(6).toDouble(), expected[i].price);
        EXPECT_DOUBLE_EQ(row.value(7).toDouble(), expected[i].quantity * expected[i].price);
        EXPECT_EQ(row.value(8).toLongLong(), demo.warehouseId);
        EXPECT_EQ(row.value(9).toLongLong(), demo.supplierId);
        EXPECT_DOUBLE_EQ(row.value(10).toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(row.value(11).toDouble(), 0.0);
        EXPECT_EQ(row.value(13).toLongLong(), demo.employeeId);
    }

    // An audited document is not deleted.
    boxes.expect();
    // The audited document refuses deletion with one box, and its header row stays on the server.
    EXPECT_FALSE(receipt->deleteDocument());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where ID = ") + QString::number(id)).toInt(), 1);

    // Un-audit removes the rows; a changed quantity is posted by the next audit.
    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    // Unaudit asks one question, answered Yes, and then the ledger rows and the picker's stock
    // return to their state before the audit.
    ASSERT_TRUE(receipt->unaudit());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("确定要反审此单据吗?")});
    EXPECT_TRUE(ledger(number).isEmpty());
    EXPECT_DOUBLE_EQ(pickerStock(second), stockBefore);
    EXPECT_EQ(receipt->statusText(), QStringLiteral("草稿"));
    ASSERT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QStringLiteral("6")));
    ASSERT_TRUE(receipt->save());
    ASSERT_TRUE(receipt->audit(false));
    posted = ledger(number);
    ASSERT_EQ(posted.size(), 2);
    EXPECT_DOUBLE_EQ(posted.at(0).value(4).toDouble(), 6.0);

    // A copy: a new number and ID, a draft, the same items without sources.
    ASSERT_TRUE(receipt->copyDocument());
    const QString copyNumber = header.fieldByName(u"DJBH")->asString();
    const qint64 copyId = header.fieldByName(u"ID")->asInteger();
    EXPECT_NE(copyNumber, number);
    EXPECT_EQ(copyId, copyNumber.mid(2).toLongLong());
    EXPECT_EQ(header.fieldByName(u"uFlag")->asInteger(), 0);
    EXPECT_EQ(header.fieldByName(u"GYSID")->asInteger(), demo.supplierId);
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(cell(lines, 0, QStringLiteral("aBH")), first);
    EXPECT_EQ(cell(lines, 0, QStringLiteral("SL")).toDouble(), 6.0);
    EXPECT_TRUE(cell(lines, 1, QStringLiteral("SRCNO")).isEmpty());
    // Saving the copy writes its own two lines, while the audited original keeps its two.
    ASSERT_TRUE(receipt->save()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSH where ZBID = ") + QString::number(copyId)).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSH where ZBID = ") + QString::number(id)).toInt(), 2)
        << "the original keeps its lines";

    // The copy is a draft: deleted with its lines after the question.
    boxes.clear();
    boxes.expect(1, QMessageBox::Yes);
    // The question names the line count, 2 here. Answered Yes, the copy's header and lines both
    // leave the server.
    ASSERT_TRUE(receipt->deleteDocument());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("此张单有2条明细！\n删除单后不能恢复数据，确定要删除此张单吗")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSHZB where ID = ") + QString::number(copyId)).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSH where ZBID = ") + QString::number(copyId)).toInt(), 0);
    // After the deletion the header set no longer holds copyId, and the editor shows the original
    // with its two lines.
    EXPECT_FALSE(header.locate(QStringLiteral("ID"), {copyId})) << "the deleted document leaves the editor's set";
    EXPECT_EQ(header.fieldByName(u"ID")->asInteger(), id) << "the editor shows the document left";
    EXPECT_EQ(lines.recordCount(), 2);
    receipt->hide();
}

TEST_F(PurchaseReceiptTest, DeferredNumberIsDrawnAtTheFirstSave)
{
    MessageBoxWatcher boxes;
    // Set before openNewReceipt, so the receipt opens with the DJBH placeholder 新单 and draws no
    // number yet.
    session->rights().company.numberOnFirstSave = true;
    auto receipt = openNewReceipt();
    DataSet &header = *receipt->header();
    EXPECT_EQ(header.fieldByName(u"DJBH")->asString(), QStringLiteral("新单"));
    // Read after opening, since nothing is drawn until the save; the number the save draws must be
    // built from this value.
    const int running = nextRunningNumber();
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(1), QStringLiteral("3"), QStringLiteral("5"));

    ASSERT_TRUE(receipt->save()) << boxes.texts().join(u'|').toStdString();
    const QString number = QStringLiteral("CS") + serverMonth() + QStringLiteral("%1").arg(running, 4, 10, QLatin1Char('0'));
    EXPECT_EQ(header.fieldByName(u"DJBH")->asString(), number);
    const qint64 id = header.fieldByName(u"ID")->asInteger();
    EXPECT_EQ(id, number.mid(2).toLongLong());
    // The drawn number also reaches the saved line's DJBH and the CGSHZB row.
    const auto stored = rows(QStringLiteral("select DJBH, HH from CGSH where ZBID = ") + QString::number(id));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value(0).toString(), number);
    EXPECT_EQ(value(QStringLiteral("select DJBH from CGSHZB where ID = ") + QString::number(id)).toString(), number);
}

TEST_F(PurchaseReceiptTest, CashPaidNeedsSettlementMethodAndAccount)
{
    // The lowest SFKFS and ZH IDs serve as a chosen method and account, and 0 means none is
    // chosen.
    const qint64 method = value(QStringLiteral("select min(ID) from SFKFS")).toLongLong();
    const qint64 account = value(QStringLiteral("select min(ID) from ZH")).toLongLong();
    const struct {
        double paid;
        qint64 method, account;
        const char *message; // nullptr: saved
    } cases[] = {
        {100, 0, 0, "结算方式不能为空！"},
        {100, method, 0, "付款账户不能为空！"},
        {100, method, account, nullptr},
        {0, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        // The trace label is the sum of the case's numbers, which keeps the four cases apart as
        // long as method and account are positive.
        SCOPED_TRACE(c.paid + c.method + c.account);
        MessageBoxWatcher boxes;
        auto receipt = openNewReceipt();
        fillHeader(*receipt);
        DataSet &header = *receipt->header();
        header.fieldByName(u"XFJE")->setValue(c.paid);
        header.fieldByName(u"SFKFSID")->setValue(c.method);
        header.fieldByName(u"ZHID")->setValue(c.account);
        enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("1"));
        // A box is expected only in the refused cases. With 100 paid, both SFKFSID and ZHID must
        // be set; with 0 paid, the save goes through with neither.
        if (c.message)
            boxes.expect();
        // The ASSERT holds in the refused cases too, so trigger's result says the action ran, not
        // that the save succeeded. The outcome is read from the box texts and the CGSHZB count.
        ASSERT_TRUE(receipt->actions().trigger(u"aSave"));
        const QString number = header.fieldByName(u"DJBH")->asString();
        const int saved = value(QStringLiteral("select count(*) from CGSHZB where DJBH = '") + number + u'\'').toInt();
        if (c.message) {
            EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(saved, 0);
        } else {
            EXPECT_TRUE(boxes.seen().isEmpty()) << boxes.texts().join(u'|').toStdString();
            EXPECT_EQ(saved, 1);
        }
    }
}

TEST_F(PurchaseReceiptTest, PickedItemsFollowTheLastLineWithAnItem)
{
    MessageBoxWatcher boxes;
    auto receipt = openNewReceipt();
    fillHeader(*receipt);
    enterLine(*receipt, 0, demo.itemCodes.at(0), QStringLiteral("1"), QStringLiteral("1"));
    DataSet &lines = *receipt->lines();
    // Row 0, the only line with an item so far, is made current before the picker opens.
    ASSERT_TRUE(lines.moveTo(0));
    const QStringList picked{demo.itemCodes.at(1), demo.itemCodes.at(2)};
    // Two items are added with addToDocument, then the picker is closed with reject, which keeps
    // the added items.
    onItemPicker([picked](ItemPicker &picker) {
        for (const QString &code : picked) {
            ASSERT_TRUE(picker.search(code));
            EXPECT_TRUE(picker.addToDocument());
        }
        picker.reject();
    });
    receipt->grid()->editButtonClicked(QStringLiteral("aBH"));
    // The blank lines after row 0 give way, so the picked items follow row 0 directly, each filled
    // out with aPM like a typed code.
    ASSERT_EQ(lines.recordCount(), 3) << "the blank lines made way for the picked items";
    EXPECT_EQ(cell(lines, 0, QStringLiteral("aBH")), demo.itemCodes.at(0));
    EXPECT_EQ(cell(lines, 1, QStringLiteral("aBH")), picked.at(0));
    EXPECT_EQ(cell(lines, 2, QStringLiteral("aBH")), picked.at(1));
    EXPECT_FALSE(cell(lines, 2, QStringLiteral("aPM")).isEmpty());
    // The picked lines get SL 2 before the save, and all three lines are stored.
    for (int row : {1, 2})
        ASSERT_TRUE(setCell(*receipt, row, QStringLiteral("SL"), QStringLiteral("2")));
    ASSERT_TRUE(receipt->save()) << boxes.texts().join(u'|').toStdString();
    const qint64 id = receipt->header()->fieldByName(u"ID")->asInteger();
    EXPECT_EQ(value(QStringLiteral("select count(*) from CGSH where ZBID = ") + QString::number(id)).toInt(), 3);
}

} // namespace
} // namespace qv::client::test
