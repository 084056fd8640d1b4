// The other purchasing editors in use: a purchase requisition and an item
// application saved as typed, a purchase return numbered "CT" and posted out
// of stock, the drill-down opening each kind in its mode, and a screenshot of
// every editor.
#include "PurchasingFixture.h"

#include "MessageBoxWatcher.h"

#include "client/core/forms/BillWindows.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbButtonEdit.h"
#include "client/documents/DocumentLists.h"
#include "client/masterdata/HelpPicker.h"
#include "client/documents/ItemApplication.h"
#include "client/documents/PurchaseRequisition.h"
#include "client/documents/PurchaseReturn.h"
#include "client/documents/RequisitionReturn.h"

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QDir>
#include <QScrollBar>
#include <QTimer>

namespace qv::client::test {
namespace {

// Makes the screenshot folder, shows the editor at a fixed 1100x640 size with the grid scrolled to
// the top, and processes events so the layout is painted before grab(); a failed save counts as a
// test failure, not an abort.
void screenshot(DocumentEditor &editor, const char *name)
{
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    editor.show();
    editor.resize(1100, 640);
    editor.grid()->view()->scrollToTop();
    QApplication::processEvents();
    EXPECT_TRUE(editor.grab().save(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}

class EditorsTest : public PurchasingTest {};

TEST_F(EditorsTest, PurchaseRequisitionKeepsItsEmployeeAndLines)
{
    MessageBoxWatcher boxes;
    auto doc = openNew<PurchaseRequisition>(QStringLiteral("Cgsqzb"), QStringLiteral("Cgsq"));
    EXPECT_EQ(doc->settings().formCaption, QStringLiteral("采购申请单"));
    // Naming the employee fills in YGID and the department name from that employee.
    setHeader(*doc, {{QStringLiteral("aYGMC"), demo.employee}, {QStringLiteral("BZ"), QStringLiteral("办公用纸")}});
    EXPECT_EQ(doc->header()->fieldByName(u"YGID")->asInteger(), demo.employeeId);
    EXPECT_EQ(doc->header()->fieldByName(u"aBMMC")->asString(), demo.department);
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("4")));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("DJ"), QStringLiteral("2.5")));
    // The line amount cJE is SL x DJ = 4 x 2.5 = 10, and the saved header JE must carry the same
    // 10.
    EXPECT_DOUBLE_EQ(doc->lines()->fieldByName(u"cJE")->asDouble(), 10);
    screenshot(*doc, "purchase_requisition");
    ASSERT_TRUE(doc->save()) << boxes.texts().join(u'|').toStdString();
    const qint64 id = doc->header()->fieldByName(u"ID")->asInteger();
    const auto header = rows(QStringLiteral("select DJBH, YGID, JE from CGSQZB where ID = ") + QString::number(id));
    ASSERT_EQ(header.size(), 1);
    EXPECT_TRUE(header.first().value(0).toString().startsWith(u"CQ"));
    EXPECT_EQ(header.first().value(1).toLongLong(), demo.employeeId);
    EXPECT_DOUBLE_EQ(header.first().value(2).toDouble(), 10);
    ASSERT_TRUE(doc->audit(false));
    // Nothing has been received in this test, so any stock row would have to come from the audit.
    EXPECT_EQ(value(QStringLiteral("select count(*) from Inv_ItemList")).toInt(), 0) << "a requisition posts nothing";
}

