// Rights of a logged-in user against the demo account set: the union of the
// groups' functions, one row's operation flags, audit levels, data scope by
// department, and the company settings read with them.
#include "ServerFixture.h"

#include "client/core/rights/SystemFunctionRight.h"
#include "client/core/rights/TGlobal.h"

using namespace qv::client;
using namespace qv::client::test;

namespace {

// Fixture for every test below: each SetUp rebuilds groups 2 and 3, their function grants, the
// hidden item categories and BM rows 100 and 101, so no test sees rows another test inserted.
class RightsTest : public ServerFixture {
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // When the base fixture skipped or failed there is no usable database, so nothing below
        // may run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The deletes come before the inserts so that the fixed IDs 2 and 3 never meet rows left
        // by an earlier test or run.
        exec(QStringLiteral("delete from AppUserGroup where ID in (2,3)"));
        exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo in (2,3)"));
        // The whole table is emptied, so HiddenItemCategoriesAreLeftOut counts only the two rows
        // it inserts itself.
        exec(QStringLiteral("delete from Sys_GroupUnRight_HPLB"));
        // Rows 100 and 101 form the parent loop inserted by ScopeListWalksTheTreeAndSurvivesALoop;
        // removing them keeps that loop out of every other test's department tree.
        exec(QStringLiteral("delete from BM where ID in (100,101)"));
        // Group 2 belongs to the IT department (9, warehouse 2), group 3 to
        // sales (6, with its sub-departments 7 and 8).
        exec(QStringLiteral("insert into AppUserGroup(ID,gName,bmid) values (2,'信息组',9)"));
        exec(QStringLiteral("insert into AppUserGroup(ID,gName,bmid) values (3,'销售组',6)"));
        // mnuCgsh goes to both groups with disjoint items (Insert,Print against Delete,Auditing2),
        // which lets a test tell one row's flags from a union. mnuLl goes to group 3 alone, and
        // group 2's mnuHp has no items at all.
        grant(2, "0402", "mnuCgsh", "Insert,Print");
        grant(2, "0207", "mnuHp", "");
        grant(3, "0402", "mnuCgsh", "Delete,Auditing2");
        grant(3, "0502", "mnuLl", "Insert,Auditing2,UnAudit");
    }

    // Adds one Sys_GroupFuncRight row for company QV. The items text is a comma list of operation
    // names that checkObject turns into the may flags. The values are pasted into the SQL text by
    // arg, so they must hold no quote.
    void grant(int group, const char *node, const char *object, const char *items)
    {
        exec(QStringLiteral("insert into Sys_GroupFuncRight(CompanyCode,UserGroupNo,FuncNodeNo,ObjectName,FuncItems,GrantDate) "
                            "values ('QV',%1,'%2','%3','%4','2024-01-01')")
                 .arg(group)
                 .arg(QString::fromLatin1(node), QString::fromLatin1(object), QString::fromLatin1(items)));
    }

    // Writes the data-scope switch fBoolean2 into CompanyInfo and reloads the company settings at
    // once, because m_rights only sees the switch after loadCompanySettings.
    void dataScope(bool on)
    {
        exec(QStringLiteral("update CompanyInfo set fBoolean2=%1").arg(on ? 1 : 0));
        ASSERT_TRUE(m_rights.loadCompanySettings(data()).ok());
    }

    // One rights object per test. Each load or check overwrites its lists and flags, and the tests
    // depend on that.
    TSystemFunctionRight m_rights;
};

TEST_F(RightsTest, AUserOfTwoGroupsHasTheUnionOfTheirFunctions)
{
    dataScope(false);
    // Group lists are passed as parenthesised SQL lists such as "(2,3)".
    const auto loaded = m_rights.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(2,3)"));
    ASSERT_TRUE(loaded.ok()) << qPrintable(loaded.error);
    // The list is copied and sorted because the order in which objects are loaded is not part of
    // what is checked.
    QStringList objects = m_rights.allowedObjects;
    objects.sort();
    EXPECT_EQ(objects, (QStringList{QStringLiteral("mnuCgsh"), QStringLiteral("mnuHp"), QStringLiteral("mnuLl")}));
    // Function names are collected alongside the object names.
    EXPECT_TRUE(m_rights.allowedFunctionNames.contains(QStringLiteral("物品领用单")));
    EXPECT_TRUE(m_rights.isObjectAllowed(u"mnuLl"));
    EXPECT_FALSE(m_rights.isObjectAllowed(u"mnuCk"));

    // mnuLl was granted to group 3 only, so loading group 2 alone must drop it.
    const auto one = m_rights.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(2)"));
    ASSERT_TRUE(one.ok());
    EXPECT_FALSE(m_rights.isObjectAllowed(u"mnuLl")) << "the lists are rebuilt at every load";
}

