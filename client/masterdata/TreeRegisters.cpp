// The registers kept as trees: 地区资料 (TfrmDq), 部门资料 (TDepartFrm),
// 货品类别 (TItemTypeFrm) and the code lists 基本资料 (TPub_ProjectFrm).
// Each is a configuration of the tree editor.
#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/TreeEditor.h"

#include <QMessageBox>
#include <QStandardItem>
#include <QTreeView>

namespace qv::client {

namespace {

// Field names are ASCII and go through Latin-1, while captions hold Chinese text and need UTF-8;
// the editor is a plain text box unless the caller gives another.
FieldSpec field(const char *name, const char *caption, FieldEditor editor = FieldEditor::Text)
{
    return FieldSpec(QString::fromLatin1(name), QString::fromUtf8(caption), editor);
}

// No sql and no tree settings are set, so the provider's own statement and the default key, parent
// and shown fields are used, and the record with key 1 stays protected as the root.
TreeSpec areaSpec()
{
    TreeSpec spec;
    spec.table = QStringLiteral("dq");
    spec.provider = QStringLiteral("pDq");
    spec.codeField = QStringLiteral("ID");
    spec.nameField = QStringLiteral("MC");
    spec.columns = {{QStringLiteral("ID"), QStringLiteral("地区代码")},
                    {QStringLiteral("MC"), QStringLiteral("地区名称")},
                    {QStringLiteral("ParentName"), QStringLiteral("上级地区")},
                    {QStringLiteral("ZT"), QStringLiteral("非使用中")}};
    spec.fields = {field("ID", "地区代码"), field("MC", "地区名称"), field("ParentName", "上级地区"),
                   field("ZT", "非使用中", FieldEditor::Check)};
    spec.guardKind = QStringLiteral("DQ");
    spec.takenMessage = QStringLiteral("已有同名类型代码，请重新设置代码");
    spec.pickerKind = QStringLiteral("Dq");
    return spec;
}

// Both the row statement and the caption of the top node come from the logged-in session's rights,
// so the tree shows only the departments that query returns, under the company name.
TreeSpec departSpec(ClientSession &session)
{
    TreeSpec spec;
    spec.table = QStringLiteral("bm");
    spec.provider = QStringLiteral("pBm");
    spec.sql = session.rights().departmentQuery;
    spec.tree.topCaption = session.rights().company.companyName;
    spec.codeField = QStringLiteral("ID");
    spec.nameField = QStringLiteral("MC");
    spec.columns = {{QStringLiteral("ID"), QStringLiteral("部门代码")},
                    {QStringLiteral("MC"), QStringLiteral("部门名称")},
                    {QStringLiteral("ParentName"), QStringLiteral("上级部门")},
                    {QStringLiteral("ZT"), QStringLiteral("非使用中")}};
    // Only departments have the number field JE on the detail page; it has no grid column.
    spec.fields = {field("ID", "部门代码"), field("MC", "部门名称"), field("ParentName", "上级部门"),
                   field("ZT", "非使用中", FieldEditor::Check), field("JE", "金额", FieldEditor::Number)};
    spec.guardKind = QStringLiteral("DEPT");
    spec.takenMessage = QStringLiteral("已有同名类型代码，请重新设置部门代码");
    spec.pickerKind = QStringLiteral("Depart");
    return spec;
}

// The tree links rows by ItemType and ParentCode, but the code the user types is TypeCode, so the
// tree key and the typed code are different fields here.
TreeSpec itemTypeSpec(ClientSession &session)
{
    TreeSpec spec;
    spec.table = QStringLiteral("pub_ItemType");
    spec.provider = QStringLiteral("pItemType");
    spec.sql = session.rights().categoryQuery;
    spec.tree = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                 QStringLiteral("全部")};
    spec.codeField = QStringLiteral("TypeCode");
    spec.nameField = QStringLiteral("TypeName");
    spec.columns = {{QStringLiteral("TypeCode"), QStringLiteral("类型代码")},
                    {QStringLiteral("TypeName"), QStringLiteral("类型名称")},
                    {QStringLiteral("ParentName"), QStringLiteral("上级类型")},
                    {QStringLiteral("ZT"), QStringLiteral("非使用中")}};
    spec.fields = {field("TypeCode", "类型代码"), field("TypeName", "类型名称"), field("ParentName", "上级类型"),
                   field("ZT", "非使用中", FieldEditor::Check)};
    spec.guardKind = QStringLiteral("ItemType");
    spec.takenMessage = QStringLiteral("已有同名类型代码，请重新设置类型代码");
    spec.pickerKind = QStringLiteral("ItemType");
    // Without root protection, the record whose key is 1 gets no special treatment in this
    // register.
    spec.rootProtected = false;
    return spec;
}

class ItemTypeFrm : public TreeEditor {
public:
    explicit ItemTypeFrm(ClientSession &session)
        : TreeEditor(QStringLiteral("TItemTypeFrm"), session, itemTypeSpec(session))
    {
        setWindowTitle(QStringLiteral("货品类别"));
        setRightsObject(QStringLiteral("mnuHplb"));
    }

protected:
    bool checkRecord() override
    {
        // The code is trimmed first, so a code made only of spaces counts as empty; focus moves to
        // the code box only when the form has a control for it.
        if (fieldText(dataSet(), QStringLiteral("TypeCode")).trimmed().isEmpty()) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("类型代码不能为空"));
            if (QWidget *c = control(QStringLiteral("TypeCode")))
                c->setFocus();
            return false;
        }
        // Only a record with a code reaches the base checks.
        return TreeEditor::checkRecord();
    }
};

