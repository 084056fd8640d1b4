// The document editor's audit levels and its one place of enabling: audit and
// un-audit through the store (posting at the final level in the same
// transaction), SetButton, SetAuditButton and the line actions rule.
#include "client/documents/DocumentEditor.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"

#include <QLabel>

namespace qv::client {

namespace {

// Turns an audit level into its caption numeral: n from 1 to 9 picks the n-th character of the
// string below, so numeral(3) gives the third one, and any other value, such as 12 or 0, falls
// back to decimal digits ("12", "0").
QString numeral(int n)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    return n >= 1 && n <= 9 ? QString(digits.at(n - 1)) : QString::number(n);
}

// Keeps the header row showing what the store wrote, without a pending change.
void showStoredFlag(DataSet &header, int flag)
{
    // Writes nothing when the header has no uFlag field or already holds the stored flag; if
    // edit() fails, the row is left as it was.
    Field *f = header.fieldByName(u"uFlag");
    if (!f || f->asInteger() == flag)
        return;
    if (header.edit()) {
        f->setValue(flag);
        header.post();
        // Merging the change log after the post keeps this local write from being sent back as an
        // edit by a later save.
        header.mergeChangeLog();
    }
}

} // namespace

// Reads the label auditButtons last set, so it reflects the most recent SetAuditButton run.
QString DocumentEditor::statusText() const
{
    return m_status->text();
}

QString DocumentEditor::auditCaption()
{
    return actions().action(u"aAudit")->text();
}

// A flag equal to or above the level count means the final level is already reached. On success
// the store's result value is the new flag.
bool DocumentEditor::audit(bool askFirst)
{
    if (!m_header || m_header->isEmpty())
        return false;
    const int levels = auditLevels();
    if (auditFlag() >= levels) {
        tell(this, QStringLiteral("本单据已经审核"));
        return false;
    }
    if (askFirst && !askYesNo(this, QStringLiteral("审核单据"), QStringLiteral("确定要审核此单据吗?")))
        return false;
    const auto audited = m_store->audit(*m_header, *m_lines, levels, m_session.rights().userName);
    if (!audited.ok()) {
        tell(this, QStringLiteral("主表保存出错！") + (audited.error.isEmpty() ? QString() : u'\n' + audited.error),
             QStringLiteral("提示"), QMessageBox::Warning);
        return false;
    }
    showStoredFlag(*m_header, audited.value);
    m_hooks.setButton();
    // Clearing canSave before setAuditButton matters: auditButtons holds New, Del and Audit off
    // while m_canSave is true.
    setCanSave(false);
    m_hooks.setAuditButton();
    return true;
}

// Unlike audit(), this always asks for confirmation. A flag of zero or below means there is no
// level to undo.
bool DocumentEditor::unaudit()
{
    if (!m_header || m_header->isEmpty())
        return false;
    if (auditFlag() <= 0) {
        tell(this, QStringLiteral("本单据已经反审！"));
        return false;
    }
    if (!askYesNo(this, QStringLiteral("反审单据"), QStringLiteral("确定要反审此单据吗?")))
        return false;
    const auto undone = m_store->unaudit(*m_header, *m_lines, auditLevels());
    if (!undone.ok()) {
        tell(this, QStringLiteral("主表保存出错！") + (undone.error.isEmpty() ? QString() : u'\n' + undone.error),
             QStringLiteral("提示"), QMessageBox::Warning);
        return false;
    }
    showStoredFlag(*m_header, undone.value);
    m_hooks.setButton();
    setCanSave(false);
    m_hooks.setAuditButton();
    return true;
}

void DocumentEditor::baseSetButton()
{
    const ObjectRights &r = rights();
    // An enabled Save is taken to mean an edit is in progress, which holds off printing, new,
    // delete, modify, audit and browsing.
    const bool saving = enabledState(QStringLiteral("aSave"));
    const bool empty = !m_header || m_header->isEmpty();
    const int n = auditFlag();
    setEnabledState(QStringLiteral("aPrint"), !saving && (r.superUser || r.mayPrint));
    setEnabledState(QStringLiteral("aPreview"), !saving);
    setEnabledState(QStringLiteral("aNew"), !saving && (r.superUser || r.mayAdd));
    setEnabledState(QStringLiteral("aDel"), !saving && (r.superUser || r.mayDelete) && !empty);
    setEnabledState(QStringLiteral("aModify"), !saving && !empty);
    // Audit is offered only when the rights allow the next level, n + 1.
    setEnabledState(QStringLiteral("aAudit"), !saving && !empty && r.mayAuditLevel(n + 1));
    setEnabledState(QStringLiteral("aUnAudit"), !saving && !empty && (r.superUser || r.mayUnAudit));
    setEnabledState(QStringLiteral("aDelete"), !m_locked.contains(QStringLiteral("aDelete")) && m_lines
                                                   && !m_lines->isEmpty() && !m_grid->isReadOnly()
                                                   && (r.superUser || r.mayDelete));
    const bool browse = m_navigation && !empty && !saving;
    // With five records, a row of 0 disables First and Prior, and a row of 4 or more disables Next
    // and Last; with no header set, all four stay off.
    const int row = m_header ? m_header->recNo() : -1;
    const bool atEnd = !m_header || row >= m_header->recordCount() - 1;
    for (const char *name : {"aFirst", "aPrior"})
        setEnabledState(QString::fromLatin1(name), browse && row > 0);
    for (const char *name : {"aNext", "aLast"})
        setEnabledState(QString::fromLatin1(name), browse && !atEnd);
    refreshActions();
}

