// 供应商资料 and 客户资料: the vendor list (TfrmVendCust) with its dialog
// (TfrmVendCustEdit), the customer list (TfrmCust) with its dialog
// (TfrmCustomEdit). Both lists show the area tree and search by code, name
// or quick code.
#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/PartnerWindows.h"
#include "client/masterdata/QuickCode.h"
#include "client/masterdata/RegisterEditor.h"

#include <QMessageBox>

namespace qv::client {

namespace {

// Takes the field name as Latin-1 and the caption as UTF-8, so the Chinese captions written as
// narrow literals decode correctly.
FieldSpec field(const char *name, const char *caption, FieldEditor editor = FieldEditor::Text)
{
    return FieldSpec(QString::fromLatin1(name), QString::fromUtf8(caption), editor);
}

// Returns the session's shared "Dq" dataset and opens it first if it is closed. A missing dataset
// comes back as nullptr and is passed on to the lookups as it is.
DataSet *openedAreas(ClientSession &session)
{
    DataSet *dq = session.data().dataSet(u"Dq");
    if (dq && !dq->isActive())
        dq->open();
    return dq;
}

// The area name shown beside the area list follows the chosen area.
void showAreaName(ClientSession &session, DataSet &ds)
{
    // An empty DQID leaves the shown area name unchanged.
    const QString id = fieldText(ds, QStringLiteral("DQID"));
    if (id.isEmpty())
        return;
    // The id is appended to the SQL as it stands. aDQMC is written only when the query succeeded
    // with a valid value, so an ID with no DQ row keeps the old name.
    const auto name = session.data().queryValue(QStringLiteral("select MC from DQ where ID = ") + id);
    if (name && name.value.isValid())
        setFieldValue(ds, QStringLiteral("aDQMC"), name.value.toString());
}

// The vendor dialog sets up its fields, the required fields, the ID table Gys and a duplicate-name
// rule in the constructor. It also reacts to edits of MC and DQID.
class VendCustEdit : public RegisterEditor {
public:
    VendCustEdit(ClientSession &session, DataSet &dataSet, QWidget *parent)
        : RegisterEditor(QStringLiteral("TfrmVendCustEdit"), session, dataSet, parent)
    {
        // The area lookup needs the Dq rows before the dialog shows, so the dataset is opened here
        // if needed.
        DataSet *dq = openedAreas(session);
        const QString bank = QStringLiteral("银行信息");
        // The five fields given onPage(bank) go to a separate 银行信息 page; the others stay on the
        // main page.
        setFields({
            field("BH", "编号"),
            field("MC", "简称").named(QStringLiteral("RzDBEdit_Name")),
            field("QC", "全称"),
            field("DQID", "所属地区", FieldEditor::Lookup).listing(dq).withButton([this] { maintainAreas(); }),
            field("LXR", "联系人"),
            field("DH", "电话"),
            field("CZ", "传真"),
            field("DZ", "地址"),
            field("YB", "邮编"),
            field("WZ", "网址"),
            field("DY", "电子邮箱"),
            field("ZJM", "助 记 码"),
            field("QCJE", "期初应付", FieldEditor::Number),
            field("KHYH", "开户银行").onPage(bank),
            field("YHZH", "银行帐号").onPage(bank),
            field("NSH", "纳税号").onPage(bank),
            field("BZ", "备注").onPage(bank),
            field("ZT", "非使用中", FieldEditor::Check).onPage(bank),
        });
        // These names are passed as one semicolon-separated list: code, short name and area.
        setRequiredFields(QStringLiteral("BH;MC;DQID"));
        setIdTable(QStringLiteral("Gys"));
        // The rule returns a caption and a query joined by '|'. For name ABC and ID 12 it gives
        // "【供应商简称】|select MC from Gys where  MC= " + quoted("ABC") + " and id <> 12". Leaving out
        // the record's own ID lets an unchanged name pass when the same vendor is saved again.
        setDuplicateRule([](DataSet &ds) {
            return QStringLiteral("【供应商简称】|select MC from Gys where  MC= ") + quoted(fieldText(ds, QStringLiteral("MC")))
                   + QStringLiteral(" and id <> ") + QString::number(ds.fieldByName(u"ID")->asInteger());
        });
    }

