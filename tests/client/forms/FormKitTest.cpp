// The window kit's pieces: binding controls by their field in one call,
// field lists compared by whole names, two-phase opening, a window's hook
// layers and rights, titles from the opening item, and the filter panel's
// WHERE clause.
#include "tests/client/dataset/DataSetFixture.h"
#include "tests/client/util/MessageBoxWatcher.h"

#include "client/core/dataset/Field.h"
#include "client/core/forms/FieldBinding.h"
#include "client/core/forms/FilterPanel.h"
#include "client/core/forms/FormWindow.h"
#include "client/core/views/DbLineEdit.h"
#include "client/core/views/NullableDateEdit.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

namespace qv::client::test {
namespace {

using BindingTest = LinesTest;

TEST_F(BindingTest, OneCallBindsEveryControlThatNamesAField)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *remark = new DbLineEdit(&form);
    auto *quantity = new DbLineEdit(&form);
    auto *unbound = new DbLineEdit(&form);
    for (QWidget *w : {static_cast<QWidget *>(remark), static_cast<QWidget *>(quantity), static_cast<QWidget *>(unbound)})
        layout->addWidget(w);
    // setDataField only names the field; nothing is bound until bindFields runs.
    setDataField(remark, QStringLiteral("BZ"));
    setDataField(quantity, QStringLiteral("sl")); // names match without regard to case

    // bindFields goes through the form's controls and returns how many it bound. That is two here,
    // because unbound names no field.
    EXPECT_EQ(bindFields(&form, &ds), 2);
    EXPECT_EQ(remark->text(), QStringLiteral("line 1"));
    EXPECT_EQ(quantity->field(), ds.fieldByName(u"SL"));
    EXPECT_EQ(unbound->dataSet(), nullptr) << "a control that names no field is left alone";
    // Lookup by field name ignores case here too.
    EXPECT_EQ(editorOf(&form, QStringLiteral("bz")), remark);
    EXPECT_EQ(boundEditors(&form).size(), 2);

    // Moving the dataset refreshes the bound controls with no further call.
    ASSERT_TRUE(ds.next());
    EXPECT_EQ(remark->text(), QStringLiteral("line 2")) << "the controls follow the cursor";
}

TEST_F(BindingTest, FieldListsCompareWholeNames)
{
    // Entries are split at semicolons, trimmed, upper-cased and empty ones dropped, so these five
    // pieces give three names.
    const FieldNames must(u" djbh; RQ;;ZBID ;");
    EXPECT_EQ(must.names(), (QStringList{"DJBH", "RQ", "ZBID"}));
    EXPECT_TRUE(must.contains(u"rq"));
    EXPECT_FALSE(must.contains(u"ID")) << "ID is not ZBID";
    EXPECT_FALSE(must.contains(u"BH")) << "BH is not DJBH";

    // SL passes as it stands, and BZ holding only two spaces counts as blank. BZ comes before
    // NOSUCH in the list, so BZ is the answer.
    ASSERT_TRUE(ds.fieldByName(u"BZ")->setValue(QStringLiteral("  ")));
    EXPECT_EQ(firstMissingField(ds, FieldNames(u"SL;BZ;NOSUCH")), QStringLiteral("BZ"));
    ASSERT_TRUE(ds.fieldByName(u"BZ")->setValue(QStringLiteral("备注")));
    ASSERT_TRUE(ds.fieldByName(u"SL")->setValue(0));
    // A numeric 0 counts as missing too. With SL at 2 nothing is missing, and the result is an
    // empty string.
    EXPECT_EQ(firstMissingField(ds, FieldNames(u"SL;BZ")), QStringLiteral("SL"));
    ASSERT_TRUE(ds.fieldByName(u"SL")->setValue(2));
    EXPECT_EQ(firstMissingField(ds, FieldNames(u"SL;BZ")), QString());
}

// A window whose load fails or succeeds, and that hooks the shared dataset.
class ProbeWindow : public FormWindow {
public:
    // The hook is installed in the constructor, so it is active from construction, before any
    // openWindow, and lasts as long as the window. It logs objectName:title after each post.
    ProbeWindow(DataSet &shared, QStringList &log, bool loads)
        : FormWindow(QStringLiteral("TfrmProbe"))
        , m_shared(shared)
        , m_loads(loads)
    {
        DataSetHooks hooks;
        hooks.afterPost = [this, &log](DataSet &) { log << objectName() + QStringLiteral(":") + windowTitle(); };
        hookDataSet(shared, hooks);
    }

    // Counts calls so the test can see that building the window calls load no times. On failure it
    // returns the text the opener is expected to show.
    LoadResult load() override
    {
        ++loads;
        return m_loads ? LoadResult::success() : LoadResult::failure(QStringLiteral("打开明细表错误：无此表"));
    }

