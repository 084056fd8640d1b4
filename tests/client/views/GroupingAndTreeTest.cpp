// The view pieces over datasets: the grouping proxy (sums per group, drill to
// the dataset row), the tree over key/parent rows (lost parents, loops) and
// the chart series, each model watched by QAbstractItemModelTester.
#include "ViewsTestSupport.h"

#include "client/core/dataset/Field.h"
#include "client/core/views/ChartAdaptor.h"
#include "client/core/views/DataSetModel.h"
#include "client/core/views/GroupingProxyModel.h"
#include "client/core/views/TreeModel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QPieSeries>

#include <map>

namespace qv::client::test {
namespace {

// Requisition lines by department: ID, BM, SL, JE. Fetched in packets of 4.
class GroupingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // `(i * 7) % 3` equals `i % 3`, so departments cycle through indexes 0, 1, 2. SL runs 1 to
        // 4 and JE is 2.5 times the ID. For example, i = 10 gives ID 11, department index 1, SL 3
        // and JE 27.5.
        const QStringList departments{QStringLiteral("行政部"), QStringLiteral("O'Neil 组"), QStringLiteral("销售部")};
        for (int i = 0; i < 11; ++i) {
            RowValues row{qint64(i + 1), departments[(i * 7) % 3], double(i % 4 + 1), 2.5 * (i + 1)};
            // Row 9 (ID 10) would otherwise fall in department index 0. Clearing it gives four
            // groups: three departments and one without a department.
            if (i == 9)
                row[1] = QVariant(); // a line without a department
            rows << row;
        }
        source.setTable(QStringLiteral("pLL"),
                        {{QStringLiteral("ID"), FieldType::Integer, 0, FieldFlag::RowKey},
                         {QStringLiteral("BM"), FieldType::Text, 20, {}},
                         {QStringLiteral("SL"), FieldType::Double, 0, {}},
                         {QStringLiteral("JE"), FieldType::Double, 0, {}}},
                        rows);
        // Eleven rows in packets of 4 arrive as 4, 4 and 3. The first packet alone is not enough
        // for correct sums.
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("pLL"));
        ds.setPacketSize(4);
        ASSERT_TRUE(ds.open());
        model.setDataSet(&ds);
        // The column order fixes the indexes used by the tests: 1 is BM, 2 is SL and 3 is JE.
        model.setColumns({QStringLiteral("ID"), QStringLiteral("BM"), QStringLiteral("SL"), QStringLiteral("JE")});
    }

    // Sums over the raw rows, by department text ("" for none).
    std::map<QString, std::pair<double, double>> expectedSums() const
    {
        // A null department turns into an empty string through `toString()`, so all rows without a
        // department share one key. `operator[]` starts each pair at 0.0, 0.0.
        std::map<QString, std::pair<double, double>> sums;
        for (const RowValues &r : rows) {
            auto &s = sums[r[1].toString()];
            s.first += r[2].toDouble();
            s.second += r[3].toDouble();
        }
        return sums;
    }

    void expectSumsMatch(const GroupingProxyModel &proxy)
    {
        const auto sums = expectedSums();
        // There are four groups here. Each group value must be one of the raw keys, with no group
        // split or merged.
        ASSERT_EQ(proxy.groupCount(), int(sums.size()));
        for (int g = 0; g < proxy.groupCount(); ++g) {
            const QString key = proxy.groupValue(g).toString();
            ASSERT_TRUE(sums.count(key)) << key.toStdString();
            // SL is read through `groupSum` and JE through the group row's data at column 3, so
            // both ways of reading a sum are covered.
            EXPECT_DOUBLE_EQ(proxy.groupSum(g, 2), sums.at(key).first) << key.toStdString();
            EXPECT_DOUBLE_EQ(proxy.index(g, 3).data().toDouble(), sums.at(key).second) << key.toStdString();
        }
    }

    // This list is the expected truth. A test that edits the dataset also edits this list so that
    // `expectedSums` stays in step.
    QList<RowValues> rows;
    MemoryDataSource source;
    DataSet ds{QStringLiteral("Ll")};
    DataSetModel model;
};

