// The office's daily flow once, by keyboard where a clerk types: a purchase
// requisition, the receipt drawn from it, a requisition at cost drawn from the
// receipt and a return drawn from the requisition; the stock the item picker
// shows follows each audit.
#include "PurchasingFixture.h"

#include "MessageBoxWatcher.h"

#include "client/documents/ItemQuickPick.h"
#include "client/documents/PurchaseRequisition.h"
#include "client/documents/ReferByDocument.h"
#include "client/documents/ReferByItem.h"
#include "client/documents/RequisitionReturn.h"
#include "client/masterdata/ItemPicker.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace qv::client::test {
namespace {

class FlowTest : public PurchasingTest {
protected:
    // The stock of the item in the demo warehouse as the item picker lists it.
    double pickerStock(qint64 item)
    {
        // The picker is loaded, searched by the item's code and switched to its stock view; each
        // step is only expected to succeed, so the scan below still runs.
        ItemPicker picker(*session);
        EXPECT_TRUE(picker.load());
        EXPECT_TRUE(picker.search(codeOf(item)));
        EXPECT_TRUE(picker.showStock());
        // The picker lists stock by warehouse name, so the demo warehouse's MC is read first and
        // matched against the mc cell.
        const QString warehouse = value(QStringLiteral("select MC from CK where ID = ") + QString::number(demo.warehouseId)).toString();
        DataSet &stock = picker.stock();
        for (int row = 0; row < stock.recordCount(); ++row)
            if (cell(stock, row, QStringLiteral("mc")) == warehouse)
                return stock.valueAt(row, *stock.fieldByName(u"qty")).toDouble();
        // A warehouse absent from the list counts as 0, which is what the check before any receipt
        // relies on.
        return 0;
    }