    DataSet *mainDataSet() const override { return &m_shared; }
    int loads = 0;

private:
    DataSet &m_shared;
    bool m_loads;
};

TEST_F(BindingTest, AWindowLoadsInItsSecondPhaseAndTakesItsHooksAlong)
{
    QStringList log;
    MessageBoxWatcher boxes;
    // The QPointer turns null when the window is deleted, which is how the test sees that
    // openWindow freed it.
    QPointer<ProbeWindow> failing = new ProbeWindow(ds, log, false);
    EXPECT_EQ(failing->loads, 0) << "building calls nothing";
    // The class name TfrmProbe becomes the object name frmProbe, without the leading T.
    EXPECT_EQ(failing->objectName(), QStringLiteral("frmProbe"));
    // Announces the one box the failing open will raise; unexpectedCount at the end checks that no
    // other appeared.
    boxes.expect();
    EXPECT_FALSE(openWindow(failing, nullptr));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("打开明细表错误：无此表")}) << "the opener shows why";
    EXPECT_TRUE(failing.isNull()) << "a window that could not load is freed";
    EXPECT_EQ(ds.hookLayerCount(), 0) << "and its hooks went with it";

    // second is never opened, yet its hook fires on the post below because hooking happens at
    // construction. Both hooks run, in the order the windows were built.
    auto first = std::make_unique<ProbeWindow>(ds, log, true);
    auto second = std::make_unique<ProbeWindow>(ds, log, true);
    first->setWindowTitle(QStringLiteral("一"));
    second->setWindowTitle(QStringLiteral("二"));
    EXPECT_TRUE(openWindow(first.get(), nullptr));
    ASSERT_TRUE(ds.fieldByName(u"SL")->setValue(9));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(log, (QStringList{"frmProbe:一", "frmProbe:二"}));
    // Destroying first removes its hook layer, so the next post logs only the second window.
    first.reset();
    log.clear();
    ASSERT_TRUE(ds.fieldByName(u"SL")->setValue(8));
    ASSERT_TRUE(ds.post());
    EXPECT_EQ(log, QStringList{"frmProbe:二"});
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_F(BindingTest, EachWindowKeepsItsOwnRightsAndActionState)
{
    QStringList log;
    // Both windows share ds but each has its own rights and action table. aNew needs Right::Add,
    // so granting mayAdd to one window enables it there only.
    ProbeWindow purchases(ds, log, true);
    ProbeWindow stores(ds, log, true);
    for (ProbeWindow *w : {&purchases, &stores})
        w->actions().add({{QStringLiteral("aNew"), QStringLiteral("增加(&A)"), {}, Right::Add, {}, {}}});
    ObjectRights granted;
    granted.mayAdd = true;
    purchases.setRights(granted);
    stores.setRights(ObjectRights());
    EXPECT_TRUE(purchases.actions().action(u"aNew")->isEnabled());
    EXPECT_FALSE(stores.actions().action(u"aNew")->isEnabled());
    EXPECT_TRUE(purchases.rights().mayAdd) << "the second window's check changed nothing here";
}

TEST(FormWindowTitle, TheOpeningItemGivesTheTitle)
{
    FormWindow list(QStringLiteral("TFrmPdWork"));
    // setBillType looks its argument up in these captions without regard to case, and billType
    // keeps the upper-cased key.
    list.setBillTypeCaptions({{QStringLiteral("KCPD"), QStringLiteral("库存盘点单总表")},
                              {QStringLiteral("KCTZ"), QStringLiteral("库存调整单总表")}});
    list.setBillType(QStringLiteral("kctz"));
    EXPECT_EQ(list.windowTitle(), QStringLiteral("库存调整单总表"));
    EXPECT_EQ(list.billType(), QStringLiteral("KCTZ"));

    // With no caption table the argument itself becomes the title, and an empty argument leaves
    // the title as it was.
    FormWindow records(QStringLiteral("TRs_SingleFrm"));
    records.setBillType(QStringLiteral("员工证件管理"));
    EXPECT_EQ(records.windowTitle(), QStringLiteral("员工证件管理"));
    records.setBillType(QString());
    EXPECT_EQ(records.windowTitle(), QStringLiteral("员工证件管理")) << "no argument keeps the title";
}

