/*
 * Edits purchase returns, the header table CGTHZB with lines in CGTH, posting under the "CT" key.
 * declare() fills the settings, wraps the base editor's hooks and adds an action for each refer
 * choice of TfrmPurOut. The return type decides whether the settlement controls are enabled:
 * applyReturnType() runs after load, on each header state change, on each modify change and when
 * the type changes. The supplier is picked through a help picker that writes ID, code and name.
 */
#include "client/documents/PurchaseReturn.h"

#include "ui_PurchaseReturn.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/ReferActions.h"
#include "client/masterdata/HelpPicker.h"

#include <QMenu>
#include <QMessageBox>

namespace qv::client {

using purchasing::setIfPresent;

PurchaseReturn::PurchaseReturn(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmPurOut"), parent), m_ui(std::make_unique<Ui::PurchaseReturnHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    setHeaderPanel(panel);
    declare();
}

PurchaseReturn::~PurchaseReturn() = default;

const QStringList &PurchaseReturn::returnTypes()
{
    // A type's index plus one is the THLX code stored in the header; the second type, "退款转入预付款",
    // is the one without cash settlement.
    static const QStringList types{QStringLiteral("供应商退现款"), QStringLiteral("退款转入预付款")};
    return types;
}

QString PurchaseReturn::headerQuery(const QString &condition)
{
    // The switch turns THLX into its name as aTHLX; the joins add supplier, warehouse, settlement
    // method and account names.
    return QStringLiteral(
               "select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as aTHLX, K.BH as aGYSBH, "
               "K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
               "from ((((CGTHZB Z left join GYS K on Z.GYSID = K.ID) left join CK C on Z.CKID = C.ID) "
               "left join SFKFS S on Z.SFKFSID = S.ID) left join ZH H on Z.ZHID = H.ID) ")
           + condition + QStringLiteral(" order by Z.DJBH");
}

QString PurchaseReturn::lineQuery(qint64 headerId)
{
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG, H.HPHSFSID "
                          "from CGTH M left join HP H on M.HPID=H.ID where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void PurchaseReturn::declare()
{
    // Configured as a document of its own tables with the "CT" prefix and
    // posting, so a return is numbered and takes its goods out of stock.
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("CGTHZB");
    s.lineTable = QStringLiteral("CGTH");
    // A return undoes a receipt: it takes the receipt's rights.
    s.objectName = QStringLiteral("mnuCgsh");
    s.linkFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID");
    s.headerMustFields = QStringLiteral("DJBH; RQ; AGYSBH; CKID; ATHLX");
    s.lineMustFields = QStringLiteral("ABH");
    s.headerLookupFields = QStringLiteral("AGYSBH");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("采购退货单");
    s.postingKey = QStringLiteral("CT");
    // A return takes goods out of stock, so the editor is asked to warn about negative stock.
    s.warnsNegativeStock = true;
    s.gridColumns = QStringList{"aBH", "aPM", "aDW", "SL", "DJ", "NSL", "cJE"};
    s.lineQuery = &PurchaseReturn::lineQuery;

    auto baseNewHeader = hooks().zbOnNewRecord;
    hooks().zbOnNewRecord = [this, baseNewHeader](DataSet &header) {
        baseNewHeader(header);
        setIfPresent(header, u"THLX", 1);
        setIfPresent(header, u"aTHLX", returnTypes().first());
        // A new return starts on the lowest settlement method ID; if the query fails it gets 0.
        const auto first = session().data().queryValue(QStringLiteral("select min(ID) from SFKFS"));
        setIfPresent(header, u"SFKFSID", first.ok() ? first.value.toInt() : 0);
        setIfPresent(header, u"ZHID", 0);
        setIfPresent(header, u"YWY", QString());
    };
    auto baseHeaderChange = hooks().zbDataChange;
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
    auto baseState = hooks().zbStateChange;
    // Both the state hook and the modify hook re-run applyReturnType, so the controls follow edit
    // and view changes.
    hooks().zbStateChange = [this, baseState](DataSet &ds, DataSetState state) {
        baseState(ds, state);
        applyReturnType();
    };
    auto baseModify = hooks().setModify;
    hooks().setModify = [this, baseModify](bool on) {
        baseModify(on);
        applyReturnType();
    };
    m_ui->edtGYSBH->setPicker([this](DbButtonEdit &) -> std::optional<QString> {
        if (!pickSupplier())
            return std::nullopt;
        // After a successful pick the edit box shows the code just written to aGYSBH.
        return headerField(u"aGYSBH") ? headerField(u"aGYSBH")->asString() : QString();
    });
    m_ui->cmbTHLX->setItems(returnTypes());
    connect(m_ui->edtPH, &QLineEdit::editingFinished, this, [this] {
        // When the settlement controls are disabled, leaving the PH box moves focus straight to
        // the grid.
        if (!m_ui->cmbSFKFS->isEnabled() && m_ui->edtPH->hasFocus())
            grid()->setFocus();
    });

    // "引用收货单(&Z)": lines copied from a receipt of the return's supplier.
    for (const ReferChoice &choice : referChoices(u"TfrmPurOut")) {
        // Each action is enabled in every window mode but View; it is also checked against
        // view-only and a missing header or lines before running.
        actions().add({{choice.name, choice.caption, choice.shortcut, Right::None,
                        [](const ActionState &, const ObjectRights &, WindowMode mode) { return mode != WindowMode::View; },
                        [this, choice] {
                            if (!header() || !lines() || isViewOnly())
                                return;
                            // A failed refer puts focus back on the supplier code, where a
                            // supplier must be chosen first.
                            if (!runReferChoice(session(), choice, *header(), *lines(), this))
                                m_ui->edtGYSBH->setFocus();
                        }}});
        if (QAction *action = actions().action(choice.name))
            otherMenu()->addAction(action);
    }
}

bool PurchaseReturn::pickSupplier()
{
    if (!header())
        return false;
    HelpPicker picker(session(), supplierHelp(), this);
    picker.setResultMode(true);
    // The picker starts from the code already typed in the supplier box.
    picker.setSearchText(0, m_ui->edtGYSBH->text().trimmed());
    if (!picker.load() || picker.exec() != QDialog::Accepted || !picker.isChosen())
        return false;
    // The pick is dropped if the header cannot enter edit, so nothing is half written.
    if (!header()->isEditing() && !header()->edit())
        return false;
    setIfPresent(*header(), u"GYSID", picker.chosenId().toLongLong());
    setIfPresent(*header(), u"aGYSBH", picker.chosenCode());
    setIfPresent(*header(), u"aGYSMC", picker.chosenName());
    return true;
}

LoadResult PurchaseReturn::load()
{
    TData &data = session().data();
    m_employees = purchasing::fillEmployees(session(), m_ui->cmbYWY,
                                            QStringLiteral("select XM, ID, BMID from YG where YWYBZ order by BH"));
    if (DataSet *ck = data.ck(); ck && (ck->isActive() ? ck->refresh() : ck->open()))
        m_ui->cmbCK->setLookupDataSet(ck, QStringLiteral("ID"), QStringLiteral("MC"));
    if (DataSet *methods = data.dataSet(u"Sfkfs"); methods && (methods->isActive() || methods->open()))
        m_ui->cmbSFKFS->setLookupDataSet(methods, QStringLiteral("ID"), QStringLiteral("MC"));
    if (DataSet *accounts = data.zh(); accounts && (accounts->isActive() || accounts->open()))
        m_ui->cmbZH->setLookupDataSet(accounts, QStringLiteral("ID"), QStringLiteral("MC"));
    const LoadResult opened = DocumentEditor::load();
    if (opened.ok) {
        purchasing::applyColumns(*grid(), {{"aBH", "货品编号", 90}, {"aPM", "品名", 160}, {"aDW", "单位", 50},
                                           {"SL", "数量", 70}, {"DJ", "单价", 70}, {"NSL", "税率", 50},
                                           {"cJE", "金额", 90}});
        for (const char *field : {"aPM", "aDW", "cJE"})
            grid()->setColumnReadOnly(QString::fromLatin1(field), true);
        // Run once after the load so the settlement controls match the loaded header's return
        // type.
        applyReturnType();
    }
    return opened;
}

void PurchaseReturn::headerDataChange(DataSet &header, Field *field)
{
    if (!field)
        return;
    const QString name = field->name().toUpper();
    if (name == u"ATHLX") {
        const int index = int(returnTypes().indexOf(field->asString()));
        // THLX is written only while editing and only for a known name, but the controls are
        // re-applied in every case.
        if (index >= 0 && header.isEditing())
            setIfPresent(header, u"THLX", index + 1);
        applyReturnType();
    } else if (name == u"CKID" && header.isEditing()) {
        if (DataSet *ck = session().data().ck())
            setIfPresent(header, u"aCKMC", ck->lookup(QStringLiteral("ID"), {field->value()}, QStringLiteral("MC")));
    } else if (name == u"YWY" && header.isEditing()) {
        // An unknown name gives the ID of a default-constructed Employee.
        setIfPresent(header, u"YGID", m_employees.value(field->asString()).id);
    }
}

void PurchaseReturn::applyReturnType()
{
    const Field *type = headerField(u"aTHLX");
    // Cash is assumed when the type field is absent; only "退款转入预付款" turns it off.
    const bool cash = !type || type->asString() != returnTypes().at(1);
    // The fields first: showing a new value re-applies a control's own state.
    if (!cash && header() && header()->isEditing()) {
        setIfPresent(*header(), u"SFKFSID", 0);
        setIfPresent(*header(), u"ZHID", 0);
    }
    const bool editable = !isViewOnly();
    // The PH box, settlement method and account are enabled only for a cash return in an editable
    // window.
    for (QWidget *w : std::initializer_list<QWidget *>{m_ui->edtPH, m_ui->cmbSFKFS, m_ui->cmbZH})
        w->setEnabled(cash && editable);
}

void openPurchaseReturn(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    openDocumentEditor(session, request, parent, QStringLiteral("Cgthzb"), QStringLiteral("Cgth"),
                           &PurchaseReturn::headerQuery,
                           [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new PurchaseReturn(s, p); });
}

} // namespace qv::client
