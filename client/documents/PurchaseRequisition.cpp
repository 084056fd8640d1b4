/*
 * Edits purchase requisitions, the header table CGSQZB with lines in CGSQ, on top of
 * DocumentEditor. declare() fills the settings without a posting key and wraps the base
 * header-change hook. load() fills the employee combo box from YG, remembering each name's ID and
 * department, before the base load. Picking an employee by name then writes the employee ID, the
 * department ID and the department name into the header.
 */
#include "client/documents/PurchaseRequisition.h"

#include "ui_PurchaseRequisition.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"

namespace qv::client {

using purchasing::setIfPresent;

PurchaseRequisition::PurchaseRequisition(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmCgsq"), parent),
      m_ui(std::make_unique<Ui::PurchaseRequisitionHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    setHeaderPanel(panel);
    declare();
}

PurchaseRequisition::~PurchaseRequisition() = default;

QString PurchaseRequisition::headerQuery(const QString &condition)
{
    // The employee and department are joined so the header shows aYGMC and aBMMC; BMID comes from
    // the employee row.
    return QStringLiteral(" select Z.*,Y.BMID,Y.XM as aYGMC,B.MC as aBMMC from (CGSQZB Z left join YG Y on Z.YGID=Y.ID) "
                          "left join BM B on Y.BMID=B.ID ")
           + condition + QStringLiteral(" order by Z.DJBH");
}

QString PurchaseRequisition::lineQuery(qint64 headerId)
{
    // Each line of the header ID with the goods' code, name, unit and spec, in line-number order.
    return QStringLiteral(" select M.*,H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG AS aGG from CGSQ M left join HP H  "
                          "on M.HPID=H.ID  where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void PurchaseRequisition::declare()
{
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("CGSQZB");
    s.lineTable = QStringLiteral("CGSQ");
    s.objectName = QStringLiteral("mnuCgsq");
    s.linkFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    s.headerMustFields = QStringLiteral("DJBH;RQ;aYGMC");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("采购申请单");
    // Only these columns are in the grid; the unit price DJ and quantity SL stay editable.
    s.gridColumns = QStringList{"aBH", "aPM", "aGG", "aDW", "SL", "DJ", "cJE"};
    s.lineQuery = &PurchaseRequisition::lineQuery;

    auto baseHeaderChange = hooks().zbDataChange;
    // The base hook runs first; the requisition adds only the employee handling.
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
}

LoadResult PurchaseRequisition::load()
{
    // The query's third column BMID gives each employee's department, used when a name is picked.
    m_employees = purchasing::fillEmployees(session(), m_ui->cmbYGMC, QStringLiteral("select XM, ID, BMID from YG order by BH"));
    const LoadResult opened = DocumentEditor::load();
    if (opened.ok) {
        purchasing::applyColumns(*grid(), {{"aBH", "货品编号", 90}, {"aPM", "品名", 140}, {"aGG", "规格", 100},
                                           {"aDW", "单位", 50}, {"SL", "数量", 70}, {"DJ", "单价", 70},
                                           {"cJE", "金额", 90}});
        // Name, spec and unit come from the goods record and cJE is the amount, so they are not
        // typed.
        for (const char *field : {"aPM", "aGG", "aDW", "cJE"})
            grid()->setColumnReadOnly(QString::fromLatin1(field), true);
    }
    return opened;
}

void PurchaseRequisition::headerDataChange(DataSet &header, Field *field)
{
    // Only an edit of aYGMC while the header is editing is handled; other fields and changes
    // outside editing are left alone.
    if (!field || !header.isEditing() || field->name().compare(u"aYGMC", Qt::CaseInsensitive) != 0)
        return;
    // The employee picked by name: the ID and the department follow.
    const purchasing::Employee employee = m_employees.value(field->asString().trimmed());
    setIfPresent(header, u"YGID", employee.id);
    setIfPresent(header, u"BMID", employee.departmentId);
    setIfPresent(header, u"aBMMC", purchasing::departmentName(session(), employee.departmentId));
}

void openPurchaseRequisition(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    openDocumentEditor(session, request, parent, QStringLiteral("Cgsqzb"), QStringLiteral("Cgsq"),
                           &PurchaseRequisition::headerQuery,
                           [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new PurchaseRequisition(s, p); });
}

} // namespace qv::client
