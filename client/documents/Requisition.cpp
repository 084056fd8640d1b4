/*
 * The requisition editor built on DocumentEditor. The constructor installs the generated header
 * panel and declare() fills in the document settings, chains the header-change and item-entered
 * hooks, and sets the save and print handlers. load() prepares the warehouse lookup and the
 * employee map before the base load, then titles the grid columns. Header edits keep the warehouse
 * name, the employee and the department in step. An item entered on a line may be priced from
 * costPrice. Saving requires a handler and runs the quota warning before the base save; printing
 * builds its header and footer text from header fields and the department's quota.
 */
#include "client/documents/Requisition.h"

#include "ui_Requisition.h"

#include "client/core/data/StockCost.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/RequisitionQuota.h"

namespace qv::client {

using purchasing::setIfPresent;

Requisition::Requisition(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmStockLl"), parent), m_ui(std::make_unique<Ui::RequisitionHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    setHeaderPanel(panel);
    declare();
}

Requisition::~Requisition() = default;

QString Requisition::headerQuery(const QString &condition)
{
    // Joins the warehouse name aCKMC, the employee's department BMID and the department name
    // aBMMC. The condition is spliced in before the ordering, so it must be empty or a complete
    // where clause.
    return QStringLiteral(" select Z.*, C.MC as aCKMC,Y.BMID,B.MC as aBMMC from ((LLZB Z left join CK C on Z.CKID = C.ID) "
                          "left join YG Y on Z.YGID=Y.ID) left join BM B on Y.BMID=B.ID ")
           + condition + QStringLiteral(" order by Z.DJBH");
}

QString Requisition::lineQuery(qint64 headerId)
{
    // The lines of one header in HH order, with the item's code, name, unit, specification,
    // costing method HPHSFSID and type name joined in.
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG,H.HPHSFSID,TypeName  from "
                          "(LL M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

void Requisition::declare()
{
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("LLZB");
    s.lineTable = QStringLiteral("LL");
    s.objectName = QStringLiteral("mnuLl");
    // Each pair names a header field and the line field that copies it; ID,ZBID matches the ZBID
    // filter in lineQuery.
    s.linkFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    s.headerMustFields = QStringLiteral("DJBH; RQ; CKID;JSR");
    s.lineMustFields = QStringLiteral("ABH");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("物品领用单");
    s.postingKey = QStringLiteral("LL");
    s.gridColumns = QStringList{"aBH", "aPM", "TypeName", "aGG", "aDW", "SL", "DJ", "cJE", "BZ"};
    s.lineQuery = &Requisition::lineQuery;
    s.warnsNegativeStock = true;
    s.recostsRequisition = true;

    // The base hook is captured before it is replaced, so the base header handling still runs, and
    // runs first.
    auto baseHeaderChange = hooks().zbDataChange;
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
    // Runs after the base item handling, so a DJ that priceEnteredItem sets replaces whatever the
    // base set.
    auto baseItemEntered = hooks().mxDataChangeExtend;
    hooks().mxDataChangeExtend = [this, baseItemEntered](DataSet &line, Field *field) {
        baseItemEntered(line, field);
        priceEnteredItem(line);
    };
    actions().setHandler(u"aSave", [this] { saveRequisition(); });
    actions().setHandler(u"aPrint", [this] { grid()->printPreview(printOptions()); });
    purchasing::addReferActions(*this, QStringLiteral("TfrmStockLl"));
}

LoadResult Requisition::load()
{
    TData &data = session().data();
    // The warehouse list is opened if it is not already open; if it cannot be opened, the combo
    // gets no lookup and loading goes on.
    if (DataSet *ck = data.ck(); ck && (ck->isActive() || ck->open()))
        m_ui->cmbCK->setLookupDataSet(ck, QStringLiteral("ID"), QStringLiteral("MC"));
    // headerDataChange looks up employees in this map by the trimmed JSR text.
    m_employees = purchasing::fillEmployees(session(), m_ui->cmbJSR, QStringLiteral("select XM, ID, BMID from YG order by BH"));
    const LoadResult opened = DocumentEditor::load();
    // Column titles and read-only flags are applied only when the document opened.
    if (opened.ok) {
        purchasing::applyColumns(*grid(), {{"aBH", "货品编号", 90}, {"aPM", "品名", 140}, {"TypeName", "类别", 90},
                                           {"aGG", "规格", 100}, {"aDW", "单位", 50}, {"SL", "数量", 70},
                                           {"DJ", "价格", 70}, {"cJE", "金额", 90}, {"BZ", "备注", 140}});
        // Joined and computed columns are locked; the item code, quantity, price and remark stay
        // editable.
        for (const char *field : {"aPM", "TypeName", "aGG", "aDW", "cJE"})
            grid()->setColumnReadOnly(QString::fromLatin1(field), true);
    }
    return opened;
}

void Requisition::headerDataChange(DataSet &header, Field *field)
{
    // Reacts only to a field edited in a record being edited; a null field or a record in browse
    // mode is ignored.
    if (!field || !header.isEditing())
        return;
    const QString name = field->name().toUpper();
    // Names are compared upper-cased, so the case of the field name does not matter.
    if (name == u"CKID") {
        if (DataSet *ck = session().data().ck())
            setIfPresent(header, u"aCKMC", ck->lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC")));
    } else if (name == u"JSR") {
        // The employee chosen by name: the department follows.
        const purchasing::Employee employee = m_employees.value(field->asString().trimmed());
        // A name missing from the map gives a default Employee, whose values are still written.
        setIfPresent(header, u"YGID", employee.id);
        setIfPresent(header, u"BMID", employee.departmentId);
        setIfPresent(header, u"aBMMC", purchasing::departmentName(session(), employee.departmentId));
    }
}

void Requisition::priceEnteredItem(DataSet &line)
{
    // The lookup is skipped when the line has no HPHSFSID field or its value is not 1.
    const Field *method = line.fieldByName(u"HPHSFSID");
    if (!method || method->asInteger() != 1)
        return; // other items keep JJ, set by the item lookup
    const Field *date = headerField(u"RQ");
    const Field *warehouse = headerField(u"CKID");
    const Field *item = line.fieldByName(u"HPID");
    if (!item)
        return;
    // The date is passed as yyyy-MM-dd, or empty when the header has no RQ; a missing warehouse
    // passes 0.
    const auto cost = costPrice(session().data(), QStringLiteral("YDJQPJ"), item->asInteger(),
                                date ? date->asDateTime().date().toString(Qt::ISODate) : QString(),
                                warehouse ? warehouse->asInteger() : 0);
    // On a failed read DJ keeps its value and the error is shown.
    if (cost.ok())
        setIfPresent(line, u"DJ", cost.value);
    else
        tell(this, cost.error);
}

bool Requisition::saveRequisition()
{
    // Nothing is saved when there is no header record.
    if (!header() || header()->isEmpty())
        return false;
    const Field *person = headerField(u"JSR");
    if (!person || person->asString().trimmed().isEmpty()) {
        tell(this, QStringLiteral("请选择领用人！"));
        m_ui->cmbJSR->setFocus();
        return false;
    }
    (void)warnRequisitionQuota(this, session().data(), *header());
    return save();
}

PrintOptions Requisition::printOptions()
{
    const auto text = [this](QStringView name) {
        const Field *f = headerField(name);
        return f ? f->asString() : QString();
    };
    const Field *date = headerField(u"RQ");
    // A missing RQ gives an invalid QDate, which prints as empty text and is also passed to the
    // quota read.
    const QDate day = date ? date->asDateTime().date() : QDate();
    PrintOptions options;
    options.title = settings().formCaption;
    options.headerLines << QStringLiteral("单号：") + text(u"DJBH") + QStringLiteral("    日期：") + day.toString(Qt::ISODate)
                               + QStringLiteral("    领用人：") + text(u"JSR") + QStringLiteral("    部门：") + text(u"aBMMC")
                               + QStringLiteral("    领用仓：") + text(u"aCKMC");
    const Field *department = headerField(u"BMID");
    // A header without BMID reads the quota of department 0.
    const auto quota = readRequisitionQuota(session().data(), department ? department->asInteger() : 0, day);
    // A figure that cannot be read prints as 0, as an empty one does.
    options.footerLines << quotaRemarkText(quota.ok() ? quota.value : RequisitionQuota{});
    // The operator and the auditor, taken from the header.
    options.footerLines << QStringLiteral("制单：") + text(u"CZY") + QStringLiteral("    审核：") + text(u"AuditName");
    return options;
}

void openRequisition(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    // headerQuery is passed as the header SQL builder, and the factory creates a new Requisition
    // for each open.
    openDocumentEditor(session, request, parent, QStringLiteral("Llzb"), QStringLiteral("Ll"), &Requisition::headerQuery,
                           [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new Requisition(s, p); });
}

} // namespace qv::client
