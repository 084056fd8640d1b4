/*
 * Implements the edit dialog over the dataset it shares with the register's list. load opens that
 * dataset if needed, binds the field form and installs dataset hooks, and in 'A' or 'I' mode it
 * starts a new row. The hooks send new-record defaults, the required-field check, field changes
 * and server refusals back into this class and its virtual operations. save runs in this order:
 * form acceptance, the register's beforeSave, the duplicate query, then post and applyUpdates, and
 * it records ID, BH and MC. move posts and asks about unapplied changes before it steps. done
 * discards the edit and any pending updates on every result except Accepted.
 */
#include "client/masterdata/RegisterEditor.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/ReconcileDialog.h"
#include "client/masterdata/MasterData.h"

#include <QBoxLayout>
#include <QScopeGuard>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace qv::client {

RegisterEditor::RegisterEditor(const QString &kind, ClientSession &session, DataSet &dataSet, QWidget *parent)
    : FormWindow(kind, parent)
    , m_session(session)
    , m_dataSet(dataSet)
    , m_tabs(new QTabWidget(this))
{
    // buildButtons casts layout() to QVBoxLayout to add the button row under the tabs, so this
    // layout must exist before it is called.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    buildButtons();
}

RegisterEditor::~RegisterEditor() = default;

void RegisterEditor::buildButtons()
{
    auto *row = new QHBoxLayout;
    // The object names matter: load and updateMoveButtons find btnInsert_New, btnPrior and btnNext
    // through button(), and they dereference the result.
    const struct {
        const char *name;
        const char *caption;
        std::function<void()> run;
    } buttons[] = {
        {"btnPrior", "前一(&B)", [this] { move(-1); }},
        {"btnNext", "后一(&N)", [this] { move(1); }},
        {"btnInsert_New", "新增(&A)", [this] { save(true); }},
        {"btnOk_New", "确定(&Q)", [this] { save(false); }},
        {"btnCancel_New", "取消(&C)", [this] { cancelEdit(); }},
    };
    row->addStretch();
    for (const auto &spec : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(spec.caption), this);
        button->setObjectName(QString::fromLatin1(spec.name));
        // With autoDefault off, no button becomes the dialog's default, so Enter in a field does
        // not press one.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, spec.run);
        row->addWidget(button);
        m_buttons << button;
    }
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void RegisterEditor::setFields(const QList<FieldSpec> &fields, const QString &firstPage)
{
    // Must run before load, which binds m_form to the dataset; a second call replaces the earlier
    // form.
    m_form = std::make_unique<FieldForm>(m_tabs, firstPage, fields);
}

QWidget *RegisterEditor::control(const QString &field) const
{
    return m_form ? m_form->control(field) : nullptr;
}

QPushButton *RegisterEditor::button(const QString &objectName) const
{
    // Linear search by object name; an unknown name gives nullptr.
    for (QPushButton *b : m_buttons) {
        if (b->objectName() == objectName)
            return b;
    }
    return nullptr;
}

LoadResult RegisterEditor::load()
{
    if (!m_dataSet.isActive() && !m_dataSet.open())
        return LoadResult::failure(m_dataSet.lastError().message);
    // Any mode other than 'M' counts as adding: 'I' calls insert and any other mode calls append,
    // so 'A' appends.
    const bool adding = m_editMode != u'M';
    setWindowTitle(!m_captionText.isEmpty() ? m_captionText
                                            : (adding ? QStringLiteral("基础资料增加") : QStringLiteral("基础资料修改")));
    button(QStringLiteral("btnInsert_New"))->setVisible(adding);
    if (m_form)
        m_form->bind(&m_dataSet);
    // The hooks are installed before insert or append, so the newRecord hook fills the defaults of
    // the row started just below.
    hookDataSet(m_dataSet, hooks());
    if (adding) {
        const bool started = m_editMode == u'I' ? m_dataSet.insert() : m_dataSet.append();
        if (!started)
            return LoadResult::failure(m_dataSet.lastError().message);
    }
    m_tabs->setCurrentIndex(0);
    updateMoveButtons();
    if (QWidget *first = m_form ? m_form->firstControl() : nullptr; first && first->isEnabled())
        first->setFocus();
    // Set after the first control's focus, so a register with a RzDBEdit_Name control always opens
    // on it.
    if (QWidget *name = findChild<QWidget *>(QStringLiteral("RzDBEdit_Name")))
        name->setFocus();
    return LoadResult::success();
}