TEST_F(GroupingTest, GroupSumsEqualTheSumsOfTheirRowsAndADrillReachesTheRow)
{
    ModelTesterLog log;
    GroupingProxyModel proxy;
    // In Warning mode the tester reports problems as warnings instead of aborting. The last line
    // checks that `ModelTesterLog` collected none.
    QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::Warning);
    proxy.setSourceModel(&model);
    proxy.setSumColumns({2, 3});
    // Grouping by BM needs every row. With 11 rows in packets of 4, the check below expects all
    // packets to have been fetched.
    proxy.setGroupColumn(1);
    EXPECT_TRUE(ds.isAllFetched()) << "grouping reads every packet";
    expectSumsMatch(proxy);

    // Every child row drills to the dataset row with the same ID and department.
    int children = 0;
    for (int g = 0; g < proxy.groupCount(); ++g) {
        const QModelIndex group = proxy.index(g, 0);
        EXPECT_TRUE(proxy.isGroupRow(group));
        EXPECT_FALSE(proxy.mapToSource(group).isValid()) << "a group row is no dataset row";
        for (int c = 0; c < proxy.rowCount(group); ++c, ++children) {
            const QModelIndex child = proxy.index(c, 0, group);
            // `sourceRow` gives the dataset row, and `moveTo` makes it current so that the field
            // reads below see that record.
            const int row = proxy.sourceRow(child);
            ASSERT_TRUE(ds.moveTo(row));
            EXPECT_EQ(ds.fieldByName(u"ID")->value(), child.data(Qt::EditRole));
            EXPECT_EQ(ds.fieldByName(u"BM")->value().toString(), proxy.groupValue(g).toString());
            // The child must also be reachable from the source side: mapping the source index back
            // gives the same proxy index.
            EXPECT_EQ(proxy.mapFromSource(model.index(row, 0)), child);
        }
    }
    // The children of all groups add up to 11, so no row is lost or counted twice.
    EXPECT_EQ(children, rows.size());

    // An edit in the dataset regroups.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {qint64(1)}));
    ASSERT_TRUE(ds.fieldByName(u"JE")->setValue(1000.0));
    // After `post()` the proxy must show new sums with no call on it. The change reaches it only
    // through the dataset and the model.
    ASSERT_TRUE(ds.post());
    // This keeps the expected list in step with the posted value, so ID 1's JE of 2.5 is now 1000
    // in the expected JE sum.
    rows[0][3] = 1000.0;
    expectSumsMatch(proxy);

    // A group column of -1 turns grouping off, leaving a flat list of the 11 source rows.
    proxy.setGroupColumn(-1);
    EXPECT_EQ(proxy.rowCount(), rows.size()) << "ungrouped, the rows are the source rows";
    EXPECT_EQ(proxy.sourceRow(proxy.index(4, 0)), 4);
    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join(u'\n').toStdString();
}

TEST_F(GroupingTest, ChartSeriesCarryEveryRow)
{
    const BarChartData bars = toBarSeries(ds, QStringLiteral("ID"), {QStringLiteral("SL"), QStringLiteral("JE")});
    ASSERT_TRUE(bars.series);
    // The series comes back as a raw pointer, and the test takes ownership so that it is deleted.
    // `SetUp` runs anew for each test, so `rows` here holds no edit from the grouping test.
    std::unique_ptr<QBarSeries> owner(bars.series);
    EXPECT_EQ(bars.categories.size(), rows.size());
    // There is one bar set per value field, in the order given, so set 1 is JE.
    ASSERT_EQ(bars.series->barSets().size(), 2);
    double je = 0;
    for (int i = 0; i < bars.series->barSets()[1]->count(); ++i)
        je += bars.series->barSets()[1]->at(i);
    double expected = 0;
    for (const RowValues &r : rows)
        expected += r[3].toDouble();
    EXPECT_DOUBLE_EQ(je, expected);

    std::unique_ptr<QPieSeries> pie(toPieSeries(ds, QStringLiteral("BM"), QStringLiteral("SL")));
    ASSERT_TRUE(pie);
    // The pie has one slice per row (11), not one per department.
    EXPECT_EQ(pie->count(), rows.size());
    // An unknown value field yields no series at all.
    EXPECT_EQ(toBarSeries(ds, QStringLiteral("ID"), {QStringLiteral("NOPE")}).series, nullptr);
}