// ItemType is both the tree key and the code, and guardKind and pickerKind stay empty, so deletes
// run no delete guard and there is no configured parent-picker kind.
TreeSpec codeListSpec()
{
    TreeSpec spec;
    spec.table = QStringLiteral("Pub_Project");
    spec.provider = QStringLiteral("pPub_Project");
    spec.tree = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"), QStringLiteral("全部")};
    spec.codeField = QStringLiteral("ItemType");
    spec.nameField = QStringLiteral("TypeName");
    spec.columns = {{QStringLiteral("ItemType"), QStringLiteral("代码")},
                    {QStringLiteral("TypeName"), QStringLiteral("名称")},
                    {QStringLiteral("ParentName"), QStringLiteral("上级")}};
    // The detail page edits only the name; the parent is shown but read-only, and ItemType has no
    // field there.
    spec.fields = {field("TypeName", "名    称"), field("ParentName", "上    级", FieldEditor::ReadOnly)};
    spec.rootProtected = true;
    return spec;
}

// The code lists behind the drop-downs: the root, groups, categories (the
// names the drop-downs look for) and their values.
class ProjectFrm : public TreeEditor {
public:
    // The argument is trimmed and lowercased so that, for example, " ERP" still matches "erp" in
    // expandGroups.
    ProjectFrm(ClientSession &session, const QString &argument)
        : TreeEditor(QStringLiteral("TPub_ProjectFrm"), session, codeListSpec())
        , m_argument(argument.trimmed().toLower())
    {
        setWindowTitle(QStringLiteral("基本资料"));
        setRightsObject(QStringLiteral("mnuProject"));
    }

    // The menu's argument names the groups shown open; the caption stays.
    void setBillType(const QString &argument) override { m_argument = argument.trimmed().toLower(); }

    LoadResult load() override
    {
        // The tree is rebuilt by the base load, so groups can only be expanded after it succeeds;
        // a failed load is returned unchanged.
        const LoadResult loaded = TreeEditor::load();
        if (loaded)
            expandGroups();
        return loaded;
    }

protected:
    // With nodeLevel 0 for a node just under the top node, level 2 is the third tier: root, then
    // group, then category, the same tiers that expandGroups walks.
    static constexpr int kCategoryLevel = 2;