DataSetHooks RegisterEditor::hooks()
{
    DataSetHooks h;
    h.newRecord = [this](DataSet &ds) { newRecordDefaults(ds); };
    h.beforePost = [this](DataSet &ds) { return checkBeforePost(ds); };
    h.dataChange = [this](DataSet &ds, Field *field) {
        // A change reported without a field is ignored.
        if (field)
            onFieldChanged(ds, *field);
    };
    // A row the server refuses (another clerk changed or deleted it) goes to
    // the reconcile dialog, over this dialog.
    h.reconcileError = [this](DataSet &ds, ReconcileError &error) { return ReconcileDialog::ask(ds, error, this); };
    return h;
}

void RegisterEditor::newRecordDefaults(DataSet &ds)
{
    // ID and BH are set only when an id table is configured and the dataset has an ID field. A
    // nextNumber result of 0 or less leaves both unset, and BH is derived from the same number.
    if (!m_idTable.isEmpty() && ds.fieldByName(u"ID")) {
        const qint64 id = nextNumber(m_session, m_idTable);
        if (id > 0) {
            setFieldValue(ds, QStringLiteral("ID"), id);
            setFieldValue(ds, QStringLiteral("BH"), codeOfNumber(id));
        }
    }
    if (ds.fieldByName(u"RQ")) {
        if (const auto today = m_session.data().serverDate())
            setFieldValue(ds, QStringLiteral("RQ"), QDate::fromString(today.value, Qt::ISODate));
    }
    // onNewRecord runs last, so a register can override ID, BH, RQ or this ZT=false default.
    setFieldValue(ds, QStringLiteral("ZT"), false);
    onNewRecord(ds);
}

// Runs as the beforePost hook, and false stops the post. The abort message "required" is what
// postAndApply recognises, so it does not show a second error box.
bool RegisterEditor::checkBeforePost(DataSet &ds)
{
    // Empty numbers are stored as 0, as every register has always saved them.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field *f = ds.field(i);
        if (f->isWrittenBack() && isNumeric(f->type()) && f->isNull())
            f->setValue(0);
    }
    if (!m_form)
        return true;
    // Fields are checked in form order and only the first missing required one is reported. Its
    // page is selected and its control focused.
    for (const FieldSpec &spec : m_form->fields()) {
        if (!m_required.contains(spec.field))
            continue;
        if (firstMissingField(ds, FieldNames{spec.field}).isEmpty())
            continue;
        QMessageBox::warning(this, QStringLiteral("录入错误"),
                             QStringLiteral("'%1'未录入, 请继续录入!").arg(m_form->label(spec.field)));
        if (QWidget *c = m_form->control(spec.field)) {
            for (int page = 0; page < m_tabs->count(); ++page) {
                if (m_tabs->widget(page)->isAncestorOf(c))
                    m_tabs->setCurrentIndex(page);
            }
            c->setFocus();
        }
        ds.setAbortMessage(QStringLiteral("required"));
        return false;
    }
    return true;
}

// Returns true when the save must stop. The rule reads "label|query": for "编号|select ..." the
// query after the first bar is run, and a hit shows "编号不能重复，请重新输入！". A rule without a bar, or no
// rule at all, means no check.
bool RegisterEditor::checkDuplicate()
{
    if (!m_duplicateRule)
        return false;
    const QString rule = m_duplicateRule(m_dataSet);
    const qsizetype bar = rule.indexOf(u'|');
    if (bar < 0)
        return false;
    const DataResult<bool> found = m_session.data().queryExists(rule.mid(bar + 1));
    if (!found) {
        showError(this, found.error);
        return true; // unchecked is not free: the save waits
    }
    if (found.value)
        QMessageBox::information(this, QStringLiteral("提示"), rule.left(bar) + QStringLiteral("不能重复，请重新输入！"));
    return found.value;
}