TEST_F(EditorsTest, ItemApplicationShowsWhetherItWasReceived)
{
    MessageBoxWatcher boxes;
    auto doc = openNew<ItemApplication>(QStringLiteral("Cgddzb"), QStringLiteral("Cgdd"));
    EXPECT_FALSE(doc->statePanel()->isVisibleTo(doc.get())) << "blank lines are not a finished application";
    // A typed employee code stands for the employee's name.
    const QString code = value(QStringLiteral("select BH from YG where ID = ") + QString::number(demo.employeeId)).toString();
    setHeader(*doc, {{QStringLiteral("YWY"), code}});
    EXPECT_EQ(doc->header()->fieldByName(u"YWY")->asString(), demo.employee);
    // The button's picker lists employees by code and name and stores the name.
    setHeader(*doc, {{QStringLiteral("YWY"), QString()}});
    QString pickerCaption;
    // The zero-delay timer fires inside pick()'s modal loop; the picker chooses its current row
    // and accepts. A failed ASSERT here only leaves the lambda, so the checks after pick() still
    // report the result.
    QTimer::singleShot(0, [&] {
        auto *picker = qobject_cast<HelpPicker *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        pickerCaption = picker->windowTitle();
        ASSERT_GT(picker->list().recordCount(), 0);
        picker->choose();
        picker->accept();
    });
    auto *button = doc->findChild<DbButtonEdit *>(QStringLiteral("edtYWY"));
    ASSERT_NE(button, nullptr);
    // The typed code seeds the picker, and pick() returns true once the picker is accepted.
    button->setText(code);
    EXPECT_TRUE(button->pick());
    EXPECT_EQ(pickerCaption, QStringLiteral("选择员工"));
    EXPECT_EQ(doc->header()->fieldByName(u"YWY")->asString(), demo.employee);
    EXPECT_EQ(doc->header()->fieldByName(u"YGID")->asInteger(), demo.employeeId);
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("3")));
    // Saves through the editor's aSave action, the same path as the toolbar, rather than by
    // calling save().
    doc->actions().action(u"aSave")->trigger();
    const qint64 id = doc->header()->fieldByName(u"ID")->asInteger();
    ASSERT_GT(value(QStringLiteral("select count(*) from CGDD where ZBID = ") + QString::number(id)).toInt(), 0);
    const QString number = doc->header()->fieldByName(u"DJBH")->asString();
    EXPECT_TRUE(number.startsWith(u"CD")) << number.toStdString();
    EXPECT_EQ(doc->stateText(), QString()) << "nothing received yet";
    EXPECT_FALSE(doc->statePanel()->isVisibleTo(doc.get()));
    screenshot(*doc, "item_application");
    // Closing the editor lets each step below reload the application from the database and
    // recompute its state.
    doc.reset();

    // Not received, partly received, fully received, stopped.
    const struct {
        const char *sql;
        const char *state;
    } steps[] = {
        {"", ""},
        {"insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, SRCNO, SRCSEQ) values ('r1', 77, 1, %1, 2, 1, '%2', 1)", ""},
        {"insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, SRCNO, SRCSEQ) values ('r2', 77, 2, %1, 1, 1, '%2', 1)", "执行完毕"},
        {"update CGDDZB set ZT = True", "中止执行"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.state);
        const QString sql = QString::fromLatin1(step.sql);
        // A '%' in the SQL means the item ID and the application number must be filled in first;
        // the empty first step runs no SQL.
        if (sql.contains(u'%'))
            exec(*session, sql.arg(demo.plainItem).arg(number));
        else if (!sql.isEmpty())
            exec(*session, sql);
        auto opened = openSaved<ItemApplication>(QStringLiteral("Cgddzb"), QStringLiteral("Cgdd"), id);
        EXPECT_EQ(opened->stateText(), QString::fromUtf8(step.state));
        // The panel is visible exactly when the expected text is not empty; *step.state tests its
        // first byte.
        EXPECT_EQ(opened->statePanel()->isVisibleTo(opened.get()), *step.state != 0);
    }
}

