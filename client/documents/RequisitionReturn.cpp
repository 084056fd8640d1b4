/*
 * Editor for the return document: header table TLZB joined to its warehouse name, and line table
 * TL joined to item and item-type data. The constructor builds the header panel from the designer
 * form and calls declare. declare fills the DocumentSettings and chains headerDataChange after the
 * base header-change hook. load refreshes the warehouse lookup and the employee list before the
 * base load, then captions the grid. openRequisitionReturn hands the header query and a factory
 * for this editor to openDocumentEditor.
 */
#include "client/documents/RequisitionReturn.h"

#include "ui_RequisitionReturn.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"

namespace qv::client {

using purchasing::setIfPresent;

RequisitionReturn::RequisitionReturn(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmStockTl"), parent),
      m_ui(std::make_unique<Ui::RequisitionReturnHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    setHeaderPanel(panel);
    declare();
}

RequisitionReturn::~RequisitionReturn() = default;

// The condition is spliced in as raw text between the join and the order by, so it must be a whole
// clause or empty.
QString RequisitionReturn::headerQuery(const QString &condition)
{
    return QStringLiteral(" select Z.*, C.MC as aCKMC from TLZB Z left join CK C on Z.CKID = C.ID ") + condition
           + QStringLiteral(" order by Z.DJBH");
}

// The item and its type are left-joined, so a line whose item or type is missing is still listed,
// with nulls in those columns.
QString RequisitionReturn::lineQuery(qint64 headerId)
{
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW ,H.GG as aGG ,H.HPHSFSID,TypeName from "
                          "(TL M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void RequisitionReturn::declare()
{
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("TLZB");
    s.lineTable = QStringLiteral("TL");
    s.objectName = QStringLiteral("mnuTl");
    s.linkFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    s.headerMustFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    s.lineMustFields = QStringLiteral("ABH");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("物品归还单");
    s.postingKey = QStringLiteral("TL");
    // The same nine fields, in this order, are captioned and sized in load.
    s.gridColumns = QStringList{"aBH", "aPM", "TypeName", "aGG", "aDW", "SL", "DJ", "cJE", "S1"};
    s.lineQuery = &RequisitionReturn::lineQuery;

    // The base hook is captured by value and called first, so CKID and JSR handling runs after the
    // base behaviour. Replacing the hook without keeping it would drop that behaviour.
    auto baseHeaderChange = hooks().zbDataChange;
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
    purchasing::addReferActions(*this, QStringLiteral("TfrmStockTl"));
}

LoadResult RequisitionReturn::load()
{
    TData &data = session().data();
    // The warehouse list is read again: another window may have changed it.
    if (DataSet *ck = data.ck(); ck && (ck->isActive() ? ck->refresh() : ck->open()))
        m_ui->cmbCK->setLookupDataSet(ck, QStringLiteral("ID"), QStringLiteral("MC"));
    // headerDataChange later looks up the trimmed JSR text in this map to set YGID.
    m_employees = purchasing::fillEmployees(session(), m_ui->cmbJSR, QStringLiteral("select XM, ID, BMID from YG order by BH"));
    const LoadResult opened = DocumentEditor::load();
    // Columns are captioned and locked only after a successful base load. The item-derived columns
    // and cJE become read-only, while aBH, SL, DJ and S1 stay editable.
    if (opened.ok) {
        purchasing::applyColumns(*grid(), {{"aBH", "货品编号", 90}, {"aPM", "品名", 140}, {"TypeName", "类别", 90},
                                           {"aGG", "规格", 100}, {"aDW", "单位", 50}, {"SL", "数量", 70},
                                           {"DJ", "价格", 70}, {"cJE", "金额", 90}, {"S1", "备注", 140}});
        for (const char *field : {"aPM", "TypeName", "aGG", "aDW", "cJE"})
            grid()->setColumnReadOnly(QString::fromLatin1(field), true);
    }
    return opened;
}

void RequisitionReturn::headerDataChange(DataSet &header, Field *field)
{
    // Returns early when no field is given or the header is not being edited, so values are only
    // written into a record under edit.
    if (!field || !header.isEditing())
        return;
    const QString name = field->name().toUpper();
    if (name == u"CKID") {
        if (DataSet *ck = session().data().ck())
            setIfPresent(header, u"aCKMC", ck->lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC")));
    } else if (name == u"JSR") {
        // An unknown or empty name yields a default-constructed Employee, whose id is written all
        // the same.
        setIfPresent(header, u"YGID", m_employees.value(field->asString().trimmed()).id);
    }
}

void openRequisitionReturn(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    openDocumentEditor(session, request, parent, QStringLiteral("Tlzb"), QStringLiteral("Tl"),
                           &RequisitionReturn::headerQuery,
                           [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new RequisitionReturn(s, p); });
}

} // namespace qv::client