bool RegisterEditor::postAndApply()
{
    if (m_form)
        m_form->acceptAll();
    // If post fails with "required", checkBeforePost has already warned, so only other non-empty
    // messages are shown here.
    if (m_dataSet.isEditing() && !m_dataSet.post()) {
        const QString why = m_dataSet.lastError().message;
        if (why != QStringLiteral("required") && !why.isEmpty())
            showError(this, why);
        return false;
    }
    // A positive result from applyUpdates(0) counts as failure, and the row stays pending in the
    // dataset.
    if (m_dataSet.changeCount() > 0 && m_dataSet.applyUpdates(0) > 0)
        return false;
    return true;
}

bool RegisterEditor::save(bool andNew)
{
    if (m_saving)
        return false;
    m_saving = true;
    // The guard clears m_saving on every return path. A save started again from a key press while
    // one runs returns false at once.
    const auto done = qScopeGuard([this] { m_saving = false; });
    m_tabs->setCurrentIndex(0);
    if (m_form)
        m_form->acceptAll();
    if (!beforeSave(andNew))
        return false;
    if (m_dataSet.isEditing() && checkDuplicate())
        return false;
    if (!postAndApply())
        return false;
    // ID is read before afterApply, while BH and MC are read after it, so savedCode and savedName
    // report whatever afterApply leaves in the dataset.
    m_savedId = fieldText(m_dataSet, QStringLiteral("ID"));
    afterApply();
    m_savedCode = fieldText(m_dataSet, QStringLiteral("BH"));
    m_savedName = fieldText(m_dataSet, QStringLiteral("MC"));
    m_saved = true;
    // Save-and-new keeps the dialog open on a fresh row. Otherwise accept closes it with Accepted,
    // so done keeps the applied data.
    if (andNew) {
        startNewRecord();
        return true;
    }
    accept();
    return true;
}

void RegisterEditor::startNewRecord()
{
    // 'A' and 'M' append the next row and 'I' inserts it; the result of the call is not checked.
    if (m_editMode == u'A' || m_editMode == u'M')
        m_dataSet.append();
    else
        m_dataSet.insert();
    if (QWidget *first = m_form ? m_form->firstControl() : nullptr)
        first->setFocus();
}

void RegisterEditor::cancelEdit()
{
    reject();
}

void RegisterEditor::done(int result)
{
    // Cancel, Esc and any other non-Accepted result discard the row being edited and every
    // unapplied change in the shared dataset.
    if (result != QDialog::Accepted) {
        if (m_dataSet.isEditing())
            m_dataSet.cancel();
        if (m_dataSet.changeCount() > 0)
            m_dataSet.cancelUpdates();
    }
    FormWindow::done(result);
}

bool RegisterEditor::move(int step)
{
    if (m_form)
        m_form->acceptAll();
    if (m_dataSet.isEditing() && !m_dataSet.post())
        return false;
    // With pending changes the user chooses: Yes applies them (a failed apply stays on the
    // record), No discards them, Cancel does not move.
    if (m_dataSet.changeCount() > 0) {
        const auto answer = QMessageBox::question(this, QStringLiteral("资料保存"),
                                                  QStringLiteral("是否保存对当前资料的修改?"),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel)
            return false;
        if (answer == QMessageBox::Yes) {
            if (m_dataSet.applyUpdates(0) > 0)
                return false;
            afterApply();
        } else {
            m_dataSet.cancelUpdates();
        }
    }
    const bool moved = step < 0 ? m_dataSet.prior() : m_dataSet.next();
    updateMoveButtons();
    return moved;
}

void RegisterEditor::updateMoveButtons()
{
    const int row = m_dataSet.recNo();
    // Next is disabled only once every row is fetched and the cursor is on the last one. With 10
    // rows fetched and recNo 9 it is off; while more rows may come it stays on.
    button(QStringLiteral("btnPrior"))->setEnabled(row > 0);
    button(QStringLiteral("btnNext"))
        ->setEnabled(!(m_dataSet.isAllFetched() && row >= m_dataSet.recordCount() - 1));
}

} // namespace qv::client