void DocumentEditor::baseSetAuditButton()
{
    auditButtons(auditFlag(), auditLevels());
}

void DocumentEditor::auditButtons(int n, int levels)
{
    const ObjectRights &r = rights();
    const bool empty = !m_header || m_header->isEmpty();
    const bool mayAdd = r.superUser || r.mayAdd;
    const bool mayDelete = r.superUser || r.mayDelete;
    const bool mayUnAudit = r.superUser || r.mayUnAudit;
    QAction *auditAction = actions().action(u"aAudit");
    // Levels 3 and flag 3 gives the third numeral plus "审" as the caption; in the draft branch,
    // flag 1 of 3 shows the second numeral, the next level to take. A single level always uses the
    // plain caption.
    if (n >= levels) {
        m_status->setText(QStringLiteral("已审核"));
        auditAction->setText(levels == 1 ? QStringLiteral("审核") : numeral(n) + QStringLiteral("审"));
        setEnabledState(QStringLiteral("aNew"), mayAdd);
        for (const char *name : {"aDel", "aModify", "aAudit"})
            setEnabledState(QString::fromLatin1(name), false);
        setEnabledState(QStringLiteral("aUnAudit"), mayUnAudit && !empty);
        m_hooks.setModify(false);
    } else {
        m_status->setText(QStringLiteral("草稿"));
        auditAction->setText(levels == 1 ? QStringLiteral("审核") : numeral(n + 1) + QStringLiteral("审"));
        // Changes waiting to be saved are saved first: a document is audited
        // and deleted as the server has it.
        setEnabledState(QStringLiteral("aNew"), mayAdd && !m_canSave);
        setEnabledState(QStringLiteral("aDel"), mayDelete && !empty && !m_canSave);
        setEnabledState(QStringLiteral("aModify"), !empty);
        setEnabledState(QStringLiteral("aAudit"), !empty && !m_canSave && r.mayAuditLevel(n + 1));
        setEnabledState(QStringLiteral("aUnAudit"), mayUnAudit && !empty);
        m_hooks.setModify(n == 0 && !empty);
    }
    // Save and Cancel are switched off only when neither header editing nor pending changes keep
    // them alive.
    if (!headerEditing() && !m_canSave) {
        setEnabledState(QStringLiteral("aSave"), false);
        setEnabledState(QStringLiteral("aCancel"), false);
    }
    setEnabledState(QStringLiteral("aRefer"),
                    enabledState(QStringLiteral("aSave")) || enabledState(QStringLiteral("aAudit")));
    setEnabledState(QStringLiteral("aImportCds"), m_status->text() == u"草稿");
    setEnabledState(QStringLiteral("aLoadLocal"), m_status->text() == u"草稿");
    // The order of the remaining steps matters: lineActionsRule sets the line actions, and the
    // checks after it override both it and the earlier UnAudit setting, so a draft at flag 0 never
    // offers UnAudit, and any audited level locks Del and the line insert/delete actions.
    lineActionsRule();
    if (n <= 0)
        setEnabledState(QStringLiteral("aUnAudit"), false);
    if (n > 0) {
        for (const char *name : {"aDel", "aInsert", "aDelete", "pmnInsert1"})
            setEnabledState(QString::fromLatin1(name), false);
    }
    refreshActions();
}

// The line actions are on whenever Save is enabled. Otherwise, when New is enabled, they follow
// Audit, and in every other case they are off. View-only mode always keeps them off.
void DocumentEditor::lineActionsRule()
{
    bool on = false;
    if (enabledState(QStringLiteral("aSave")))
        on = true;
    else if (enabledState(QStringLiteral("aNew")))
        on = enabledState(QStringLiteral("aAudit"));
    for (const char *name : {"aInsert", "aDelete", "pmnInsert1"})
        setEnabledState(QString::fromLatin1(name), on && !isViewOnly());
}

} // namespace qv::client
