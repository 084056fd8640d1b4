// 仓库资料: the warehouse list (TfrmStockCode) and its dialog (TfrmStockEdit).
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbComboBox.h"
#include "client/core/data/SqlText.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"

namespace qv::client {

namespace {

class StockEdit : public RegisterEditor {
public:
    StockEdit(ClientSession &session, DataSet &dataSet, QWidget *parent)
        : RegisterEditor(QStringLiteral("TfrmStockEdit"), session, dataSet, parent)
    {
        // The department set is opened only when it exists and is inactive, so the BMID lookup has
        // rows to list.
        DataSet *bm = session.data().bm();
        if (bm && !bm->isActive())
            bm->open();
        setFields({
            {QStringLiteral("XH"), QStringLiteral("序号"), FieldEditor::ReadOnly},
            FieldSpec(QStringLiteral("MC"), QStringLiteral("名称")).named(QStringLiteral("RzDBEdit_Name")),
            FieldSpec(QStringLiteral("BMID"), QStringLiteral("所属部门"), FieldEditor::Lookup).listing(bm),
            {QStringLiteral("WZ"), QStringLiteral("位置")},
            {QStringLiteral("BZ"), QStringLiteral("说明")},
        });
        // Both the name and the department must be filled before a save.
        setRequiredFields(QStringLiteral("MC;BMID"));
        setIdTable(QStringLiteral("CK"));
        // The text before '|' names the field in the message and the query after it looks for the
        // same name; excluding the record's own ID lets an unchanged name be saved again.
        setDuplicateRule([](DataSet &ds) {
            return QStringLiteral("【仓库名称】|select MC from CK where  MC= ") + quoted(fieldText(ds, QStringLiteral("MC")))
                   + QStringLiteral(" and id <> ") + QString::number(ds.fieldByName(u"ID")->asInteger());
        });
    }

protected:
    // Only a change to BMID acts: the combo's shown text is copied into bmmc, so the list's 所属部门
    // column shows the new department without a reload.
    void onFieldChanged(DataSet &ds, Field &field) override
    {
        if (field.name().compare(u"BMID", Qt::CaseInsensitive) != 0)
            return;
        if (auto *combo = qobject_cast<DbComboBox *>(control(QStringLiteral("BMID"))))
            setFieldValue(ds, QStringLiteral("bmmc"), combo->currentText());
    }
};

class StockCode : public RegisterList {
public:
    explicit StockCode(ClientSession &session)
        : RegisterList(QStringLiteral("TfrmStockCode"), session)
    {
        setWindowTitle(QStringLiteral("仓库资料"));
        setDataSet(session.data().ck());
        setTableName(QStringLiteral("CK"));
        setDeleteGuardKind(QStringLiteral("CK"));
        setRightsObject(QStringLiteral("mnuCk"));
        setSearchVisible(false);
        setColumns({{QStringLiteral("ID"), QStringLiteral("序号")},
                    {QStringLiteral("MC"), QStringLiteral("名称")},
                    {QStringLiteral("bmmc"), QStringLiteral("所属部门")},
                    {QStringLiteral("WZ"), QStringLiteral("位置")},
                    {QStringLiteral("BZ"), QStringLiteral("说明")}});
    }

protected:
    QString searchQuery(const QString &) const override
    {
        // The search text is ignored. The join refers to alias c, so the rights' warehouse source
        // must name that alias for bmmc to be found.
        return QStringLiteral(" select b.mc as bmmc,c.* from ") + session().rights().warehouseSource
               + QStringLiteral("  left join BM B on c.bmid=b.id");
    }
    // The dialog edits the current row of the list's own data set, with the list as its parent.
    RegisterEditor *createEditor() override { return new StockEdit(session(), *dataSet(), this); }
};

} // namespace

QWidget *createStockCodeWindow(ClientSession &session, const QString &)
{
    return new StockCode(session);
}

} // namespace qv::client
