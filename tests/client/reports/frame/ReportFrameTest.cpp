// The report frame's rules that need no server: formats and sums by column,
// the title-click sort cycle, the conditions of the named filter controls,
// the window factory by kind, and export refusing an empty grid.
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MenuWindows.h"
#include "client/app/WindowTable.h"
#include "client/core/util/DateRanges.h"
#include "client/reports/ReportFrame.h"
#include "client/reports/ReportFrameFilters.h"
#include "client/reports/ReportFrameRows.h"
#include "client/reports/ReportWindows.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::client {
namespace {

TEST(ReportColumnRules, FormatsAndSumsFollowFieldAndCaption)
{
    // Each case pairs a column with the type of the data in its field and the display format and
    // sum flag the rules must give; the last two cases build the column with a number plus an
    // explicit format and sum setting, the others with field and caption only.
    struct Case {
        ReportColumn column;
        FieldType type;
        const char *format;
        bool sum;
    };
    // The format hangs on both name and caption: "DJ" and "Amount" get the money format without a
    // sum while the two-part "JEA" caption also sums, "SLB" and "NZK" get up to three decimals,
    // and an Integer-typed "UnitPrice" still gets "0.00". ColumnFormat::Auto keeps the derived
    // money format while ColumnSum::None turns the sum off; Quantity and Sum apply as given.
    const Case cases[] = {
        {{QStringLiteral("JEA"), QStringLiteral("期初结存|金额")}, FieldType::Double, "#,0.00", true},
        {{QStringLiteral("DJ"), QStringLiteral("单价")}, FieldType::Double, "#,0.00", false},
        {{QStringLiteral("Amount"), QStringLiteral("合计")}, FieldType::Double, "#,0.00", false},
        {{QStringLiteral("SLB"), QStringLiteral("数量")}, FieldType::Double, "#,0.###", false},
        {{QStringLiteral("NZK"), QStringLiteral("折扣")}, FieldType::Double, "#,0.###", false},
        {{QStringLiteral("CBJ"), QStringLiteral("成本价")}, FieldType::Double, "0.00", false},
        {{QStringLiteral("UnitPrice"), QStringLiteral("x")}, FieldType::Integer, "0.00", false},
        {{QStringLiteral("XX"), QStringLiteral("最高库存")}, FieldType::Double, "", false},
        // Text fields keep their text whatever their name says.
        {{QStringLiteral("DJBH"), QStringLiteral("单据编号")}, FieldType::Text, "", false},
        // A column's own format and sum win.
        {{QStringLiteral("JED"), QStringLiteral("期末结存|金额"), 80, ColumnFormat::Auto, ColumnSum::None},
         FieldType::Double, "#,0.00", false},
        {{QStringLiteral("AllQty"), QStringLiteral("总计"), 45, ColumnFormat::Quantity, ColumnSum::Sum},
         FieldType::Double, "#,0.###", true},
    };
    for (const Case &c : cases) {
        // The field name goes into the failure message so a failing row of the table names itself.
        EXPECT_EQ(columnFormat(c.column, c.type), QString::fromLatin1(c.format)) << c.column.field.toStdString();
        EXPECT_EQ(columnHasSum(c.column), c.sum) << c.column.field.toStdString();
    }
}

TEST(ReportSortCycle, TitleClicksGoAscendingDescendingUnsortedAndCombine)
{
    // A SortKey holds the field, then a flag that is false for ascending and true for descending
    // (the first click on an unsorted column yields bhUp), then a third flag, true in every key
    // here.
    const SortKey bhUp{QStringLiteral("BH"), false, true};
    const SortKey bhDown{QStringLiteral("BH"), true, true};
    const SortKey pmUp{QStringLiteral("PM"), false, true};
    struct Case {
        QList<SortKey> current;
        const char *field;
        bool adding;
        QList<SortKey> next;
    };
    // Plain clicks cycle one column: none, ascending, descending, none. A plain click on a
    // different column, or on any column while several keys are set, starts over with that column
    // ascending. With adding true, a new field is appended ascending, and a listed field advances
    // in place, dropping out after descending while the others keep their order.
    const Case cases[] = {
        {{}, "BH", false, {bhUp}},
        {{bhUp}, "BH", false, {bhDown}},
        {{bhDown}, "BH", false, {}},
        {{bhDown}, "PM", false, {pmUp}},
        {{bhUp, pmUp}, "BH", false, {bhUp}}, // a plain click starts over on one column
        {{bhUp}, "PM", true, {bhUp, pmUp}},
        {{bhUp, pmUp}, "BH", true, {bhDown, pmUp}},
        {{bhDown, pmUp}, "BH", true, {pmUp}},
    };
    // The clicked field goes into the message because several cases share a starting list.
    for (const Case &c : cases)
        EXPECT_EQ(nextSortKeys(c.current, QString::fromLatin1(c.field), c.adding), c.next) << c.field;
}

class FilterBarTest : public ::testing::Test {
protected:
    // Members are built in declaration order: the folder exists before the session takes its path,
    // and the session before the bar that is built from it. Swapping these lines would hand them
    // unbuilt objects.
    QTemporaryDir folder;
    ClientSession session{folder.path()};
    ReportFilterBar bar{session};
};

TEST_F(FilterBarTest, NamedControlsAddTheirConditionsWithValuesQuoted)
{
    // The first seven entries give only a control name and a label. The last two also give a kind
    // and a clause. The check box adds its clause when checked; the text control's %1 takes the
    // typed text, quoted.
    bar.setFilters({{QStringLiteral("RzButtonEdit_Stock"), QStringLiteral("仓库：")},
                    {QStringLiteral("RzButtonEdit_KH"), QStringLiteral("客户：")},
                    {QStringLiteral("RzButtonEdit_ItemNO"), QStringLiteral("货品编号：")},
                    {QStringLiteral("CombItem"), QStringLiteral("货品名称：")},
                    {QStringLiteral("RzButtonEdit_Emp"), QStringLiteral("员工：")},
                    {QStringLiteral("CombVendor"), QStringLiteral("供应商：")},
                    {QStringLiteral("RzButtonEdit_ItemInfor"), QStringLiteral("货品信息：")},
                    {QStringLiteral("chkBig"), QStringLiteral("大额"), ReportFilter::Kind::Check, QStringLiteral(" and JE > 1000")},
                    {QStringLiteral("edtNote"), QStringLiteral("备注："), ReportFilter::Kind::Text, QStringLiteral(" and BZ = %1")}},
                   ReportDates::Period);
    // text is what the control shows and ids is what a picker would store beside it; condition is
    // the exact clause expected, leading space included.
    struct Case {
        const char *control;
        QString text;
        QString ids;
        QString condition;
    };
    // Traced: ids "(1,3)" give "in (1,3)", and the stock control wraps a bare "4" as "in (4)". The
    // customer control uses "= 5" for one id and "in" for a list. The text 所有 adds nothing, single
    // quotes are doubled ('A''01'), CombItem matches with like and % on both sides, and the
    // item-information text is appended unchanged.
    const QList<Case> cases{
        {"RzButtonEdit_Stock", QStringLiteral("一号仓,二号仓"), QStringLiteral("(1,3)"), QStringLiteral(" and C.Id in (1,3)")},
        {"RzButtonEdit_Stock", QStringLiteral("一号仓"), QStringLiteral("4"), QStringLiteral(" and C.Id in (4)")},
        {"RzButtonEdit_Stock", QStringLiteral("所有"), QStringLiteral("(0)"), QString()},
        {"RzButtonEdit_KH", QStringLiteral("甲"), QStringLiteral("5"), QStringLiteral(" and K.Id = 5")},
        {"RzButtonEdit_KH", QStringLiteral("甲,乙"), QStringLiteral("(5,6)"), QStringLiteral(" and K.Id in (5,6)")},
        {"RzButtonEdit_ItemNO", QStringLiteral("A'01"), {}, QStringLiteral(" and H.BH ='A''01'")},
        {"CombItem", QStringLiteral("笔"), {}, QStringLiteral(" and H.PM like '%笔%'")},
        {"CombItem", QStringLiteral("所有"), {}, QString()},
        {"RzButtonEdit_Emp", QStringLiteral("O'Neil"), {}, QStringLiteral(" and Y.XM  = 'O''Neil'")},
        {"CombVendor", QStringLiteral("佳美文具"), {}, QStringLiteral(" and K.MC = '佳美文具'")},
        {"RzButtonEdit_ItemInfor", QStringLiteral("(H.BH='01')"), {}, QStringLiteral(" and (H.BH='01')")},
        {"edtNote", QStringLiteral("x'y"), {}, QStringLiteral(" and BZ = 'x''y'")},
    };
    for (const Case &c : cases) {
        // Every control is cleared before each case so only the one set control contributes;
        // without this, clauses from earlier cases would pile up in the result.
        for (const QString &name : bar.controlNames())
            bar.setText(name, QString());
        bar.setText(QString::fromLatin1(c.control), c.text, c.ids);
        QString clause, error;
        // An ASSERT here stops at the first refusal and prints the error text, since a refused
        // case has no clause worth comparing.
        ASSERT_TRUE(bar.conditions(clause, error)) << c.control << ": " << error.toStdString();
        EXPECT_EQ(clause, c.condition) << c.control;
    }
    // Cleared again so the check box's fixed clause is the whole result.
    for (const QString &name : bar.controlNames())
        bar.setText(name, QString());
    bar.setChecked(QStringLiteral("chkBig"), true);
    QString clause, error;
    ASSERT_TRUE(bar.conditions(clause, error));
    EXPECT_EQ(clause, QStringLiteral(" and JE > 1000"));
}

TEST_F(FilterBarTest, IdListsThatAreNotNumbersAreRefused)
{
    // Each TEST_F builds a fresh fixture, so the bar holds just this one control.
    bar.setFilters({{QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("供应商：")}}, ReportDates::Period);
    // Each ids string adds text after a list, a statement separator, a letter inside the list, or
    // quotes. For each, conditions() must return false, leave the clause empty and fill the error.
    for (const char *ids : {"(1) or 1=1", "1;drop table HP", "(1,a)", "'1'"}) {
        bar.setText(QStringLiteral("RzButtonEdit_GYS"), QStringLiteral("某供应商"), QString::fromLatin1(ids));
        QString clause, error;
        EXPECT_FALSE(bar.conditions(clause, error)) << ids;
        EXPECT_TRUE(clause.isEmpty()) << ids;
        EXPECT_FALSE(error.isEmpty()) << ids;
    }
}

TEST(ReportWindowTable, EveryStockMenuKindHasAWindowAndUnknownKindsNone)
{
    // Factories are gathered so each kind can be checked to map to its own function.
    QList<WindowFactory> factories;
    for (const char *kind : {"TFrmRPTCkkcHz", "TFrmRPTCkMx", "TFrmRptKCZZ_FCHZ", "TFrmRPTCkkcBj", "TFrmRptPdDif"}) {
        const WindowFactory factory = reportWindowFactory(QString::fromLatin1(kind));
        ASSERT_NE(factory, nullptr) << kind;
        // A second lookup of the same kind must give back the same factory, and the next check
        // needs it to differ from every earlier kind's.
        EXPECT_EQ(reportWindowFactory(QString::fromLatin1(kind)), factory) << kind;
        EXPECT_FALSE(factories.contains(factory)) << kind;
        factories << factory;
    }
    // An unknown kind yields nullptr, so callers must test the result before calling it.
    EXPECT_EQ(reportWindowFactory(QStringLiteral("TFrmNoSuchReport")), nullptr);
    // The rows of the stock menu and the tool bar's stock query open them.
    for (const char *item : {"mnuBbCkkcHz", "mnuBbCkkcMx", "mnuBbCkkcHz_FC", "mnuBbCkbj", "mnuBbPdDif"}) {
        // findMenuWindow gives nullptr for an unknown item name, hence the ASSERT before row is
        // used.
        const MenuWindow *row = findMenuWindow(menuWindows(), QString::fromLatin1(item));
        ASSERT_NE(row, nullptr) << item;
        EXPECT_TRUE(factories.contains(row->factory)) << item;
    }

    QTemporaryDir folder;
    ClientSession session(folder.path());
    // factories[1] belongs to "TFrmRPTCkMx" because the loop appended in list order. The window is
    // built with an empty argument text and deleted by the unique_ptr.
    std::unique_ptr<QWidget> window(factories[1](session, QString()));
    auto *frame = qobject_cast<ReportFrame *>(window.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->kind(), QStringLiteral("TFrmRPTCkMx"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("库存明细帐"));
    // The object name is the kind without its leading "T": "TFrmRPTCkMx" becomes "FrmRPTCkMx".
    EXPECT_EQ(frame->objectName(), QStringLiteral("FrmRPTCkMx"));
}

TEST(ReportDates, TheMonthSoFarUnlessTheUserSetADefaultRange)
{
    QTemporaryDir folder;
    ClientSession session(folder.path());
    const QDate today = QDate::currentDate();
    {
        // With no saved range the period runs from the first of the current month to today. This
        // frame sits in its own block, so it is deleted before the settings are saved.
        std::unique_ptr<ReportFrame> frame(createReportFrame(session, QStringLiteral("TFrmRPTCkkcHz"), QString()));
        ASSERT_TRUE(frame->load().ok);
        EXPECT_EQ(frame->dateFrom(), QDate(today.year(), today.month(), 1));
        EXPECT_EQ(frame->dateTo(), today);
    }
    // itemIndex 2 with day 10 is saved into the session folder, and a frame created afterwards
    // picks it up on load. The expected dates come from defaultListRange with the same today, so
    // the test does not restate that rule.
    ListRangeSettings lastDays;
    lastDays.itemIndex = 2;
    lastDays.day = 10;
    ASSERT_TRUE(lastDays.save(folder.path()));
    std::unique_ptr<ReportFrame> frame(createReportFrame(session, QStringLiteral("TFrmRPTCkkcHz"), QString()));
    ASSERT_TRUE(frame->load().ok);
    const DateRange expected = defaultListRange(lastDays, today);
    EXPECT_EQ(frame->dateFrom(), expected.start);
    EXPECT_EQ(frame->dateTo(), expected.end);
}

TEST(ReportExport, AnEmptyGridIsNotExportedAndTheTypesKeepTheirOrder)
{
    QTemporaryDir folder;
    ClientSession session(folder.path());
    std::unique_ptr<ReportFrame> frame(createReportFrame(session, QStringLiteral("TFrmRPTCkkcHz"), QString()));
    // The frame was neither loaded nor run, so its grid is empty. exportTo must fail with this
    // message and leave no x.xlsx file behind in the folder.
    EXPECT_FALSE(frame->exportTo(folder.filePath(QStringLiteral("x")), 0));
    EXPECT_EQ(frame->lastError(), QStringLiteral("没有数据,不能导出！"));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("x.xlsx"))));
    const QStringList types = ReportFrame::exportFileTypes();
    // Six types in a fixed order: the first and fifth end in .xlsx and the last is a text type.
    // Indexes such as the 0 passed to exportTo above refer to this order.
    ASSERT_EQ(types.size(), 6);
    EXPECT_TRUE(types[0].startsWith(QStringLiteral("Microsoft Excel (")));
    EXPECT_TRUE(types[0].endsWith(QStringLiteral("(*.xlsx)")));
    EXPECT_TRUE(types[4].endsWith(QStringLiteral("(*.xlsx)")));
    EXPECT_TRUE(types[5].startsWith(QStringLiteral("Text files")));
}

} // namespace
} // namespace qv::client