    bool mayAdd() override
    {
        // New records may only start under a selected category, so every added record is a value
        // of some category.
        if (nodeLevel(treeView()->currentIndex()) == kCategoryLevel)
            return true;
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("请先在左边选择基本信息类别！"));
        return false;
    }

    bool mayDelete(const QString &key) override
    {
        // A key that is not in the tree, or any node not at the category level, is let through;
        // only categories are refused.
        const QStandardItem *node = findNode(treeModel(), key);
        if (!node || nodeLevel(node->index()) != kCategoryLevel)
            return true;
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("不能删除基本信息类别！"));
        return false;
    }

    // Drop-downs find a category by its name, so names are unique in the
    // whole table.
    bool checkRecord() override
    {
        DataSet &ds = dataSet();
        const QString name = fieldText(ds, QStringLiteral("TypeName")).trimmed();
        if (name.isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("提示"), QStringLiteral("字段 [TypeName] 不能为空！"));
            return false;
        }
        // The record's own ItemType is excluded, so saving a record without changing its name does
        // not find itself as a duplicate.
        const auto taken = session().data().queryExists(
            QStringLiteral("select ItemType from Pub_Project where TypeName = ") + quoted(name)
            + QStringLiteral(" and ItemType <> ") + QString::number(ds.fieldByName(u"ItemType")->asInteger()));
        // A failed query and a name already in use both block the save; the message is the query
        // error in the first case and the duplicate notice in the second.
        if (!taken || taken.value) {
            QMessageBox::information(this, QStringLiteral("提示"),
                                     taken ? QStringLiteral("已有同名，请重新设置名称") : taken.error);
            return false;
        }
        return true;
    }

private:
    // The menu argument picks group captions to open; an unknown argument returns before anything
    // collapses, leaving the tree as the load built it.
    void expandGroups()
    {
        QStringList groups;
        if (m_argument == u"office")
            groups = {QStringLiteral("常用基本信息"), QStringLiteral("人事管理")};
        else if (m_argument == u"erp")
            groups = {QStringLiteral("常用基本信息"), QStringLiteral("人事管理"), QStringLiteral("客户管理")};
        else if (m_argument == u"hr")
            groups = {QStringLiteral("人事管理")};
        else if (m_argument == u"kh")
            groups = {QStringLiteral("客户管理")};
        else
            return;
        // Everything is collapsed first, so only the top node, each root and the chosen groups end
        // up open.
        treeView()->collapseAll();
        const QModelIndex top = treeModel().index(0, 0);
        treeView()->expand(top);
        // Only two tiers below the top node are visited, and groups are matched by their shown
        // caption, so renaming a group stops it from opening.
        for (int r = 0; r < treeModel().rowCount(top); ++r) {
            const QModelIndex root = treeModel().index(r, 0, top);
            treeView()->expand(root);
            for (int g = 0; g < treeModel().rowCount(root); ++g) {
                const QModelIndex group = treeModel().index(g, 0, root);
                if (groups.contains(group.data().toString()))
                    treeView()->expand(group);
            }
        }
    }

    QString m_argument;
};

} // namespace

// The menu argument reaches ProjectFrm and decides which groups open after each load.
QWidget *createCodeListWindow(ClientSession &session, const QString &argument)
{
    return new ProjectFrm(session, argument);
}

// The menu argument is ignored; area rows come from the provider's own statement.
QWidget *createAreaWindow(ClientSession &session, const QString &)
{
    auto *window = new TreeEditor(QStringLiteral("TfrmDq"), session, areaSpec());
    window->setWindowTitle(QStringLiteral("地区资料"));
    window->setRightsObject(QStringLiteral("mnuDq"));
    return window;
}

// The menu argument is ignored; the rows and the top caption come from the session's rights inside
// departSpec.
QWidget *createDepartWindow(ClientSession &session, const QString &)
{
    auto *window = new TreeEditor(QStringLiteral("TDepartFrm"), session, departSpec(session));
    window->setWindowTitle(QStringLiteral("部门资料"));
    window->setRightsObject(QStringLiteral("mnuBm"));
    return window;
}

QWidget *createItemTypeWindow(ClientSession &session, const QString &)
{
    return new ItemTypeFrm(session);
}

} // namespace qv::client
