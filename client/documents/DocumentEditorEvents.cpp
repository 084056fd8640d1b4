// The document editor's dataset events and the base entries of its hook
// table: what the header and line datasets do while a document is edited.
#include "client/documents/DocumentEditor.h"

#include "client/core/data/Numbering.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"

namespace qv::client {

// Turns each null value in a writable numeric data field into 0. Fields of another kind,
// non-numeric fields and read-only fields are left as they are. It always returns true, so as the
// lines' beforePost hook it never stops a post. baseZbBeforePost calls it too, so the header is
// cleaned before its required fields are checked.
bool DocumentEditor::cleanNumbers(DataSet &ds)
{
    // Null numbers are stored as 0 (auto-increment keys excepted).
    for (Field *f : ds.fields()) {
        if (f->kind() != FieldKind::Data || !isNumeric(f->type()) || f->isReadOnly())
            continue;
        if (f->isNull())
            f->setValue(0);
    }
    return true;
}

void DocumentEditor::snapshotLine()
{
    // Cleared first, so a snapshot never mixes values from the line before. With no line dataset
    // the list stays empty.
    m_oldValues.clear();
    if (!m_lines)
        return;
    // One value per field, in field order. A null numeric is recorded as 0, so the snapshot
    // compares cleanly with what cleanNumbers will post.
    for (Field *f : m_lines->fields())
        m_oldValues << (f->isNull() && isNumeric(f->type()) ? QVariant(0) : f->value());
}

// Fills every entry of m_hooks with its default behaviour. bindDataSetEvents forwards the dataset
// events through these entries, so an entry replaced after this call is the one that runs. Entries
// that are empty lambdas (zbDataChange, totalField, setPrintParam and the like) do nothing by
// default.
void DocumentEditor::installBaseHooks()
{
    DocumentHooks &h = m_hooks;
    // With nothing to save the form closes at once. Otherwise the save question decides, and only
    // Cancel keeps the form open. saveQuery also answers Cancel when a chosen save fails.
    h.formCloseQuery = [this] {
        if (!m_canSave)
            return true;
        const int answer = m_hooks.saveQuery();
        return answer != QMessageBox::Cancel;
    };
    // Both datasets report here, so starting to edit or insert either the header or a line marks
    // the document as having changes. Other states leave m_canSave untouched.
    h.zbStateChange = [this](DataSet &, DataSetState state) {
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            setCanSave(true);
    };
    // Save and Cancel follow the flag. Print depends only on rights. Preview is offered only with
    // nothing pending and a header record present.
    h.setCanSave = [this](bool on) {
        m_canSave = on;
        setEnabledState(QStringLiteral("aSave"), on);
        setEnabledState(QStringLiteral("aCancel"), on);
        setEnabledState(QStringLiteral("aPrint"), rights().superUser || rights().mayPrint);
        setEnabledState(QStringLiteral("aPreview"), !on && m_header && !m_header->isEmpty());
        // Reads aSave's state as just set above, so aRefer must be set after aSave.
        setEnabledState(QStringLiteral("aRefer"), enabledState(QStringLiteral("aSave"))
                                                      || enabledState(QStringLiteral("aAudit")));
        refreshActions();
    };
    h.zbDataChange = [](DataSet &, Field *) {};
    // By default a change of the line's item code looks the item up (baseMxDataChange).
    h.mxDataChange = [this](DataSet &ds, Field *f) { baseMxDataChange(ds, f); };
    h.mxDataChangeExtend = [](DataSet &, Field *) {};
    h.zbOnNewRecord = [this](DataSet &ds) { baseZbOnNewRecord(ds); };
    h.zbBeforeEdit = [](DataSet &) { return true; };
    h.zbBeforePost = [this](DataSet &ds) { return baseZbBeforePost(ds); };
    h.zbAfterPost = [](DataSet &) {};
    // Asks about saving before the header leaves its record, and Cancel refuses the scroll. No
    // question is asked with nothing pending, during save (m_saving), before loading, or while
    // closing, so the editor's own scrolls pass silently.
    h.zbBeforeScroll = [this](DataSet &) {
        if (!m_canSave || m_saving || !m_loaded || m_closing)
            return true;
        const int answer = m_hooks.saveQuery();
        return answer != QMessageBox::Cancel;
    };
    // Reloads the lines and the audit button for the header now shown. While the header is
    // inserting, newDocument loads the lines itself, so the scroll does not.
    h.zbAfterScroll = [this](DataSet &) {
        if (!m_loaded || m_header->state() == DataSetState::Insert)
            return;
        m_hooks.iniRecord();
        m_hooks.setAuditButton();
    };
    // Header values are copied into the lines just before the store writes them.
    h.mxBeforeApplyUpdates = [this] { copyLinkFields(); };
    h.mxBeforeInsert = [this](DataSet &) {
        // m_lineEntry is true only once an insert or edit of a line has begun (mxAfterInsert,
        // mxBeforeEdit).
        m_lineEntry = false;
        return true;
    };
    h.mxOnNewRecord = [this](DataSet &ds) { baseMxOnNewRecord(ds); };
    h.mxAfterInsert = [this](DataSet &) {
        snapshotLine();
        m_lineEntry = true;
    };
    h.mxBeforeEdit = [this](DataSet &) {
        snapshotLine();
        m_lineEntry = true;
        return true;
    };
    h.mxBeforePost = [this](DataSet &ds) { return cleanNumbers(ds); };
    h.mxAfterPost = [this](DataSet &) { setCanSave(true); };
    h.mxAfterEdit = [](DataSet &) {};
    // The snapshot holds the values of the line about to be removed.
    h.mxBeforeDelete = [this](DataSet &) {
        snapshotLine();
        return true;
    };
    // A deletion marks the document changed only once it is loaded, so deletions during loading
    // leave m_canSave alone.
    h.mxAfterDelete = [this](DataSet &) {
        m_hooks.totalField(u'D');
        if (m_loaded)
            setCanSave(true);
    };
    // Only a cancelled insert removes a row, so only it passes 'D'. A cancelled edit gets just the
    // 'C' call after the cancel.
    h.mxBeforeCancel = [this](DataSet &ds) {
        if (ds.state() == DataSetState::Insert)
            m_hooks.totalField(u'D');
        return true;
    };
    h.mxAfterCancel = [this](DataSet &) {
        m_hooks.totalField(u'C');
        setCanSave(true);
    };
    h.setReportBuildParam = [] {};
    h.billFieldOnText = [this](Field &f, const QString &text) { return fieldOnText(f, text); };
    h.iniRecord = [this] { return baseIniRecord(); };
    // Yes saves, and a failed save is reported as Cancel so callers stop. No drops the changes
    // without a second question. Cancel is returned unchanged.
    h.saveQuery = [this] {
        const int answer = ask(this, QStringLiteral("单据保存"), QStringLiteral("保存单据吗?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Yes && !save())
            return int(QMessageBox::Cancel);
        if (answer == QMessageBox::No)
            cancelChanges(false);
        return answer;
    };
    h.setButton = [this] { baseSetButton(); };
    h.setAuditButton = [this] { baseSetAuditButton(); };
    // The grid stays read-only in a view-only editor even when modifying is switched on.
    h.setModify = [this](bool on) {
        setHeaderEditable(on);
        m_grid->setReadOnly(!on || isViewOnly());
    };
    h.totalField = [](QChar) {};
    h.formKeyDown = [](QKeyEvent *) { return false; };
    h.setPrintParam = [] {};
    h.dbGrid1EditButtonClick = [this](const QString &field) { gridEditButton(field); };
}

void DocumentEditor::bindDataSetEvents()
{
    // Through the hook table, so a document's replacement is what runs; the
    // layers leave with the editor and the shared datasets keep their own.
    DataSetHooks header;
    // The lines' state changes go to the same zbStateChange, so editing a line also enables
    // saving.
    header.stateChange = [this](DataSet &ds, DataSetState s) { m_hooks.zbStateChange(ds, s); };
    header.dataChange = [this](DataSet &ds, Field *f) { m_hooks.zbDataChange(ds, f); };
    header.newRecord = [this](DataSet &ds) { m_hooks.zbOnNewRecord(ds); };
    header.beforeEdit = [this](DataSet &ds) { return m_hooks.zbBeforeEdit(ds); };
    header.beforePost = [this](DataSet &ds) { return m_hooks.zbBeforePost(ds); };
    header.afterPost = [this](DataSet &ds) { m_hooks.zbAfterPost(ds); };
    header.beforeScroll = [this](DataSet &ds) { return m_hooks.zbBeforeScroll(ds); };
    header.afterScroll = [this](DataSet &ds) { m_hooks.zbAfterScroll(ds); };
    // A refused row stays pending: the editor says which part of the
    // document failed and keeps every change for the next save.
    const auto keepPending = [](DataSet &, ReconcileError &) { return ReconcileAction::Skip; };
    header.reconcileError = keepPending;
    hookDataSet(*m_header, header);

    DataSetHooks lines;
    lines.stateChange = [this](DataSet &ds, DataSetState s) { m_hooks.zbStateChange(ds, s); };
    // The lines' events go to the mx entries. Only the lines have insert, delete, cancel and
    // setText events bound.
    lines.dataChange = [this](DataSet &ds, Field *f) { m_hooks.mxDataChange(ds, f); };
    lines.beforeInsert = [this](DataSet &ds) { return m_hooks.mxBeforeInsert(ds); };
    lines.newRecord = [this](DataSet &ds) { m_hooks.mxOnNewRecord(ds); };
    lines.afterInsert = [this](DataSet &ds) { m_hooks.mxAfterInsert(ds); };
    lines.beforeEdit = [this](DataSet &ds) { return m_hooks.mxBeforeEdit(ds); };
    lines.beforePost = [this](DataSet &ds) { return m_hooks.mxBeforePost(ds); };
    lines.afterPost = [this](DataSet &ds) { m_hooks.mxAfterPost(ds); };
    lines.afterEdit = [this](DataSet &ds) { m_hooks.mxAfterEdit(ds); };
    lines.beforeDelete = [this](DataSet &ds) { return m_hooks.mxBeforeDelete(ds); };
    lines.afterDelete = [this](DataSet &ds) { m_hooks.mxAfterDelete(ds); };
    lines.beforeCancel = [this](DataSet &ds) { return m_hooks.mxBeforeCancel(ds); };
    lines.afterCancel = [this](DataSet &ds) { m_hooks.mxAfterCancel(ds); };
    lines.setText = [this](Field &f, const QString &text) { return m_hooks.billFieldOnText(f, text); };
    lines.reconcileError = keepPending;
    hookDataSet(*m_lines, lines);
}

// Goes through the hook, so a document's replacement of setCanSave is what runs.
void DocumentEditor::setCanSave(bool on)
{
    m_hooks.setCanSave(on);
}

// Every writable numeric data field starts at 0. The date is the server's when it can be read,
// otherwise the local date; both are ISO strings, and RQ gets the start of that day.
void DocumentEditor::baseZbOnNewRecord(DataSet &ds)
{
    for (Field *f : ds.fields())
        if (f->kind() == FieldKind::Data && isNumeric(f->type()) && !f->isReadOnly())
            f->setValue(0);
    const auto today = m_data.serverDate();
    const QString date = today.ok() ? today.value : QDate::currentDate().toString(Qt::ISODate);
    if (Field *rq = ds.fieldByName(u"RQ"))
        rq->setValue(QDate::fromString(date, Qt::ISODate).startOfDay());
    // When the company draws numbers on first save, the placeholder "新单" is stored, and save()
    // recognises it to have the store draw the number. Otherwise the number is drawn now and the
    // ID is derived from it. A failed draw is shown and leaves the number unset.
    if (Field *number = ds.fieldByName(u"DJBH")) {
        if (m_session.rights().company.numberOnFirstSave) {
            number->setValue(QStringLiteral("新单"));
        } else {
            const QString prefix = numberPrefix();
            const auto billNo = getBillNo(m_data, prefix, date, prefix);
            if (billNo.ok()) {
                number->setValue(billNo.value);
                const auto id = billNoToId(billNo.value);
                if (Field *idField = ds.fieldByName(u"ID"); idField && id.ok())
                    idField->setValue(id.value);
            } else {
                tell(this, billNo.error);
            }
        }
    }
    if (Field *f = ds.fieldByName(u"CZY"))
        f->setValue(m_session.rights().userName);
    if (Field *f = ds.fieldByName(u"CKID"))
        f->setValue(m_session.rights().defaultWarehouse);
    // The discount last taken from a header (see baseMxOnNewRecord) carries over into the new
    // document.
    if (Field *f = ds.fieldByName(u"NZK"))
        f->setValue(m_discount);
}

} // namespace qv::client
