// The registers kept as trees (areas, departments, item categories) against
// the real server: numbering, required fields, taken codes, parents that
// would hide a branch, children and references that stop a deletion, and
// rows whose parent no longer exists.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/ParentPicker.h"
#include "client/masterdata/TreeEditor.h"

#include <QStandardItem>

namespace qv::client::test {
namespace {

using Factory = QWidget *(*)(ClientSession &, const QString &);

// One tree register, together with keys of nodes that the server's test data must hold in the
// roles named on the fields below. table, key and nameField are pasted straight into SQL text by
// the tests.
struct TreeCase {
    const char *name;
    Factory factory;
    const char *table;
    const char *key;
    const char *nameField;
    const char *takenMessage; // nullptr: the code is not the key
    const char *branch;       // a node with children
    const char *child;        // one of them
    const char *leaf;         // a leaf to edit
    const char *used;         // a leaf in use elsewhere
    const char *usedMessage;
    bool root;                // the record with key 1 is the root
};

// Built once as a function-local static. SetUp, the test-name generator at the bottom, and the
// kinds array in the parent test all index it by GetParam. That array must therefore keep this
// order.
const QList<TreeCase> &cases()
{
    static const QList<TreeCase> table{
        {"areas", createAreaWindow, "DQ", "ID", "MC", "已有同名类型代码，请重新设置代码", "2", "3", "5", "3",
         "该数据已被引用,不能删除！", true},
        {"departments", createDepartWindow, "BM", "ID", "MC", "已有同名类型代码，请重新设置部门代码", "6", "7", "4", "3",
         "部门可能被【仓库，员工，用户组】引用,不能删除！", true},
        {"item_categories", createItemTypeWindow, "Pub_ItemType", "ItemType", "TypeName", nullptr, "1", "2", "3", "8",
         "该数据已被引用,不能删除！", false},
    };
    return table;
}

// Each instance runs every test against one entry of cases(), chosen by the integer parameter.
class TreeRegisterTest : public LoggedInShellTest, public ::testing::WithParamInterface<int> {
protected:
    // When the base fixture skipped or failed, c stays null and no window is built; gtest then
    // does not run the body.
    void SetUp() override
    {
        LoggedInShellTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        c = &cases().at(GetParam());
        open();
    }

    // reset destroys any window from an earlier call before building the new one, so the orphan
    // test can call this again to reload the tree after writing to the table directly.
    void open()
    {
        window.reset(c->factory(*session, QString()));
        tree = qobject_cast<TreeEditor *>(window.get());
        ASSERT_TRUE(tree);
        const LoadResult loaded = tree->load();
        ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    }

    // Reads the first value of the statement's result as an integer. A null result such as max
    // over an empty table converts to 0, which makes next equal 1.
    qint64 number(const QString &sql) { return session->data().queryValue(sql).value.toLongLong(); }
    QString key() const { return QString::fromLatin1(c->key); }
    QString name() const { return QString::fromLatin1(c->nameField); }
    // Text of the latest message box the watcher saw, or empty when none has appeared.
    QString lastBox() const { return boxes.seen().isEmpty() ? QString() : boxes.seen().last().text; }