TEST_F(RightsTest, OperationFlagsComeFromOneRowNotFromTheUnion)
{
    // Both groups hold mnuCgsh. A union would set all four flags, but the check accepts either
    // group's set (add and print, or delete and audit) and never a mix.
    ASSERT_TRUE(m_rights.checkObject(data(), QStringLiteral("(2,3)"), QStringLiteral("clerk"),
                                     QStringLiteral("mnuCgsh")).ok());
    const bool fromGroup2 = m_rights.mayAdd && m_rights.mayPrint && !m_rights.mayDelete && !m_rights.mayAudit;
    const bool fromGroup3 = !m_rights.mayAdd && !m_rights.mayPrint && m_rights.mayDelete && m_rights.mayAudit;
    EXPECT_TRUE(fromGroup2 != fromGroup3) << "exactly one group's row decides";

    // Group 3's mnuLl items are Insert,Auditing2,UnAudit: Insert sets mayAdd, Auditing2 sets
    // mayAudit and adds level "2", and UnAudit sets mayUnAudit. Neither Delete nor Print is
    // listed.
    ASSERT_TRUE(m_rights.checkObject(data(), QStringLiteral("(3)"), QStringLiteral("clerk"),
                                     QStringLiteral("mnuLl")).ok());
    EXPECT_TRUE(m_rights.mayAdd);
    EXPECT_FALSE(m_rights.mayDelete);
    EXPECT_TRUE(m_rights.mayAudit);
    EXPECT_TRUE(m_rights.mayUnAudit);
    EXPECT_FALSE(m_rights.mayPrint);
    EXPECT_EQ(m_rights.auditLevels, QStringList{QStringLiteral("2")});

    // Neither group was granted mnuCk.
    ASSERT_TRUE(m_rights.checkObject(data(), QStringLiteral("(3)"), QStringLiteral("clerk"),
                                     QStringLiteral("mnuCk")).ok());
    EXPECT_FALSE(m_rights.mayAdd || m_rights.mayDelete || m_rights.mayAudit || m_rights.mayPrint)
        << "an object the groups were not granted allows nothing";
    // checkObject clears the audit levels as well as the flags on every call.
    EXPECT_TRUE(m_rights.auditLevels.isEmpty()) << "no levels left over from the previous object";
}

TEST_F(RightsTest, ALevelTwoAuditorIsRefusedLevelOne)
{
    ASSERT_TRUE(m_rights.checkObject(data(), QStringLiteral("(3)"), QStringLiteral("clerk"),
                                     QStringLiteral("mnuLl")).ok());
    // After the check above, auditLevels is {"2"}. mayAuditLevel also writes mayAudit and
    // mayAuditThisLevel, so asking for level 1 clears both, and asking for level 2 sets
    // mayAuditThisLevel again.
    EXPECT_FALSE(m_rights.mayAuditLevel(QStringLiteral("clerk"), 1));
    EXPECT_FALSE(m_rights.mayAudit);
    EXPECT_FALSE(m_rights.mayAuditThisLevel);
    EXPECT_TRUE(m_rights.mayAuditLevel(QStringLiteral("clerk"), 2));
    EXPECT_TRUE(m_rights.mayAuditThisLevel);
    // The user code decides here, whatever auditLevels holds. The super-user is spelled "Sys",
    // "SYS" and "sys" across these tests, so the code is expected to be matched without regard to
    // case.
    EXPECT_TRUE(m_rights.mayAuditLevel(QStringLiteral("Sys"), 1)) << "the super-user audits every level";
}