class FilterTest : public ::testing::Test {
protected:
    // The controls are children of the panel, and each filter finds its control by object name. A
    // filter gives its kind, a template whose %1 receives the value, and, for Keys, the name of
    // the picker to use.
    void SetUp() override
    {
        name = add<QLineEdit>(QStringLiteral("CombItem"));
        vendor = add<QLineEdit>(QStringLiteral("RzButtonEdit_GYS"));
        from = add<NullableDateEdit>(QStringLiteral("DateBegin"));
        to = add<NullableDateEdit>(QStringLiteral("DateEnd"));
        quantity = add<QLineEdit>(QStringLiteral("edtSL"));
        stopped = add<QCheckBox>(QStringLiteral("chkZT"));
        panel.setFilters({
            {QStringLiteral("CombItem"), FilterKind::Contains, QStringLiteral(" and H.PM like %1"), {}},
            {QStringLiteral("RzButtonEdit_GYS"), FilterKind::Keys, QStringLiteral(" and Z.GYSID in %1"),
             QStringLiteral("vendors")},
            {QStringLiteral("DateBegin"), FilterKind::DateFrom, QStringLiteral(" and Z.RQ >= %1"), {}},
            {QStringLiteral("DateEnd"), FilterKind::DateTo, QStringLiteral(" and Z.RQ <= %1"), {}},
            {QStringLiteral("edtSL"), FilterKind::Number, QStringLiteral(" and D.SL > %1"), {}},
            {QStringLiteral("chkZT"), FilterKind::Check, QStringLiteral(" and H.ZT = 0"), {}},
        });
        // Empties every control, so each test starts with no condition at all.
        panel.clearFilters();
    }

    template <typename W>
    W *add(const QString &objectName)
    {
        auto *w = new W(&panel);
        w->setObjectName(objectName);
        return w;
    }

    FilterPanel panel;
    QLineEdit *name = nullptr;
    QLineEdit *vendor = nullptr;
    NullableDateEdit *from = nullptr;
    NullableDateEdit *to = nullptr;
    QLineEdit *quantity = nullptr;
    QCheckBox *stopped = nullptr;
};

TEST_F(FilterTest, EveryValueIsQuotedOrCheckedBeforeItGoesIn)
{
    EXPECT_EQ(panel.whereClause().clause, QString()) << "empty controls add nothing";

    name->setText(QStringLiteral("O'Neil's 笔"));
    // The picker's result carries the keys that go into the IN list and the captions shown in the
    // control, joined with commas.
    panel.setPicker(QStringLiteral("vendors"), [](QLineEdit &) {
        return PickResult{true, {}, {QStringLiteral("3"), QStringLiteral("x'1")}, {QStringLiteral("甲"), QStringLiteral("乙")}, {}};
    });
    EXPECT_TRUE(panel.pick(QStringLiteral("RzButtonEdit_GYS")).chosen);
    EXPECT_EQ(vendor->text(), QStringLiteral("甲,乙"));
    // Dates go in as day numbers counted from 1899-12-30, so 2024-01-15 is 45306. DateTo adds
    // 86399/86400 of a day, the last second, giving 45306.9999884259.
    from->setNullableDate(QDate(2024, 1, 15));
    to->setNullableDate(QDate(2024, 1, 15));
    stopped->setChecked(true);

    const FilterClause where = panel.whereClause();
    ASSERT_TRUE(where.ok()) << where.error.toStdString();
    // Each text value has its quotes doubled inside a quoted literal, and Contains wraps it in %.
    // The numeric key 3 goes in bare while x'1 is quoted. The checked box adds its fixed text.
    EXPECT_EQ(where.clause, QStringLiteral(" and H.PM like '%O''Neil''s 笔%'"
                                           " and Z.GYSID in (3,'x''1')"
                                           " and Z.RQ >= 45306"
                                           " and Z.RQ <= 45306.9999884259"
                                           " and H.ZT = 0"));

    // A Number filter refuses text that is not a number. The whole clause is then withheld, not
    // just that part, and control names the control that was refused.
    quantity->setText(QStringLiteral("1; drop table HP"));
    const FilterClause refused = panel.whereClause();
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.control, QStringLiteral("edtSL"));
    EXPECT_TRUE(refused.clause.isEmpty()) << "a refused value gives no clause at all";
}

TEST_F(FilterTest, APickerMayHandBackItsOwnCondition)
{
    // A picker's own condition replaces the Keys template, so no IN list is built from the keys,
    // which are empty here.
    panel.setPicker(QStringLiteral("vendors"), [](QLineEdit &) {
        return PickResult{true, {}, {}, {QStringLiteral("北京的供应商")}, QStringLiteral(" and Z.GYSID in (select ID from GYS where DQ = '北京')")};
    });
    panel.pick(QStringLiteral("RzButtonEdit_GYS"));
    EXPECT_EQ(panel.whereClause().clause, QStringLiteral(" and Z.GYSID in (select ID from GYS where DQ = '北京')"));

    panel.setPicker(QStringLiteral("vendors"), [](QLineEdit &) { return PickResult::cancelled(); });
    EXPECT_FALSE(panel.pick(QStringLiteral("RzButtonEdit_GYS")).chosen);
    EXPECT_EQ(vendor->text(), QStringLiteral("北京的供应商")) << "cancelling keeps the earlier choice";
    // clearFilters also forgets the condition the picker handed back.
    panel.clearFilters();
    EXPECT_EQ(panel.whereClause().clause, QString());
}

} // namespace
} // namespace qv::client::test
