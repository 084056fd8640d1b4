// The shared choice dialogs against the real server: the supplier and
// customer pickers of the documents' code boxes, and the multi-select dialog
// of warehouses, customers, vendors and user groups.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/HelpPicker.h"
#include "client/masterdata/MultiSelect.h"

#include <QListWidget>

namespace qv::client::test {
namespace {

// Records the message boxes the dialogs raise. A test calls expect() before each step that should
// show one, and unexpectedCount() reports any others.
class DialogTest : public LoggedInShellTest {
protected:
    MessageBoxWatcher boxes;
};

// Returns the texts of the ticked rows from top to bottom, so a test sees exactly which entries
// are ticked.
QStringList checked(const QListWidget &list)
{
    QStringList texts;
    for (int r = 0; r < list.count(); ++r) {
        if (list.item(r)->checkState() == Qt::Checked)
            texts << list.item(r)->text();
    }
    return texts;
}

// Returns the BH value of every record, as text, in list order.
QStringList codes(DataSet &ds)
{
    QStringList values;
    for (int r = 0; r < ds.recordCount(); ++r)
        values << ds.valueAt(r, *ds.fieldByName(u"BH")).toString();
    return values;
}

TEST_F(DialogTest, SupplierPickerSearchesAnywhereOrByPrefixAndSkipsPartnersOutOfUse)
{
    // Vendor 5 is marked out of use, so the unfiltered list shows only the four codes below. It is
    // marked back in use at the end so other tests see it.
    exec(*session, QStringLiteral("update GYS set ZT = 1 where ID = 5"));
    HelpPicker picker(*session, supplierHelp());
    ASSERT_TRUE(picker.load());
    EXPECT_EQ(codes(picker.list()), (QStringList{"0001", "0002", "0003", "0004"}));
    picker.setSearchText(0, QStringLiteral("03")); // %BH: anywhere in the code
    ASSERT_TRUE(picker.search());
    // The first box searches anywhere in the code: "03" becomes a like pattern with % on both
    // sides, which matches 0003.
    EXPECT_EQ(picker.filterText(), QStringLiteral(" and BH like '%03%'"));
    EXPECT_EQ(codes(picker.list()), QStringList{QStringLiteral("0003")});
    picker.setSearchText(0, QString());
    // The first box is emptied first so that only the quick-code box filters; "jm" then leaves
    // vendor 0001.
    picker.setSearchText(3, QStringLiteral("jm")); // quick code
    ASSERT_TRUE(picker.search());
    EXPECT_EQ(codes(picker.list()), QStringList{QStringLiteral("0001")});
    exec(*session, QStringLiteral("update GYS set ZT = 0 where ID = 5"));

    // A prefix box finds only what starts with the text.
    HelpSpec prefix = supplierHelp();
    // A column without the leading % matches from the start only. "0003" contains "03" but starts
    // with "00", so nothing is found.
    prefix.boxes[0].column = QStringLiteral("BH");
    HelpPicker starts(*session, prefix);
    starts.setSearchText(0, QStringLiteral("03"));
    // The text is set before load(), so the first query already applies it.
    ASSERT_TRUE(starts.load());
    EXPECT_TRUE(codes(starts.list()).isEmpty());
}

TEST_F(DialogTest, CustomerPickerWritesTheChosenCodeIntoTheDocument)
{
    DataSet header;
    ASSERT_TRUE(header.createDataSet({{QStringLiteral("aKHBH"), FieldType::Text, 12, {}}}));
    HelpPicker picker(*session, customerHelp());
    // On choose(), the BH of the picker's current row goes into the header's aKHBH field.
    picker.setTarget(&header, QStringLiteral("aKHBH"), QStringLiteral("BH"));
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.list().locate(QStringLiteral("ID"), {3}));
    ASSERT_TRUE(picker.choose());
    // choose() puts the header into edit mode itself before writing the code.
    EXPECT_TRUE(header.isEditing());
    EXPECT_EQ(header.fieldByName(u"aKHBH")->asString(), QStringLiteral("0003"));
}

TEST_F(DialogTest, MultiSelectTicksThePreviousChoiceAndGivesIdsAndNames)
{
    MultiSelect dialog(*session, QStringLiteral("stock"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择仓库"));
    // The previous choice comes in as a bracketed id list. Each row shows name(id), the first row
    // is the all entry with id 0, and the listed ids start ticked.
    ASSERT_TRUE(dialog.load(QStringLiteral("(2)")));
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("所有(0)"));
    EXPECT_EQ(checked(*dialog.list()), QStringList{QStringLiteral("耗材配件仓库(2)")});
    // Row 1 joins the ticked row 2. The result ids follow list order, and the names leave the ids
    // out.
    dialog.setTicked(1, true);
    ASSERT_TRUE(dialog.confirm());
    EXPECT_EQ(dialog.resultIds(), QStringLiteral("(1,2)"));
    EXPECT_EQ(dialog.resultNames(), QStringLiteral("办公用品仓库,耗材配件仓库"));
}

TEST_F(DialogTest, MultiSelectAllAndSingleEntriesExcludeEachOther)
{
    MultiSelect dialog(*session, QStringLiteral("GYS"));
    ASSERT_TRUE(dialog.load(QStringLiteral("(1,3)")));
    // Ticking the all entry clears the ticks that "(1,3)" set. Ticking a single entry afterwards
    // clears the all entry again.
    dialog.setTicked(0, true);
    EXPECT_EQ(checked(*dialog.list()), QStringList{QStringLiteral("所有(0)")});
    dialog.setTicked(2, true);
    EXPECT_EQ(checked(*dialog.list()).size(), 1);
    EXPECT_FALSE(checked(*dialog.list()).contains(QStringLiteral("所有(0)")));
    ASSERT_TRUE(dialog.confirm());
    EXPECT_EQ(dialog.resultIds(), QStringLiteral("(2)"));
}

TEST_F(DialogTest, MultiSelectRefusesNothingAndAllUserGroups)
{
    MultiSelect groups(*session, QStringLiteral("GROUP"));
    ASSERT_TRUE(groups.load());
    // User groups refuse the all entry. They then refuse an empty choice with a box of another
    // title, and confirm() stays false both times.
    groups.setTicked(0, true);
    boxes.expect();
    EXPECT_FALSE(groups.confirm());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("不能选择【所有(0)】"));
    groups.setTicked(0, false);
    boxes.expect();
    EXPECT_FALSE(groups.confirm());
    EXPECT_EQ(boxes.seen().last().title, QStringLiteral("信息"));
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

} // namespace
} // namespace qv::client::test
