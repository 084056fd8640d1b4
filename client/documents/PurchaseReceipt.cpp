/*
 * Edits purchase receipts, the header table CGSHZB with its lines in CGSH, on top of
 * DocumentEditor. The constructor builds the header panel and declare() fills the settings and
 * wraps the base editor's hooks, each wrapper running the base hook first. load() then fills the
 * warehouse, settlement method, account and employee lists before the base load. After that, field
 * changes on the header keep the looked-up names, the employee ID and every line's tax rate in
 * step with the header. Saving goes through saveReceipt(), which insists on a settlement method
 * and account when a cash amount is set.
 */
#include "client/documents/PurchaseReceipt.h"

#include "ui_PurchaseReceipt.h"

#include "client/core/data/SqlText.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/ReferByDocument.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/PartnerWindows.h"

namespace qv::client {

namespace {

// The order matters: a type's index plus one is the FPLX code stored in CGSHZB, matching the
// switch in headerQuery, and the same index picks the rate in taxRateOf.
const QStringList kInvoiceTypes{QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};

// Writes only when the dataset has the field and the value differs, so a missing field is ignored
// and an equal value is not written again.
void setIfPresent(DataSet &ds, QStringView name, const QVariant &value)
{
    if (Field *f = ds.fieldByName(name); f && f->value() != value)
        f->setValue(value);
}

} // namespace

// The header panel's widgets come from the generated form; declare() needs them for its pickers
// and combo boxes.
PurchaseReceipt::PurchaseReceipt(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmPurIn"), parent), m_ui(std::make_unique<Ui::PurchaseReceiptHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    setHeaderPanel(panel);
    declare();
}

PurchaseReceipt::~PurchaseReceipt() = default;

QString PurchaseReceipt::headerQuery(const QString &condition)
{
    // The switch turns the stored FPLX code into its name as aFPLX; the four left joins add
    // supplier code and name, warehouse, settlement method and account names. The condition is
    // spliced in as text between the joins and the ordering.
    return QStringLiteral(
               "select Z.*, switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, "
               "K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
               "from ((((CGSHZB Z left join GYS K on Z.GYSID = K.ID) left join CK C on Z.CKID = C.ID) "
               "left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID) ")
           + condition + QStringLiteral(" order by Z.DJBH");
}

QString PurchaseReceipt::lineQuery(qint64 headerId)
{
    // Every line of the header ID with the goods' code, name, unit and spec joined from HP and its
    // type name from Pub_ItemType, ordered by the line number HH.
    return QStringLiteral(" select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG,H.HPHSFSID,TypeName  "
                          "from (CGSH M left join HP H on M.HPID=H.ID) left join Pub_ItemType P on H.HPLBID=P.ItemType  "
                          "where ZBID = ")
           + QString::number(headerId) + QStringLiteral("  order by M.HH");
}

double PurchaseReceipt::taxRateOf(const QString &invoiceType)
{
    // Rates follow kInvoiceTypes by index: "普通发票" is index 1 and gives 3; a name not in the list
    // gives index -1 and rate 0.
    static const double rates[] = {0, 3, 17};
    const int index = int(kInvoiceTypes.indexOf(invoiceType));
    return index >= 0 ? rates[index] : 0;
}

void PurchaseReceipt::declare()
{
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("CGSHZB");
    s.lineTable = QStringLiteral("CGSH");
    s.objectName = QStringLiteral("mnuCgsh");
    // Field pairs between header and lines; "ID,ZBID" ties each line to its header, the key
    // lineQuery filters on.
    s.linkFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    s.headerMustFields = QStringLiteral("DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY");
    s.lineMustFields = QStringLiteral("ABH");
    s.headerLookupFields = QStringLiteral("AGYSBH");
    s.lineLookupFields = QStringLiteral("ABH");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("采购入库单");
    // "CS" is one of the keys the posting routine writes ledger rows for.
    s.postingKey = QStringLiteral("CS");
    s.refer = true;
    s.pickerKinds = PickerKinds::Defaults;
    s.gridColumns = QStringList{"aBH", "aPM", "aGG", "aDW", "TypeName", "SL", "DJ", "SHDH",
                                "QGDH", "NZK", "NSL", "cJE", "BZ", "RECID", "HH"};
    s.lineQuery = &PurchaseReceipt::lineQuery;
    s.columnTitles = {{"aBH", "货品编号"}, {"aPM", "货品名称"}, {"aGG", "规格"},     {"aDW", "单位"},
                      {"TypeName", "货品类别"}, {"SL", "数量"}, {"DJ", "单价"},   {"SHDH", "送货单号"},
                      {"QGDH", "请购单号"}, {"NZK", "折扣"},    {"NSL", "税率"},  {"cJE", "金额"},
                      {"BZ", "备注"},       {"RECID", "记录号"}, {"HH", "行号"}};
    s.columnWidths = {{"aBH", 90},  {"aPM", 140},  {"aGG", 100}, {"aDW", 50},  {"TypeName", 90},
                      {"SL", 70},   {"DJ", 70},    {"SHDH", 90}, {"QGDH", 90}, {"NZK", 50},
                      {"NSL", 50},  {"cJE", 90},   {"BZ", 120},  {"RECID", 150}, {"HH", 40}};

    // Each hook is replaced by a lambda that calls the saved base hook first, so the editor's own
    // defaults are set before the receipt's.
    auto baseNewHeader = hooks().zbOnNewRecord;
    hooks().zbOnNewRecord = [this, baseNewHeader](DataSet &header) {
        baseNewHeader(header);
        // The date comes from the server's clock; when that query fails, RQ keeps whatever the
        // base hook gave it.
        const auto now = session().data().serverDateTime();
        if (now.ok())
            setIfPresent(header, u"RQ", QDateTime::fromString(now.value, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        setIfPresent(header, u"SFKFSID", 0);
        setIfPresent(header, u"ZHID", 0);
        // FPLX 1 and aFPLX "收据" are set together so the code and the shown name agree.
        setIfPresent(header, u"FPLX", 1);
        setIfPresent(header, u"aFPLX", kInvoiceTypes.first());
        setIfPresent(header, u"YWY", QString());
    };
    auto baseNewLine = hooks().mxOnNewRecord;
    hooks().mxOnNewRecord = [this, baseNewLine](DataSet &line) {
        baseNewLine(line);
        // A new line takes the tax rate of the header's current invoice type; with no aFPLX field
        // the empty name gives rate 0.
        const Field *invoice = headerField(u"aFPLX");
        setIfPresent(line, u"NSL", taxRateOf(invoice ? invoice->asString() : QString()));
    };
    auto baseHeaderChange = hooks().zbDataChange;
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
    actions().setHandler(u"aSave", [this] { saveReceipt(); });
    // "选择单据": lines drawn from audited purchase requisitions.
    actions().setHandler(u"aRefer", [this] {
        // The dialog gets the requisition header and line tables and the receipt line table, plus
        // the open lines dataset to copy into; when loading fails only the error is shown.
        ReferByDocumentDialog dialog(session(), {QStringLiteral("CGSQZB"), QStringLiteral("CGSQ"), QStringLiteral("CGSH")},
                                     lines(), this);
        if (dialog.load())
            dialog.exec();
        else
            tell(this, dialog.lastError());
    });

    // Supplier: the vendor list in pick mode sets GYSID and the name.
    m_ui->edtGYSMC->setPicker([this](DbButtonEdit &) -> std::optional<QString> {
        VendorList list(session());
        list.setParent(this, Qt::Dialog);
        list.setSelectMode(true);
        // Cancelling, a failed open or no choice returns nullopt and leaves the header untouched.
        if (!openWindowKeep(list, this) || list.exec() != QDialog::Accepted || !list.isChosen())
            return std::nullopt;
        // GYSID is written only if the header is editing or can be put into edit; the returned
        // name is what the edit box shows.
        if (header() && (header()->isEditing() || header()->edit()))
            setIfPresent(*header(), u"GYSID", list.chosenId().toLongLong());
        return list.chosenName();
    });
    m_ui->cmbFPLX->setItems(kInvoiceTypes);
    // The header discount reaches the lines only when the user leaves the 折扣 box, not on each
    // keystroke.
    connect(m_ui->edtNZK, &QLineEdit::editingFinished, this, &PurchaseReceipt::applyHeaderDiscount);
}

void PurchaseReceipt::fillEmployees()
{
    // Rebuilt on every load, so names reflect the current YG table.
    m_employees.clear();
    QStringList names;
    const auto rows = session().data().selectRows(QStringLiteral("select XM, ID from YG order by BH"));
    if (rows.ok()) {
        for (const auto &row : rows.value) {
            names << row.value(0).toString();
            // Two employees with the same name keep only the later row's ID, since QHash::insert
            // replaces.
            m_employees.insert(row.value(0).toString(), row.value(1).toLongLong());
        }
    }
    // When the query fails the combo box gets an empty list.
    m_ui->cmbYWY->setItems(names);
}

LoadResult PurchaseReceipt::load()
{
    TData &data = session().data();
    // The warehouse list is read again: another window may have changed it.
    if (DataSet *ck = data.ck(); ck && (ck->isActive() ? ck->refresh() : ck->open()))
        m_ui->cmbCK->setLookupDataSet(ck, QStringLiteral("ID"), QStringLiteral("MC"));
    // The settlement methods and accounts are opened only when not already active, unlike the
    // warehouses, which are refreshed.
    if (DataSet *methods = data.dataSet(u"Sfkfs"); methods && (methods->isActive() || methods->open()))
        m_ui->cmbSFKFS->setLookupDataSet(methods, QStringLiteral("ID"), QStringLiteral("MC"));
    if (DataSet *accounts = data.zh(); accounts && (accounts->isActive() || accounts->open()))
        m_ui->cmbZH->setLookupDataSet(accounts, QStringLiteral("ID"), QStringLiteral("MC"));
    fillEmployees();
    const LoadResult opened = DocumentEditor::load();
    // Formats and read-only columns are set after the base load, which opens the line data the
    // fields and grid belong to.
    if (opened.ok) {
        if (Field *f = lineField(u"SL"))
            f->setDisplayFormat(QStringLiteral("#,0.###"));
        if (Field *f = lineField(u"DJ"))
            f->setDisplayFormat(QStringLiteral("#,0.###"));
        if (Field *f = lineField(u"cJE"))
            f->setDisplayFormat(QStringLiteral("#,0.00"));
        // cJE is the amount and RECID the record number; neither is typed in.
        grid()->setColumnReadOnly(QStringLiteral("cJE"), true);
        grid()->setColumnReadOnly(QStringLiteral("RECID"), true);
        updateSettlementControls();
    }
    return opened;
}

void PurchaseReceipt::headerDataChange(DataSet &header, Field *field)
{
    if (!field)
        return;
    const QString name = field->name().toUpper();
    if (name == u"CKID") {
        if (DataSet *ck = session().data().ck())
            setIfPresent(header, u"aCKMC", ck->lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC")));
    } else if (name == u"ZHID") {
        if (DataSet *zh = session().data().zh(); zh && zh->isActive())
            setIfPresent(header, u"aZHMC", zh->lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC")));
    } else if (name == u"YWY") {
        // A name missing from m_employees sets YGID to 0.
        setIfPresent(header, u"YGID", m_employees.value(field->asString(), 0));
    } else if (name == u"AFPLX" && header.isEditing()) {
        // Another invoice type: its tax rate on every line.
        const int index = int(kInvoiceTypes.indexOf(field->asString()));
        if (index < 0)
            return;
        setIfPresent(header, u"FPLX", index + 1);
        DataSet *ls = lines();
        if (!ls || !ls->isActive())
            return;
        const double rate = taxRateOf(field->asString());
        // The cursor walks every row and is put back afterwards, so the user stays on the line
        // they were on.
        const int at = ls->recNo();
        for (int row = 0; row < ls->recordCount(); ++row) {
            ls->moveTo(row);
            // Lines already at the rate, or that cannot enter edit, are skipped without a post.
            if (Field *nsl = ls->fieldByName(u"NSL"); nsl && nsl->asDouble() != rate && ls->edit()) {
                nsl->setValue(rate);
                ls->post();
            }
        }
        ls->moveTo(at);
    } else if (name == u"XFJE") {
        updateSettlementControls();
    }
}

void PurchaseReceipt::updateSettlementControls()
{
    const Field *paid = headerField(u"XFJE");
    // Settlement method and account apply only when the header has a nonzero cash amount XFJE.
    const bool cash = paid && paid->asDouble() != 0;
    m_ui->cmbSFKFS->setEnabled(cash);
    m_ui->cmbZH->setEnabled(cash);
}

void PurchaseReceipt::applyHeaderDiscount()
{
    const Field *discount = headerField(u"NZK");
    DataSet *ls = lines();
    // A zero discount is ignored, so clearing the box does not reset the lines.
    if (!discount || discount->asDouble() == 0 || !ls || !ls->isActive() || !header()->isEditing())
        return;
    // Rounded through text to one decimal: 8.46 becomes "8.5" and then 8.5, the value every line
    // and setDefaultDiscount receive.
    const double rounded = QString::number(discount->asDouble(), 'f', 1).toDouble();
    setDefaultDiscount(rounded);
    const int at = ls->recNo();
    for (int row = 0; row < ls->recordCount(); ++row) {
        ls->moveTo(row);
        if (Field *nzk = ls->fieldByName(u"NZK"); nzk && nzk->asDouble() != rounded && ls->edit()) {
            nzk->setValue(rounded);
            ls->post();
        }
    }
    ls->moveTo(at);
}

bool PurchaseReceipt::saveReceipt()
{
    const Field *paid = headerField(u"XFJE");
    // With a cash amount, a settlement method or account left at 0, the value a new header starts
    // with, blocks the save; a header without those fields is not checked.
    if (paid && paid->asDouble() != 0) {
        if (headerField(u"SFKFSID") && headerField(u"SFKFSID")->asInteger() == 0) {
            tell(this, QStringLiteral("结算方式不能为空！"));
            return false;
        }
        if (headerField(u"ZHID") && headerField(u"ZHID")->asInteger() == 0) {
            tell(this, QStringLiteral("付款账户不能为空！"));
            return false;
        }
    }
    return save();
}

void openPurchaseReceipt(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    // The header and line dataset names, the header query builder and a factory for the editor are
    // handed to the shared opener.
    openDocumentEditor(session, request, parent, QStringLiteral("Cgshzb"), QStringLiteral("Cgsh"),
                       &PurchaseReceipt::headerQuery,
                       [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new PurchaseReceipt(s, p); });
}

} // namespace qv::client