    const TreeCase *c = nullptr;
    std::unique_ptr<QWidget> window;
    TreeEditor *tree = nullptr;
    MessageBoxWatcher boxes;
};

// next is the table's largest key plus one, e.g. a largest key of 8 gives 9. Selecting the branch
// first is what makes it the parent of the new record.
TEST_P(TreeRegisterTest, NewRecordTakesTheNextKeyAndTheSelectedParent)
{
    const QString table = QString::fromLatin1(c->table);
    const qint64 next = number(QStringLiteral("select max(%1) from %2").arg(key(), table)) + 1;
    ASSERT_TRUE(tree->selectNode(QString::fromLatin1(c->branch)));
    const QString parentName = fieldText(tree->dataSet(), name());
    ASSERT_TRUE(tree->addRecord());
    DataSet &ds = tree->dataSet();
    EXPECT_EQ(ds.fieldByName(key())->asInteger(), next);
    EXPECT_EQ(fieldText(ds, QStringLiteral("ParentCode")), QString::fromLatin1(c->branch));
    EXPECT_EQ(fieldText(ds, QStringLiteral("ParentName")), parentName);
    EXPECT_EQ(tree->pages()->currentIndex(), 1); // the detail page

    // The empty name must stop the save with a box naming the field. Only after the name is filled
    // in does the record reach the table.
    boxes.expect();
    EXPECT_FALSE(tree->saveRecord());
    EXPECT_EQ(lastBox(), QStringLiteral("字段 [%1] 不能为空！").arg(name()));
    ASSERT_TRUE(setFieldValue(ds, name(), QStringLiteral("新节点")));
    ASSERT_TRUE(tree->saveRecord());
    // ParentCode is compared as a number, so the branch key text is converted before comparing.
    EXPECT_EQ(number(QStringLiteral("select ParentCode from %1 where %2 = %3").arg(table, key()).arg(next)),
              QString::fromLatin1(c->branch).toLongLong());
    QStandardItem *node = findNode(tree->treeModel(), QString::number(next));
    ASSERT_TRUE(node);
    EXPECT_EQ(nodeKey(node->parent()->index()), QString::fromLatin1(c->branch));

    // The new leaf is free: it goes after the confirmation.
    boxes.expect(1, QMessageBox::Yes);
    EXPECT_TRUE(tree->deleteRecord());
    EXPECT_EQ(lastBox(), QStringLiteral("确定要删除吗?"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from %1 where %2 = %3").arg(table, key()).arg(next)), 0);
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

// Moving the leaf onto the child's key must be refused with the table's own message. A save that
// keeps the record's own code must not count that code as taken.
TEST_P(TreeRegisterTest, ACodeIsKeptByItsOwnRecordOnly)
{
    if (!c->takenMessage)
        GTEST_SKIP() << "the key is numbered, never typed";
    DataSet &ds = tree->dataSet();
    ASSERT_TRUE(tree->selectNode(QString::fromLatin1(c->leaf)));
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(setFieldValue(ds, key(), QString::fromLatin1(c->child).toLongLong()));
    boxes.expect();
    EXPECT_FALSE(tree->saveRecord());
    EXPECT_EQ(lastBox(), QString::fromUtf8(c->takenMessage));
    // A refused save leaves the dataset editing. cancelRecord drops that change, so the second
    // half starts from the stored row.
    EXPECT_TRUE(ds.isEditing());
    tree->cancelRecord();

    // Unchanged code, changed name: saved.
    ASSERT_TRUE(tree->selectNode(QString::fromLatin1(c->leaf)));
    ASSERT_TRUE(ds.edit());
    ASSERT_TRUE(setFieldValue(ds, name(), QStringLiteral("改名")));
    EXPECT_TRUE(tree->saveRecord());
    EXPECT_EQ(session->data()
                  .queryValue(QStringLiteral("select %1 from %2 where %3 = %4")
                                  .arg(name(), QString::fromLatin1(c->table), key(), QString::fromLatin1(c->leaf)))
                  .value.toString(),
              QStringLiteral("改名"));
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

// Both the node itself and its child are refused as its parent, and a refused choice must not put
// the dataset into editing.
TEST_P(TreeRegisterTest, NeitherItselfNorADescendantBecomesTheParent)
{
    DataSet &ds = tree->dataSet();
    const QString branch = QString::fromLatin1(c->branch);
    ASSERT_TRUE(tree->selectNode(branch));
    for (const QString &candidate : {branch, QString::fromLatin1(c->child)}) {
        boxes.expect();
        EXPECT_FALSE(tree->chooseParent(candidate, QStringLiteral("x"))) << candidate.toStdString();
        EXPECT_EQ(lastBox(), QStringLiteral("不能选择自己作为上级节点！"));
    }
    EXPECT_FALSE(ds.isEditing());

    // The picker refuses the same, and accepts the top node (no parent).
    const QString kinds[] = {QStringLiteral("Dq"), QStringLiteral("Depart"), QStringLiteral("ItemType")};
    // kinds follows the order of cases(). The picker is told the node being edited, so it can
    // refuse that node's branch and still accept the top, which means no parent.
    ParentPicker picker(*session, kinds[GetParam()], branch);
    ASSERT_TRUE(picker.load());
    ASSERT_TRUE(picker.selectKey(QString::fromLatin1(c->child)));
    boxes.expect();
    EXPECT_FALSE(picker.choose());
    EXPECT_EQ(lastBox(), QStringLiteral("不能选择自己作为上级节点！"));
    picker.selectTop();
    EXPECT_TRUE(picker.choose());
    EXPECT_TRUE(picker.chosenKey().isEmpty());
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

TEST_P(TreeRegisterTest, DeletionStopsAtChildrenReferencesAndTheRoot)
{
    struct Refusal {
        QString node;
        QString message;
    };
    // Each refused node must still be in the table afterwards, so the count of its key stays 1.
    QList<Refusal> refusals{{QString::fromLatin1(c->branch), QStringLiteral("存在子节点，不能删除！")},
                            {QString::fromLatin1(c->used), QString::fromUtf8(c->usedMessage)}};
    // Only registers with a root record at key 1 try it; it goes first in the list of refusals.
    if (c->root)
        refusals.prepend({QStringLiteral("1"), QStringLiteral("根节点不能删除！")});
    for (const Refusal &r : refusals) {
        ASSERT_TRUE(tree->selectNode(r.node)) << r.node.toStdString();
        boxes.expect();
        EXPECT_FALSE(tree->deleteRecord()) << r.node.toStdString();
        EXPECT_EQ(lastBox(), r.message);
        EXPECT_EQ(number(QStringLiteral("select count(*) from %1 where %2 = %3").arg(QString::fromLatin1(c->table), key(), r.node)), 1);
    }
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

// A row whose ParentCode points at no existing record is written with plain SQL and the tree is
// reloaded. The tree must then place the row directly under its top node.
TEST_P(TreeRegisterTest, ARowWhoseParentIsGoneHangsUnderTheTop)
{
    const QString table = QString::fromLatin1(c->table);
    const qint64 next = number(QStringLiteral("select max(%1) from %2").arg(key(), table)) + 1;
    exec(*session, QStringLiteral("insert into %1 (%2, %3, ParentCode) values (%4, '孤儿', 9999)")
                       .arg(table, key(), name())
                       .arg(next));
    open();
    QStandardItem *node = findNode(tree->treeModel(), QString::number(next));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->parent(), topNode(tree->treeModel()));
    // Removes the row again, so later tests see the table as it was.
    exec(*session, QStringLiteral("delete from %1 where %2 = %3").arg(table, key()).arg(next));
}

// One instance per entry of cases(), with test names ending in that entry's name.
INSTANTIATE_TEST_SUITE_P(Trees, TreeRegisterTest, ::testing::Range(0, int(cases().size())),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(cases().at(info.param).name); });

} // namespace
} // namespace qv::client::test

namespace qv::client::test {
namespace {

// The code lists: values live under a category, categories stay, and a name
// is used once in the whole table (drop-downs find categories by name).
class CodeListTest : public ShellServerTest {};

// Selecting a category group is not enough to add a value; a category must be selected. A name
// already used anywhere in Pub_Project is refused, and a category itself cannot be deleted.
TEST_F(CodeListTest, ValuesGoUnderCategoriesWithNamesUsedOnce)
{
    auto session = loggedInSession();
    MessageBoxWatcher boxes;
    std::unique_ptr<QWidget> window(createCodeListWindow(*session, QStringLiteral("office")));
    auto *tree = qobject_cast<TreeEditor *>(window.get());
    ASSERT_TRUE(tree);
    ASSERT_TRUE(tree->load().ok);
    const QString units = session->data().queryValue(QStringLiteral("select ItemType from Pub_Project where TypeName = '计量单位'")).value.toString();
    const QString group = session->data().queryValue(QStringLiteral("select ItemType from Pub_Project where TypeName = '常用基本信息'")).value.toString();
    ASSERT_FALSE(units.isEmpty());

    ASSERT_TRUE(tree->selectNode(group));
    boxes.expect();
    EXPECT_FALSE(tree->addRecord());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请先在左边选择基本信息类别！"));

    ASSERT_TRUE(tree->selectNode(units));
    ASSERT_TRUE(tree->addRecord());
    DataSet &ds = tree->dataSet();
    EXPECT_EQ(fieldText(ds, QStringLiteral("ParentCode")), units);
    setFieldValue(ds, QStringLiteral("TypeName"), QStringLiteral("个"));
    boxes.expect();
    EXPECT_FALSE(tree->saveRecord());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("已有同名，请重新设置名称"));
    setFieldValue(ds, QStringLiteral("TypeName"), QStringLiteral("打"));
    ASSERT_TRUE(tree->saveRecord());
    EXPECT_EQ(session->data().queryValue(QStringLiteral("select ParentCode from Pub_Project where TypeName = '打'")).value.toString(), units);

    ASSERT_TRUE(tree->selectNode(units));
    boxes.expect();
    EXPECT_FALSE(tree->deleteRecord());
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("不能删除基本信息类别！"));
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

} // namespace
} // namespace qv::client::test