TEST_F(EditorsTest, PurchaseReturnIsNumberedAndPostedOutOfStock)
{
    MessageBoxWatcher boxes;
    receive(QDate::currentDate().addDays(-2), demo.plainItem, 10, 7.5);
    auto doc = openNew<PurchaseReturn>(QStringLiteral("Cgthzb"), QStringLiteral("Cgth"));
    // A new return starts with the default return type before any header is set.
    EXPECT_EQ(doc->header()->fieldByName(u"aTHLX")->asString(), QStringLiteral("供应商退现款"));
    // Copying a receipt needs the supplier first.
    boxes.expect();
    doc->actions().action(u"aReferCgsh")->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请先录入供应商资料。")});
    boxes.clear();
    const QString supplierCode = value(QStringLiteral("select BH from GYS where ID = ") + QString::number(demo.supplierId)).toString();
    setHeader(*doc, {{QStringLiteral("GYSID"), demo.supplierId},
                     {QStringLiteral("aGYSBH"), supplierCode},
                     {QStringLiteral("aGYSMC"), demo.supplierName},
                     {QStringLiteral("CKID"), demo.warehouseId}});
    // Refunds kept as prepayment name no settlement method or account.
    setHeader(*doc, {{QStringLiteral("aTHLX"), QStringLiteral("退款转入预付款")}});
    // The prepayment refund type stores THLX 2, clears the settlement method to 0 and disables its
    // combo box.
    EXPECT_EQ(doc->header()->fieldByName(u"THLX")->asInteger(), 2);
    EXPECT_EQ(doc->header()->fieldByName(u"SFKFSID")->asInteger(), 0);
    const auto *method = doc->findChild<QWidget *>(QStringLiteral("cmbSFKFS"));
    ASSERT_NE(method, nullptr);
    EXPECT_FALSE(method->isEnabled());
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QStringLiteral("4")));
    ASSERT_TRUE(setCell(*doc, 0, QStringLiteral("DJ"), QStringLiteral("7.5")));
    screenshot(*doc, "purchase_return");
    ASSERT_TRUE(doc->save()) << boxes.texts().join(u'|').toStdString();
    ASSERT_TRUE(doc->audit(false)) << boxes.texts().join(u'|').toStdString();
    const QString number = doc->header()->fieldByName(u"DJBH")->asString();
    EXPECT_TRUE(number.startsWith(u"CT")) << number.toStdString();
    const auto posted = rows(QStringLiteral("select BillType, Flag, SL from Inv_ItemList where DJBH = '") + number + u'\'');
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted.first().value(0).toString(), QStringLiteral("CT"));
    // Flag -1 takes the 4 returned units out of stock, the opposite of the requisition return's
    // +1.
    EXPECT_EQ(posted.first().value(1).toInt(), -1);
    EXPECT_DOUBLE_EQ(posted.first().value(2).toDouble(), 4);
}

