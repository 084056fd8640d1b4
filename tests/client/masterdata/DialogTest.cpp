// The shared choice dialogs against the real server: the multi-select
// dialog of warehouses, customers, vendors and user groups.
#include "ShellServerFixture.h"

#include "client/masterdata/MultiSelect.h"

#include <QListWidget>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace qv::client::test {
namespace {

class DialogTest : public ShellServerTest {
protected:
    void SetUp() override
    {
        ShellServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        session = loggedInSession();
    }
    std::unique_ptr<ClientSession> session;
    MessageBoxWatcher boxes;
};

QStringList checked(const QListWidget &list)
{
    QStringList texts;
    for (int r = 0; r < list.count(); ++r) {
        if (list.item(r)->checkState() == Qt::Checked)
            texts << list.item(r)->text();
    }
    return texts;
}

TEST_F(DialogTest, MultiSelectTicksThePreviousChoiceAndGivesIdsAndNames)
{
    MultiSelect dialog(*session, QStringLiteral("stock"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请选择仓库"));
    ASSERT_TRUE(dialog.load(QStringLiteral("(2)")));
    EXPECT_EQ(dialog.list()->item(0)->text(), QStringLiteral("所有(0)"));
    EXPECT_EQ(checked(*dialog.list()), QStringList{QStringLiteral("耗材配件仓库(2)")});
    dialog.setTicked(1, true);
    ASSERT_TRUE(dialog.confirm());
    EXPECT_EQ(dialog.resultIds(), QStringLiteral("(1,2)"));
    EXPECT_EQ(dialog.resultNames(), QStringLiteral("办公用品仓库,耗材配件仓库"));
}

TEST_F(DialogTest, MultiSelectAllAndSingleEntriesExcludeEachOther)
{
    MultiSelect dialog(*session, QStringLiteral("GYS"));
    ASSERT_TRUE(dialog.load(QStringLiteral("(1,3)")));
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