// Departments: key ID, parent ParentCode, name MC.
class TreeTest : public ::testing::Test {
protected:
    // Closes the dataset before replacing the source table under the same provider name, then
    // reopens it and builds the tree. ID is the key, ParentCode the parent and MC the text shown.
    void load(const QList<RowValues> &rows)
    {
        ds.close();
        source.setTable(QStringLiteral("pBM"),
                        {{QStringLiteral("ID"), FieldType::Integer, 0, FieldFlag::RowKey},
                         {QStringLiteral("ParentCode"), FieldType::Text, 20, {}},
                         {QStringLiteral("MC"), FieldType::Text, 20, {}}},
                        rows);
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("pBM"));
        ASSERT_TRUE(ds.open());
        ASSERT_TRUE(tree.load(ds, QStringLiteral("ID"), QStringLiteral("ParentCode"), {QStringLiteral("MC")}));
    }

    QStringList roots() const
    {
        QStringList names;
        for (int r = 0; r < tree.rowCount(); ++r)
            names << tree.index(r, 0).data().toString();
        return names;
    }

    // Adds the children of `parent` and then recurses into each one. Called with no argument, it
    // counts every node once, because each node is a child either of the invisible root or of
    // another node.
    int countAll(const QModelIndex &parent = QModelIndex()) const
    {
        int n = tree.rowCount(parent);
        for (int r = 0; r < tree.rowCount(parent); ++r)
            n += countAll(tree.index(r, 0, parent));
        return n;
    }

    MemoryDataSource source;
    DataSet ds{QStringLiteral("Bm")};
    TreeModel tree;
};

TEST_F(TreeTest, LostParentsAndLoopsLeaveEveryRowVisible)
{
    ModelTesterLog log;
    QAbstractItemModelTester tester(&tree, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Parent codes are text while IDs are integers; the lookups below by "1" and "3" show that
    // keys are matched as text. ID 1's parent "0" and ID 4's parent "99" do not exist. IDs 5 and 6
    // point at each other, and ID 7 has no parent.
    const QList<RowValues> rows{
        {qint64(1), QStringLiteral("0"), QStringLiteral("总部")},
        {qint64(2), QStringLiteral("1"), QStringLiteral("销售部")},
        {qint64(3), QStringLiteral("2"), QStringLiteral("销售一组")},
        {qint64(4), QStringLiteral("99"), QStringLiteral("已删上级")},
        {qint64(5), QStringLiteral("6"), QStringLiteral("环甲")},
        {qint64(6), QStringLiteral("5"), QStringLiteral("环乙")},
        {qint64(7), QVariant(), QStringLiteral("无上级")},
    };
    load(rows);
    // The expected count is 7, so every row, including the loop, is reachable from a root.
    EXPECT_EQ(countAll(), rows.size()) << "no row is hidden";
    EXPECT_TRUE(roots().contains(QStringLiteral("已删上级"))) << "a parent that no longer exists makes a root";
    EXPECT_TRUE(roots().contains(QStringLiteral("无上级")));
    // `!=` works as an exclusive or here: exactly one member of the loop becomes a root and the
    // other hangs below it.
    EXPECT_TRUE(roots().contains(QStringLiteral("环甲")) != roots().contains(QStringLiteral("环乙")))
        << "a loop is cut once";
    // The list holds the key itself followed by its descendants.
    EXPECT_EQ(tree.keysBelow(QStringLiteral("1")), (QStringList{"1", "2", "3"}));

    const QModelIndex group = tree.indexOfKey(QStringLiteral("3"));
    ASSERT_TRUE(group.isValid());
    EXPECT_EQ(tree.parent(group), tree.indexOfKey(QStringLiteral("2")));
    // Key 3 is the third row loaded, so its zero-based dataset row is 2.
    EXPECT_EQ(tree.dataSetRow(group), 2);

    // The head office goes: its department becomes a root on the next load.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {qint64(1)}));
    ASSERT_TRUE(ds.remove());
    // The tree does not follow the removal by itself in this test; it is loaded again from the
    // dataset, which now has six rows.
    ASSERT_TRUE(tree.load(ds, QStringLiteral("ID"), QStringLiteral("ParentCode"), {QStringLiteral("MC")}));
    EXPECT_EQ(countAll(), rows.size() - 1);
    EXPECT_TRUE(roots().contains(QStringLiteral("销售部")));
    // Key 2's parent "1" is gone, so it now has no parent index.
    EXPECT_FALSE(tree.parent(tree.indexOfKey(QStringLiteral("2"))).isValid());

    tree.setCheckable(true);
    EXPECT_TRUE(tree.setData(tree.indexOfKey(QStringLiteral("3")), Qt::Checked, Qt::CheckStateRole));
    // Checking key 3 checks only that node; its parent key 2 is not added.
    EXPECT_EQ(tree.checkedKeys(), QStringList{QStringLiteral("3")});
    EXPECT_TRUE(ModelTesterLog::messages().isEmpty()) << ModelTesterLog::messages().join(u'\n').toStdString();
}

} // namespace
} // namespace qv::client::test