    // The button beside 所属地区: the area register, then the list again.
    void maintainAreas()
    {
        // The unique_ptr owns the area window and deletes it when this method returns. The cast
        // relies on createAreaWindow returning a FormWindow.
        std::unique_ptr<QWidget> window(createAreaWindow(session(), QString()));
        auto *areas = static_cast<FormWindow *>(window.get());
        // Reparenting as a dialog child of this editor lets exec() run the area register modally
        // over it.
        areas->setParent(this, Qt::Dialog);
        // exec() runs only after a successful load; on failure openWindowKeep has already shown
        // the message.
        if (openWindowKeep(*areas, this))
            areas->exec();
        // Dq is closed and reopened even when the area window failed to open. Areas added, renamed
        // or deleted there then appear in the 所属地区 lookup.
        if (DataSet *dq = session().data().dataSet(u"Dq")) {
            dq->close();
            dq->open();
        }
    }

protected:
    // A new short name fills 全称 and the trimmed quick code only while those fields are empty, so
    // text the user typed is kept. An empty name changes nothing. A DQID change refreshes aDQMC.
    void onFieldChanged(DataSet &ds, Field &f) override
    {
        if (f.name().compare(u"MC", Qt::CaseInsensitive) == 0) {
            const QString name = f.asString();
            if (name.isEmpty())
                return;
            if (fieldText(ds, QStringLiteral("QC")).isEmpty())
                setFieldValue(ds, QStringLiteral("QC"), name);
            if (fieldText(ds, QStringLiteral("ZJM")).isEmpty())
                setFieldValue(ds, QStringLiteral("ZJM"), getQuickCode(name).trimmed());
        } else if (f.name().compare(u"DQID", Qt::CaseInsensitive) == 0) {
            showAreaName(session(), ds);
        }
    }
};

// The customer dialog has the vendor fields on one page, plus 信用额度. It has no area button, no
// quick-code filling and no duplicate-name rule. After each save it takes back the server's
// balance columns.
class CustomEdit : public RegisterEditor {
public:
    CustomEdit(ClientSession &session, DataSet &dataSet, QWidget *parent)
        : RegisterEditor(QStringLiteral("TfrmCustomEdit"), session, dataSet, parent)
    {
        // The area lookup is filled from the same shared Dq dataset as the vendor dialog.
        DataSet *dq = openedAreas(session);
        setFields({
            field("BH", "编号"),
            field("MC", "简称").named(QStringLiteral("RzDBEdit_Name")),
            field("QC", "全称"),
            field("DQID", "所属地区", FieldEditor::Lookup).listing(dq),
            field("LXR", "联系人"),
            field("DH", "电话"),
            field("CZ", "传真"),
            field("DZ", "地址"),
            field("YB", "邮编"),
            field("WZ", "网址"),
            field("DY", "电子邮箱"),
            field("QCJE", "期初应收款", FieldEditor::Number),
            field("XYED", "信用额度", FieldEditor::Number),
            field("KHYH", "开户银行"),
            field("YHZH", "银行帐号"),
            field("NSH", "纳税号"),
            field("BZ", "备注"),
            field("ZT", "非使用中", FieldEditor::Check),
        });
        setRequiredFields(QStringLiteral("BH;MC;DQID"));
        setIdTable(QStringLiteral("KH"));
    }

protected:
    void onFieldChanged(DataSet &ds, Field &f) override
    {
        if (f.name().compare(u"DQID", Qt::CaseInsensitive) == 0)
            showAreaName(session(), ds);
    }
    // The balance columns are the server's: take them back after a save so
    // the next change of this customer is not refused as a stale row.
    void afterApply() override
    {
        // The saved row's ID is pasted into the select as it stands.
        DataSet &ds = dataSet();
        const QString id = fieldText(ds, QStringLiteral("ID"));
        const auto rows = session().data().selectRows(
            QStringLiteral("select QMJE, QMJE-YXJE as aSJJE from KH where ID=") + id);
        // Nothing is done when the select fails, returns no row, or the dataset has no QMJE
        // column.
        if (!rows || rows.value.isEmpty() || !ds.fieldByName(u"QMJE"))
            return;
        const RowValues &row = rows.value.first();
        const double qmje = row.value(0).toDouble();
        const double sjje = row.value(1).toDouble();
        // If QMJE already matches, and aSJJE either matches or is not a column here, the row is
        // left alone and nothing is sent again.
        if (qmje == ds.fieldByName(u"QMJE")->asDouble() && (!ds.fieldByName(u"aSJJE") || sjje == ds.fieldByName(u"aSJJE")->asDouble()))
            return;
        if (!ds.edit())
            return;
        // ITMP, when present, goes up by one in the same edit, for example from 3 to 4.
        if (Field *itmp = ds.fieldByName(u"ITMP"))
            itmp->setValue(itmp->asInteger() + 1);
        setFieldValue(ds, QStringLiteral("QMJE"), qmje);
        setFieldValue(ds, QStringLiteral("aSJJE"), sjje);
        // applyUpdates runs only after a successful post, so the refreshed balances reach the
        // server only as a complete row.
        if (ds.post())
            ds.applyUpdates(0);
    }
};

} // namespace

// --- vendors -------------------------------------------------------------------

PartnerList::PartnerList(const QString &kind, ClientSession &session, const QString &table)
    : RegisterList(kind, session)
    , m_table(table)
{
    // Every partner list shows the area tree over all of DQ from provider pDq, with the default
    // TreeSource (ID, ParentCode, MC under "全部"). The shared Dq dataset is opened as well, for the
    // editors' area lookup.
    setTree(QStringLiteral("pDq"), QStringLiteral("select * from DQ"), TreeSource{});
    openedAreas(session);
}

QString PartnerList::areaCondition(const QString &alias, const QStringList &keys)
{
    // The keys are joined with commas and no quotes, so they have to be numeric IDs. An empty list
    // stands for the top node and adds no filter.
    return keys.isEmpty() ? QString()
                          : QStringLiteral(" and %1.ID In(").arg(alias) + keys.join(u',') + QStringLiteral(" )");
}

QString PartnerList::searchCondition(const QString &alias, const QString &text)
{
    // Code and name match by prefix, and the quick code by upper-cased prefix: "ab" gives bh and
    // MC like "ab%" and zjm like "AB%", each passed through quoted(). The ORs are unbracketed, so
    // after "where 1=1" SQL groups it as (1=1 and bh …) or MC … or zjm ….
    return QStringLiteral(" and %1.bh like ").arg(alias) + quoted(text + u'%') + QStringLiteral(" or %1.MC like ").arg(alias)
           + quoted(text + u'%') + QStringLiteral(" or %1.zjm like ").arg(alias) + quoted(text.toUpper() + u'%');
}

VendorList::VendorList(ClientSession &session)
    : PartnerList(QStringLiteral("TfrmVendCust"), session, QStringLiteral("GYS"))
{
    // Vendors use the Gys dataset, table GYS, delete-guard kind PUR and rights object mnuGys.
    setWindowTitle(QStringLiteral("供应商资料"));
    setDataSet(session.data().dataSet(u"Gys"));
    setTableName(QStringLiteral("GYS"));
    setDeleteGuardKind(QStringLiteral("PUR"));
    setRightsObject(QStringLiteral("mnuGys"));
    setColumns({{QStringLiteral("BH"), QStringLiteral("编号")},
                {QStringLiteral("MC"), QStringLiteral("简称")},
                {QStringLiteral("QC"), QStringLiteral("全称")},
                {QStringLiteral("ZJM"), QStringLiteral("助记码")},
                {QStringLiteral("aDQMC"), QStringLiteral("所属地区")},
                {QStringLiteral("LXR"), QStringLiteral("联系人")},
                {QStringLiteral("DH"), QStringLiteral("电话")},
                {QStringLiteral("CZ"), QStringLiteral("传真")},
                {QStringLiteral("DZ"), QStringLiteral("地址")},
                {QStringLiteral("YB"), QStringLiteral("邮编")},
                {QStringLiteral("WZ"), QStringLiteral("网址")},
                {QStringLiteral("DY"), QStringLiteral("电子邮箱")},
                {QStringLiteral("KHYH"), QStringLiteral("开户银行"), false},
                {QStringLiteral("YHZH"), QStringLiteral("银行帐号"), false},
                {QStringLiteral("NSH"), QStringLiteral("纳税号"), false},
                {QStringLiteral("YXJE"), QStringLiteral("预付金额"), false},
                {QStringLiteral("QCJE"), QStringLiteral("期初应付款")},
                {QStringLiteral("aSJJE"), QStringLiteral("实际欠款"), false},
                {QStringLiteral("ZT"), QStringLiteral("非使用中"), false},
                {QStringLiteral("BZ"), QStringLiteral("备注"), false}});
}

QString VendorList::base() const
{
    // aSJJE (实际欠款) is derived as QMJE minus YXJE. aDQMC comes from a left join, so vendors without
    // an area still appear with an empty name. "where 1=1" lets every later condition start with "
    // and".
    return QStringLiteral(" select G.*,QMJE-YXJE as aSJJE, C.MC as aDQMC from GYS G left join DQ C on G.DQID=C.ID where 1=1 ");
}

QString VendorList::searchQuery(const QString &text) const
{
    // Search results are ordered by vendor code.
    return base() + searchCondition(QStringLiteral("g"), text) + QStringLiteral(" order by G.BH");
}

QString VendorList::treeNodeQuery(const QStringList &keys) const
{
    // A tree node filters on the joined DQ alias C: keys {3,4} list the vendors in areas 3 and 4.
    // The top node lists all vendors.
    return base() + areaCondition(QStringLiteral("C"), keys) + QStringLiteral(" order by G.BH");
}

RegisterEditor *VendorList::createEditor()
{
    return new VendCustEdit(session(), *dataSet(), this);
}

// --- customers -------------------------------------------------------------------

CustomerList::CustomerList(ClientSession &session)
    : PartnerList(QStringLiteral("TfrmCust"), session, QStringLiteral("KH"))
{
    // Customers use the Kh dataset, table KH and delete-guard kind Cust; no rights object is set
    // here.
    setWindowTitle(QStringLiteral("客户资料"));
    setDataSet(session.data().dataSet(u"Kh"));
    setTableName(QStringLiteral("KH"));
    setDeleteGuardKind(QStringLiteral("Cust"));
    setColumns({{QStringLiteral("BH"), QStringLiteral("编号")},
                {QStringLiteral("MC"), QStringLiteral("简称")},
                {QStringLiteral("QC"), QStringLiteral("全称")},
                {QStringLiteral("ZJM"), QStringLiteral("助记码")},
                {QStringLiteral("aDQMC"), QStringLiteral("所属地区")},
                {QStringLiteral("LXR"), QStringLiteral("联系人")},
                {QStringLiteral("DH"), QStringLiteral("电话")},
                {QStringLiteral("CZ"), QStringLiteral("传真")},
                {QStringLiteral("DZ"), QStringLiteral("地址")},
                {QStringLiteral("YB"), QStringLiteral("邮编")},
                {QStringLiteral("WZ"), QStringLiteral("网址")},
                {QStringLiteral("DY"), QStringLiteral("电子邮箱")},
                {QStringLiteral("VIPName"), QStringLiteral("折扣等级")},
                {QStringLiteral("PriceLevel"), QStringLiteral("价格等级")},
                {QStringLiteral("QCJE"), QStringLiteral("期初应收款")},
                {QStringLiteral("Laiy"), QStringLiteral("客户来源")},
                {QStringLiteral("Zhuangt"), QStringLiteral("客户状态")},
                {QStringLiteral("dengji"), QStringLiteral("客户等级")},
                {QStringLiteral("Xingy"), QStringLiteral("信用等级")},
                {QStringLiteral("ZT"), QStringLiteral("非使用中")},
                {QStringLiteral("BZ"), QStringLiteral("备注")}});
}

QString CustomerList::base() const
{
    // KH joins DQ for aDQMC and VIP through LevelID for VIPName (折扣等级). Both are outer joins, so
    // customers without an area or level are still listed.
    return QStringLiteral(" select K.*,D.MC as aDQMC,VIPName, K.QMJE-K.YXJE as aSJJE  from (KH K left outer join DQ D on "
                          "K.DQID=D.ID) left outer join VIP V on K.LevelID=V.id where 1=1 ");
}

QString CustomerList::searchQuery(const QString &text) const
{
    // Search uses alias K; results are ordered by customer code.
    return base() + searchCondition(QStringLiteral("K"), text) + QStringLiteral(" order by K.BH");
}

QString CustomerList::treeNodeQuery(const QStringList &keys) const
{
    // D is the DQ alias in the customer query, so the area keys filter the joined area's ID.
    return base() + areaCondition(QStringLiteral("D"), keys) + QStringLiteral(" order by K.BH");
}

bool CustomerList::mayDelete()
{
    // The walk-in customer stands for every sale without a named customer.
    if (fieldText(*dataSet(), QStringLiteral("ID")) == u"1") {
        // The check compares the ID as text: only a row whose ID reads exactly "1" is refused.
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("散客不能删除！"));
        return false;
    }
    // Every other customer goes through the register's usual delete checks.
    return RegisterList::mayDelete();
}

RegisterEditor *CustomerList::createEditor()
{
    return new CustomEdit(session(), *dataSet(), this);
}

// These factories match the EditorFactory signature, so the pickers' add and modify buttons can
// open the same dialogs on their own list dataset.
RegisterEditor *createVendorEditor(ClientSession &session, DataSet &dataSet, QWidget *parent)
{
    return new VendCustEdit(session, dataSet, parent);
}

RegisterEditor *createCustomerEditor(ClientSession &session, DataSet &dataSet, QWidget *parent)
{
    return new CustomEdit(session, dataSet, parent);
}

// The window factories ignore their string argument and hand the caller a new list window.
QWidget *createVendorWindow(ClientSession &session, const QString &)
{
    return new VendorList(session);
}

QWidget *createCustomerWindow(ClientSession &session, const QString &)
{
    return new CustomerList(session);
}

} // namespace qv::client