    // Picks the employee in a drop-down with the arrow keys, then leaves it.
    static void typeEmployee(DocumentEditor &editor, const char *boxName, const QString &name)
    {
        auto *box = editor.findChild<QComboBox *>(QString::fromLatin1(boxName));
        ASSERT_NE(box, nullptr);
        const int index = box->findText(name);
        ASSERT_GE(index, 0);
        box->setFocus();
        // Home goes to the first entry, so the loop counts Down presses from the top: the name at
        // index 3 takes three presses.
        QTest::keyClick(box, Qt::Key_Home);
        for (int step = box->currentIndex(); step < index; ++step)
            QTest::keyClick(box, Qt::Key_Down);
        // Tab leaves the box, and the checks after this call expect the employee's ID and
        // department to be filled in by then.
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // An item by the quick-pick (its code typed on the code cell), then the
    // quantity typed into its cell and Enter.
    static void typeLine(DocumentEditor &editor, int row, const QString &code, const QString &quantity)
    {
        QTableView *view = editor.grid()->view();
        view->setFocus();
        // The cursor is put on the aBH code cell of the row, where a typed key opens the
        // quick-pick.
        view->setCurrentIndex(editor.grid()->model()->index(row, editor.grid()->columnOf(QStringLiteral("aBH"))));
        // Only the first character goes to the view; it must open the quick-pick, and the rest of
        // the code is typed into its search box.
        QTest::keyClick(view, code.at(0).toLatin1());
        ASSERT_TRUE(editor.quickPick()->isVisible());
        QTest::keyClicks(editor.quickPick()->searchBox(), code.mid(1));
        QTest::keyClick(editor.quickPick()->searchBox(), Qt::Key_Return);
        // Return in the search box takes the item, and the cursor must have moved on to the SL
        // quantity cell.
        ASSERT_EQ(view->currentIndex().column(), editor.grid()->columnOf(QStringLiteral("SL")));
        // The first key opens the cell's editor; the rest go to it.
        QTest::keyClick(view, quantity.at(0).toLatin1());
        // Pending events are processed so the cell editor opened by the first key has focus;
        // without one, the keys go to the view.
        QApplication::processEvents();
        QWidget *typing = QApplication::focusWidget();
        // For "10" the "1" opened the editor and "0" follows; a one-digit quantity needs only
        // Enter.
        if (quantity.size() > 1)
            QTest::keyClicks(typing ? typing : view, quantity.mid(1));
        QTest::keyClick(typing ? typing : view, Qt::Key_Return);
    }

    // Shows the editor and makes it the active window, so key presses and the Ctrl+S shortcut
    // reach it.
    static void showActive(DocumentEditor &editor)
    {
        editor.show();
        QApplication::setActiveWindow(&editor);
        editor.activateWindow();
        QApplication::processEvents();
    }

    static void saveByKeyboard(DocumentEditor &editor)
    {
        showActive(editor); // a dialog shown in between took the activation
        // The save goes through the editor's shortcut as a clerk presses it; the test then takes
        // canSave() being false as proof the save happened.
        QTest::keySequence(&editor, QKeySequence(QStringLiteral("Ctrl+S")));
    }

    // Runs `work` on the modal dialog the action opens, then closes it.
    template <typename Dialog>
    static void onDialog(QAction *action, std::function<void(Dialog &)> work)
    {
        // A zero-delay timer runs once the dialog's own event loop is spinning, because trigger()
        // does not return while the modal dialog is open.
        QTimer::singleShot(0, [work] {
            // A missing dialog, or one of another type, gives null and fails the assertion inside
            // the timer.
            auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            work(*dialog);
            // Closing ends the modal loop, so trigger() returns to the test.
            dialog->close();
        });
        action->trigger();
    }

    static void screenshot(DocumentEditor &editor, const char *name)
    {
        const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
        // The folder is created when missing, so the save below can succeed on a fresh build.
        folder.mkpath(QStringLiteral("."));
        // A fixed size gives screenshots of the same dimensions on every run; processing events
        // lets the layout settle before grab().
        editor.resize(1100, 640);
        QApplication::processEvents();
        EXPECT_TRUE(editor.grab().save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    }
};

TEST_F(FlowTest, RequisitionReceiptRequisitionAtCostAndReturn)
{
    // Every message box shown is recorded; its texts explain a failed save, and at the end none
    // may have been seen.
    MessageBoxWatcher boxes;
    const QString code = codeOf(demo.fifoItem);
    // SetUp removed every ledger row, so the item starts with no stock.
    EXPECT_DOUBLE_EQ(pickerStock(demo.fifoItem), 0);

    // 1. The department asks for 10.
    auto asked = openNew<PurchaseRequisition>(QStringLiteral("Cgsqzb"), QStringLiteral("Cgsq"));
    showActive(*asked);
    typeEmployee(*asked, "cmbYGMC", demo.employee);
    EXPECT_EQ(asked->header()->fieldByName(u"YGID")->asInteger(), demo.employeeId);
    typeLine(*asked, 0, code, QStringLiteral("10"));
    saveByKeyboard(*asked);
    // A save that did not happen leaves canSave() true; any message box text is printed with the
    // failure.
    ASSERT_FALSE(asked->canSave()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(asked->audit(false));
    const QString askedNo = asked->header()->fieldByName(u"DJBH")->asString();
    // Exactly one CGSQ row for this number, with SL 10 as typed.
    EXPECT_EQ(rows(QStringLiteral("select SL from CGSQ where DJBH = '") + askedNo + u'\''), (QList<QVariantList>{{10.0}}));
    asked.reset();

    // 2. Purchasing receives it, lines drawn from the requisition.
    auto receipt = openNew<PurchaseReceipt>(QStringLiteral("Cgshzb"), QStringLiteral("Cgsh"));
    showActive(*receipt);
    // Both the supplier ID and its name are set, because a receipt carries both.
    setHeader(*receipt, {{QStringLiteral("GYSID"), demo.supplierId},
                         {QStringLiteral("aGYSMC"), demo.supplierName},
                         {QStringLiteral("YWY"), demo.employee},
                         {QStringLiteral("CKID"), demo.warehouseId}});
    onDialog<ReferByDocumentDialog>(receipt->actions().action(u"aRefer"), [](ReferByDocumentDialog &dialog) {
        // SetUp removed every other document, so the audited requisition is the only one offered.
        ASSERT_EQ(dialog.documents().recordCount(), 1);
        ASSERT_TRUE(dialog.toggleDocument(0));
        ASSERT_TRUE(dialog.takeMarked().ok());
    });
    DataSet &received = *receipt->lines();
    int row = 0;
    // The drawn lines are searched for the one whose SRCNO is the requisition's number; ASSERT_LT
    // fails when none has it.
    while (row < received.recordCount() && cell(received, row, QStringLiteral("SRCNO")) != askedNo)
        ++row;
    ASSERT_LT(row, received.recordCount());
    // A price of 4 on the 10 received; the requisition at cost later takes this price.
    ASSERT_TRUE(setCell(*receipt, row, QStringLiteral("DJ"), QStringLiteral("4")));
    saveByKeyboard(*receipt);
    ASSERT_FALSE(receipt->canSave()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(receipt->audit(false));
    const QString receiptNo = receipt->header()->fieldByName(u"DJBH")->asString();
    screenshot(*receipt, "flow_receipt");
    receipt.reset();
    // The audited receipt puts its 10 into stock.
    EXPECT_DOUBLE_EQ(pickerStock(demo.fifoItem), 10);

    // 3. Staff draw 6 at cost from the receipt.
    auto drawn = openNew<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"));
    showActive(*drawn);
    typeEmployee(*drawn, "cmbJSR", demo.employee);
    EXPECT_EQ(drawn->header()->fieldByName(u"aBMMC")->asString(), demo.department);
    setHeader(*drawn, {{QStringLiteral("CKID"), demo.warehouseId}});
    onDialog<ReferByItemDialog>(drawn->actions().action(u"aReferReceiptItem"), [&code](ReferByItemDialog &dialog) {
        // The receipts are searched by the item's code only; 6 of the first row found are then
        // taken.
        dialog.setSearch({code, {}, {}});
        ASSERT_TRUE(dialog.search().ok());
        ASSERT_TRUE(dialog.setQuantityToTake(0, 6));
        ASSERT_TRUE(dialog.addToDocument().ok());
    });
    saveByKeyboard(*drawn);
    ASSERT_FALSE(drawn->canSave()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(drawn->audit(false));
    const QString drawnNo = drawn->header()->fieldByName(u"DJBH")->asString();
    // The line names its receipt, takes 6 and is costed at that receipt's price of 4.
    EXPECT_EQ(rows(QStringLiteral("select SRCNO, SL, DJ from LL where DJBH = '") + drawnNo + u'\''),
              (QList<QVariantList>{{receiptNo, 6.0, 4.0}}));
    // The receipt's ledger row records the 6 drawn from it in RefSL.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select RefSL from Inv_ItemList where DJBH = '") + receiptNo + u'\'').toDouble(), 6);
    screenshot(*drawn, "flow_requisition");
    drawn.reset();
    // 10 received less 6 drawn leaves 4.
    EXPECT_DOUBLE_EQ(pickerStock(demo.fifoItem), 4);

    // 4. Two come back.
    auto back = openNew<RequisitionReturn>(QStringLiteral("Tlzb"), QStringLiteral("Tl"));
    showActive(*back);
    typeEmployee(*back, "cmbJSR", demo.employee);
    setHeader(*back, {{QStringLiteral("CKID"), demo.warehouseId}});
    onDialog<ReferByDocumentDialog>(back->actions().action(u"aReferRequisition"), [](ReferByDocumentDialog &dialog) {
        // The requisition just audited is the only one offered.
        ASSERT_EQ(dialog.documents().recordCount(), 1);
        ASSERT_TRUE(dialog.toggleDocument(0));
        ASSERT_TRUE(dialog.takeMarked().ok());
    });
    DataSet &returned = *back->lines();
    row = 0;
    while (row < returned.recordCount() && cell(returned, row, QStringLiteral("SRCNO")) != drawnNo)
        ++row;
    ASSERT_LT(row, returned.recordCount());
    // Only 2 of the 6 drawn come back.
    ASSERT_TRUE(setCell(*back, row, QStringLiteral("SL"), QStringLiteral("2")));
    saveByKeyboard(*back);
    ASSERT_FALSE(back->canSave()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(back->audit(false));
    screenshot(*back, "flow_return");
    back.reset();
    // 4 left plus 2 returned makes 6.
    EXPECT_DOUBLE_EQ(pickerStock(demo.fifoItem), 6);
    EXPECT_TRUE(boxes.seen().isEmpty()) << boxes.texts().join(u'|').toStdString();
}

} // namespace
} // namespace qv::client::test