TEST_F(RightsTest, TheSuperUserPassesEveryCheckAndSeesEveryRecord)
{
    // Data scope is switched on, yet the super-user's lists stay unrestricted.
    dataScope(true);
    // The group list (-1) and the object mnuAnything appear in no grant; every flag comes from the
    // user code alone.
    ASSERT_TRUE(m_rights.checkObject(data(), QStringLiteral("(-1)"), QStringLiteral("SYS"),
                                     QStringLiteral("mnuAnything")).ok());
    EXPECT_TRUE(m_rights.mayAdd && m_rights.mayDelete && m_rights.mayAudit && m_rights.mayUnAudit
                && m_rights.mayPrint && m_rights.mayAuditThisLevel);
    ASSERT_TRUE(m_rights.loadRights(data(), QStringLiteral("sys"), QStringLiteral("(1)")).ok());
    // The unrestricted warehouse query joins all of CK to BM and has no department filter.
    EXPECT_EQ(m_rights.warehouseQuery,
              QStringLiteral(" select b.mc as bmmc,c.* from CK  C  left join BM B on c.bmid=b.id "));
    EXPECT_EQ(m_rights.defaultWarehouse, 1);
    // Without a restriction, departmentNames returns a query over all of bm. With one, it returns
    // a quoted name list, as the scope-on test shows.
    EXPECT_EQ(m_rights.departmentNames(data()), QStringLiteral(" select mc from bm "));
}

