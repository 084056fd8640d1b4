// The registers kept as trees: 地区资料 (TfrmDq), 部门资料 (TDepartFrm) and
// 货品类别 (TItemTypeFrm). Each is a configuration of the tree editor.
#include "client/core/shell/ClientSession.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/TreeEditor.h"

#include <QMessageBox>

namespace qv::client {

namespace {

FieldSpec field(const char *name, const char *caption, FieldEditor editor = FieldEditor::Text)
{
    return FieldSpec(QString::fromLatin1(name), QString::fromUtf8(caption), editor);
}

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
    spec.fields = {field("ID", "部门代码"), field("MC", "部门名称"), field("ParentName", "上级部门"),
                   field("ZT", "非使用中", FieldEditor::Check), field("JE", "金额", FieldEditor::Number)};
    spec.guardKind = QStringLiteral("DEPT");
    spec.takenMessage = QStringLiteral("已有同名类型代码，请重新设置部门代码");
    spec.pickerKind = QStringLiteral("Depart");
    return spec;
}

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
    spec.rootProtected = false;
    return spec;
}

class ItemTypeFrm : public TreeEditor {
public:
    explicit ItemTypeFrm(ClientSession &session)
        : TreeEditor(QStringLiteral("TItemTypeFrm"), session, itemTypeSpec(session))
    {
        setWindowTitle(QStringLiteral("货品类别"));
    }

protected:
    bool checkRecord() override
    {
        if (fieldText(dataSet(), QStringLiteral("TypeCode")).trimmed().isEmpty()) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("类型代码不能为空"));
            if (QWidget *c = control(QStringLiteral("TypeCode")))
                c->setFocus();
            return false;
        }
        return TreeEditor::checkRecord();
    }
};

} // namespace

QWidget *createAreaWindow(ClientSession &session, const QString &)
{
    auto *window = new TreeEditor(QStringLiteral("TfrmDq"), session, areaSpec());
    window->setWindowTitle(QStringLiteral("地区资料"));
    return window;
}

QWidget *createDepartWindow(ClientSession &session, const QString &)
{
    auto *window = new TreeEditor(QStringLiteral("TDepartFrm"), session, departSpec(session));
    window->setWindowTitle(QStringLiteral("部门资料"));
    return window;
}

QWidget *createItemTypeWindow(ClientSession &session, const QString &)
{
    return new ItemTypeFrm(session);
}

} // namespace qv::client