TEST_F(EditorsTest, DrillDownOpensEachKindInItsMode)
{
    MessageBoxWatcher boxes;
    const QDate today = QDate::currentDate();
    receive(today.addDays(-1), demo.plainItem, 10, 7.5);
    // The requisition is left as a draft (false), which is why it is expected to open editable
    // below.
    const qint64 llId = requisition(today, demo.plainItem, 2, false);
    auto ret = openNew<RequisitionReturn>(QStringLiteral("Tlzb"), QStringLiteral("Tl"));
    setHeader(*ret, {{QStringLiteral("JSR"), demo.employee}, {QStringLiteral("CKID"), demo.warehouseId}});
    ASSERT_TRUE(setCell(*ret, 0, QStringLiteral("aBH"), codeOf(demo.plainItem)));
    ASSERT_TRUE(setCell(*ret, 0, QStringLiteral("SL"), QStringLiteral("1")));
    screenshot(*ret, "requisition_return");
    ASSERT_TRUE(ret->save()) << boxes.texts().join(u'|').toStdString();
    const qint64 tlId = ret->header()->fieldByName(u"ID")->asInteger();
    ret.reset();

    // A purchase return is inserted directly with the fixed ID 900010 so the drill-down has one to
    // open without going through its editor.
    exec(*session, QStringLiteral("insert into CGTHZB (ID, DJBH, RQ, uFlag, GYSID, CKID, THLX, JE) values "
                                  "(900010, 'CT900010', #2026-01-05#, 0, %1, %2, 1, 0)")
                       .arg(demo.supplierId)
                       .arg(demo.warehouseId));
    // Each case names the kind passed to openBill, the record ID, the editor class expected and
    // whether it opens view-only.
    const struct {
        const char *name;
        qint64 id;
        const char *className;
        bool viewOnly;
    } cases[] = {
        {"领料", llId, "qv::client::Requisition", false},
        {"退料", tlId, "qv::client::RequisitionReturn", true},
        {"采购退货", 900010, "qv::client::PurchaseReturn", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString seenClass;
        bool seenViewOnly = false;
        qint64 seenId = 0;
        // The timer catches the modal editor that openBill raises, records its class, mode and
        // loaded ID, and closes it so the modal call returns; if no editor is modal, the seen
        // values stay empty and the checks fail.
        QTimer::singleShot(0, [&] {
            if (auto *editor = qobject_cast<DocumentEditor *>(QApplication::activeModalWidget())) {
                seenClass = QString::fromLatin1(editor->metaObject()->className());
                seenViewOnly = editor->isViewOnly();
                seenId = editor->header()->fieldByName(u"ID")->asInteger();
                if (QString::fromUtf8(c.name) == u"领料")
                    screenshot(*editor, "requisition_drill_down");
                editor->close();
            }
        });
        EXPECT_EQ(openBill(session->billWindows(), QString::fromUtf8(c.name), c.id), OpenBillOutcome::Opened);
        EXPECT_EQ(seenClass, QString::fromLatin1(c.className));
        EXPECT_EQ(seenViewOnly, c.viewOnly);
        EXPECT_EQ(seenId, c.id);
    }
    // Each of these list kinds must have a spec with an opener, or its rows could not open an
    // editor.
    for (const char *kind : {"TfrmCgsqzb", "TfrmPurOutWork", "TfrmCgddzb", "TfrmStockLlWork", "TfrmStockTlWork"}) {
        const DocumentListSpec *spec = documentListSpec(QString::fromLatin1(kind));
        ASSERT_NE(spec, nullptr) << kind;
        EXPECT_TRUE(bool(spec->opener)) << kind;
    }
}

} // namespace
} // namespace qv::client::test

namespace qv::client::test {
namespace {

// The pending alert's "查看": the list of the kind's drafts awaiting audit,
// which opens the kind's editor.
TEST_F(EditorsTest, AlertOpensTheDraftListsOfRequisitionsAndReturns)
{
    MessageBoxWatcher boxes;
    receive(QDate::currentDate().addDays(-1), demo.plainItem, 10, 7.5);
    // One draft and one audited requisition, so the list of drafts awaiting audit should hold only
    // the first.
    const qint64 draft = requisition(QDate::currentDate(), demo.plainItem, 1, false);
    requisition(QDate::currentDate(), demo.plainItem, 1, true);
    for (const char *name : {"物品领用", "物品归还"}) {
        SCOPED_TRACE(name);
        // Maps each alert name to its list kind, which in turn chooses the data set ("Llzb" or
        // "Tlzb") read inside the timer.
        const char *kind = QString::fromUtf8(name) == u"物品领用" ? "TfrmStockLlWork" : "TfrmStockTlWork";
        DocumentList *seen = nullptr;
        QStringList numbers;
        bool awaiting = false;
        QTimer::singleShot(0, [&] {
            // If no list is modal, the lambda returns early and the ASSERT_NE below reports it.
            seen = qobject_cast<DocumentList *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            awaiting = seen->awaitingAudit();
            // The list's rows are read from the session's shared data set while the list is still
            // open, before close() ends the modal call.
            DataSet *list = session->data().dataSet(QString::fromLatin1(kind) == u"TfrmStockLlWork" ? u"Llzb" : u"Tlzb");
            for (int row = 0; list && row < list->recordCount(); ++row)
                numbers << cell(*list, row, QStringLiteral("ID"));
            seen->close();
        });
        EXPECT_TRUE(openBillList(session->billWindows(), QString::fromUtf8(name)));
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(awaiting);
        if (QString::fromLatin1(kind) == u"TfrmStockLlWork")
            EXPECT_EQ(numbers, QStringList{QString::number(draft)}) << "only the draft awaits audit";
        else
            EXPECT_TRUE(numbers.isEmpty());
    }
}

} // namespace
} // namespace qv::client::test