TEST_F(RightsTest, WithDataScopeOffASubDepartmentUserSeesEveryWarehouse)
{
    dataScope(false);
    ASSERT_TRUE(m_rights.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(3)")).ok());
    // Group 3's bmid is 6, and scopeList adds its sub-departments 7 and 8.
    EXPECT_EQ(m_rights.userDepartment, 6);
    EXPECT_EQ(m_rights.departmentIdScope, QStringLiteral("6,7,8"));
    // With scope off the department list is still built but not applied, so both demo warehouses
    // are returned.
    DataSet *ck = data().ck();
    ASSERT_TRUE(ck->open()) << qPrintable(ck->lastError().toString());
    EXPECT_EQ(ck->recordCount(), 2);
    EXPECT_EQ(m_rights.defaultWarehouse, 1);
    EXPECT_EQ(m_rights.departmentNames(data()), QStringLiteral(" select mc from bm "));
}

TEST_F(RightsTest, WithDataScopeOnTheListsShowTheGroupsDepartmentsOnly)
{
    dataScope(true);
    ASSERT_TRUE(m_rights.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(2,3)")).ok());
    // The groups are read in the order 2 then 3. userDepartment keeps the bmid of the last one
    // (6), while departmentIdScope appends each group's subtree in turn: 9 for group 2, then 6,7,8
    // for group 3.
    EXPECT_EQ(m_rights.userDepartment, 6) << "the department of the last group";
    EXPECT_EQ(m_rights.departmentIdScope, QStringLiteral("9,6,7,8"));
    DataSet *ck = data().ck();
    ASSERT_TRUE(ck->open()) << qPrintable(ck->lastError().toString());
    // Only warehouse 2 lies in department 9, and the default warehouse follows the filtered list
    // to 2.
    ASSERT_EQ(ck->recordCount(), 1);
    EXPECT_EQ(ck->fieldByName(u"ID")->asInteger(), 2) << "only the IT department's warehouse";
    EXPECT_EQ(m_rights.defaultWarehouse, 2);
    DataSet *bm = data().bm();
    ASSERT_TRUE(bm->open()) << qPrintable(bm->lastError().toString());
    // The department list holds the four scoped IDs 9, 6, 7 and 8.
    EXPECT_EQ(bm->recordCount(), 4);
    // The names come from userDepartment's subtree (6,7,8) only, not from department 9, and are
    // quoted for use inside an IN list.
    EXPECT_EQ(m_rights.departmentNames(data()),
              QStringLiteral("'销售部','销售一部','销售二部'"))
        << "names of the user's own department and below, quoted";
    // With scope on, the employee query must still be SQL that runs.
    EXPECT_TRUE(data().runSql(data().tmp(), m_rights.employeeNameQuery, true)) << qPrintable(data().lastError());

    // Group 99 has no AppUserGroup row, so this user's department scope is empty.
    TSystemFunctionRight nobody;
    ASSERT_TRUE(nobody.loadCompanySettings(data()).ok());
    ASSERT_TRUE(nobody.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(99)")).ok());
    DataSet *ck2 = data().ck();
    // The dataset is closed first so that open runs the statement built by this second load.
    ck2->close();
    ASSERT_TRUE(ck2->open()) << "an empty scope still gives a statement that runs";
    EXPECT_EQ(ck2->recordCount(), 0);
}

TEST_F(RightsTest, HiddenItemCategoriesAreLeftOut)
{
    // Item types 7 and 8 are hidden for group 2. categorySource is a table expression used after
    // "from", and the visible count must fall by exactly those two.
    exec(QStringLiteral("insert into Sys_GroupUnRight_HPLB(UserGroupNo,ItemType) values (2,7)"));
    exec(QStringLiteral("insert into Sys_GroupUnRight_HPLB(UserGroupNo,ItemType) values (2,8)"));
    ASSERT_TRUE(m_rights.loadRights(data(), QStringLiteral("clerk"), QStringLiteral("(2)")).ok());
    const auto visible = data().queryValue(QStringLiteral("select count(*) from ") + m_rights.categorySource);
    ASSERT_TRUE(visible.ok()) << qPrintable(visible.error);
    const qint64 all = value(QStringLiteral("select count(*) from Pub_ItemType")).toLongLong();
    EXPECT_EQ(visible.value.toLongLong(), all - 2);
}

TEST_F(RightsTest, ScopeListWalksTheTreeAndSurvivesALoop)
{
    // The query yields each department's ID, parent and name. scopeList collects the root and
    // everything below it, in the requested field.
    const QString tree = QStringLiteral(" select ID, ParentCode,MC  from bm");
    EXPECT_EQ(TSystemFunctionRight::scopeList(data(), 6, QStringLiteral("ID"), tree).value,
              QStringLiteral("6,7,8"));
    // Root 1 yields nine entries. Root 42 matches nothing and gives an empty string rather than an
    // error.
    EXPECT_EQ(TSystemFunctionRight::scopeList(data(), 1, QStringLiteral("ID"), tree).value.split(u',').size(), 9);
    EXPECT_EQ(TSystemFunctionRight::scopeList(data(), 42, QStringLiteral("ID"), tree).value, QString());
    // Rows 100 and 101 name each other as parent, a loop. The walk from 6 is unaffected, and the
    // walk from 100 stops after visiting each row once.
    exec(QStringLiteral("insert into BM(ID,ParentCode,MC) values (100,101,'环甲')"));
    exec(QStringLiteral("insert into BM(ID,ParentCode,MC) values (101,100,'环乙')"));
    EXPECT_EQ(TSystemFunctionRight::scopeList(data(), 6, QStringLiteral("ID"), tree).value,
              QStringLiteral("6,7,8"));
    // With field MC the values come out quoted; with ID they come out bare.
    EXPECT_EQ(TSystemFunctionRight::scopeList(data(), 100, QStringLiteral("MC"), tree).value,
              QStringLiteral("'环甲','环乙'"));
}

TEST_F(RightsTest, CompanySettingsAreReadWithTheirDefaults)
{
    // A discount of 0 becomes "1.00". The empty HP_SX2 is skipped, which leaves ",SX1,SX3" with a
    // leading comma and two attributes. fBoolean2=0 turns dataScope off, and the two flags set to
    // 1 come out true.
    exec(QStringLiteral("update CompanyInfo set fAuditNum=2, fZK=0, fExcelPageSetup='2,2.5,1,1,0.5,0.8', "
                        "HP_SX1='颜色', HP_SX2='', HP_SX3='产地', fBoolean2=0, fBoolean3=1, fIsFSCK=1"));
    ASSERT_TRUE(m_rights.loadCompanySettings(data()).ok());
    const CompanySettings &c = m_rights.company;
    EXPECT_EQ(c.companyName, QStringLiteral("澜石演示有限公司"));
    EXPECT_EQ(c.auditLevels, 2);
    EXPECT_EQ(c.discountText, QStringLiteral("1.00")) << "a stored 0 discount means none";
    // The six comma parts fill the margins in order.
    EXPECT_EQ(c.pageMargins, (std::array<double, 6>{2, 2.5, 1, 1, 0.5, 0.8}));
    EXPECT_TRUE(c.numberOnFirstSave);
    EXPECT_TRUE(c.noNegativeStock);
    EXPECT_FALSE(c.dataScope);
    EXPECT_EQ(c.itemAttributeFields, QStringLiteral(",SX1,SX3"));
    ASSERT_EQ(c.itemAttributes.size(), 2);
    EXPECT_EQ(c.itemAttributes[1], (ItemAttribute{QStringLiteral("SX3"), QStringLiteral("产地")}));

    // The discount is shown with two decimals. A setup of only three parts falls back to all six
    // defaults rather than mixing them with the parsed values.
    exec(QStringLiteral("update CompanyInfo set fZK=0.9, fExcelPageSetup='1,2,3'"));
    ASSERT_TRUE(m_rights.loadCompanySettings(data()).ok());
    EXPECT_EQ(m_rights.company.discountText, QStringLiteral("0.90"));
    EXPECT_EQ(m_rights.company.pageMargins, (std::array<double, 6>{1.5, 1.5, 1.0, 1.0, 0.5, 0.5}))
        << "fewer than six parts keep the defaults";
}

TEST_F(RightsTest, TheSessionSharesItsUserWithTheRights)
{
    TGlobal global;
    global.userId = 7;
    global.userCode = QStringLiteral("clerk");
    global.groupList = QStringLiteral("(2,3)");
    // Copies the session's user, with the ID as text, and its group list into the rights object.
    global.shareUserWithRights();
    EXPECT_EQ(global.rights().userIdText, QStringLiteral("7"));
    EXPECT_EQ(global.rights().groupList, QStringLiteral("(2,3)"));
    EXPECT_FALSE(global.isSuperUser());
    {
        // The window lives only inside this block. The registry follows its destruction, so
        // afterwards the lookup gives nullptr and the count drops back to 0.
        QObject window;
        global.registerWindow(QStringLiteral("frmCgsh"), &window);
        EXPECT_EQ(global.window(QStringLiteral("frmCgsh")), &window);
        EXPECT_EQ(global.windowCount(), 1);
    }
    EXPECT_EQ(global.window(QStringLiteral("frmCgsh")), nullptr) << "a freed window leaves the registry";
    EXPECT_EQ(global.windowCount(), 0);
}

} // namespace

TEST_F(RightsTest, TwoWindowsCheckingDifferentObjectsKeepTheirOwnRights)
{
    // objectRights reads the user code and group list set on m_rights here, and returns each
    // object's rights as a separate value.
    m_rights.userCode = QStringLiteral("clerk");
    m_rights.groupList = QStringLiteral("(3)");
    const auto requisitions = m_rights.objectRights(data(), QStringLiteral("mnuLl"));
    const auto stores = m_rights.objectRights(data(), QStringLiteral("mnuCk"));
    ASSERT_TRUE(requisitions.ok() && stores.ok());

    // The requisition window keeps what it was granted after the warehouse
    // window checked an object that allows nothing.
    EXPECT_TRUE(requisitions.value.mayAdd);
    EXPECT_TRUE(requisitions.value.mayUnAudit);
    EXPECT_TRUE(requisitions.value.mayAuditLevel(2));
    EXPECT_FALSE(requisitions.value.mayAuditLevel(1));
    EXPECT_FALSE(stores.value.mayAdd || stores.value.mayDelete || stores.value.mayAudit
                 || stores.value.mayPrint || stores.value.mayAuditLevel(2));
    // No checkObject has run on this test's fresh rights object, so its mayAdd stays false.
    EXPECT_FALSE(m_rights.mayAdd) << "asking for a window's rights writes nothing into the session";

    // The static form takes the group list and user code as arguments. For the super-user, any
    // object and any audit level pass.
    const auto super = TSystemFunctionRight::objectRights(data(), QStringLiteral("(-1)"),
                                                          QStringLiteral("sys"), QStringLiteral("mnuCk"));
    ASSERT_TRUE(super.ok());
    EXPECT_TRUE(super.value.mayDelete && super.value.mayAuditLevel(7));
}
