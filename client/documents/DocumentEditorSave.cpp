// The document editor's writes: header validation, new document, save,
// cancel, modify, whole delete, copy, the local dump of the lines, and the
// conveniences (calendar, calculator, print, export, column layout).
#include "client/documents/DocumentEditor.h"

#include "client/core/data/RequisitionCosting.h"
#include "client/core/data/StockCost.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/forms/FieldBinding.h"
#include "client/core/shell/CalendarDialog.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DataAwareEditor.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ColumnLayout.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/ItemQuickPick.h"

#include <QCalendarWidget>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

namespace qv::client {

namespace {

// A missing field reads as an empty string.
QString text(const DataSet &ds, QStringView name)
{
    const Field *f = ds.fieldByName(name);
    return f ? f->asString().trimmed() : QString();
}

// A numeric 0 counts as empty, so a required numeric field left at its default of 0 is reported.
// An invalid date is empty, and text is trimmed before the test.
bool isEmptyValue(const Field &f)
{
    if (f.isNull())
        return true;
    if (isNumeric(f.type()))
        return f.asDouble() == 0;
    if (f.type() == FieldType::Date || f.type() == FieldType::DateTime)
        return !f.asDateTime().isValid();
    return f.asString().trimmed().isEmpty();
}

// The caption a clerk reads for a control: its label's text, else the field's.
QString labelOf(QWidget *panel, QWidget *control, const Field &field)
{
    // A display label set apart from the field name wins over the panel's label.
    if (field.displayLabel() != field.name())
        return field.displayLabel();
    for (QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->buddy() == control) {
            // "&Date:" becomes "Date": accelerators and both ASCII and full-width colons are
            // removed, and spaces are simplified.
            QString caption = label->text();
            caption.remove(u'&');
            caption.remove(u'：');
            caption.remove(u':');
            return caption.simplified();
        }
    }
    return field.displayLabel();
}

} // namespace

// The same file serves the dump after a failed save and the local save and load, so
// loadLinesLocally reads back what a failed save left.
QString DocumentEditor::cdsPath() const
{
    return QDir(m_session.programFolder()).filePath(formObjectName(kind()) + QStringLiteral(".cds"));
}

bool DocumentEditor::baseZbBeforePost(DataSet &ds)
{
    // Nulls are made 0 first, so a null required number is then reported as empty.
    cleanNumbers(ds);
    if (!m_headerPanel)
        return true;
    const FieldNames must(m_settings.headerMustFields);
    // Only header-panel editors bound to required fields are checked. The first empty one in
    // boundEditors order is the only one reported.
    for (DataAwareEditor *editor : boundEditors(m_headerPanel)) {
        const Field *f = ds.fieldByName(editor->fieldName());
        if (!f || !must.contains(f->name()))
            continue;
        auto *control = dynamic_cast<QWidget *>(editor);
        // The three warehouse fields share one fixed message instead of their label.
        const bool warehouse = f->name() == u"CKID" || f->name() == u"DCCID" || f->name() == u"DRCID";
        if (!isEmptyValue(*f))
            continue;
        const QString message = warehouse ? QStringLiteral("仓库未录入, 请继续录入!")
                                          : u'\'' + labelOf(m_headerPanel, control, *f) + QStringLiteral("'未录入, 请继续录入!");
        tell(this, message, QStringLiteral("录入错误"), QMessageBox::Warning);
        if (control && control->isEnabled())
            control->setFocus();
        // The abort message and false stop the header's post.
        ds.setAbortMessage(message);
        return false;
    }
    return true;
}

bool DocumentEditor::newDocument()
{
    // Unsaved changes are saved or dropped first: reading the new document's
    // lines would otherwise lose the old one's line changes.
    if (m_canSave && m_hooks.saveQuery() == QMessageBox::Cancel)
        return false;
    m_loaded = false; // the new header's lines are read below, not by the scroll
    const bool appended = m_header->append();
    m_loaded = true;
    if (!appended) {
        tell(this, m_header->lastError().toString());
        return false;
    }
    // Loads the lines for the new header; a failure stops here.
    if (!m_hooks.iniRecord())
        return false;
    prefillBlankLines();
    // Mode "A" is turned into "M" by a successful save or a cancel.
    m_settings.editMode = QStringLiteral("A");
    setCanSave(true);
    m_hooks.setModify(true);
    enterNewDocumentState();
    return true;
}

bool DocumentEditor::removeBlankLines()
{
    if (!m_settings.dropsBlankLines)
        return true;
    m_lines->first();
    // remove() leaves the cursor on the following row, so next() is called only after a line is
    // kept. For example, A, blank, blank, B becomes A, B.
    while (!m_lines->eof() && !m_lines->isEmpty()) {
        if (text(*m_lines, u"aBH").isEmpty()) {
            if (!m_lines->remove())
                return false;
        } else if (!m_lines->next()) {
            break;
        }
    }
    return true;
}

bool DocumentEditor::renumberAndTotal()
{
    Field *no = m_lines->fieldByName(m_settings.lineNoField);
    Field *calcAmount = m_lines->fieldByName(u"cJE");
    Field *amount = m_lines->fieldByName(u"JE");
    double sum = 0;
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        m_lines->moveTo(row);
        // The first line without an item stops the save, naming its 1-based row.
        if (text(*m_lines, u"aBH").isEmpty()) {
            tell(this, QStringLiteral("明细的第") + QString::number(row + 1) + QStringLiteral("行货品编号为空，不能保存！"));
            return false;
        }
        // Line numbers are rewritten only where they differ from the row order.
        if (no && no->asInteger() != row + 1) {
            m_lines->edit();
            no->setValue(row + 1);
            m_lines->post();
        }
        if (calcAmount)
            sum += calcAmount->asDouble();
        // When both cJE and JE exist on the lines, each line adds both.
        if (amount)
            sum += amount->asDouble();
    }
    // Rounded to two decimals through text, so 12.3456 becomes 12.35. A total of 0 leaves the
    // header untouched.
    const double total = QString::number(sum, 'f', 2).toDouble();
    if (total != 0) {
        if (!m_header->isEditing())
            m_header->edit();
        for (const char *name : {"JE", "cJE"})
            if (Field *f = m_header->fieldByName(QString::fromLatin1(name)); f && !f->isCalculated())
                f->setValue(total);
    }
    return true;
}

bool DocumentEditor::negativeStockAllowed()
{
    // The check runs only when the company forbids negative stock and the document asks for the
    // warning.
    if (!m_session.rights().company.noNegativeStock || !m_settings.warnsNegativeStock)
        return true;
    const QString date = headerField(u"RQ") ? headerField(u"RQ")->asDateTime().date().toString(Qt::ISODate) : QString();
    const Field *warehouse = headerField(m_settings.issueWarehouseField);
    QStringList short_;
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        m_lines->moveTo(row);
        if (text(*m_lines, u"aBH").isEmpty())
            continue;
        // Stock is read at the header's date and issue warehouse, 0 when there is no such field.
        const auto stock = stockQty(m_data, m_lines->fieldByName(u"HPID")->asInteger(), date,
                                    warehouse ? warehouse->asInteger() : 0);
        const double quantity = m_lines->fieldByName(u"SL") ? m_lines->fieldByName(u"SL")->asDouble() : 0;
        // Lines whose stock query fails are not listed.
        if (stock.ok() && quantity > stock.value)
            short_ << QStringLiteral("序号：") + text(*m_lines, m_settings.lineNoField) + QStringLiteral("|编号：")
                          + text(*m_lines, u"aBH") + QStringLiteral("|货品名称：") + text(*m_lines, u"aPM")
                          + QStringLiteral("(库存数为：") + QString::number(stock.value) + u')';
    }
    if (short_.isEmpty())
        return true;
    // Yes is the default, so the save goes on unless the clerk refuses.
    return askYesNo(this, QStringLiteral("提示"),
                    QStringLiteral("仓库出货后下列货品库存为负数：\n") + short_.join(u'\n') + QStringLiteral("\n继续保存单据吗？"),
                    QMessageBox::Yes);
}

bool DocumentEditor::finishLineEntry()
{
    // A half-entered new line is kept only with its required fields; an
    // edited line is posted.
    if (!m_lines->isEditing())
        return true;
    if (m_lines->state() == DataSetState::Edit)
        return m_lines->post();
    FieldNames must(m_settings.lineMustFields);
    // Without configured required fields, the field of the grid's first column is required.
    if (must.isEmpty() && m_grid->model()->columnCount() > 0)
        must = FieldNames{m_grid->layout().value(0).field};
    return firstMissingField(*m_lines, must).isEmpty() ? m_lines->post() : m_lines->cancel();
}

void DocumentEditor::copyLinkFields()
{
    // "ID,ZBID; RQ,RQ": the header's field into every line where it differs.
    QList<QPair<Field *, Field *>> pairs;
    // "ID,ZBID; RQ,RQ" gives two pairs. A part without exactly two names, or naming a missing
    // field, is dropped.
    for (const QString &pair : m_settings.linkFields.split(u';', Qt::SkipEmptyParts)) {
        const QStringList names = pair.split(u',');
        if (names.size() != 2)
            continue;
        Field *from = m_header->fieldByName(names.at(0).trimmed());
        Field *to = m_lines->fieldByName(names.at(1).trimmed());
        if (from && to)
            pairs.append(qMakePair(from, to));
    }
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        m_lines->moveTo(row);
        bool editing = false;
        for (const auto &[from, to] : pairs) {
            if (to->value() == from->value())
                continue;
            // Each row is put into edit mode once, and only if some value differs. It is posted
            // afterwards.
            if (!editing)
                editing = m_lines->edit();
            to->setValue(from->value());
        }
        if (editing)
            m_lines->post();
    }
    // The cursor ends on the first line.
    m_lines->first();
}

void DocumentEditor::dumpLines()
{
    // Uses the same file as saveLinesLocally, but shows no message.
    m_lines->saveToFile(cdsPath());
}

bool DocumentEditor::save()
{
    if (!m_header || m_header->isEmpty() || !m_lines)
        return false;
    if (QWidget *date = m_headerPanel ? editorOf(m_headerPanel, QStringLiteral("RQ")) : nullptr; date && date->isEnabled())
        date->setFocus();
    // While set, zbBeforeScroll lets header scrolls pass without a question. stop() clears it on
    // every failure path.
    m_saving = true;
    const auto stop = [this] {
        m_saving = false;
        return false;
    };
    // The order matters: the current line is settled and blanks removed, then costed, numbered and
    // totalled, checked for stock, and checked for being empty.
    if (!finishLineEntry() || !removeBlankLines())
        return stop();
    // First-in-first-out prices are set before the lines are totalled, so the
    // header's amount is the sum of the prices that are saved.
    if (m_settings.recostsRequisition) {
        const auto recosted = recostRequisitionLines(m_data, *m_header, *m_lines);
        if (!recosted.ok()) {
            tell(this, recosted.error);
            return stop();
        }
    }
    if (!renumberAndTotal() || !negativeStockAllowed())
        return stop();
    if (m_settings.dropsBlankLines && m_lines->isEmpty()) {
        tell(this, QStringLiteral("单据明细为空，不能保存！"));
        return stop();
    }
    if (!m_header->isEditing() && !m_header->edit())
        return stop();
    // Read before the post: the placeholder "新单" tells the store to draw the number.
    const bool drawNumber = text(*m_header, u"DJBH") == u"新单";
    if (!m_header->post())
        return stop();
    // Runs after the header's post, so the copied link fields carry the posted header's values.
    m_hooks.mxBeforeApplyUpdates();
    const SaveOutcome outcome = m_store->save(*m_header, *m_lines, drawNumber);
    // A failure of the lines or the header dumps the lines to the local file. A conflict or a
    // number failure does not.
    switch (outcome.failed) {
    case SavePart::None:
        break;
    case SavePart::Lines:
        dumpLines();
        tell(this, QStringLiteral("明细表保存失败！"), QStringLiteral("提示"), QMessageBox::Warning, outcome.error);
        return stop();
    case SavePart::Header:
        // Nothing of the document was written; the lines wait in the dump too.
        dumpLines();
        tell(this, QStringLiteral("主表保存失败！"), QStringLiteral("提示"), QMessageBox::Warning, outcome.error);
        return stop();
    case SavePart::Conflict:
        tell(this, QStringLiteral("本单据已被其他用户审核、修改或删除，不能保存！请关闭后重新打开单据。"),
             QStringLiteral("提示"), QMessageBox::Warning, outcome.error);
        return stop();
    case SavePart::Number:
        tell(this, outcome.error.isEmpty() ? QStringLiteral("单号生成失败！") : outcome.error);
        return stop();
    }
    // On success "A" and "I" modes become "M" and the buttons are refreshed.
    m_saving = false;
    setCanSave(false);
    if (m_settings.editMode == u"A" || m_settings.editMode == u"I")
        m_settings.editMode = QStringLiteral("M");
    m_hooks.setButton();
    m_hooks.setAuditButton();
    setEnabledState(QStringLiteral("aUnAudit"), false);
    setEnabledState(QStringLiteral("aRefer"), true);
    refreshActions();
    return true;
}

bool DocumentEditor::cancelChanges(bool askFirst)
{
    // No is the default answer.
    if (askFirst && !askYesNo(this, QStringLiteral("取消提示"), QStringLiteral("没有保存的数据会丢失，确实要取消吗？"),
                              QMessageBox::No))
        return false;
    m_quickPick->hide();
    const bool wasLoaded = m_loaded;
    // Inside this block, a scroll caused by cancelling runs neither the save question nor the
    // lines' reload.
    m_loaded = false; // the header's scroll must not ask or reload meanwhile
    // Lines are cancelled before the header: first the row being edited, then the cached updates.
    if (m_lines->isEditing())
        m_lines->cancel();
    m_lines->cancelUpdates();
    if (m_header->isEditing())
        m_header->cancel();
    m_header->cancelUpdates();
    m_loaded = wasLoaded;
    setCanSave(false);
    if (m_settings.editMode == u"A" || m_settings.editMode == u"I")
        m_settings.editMode = QStringLiteral("M");
    // The lines are reloaded for the header now current.
    m_hooks.iniRecord();
    m_hooks.setModify(false);
    m_hooks.setButton();
    m_hooks.setAuditButton();
    return true;
}

bool DocumentEditor::modify()
{
    if (!m_header || m_header->isEmpty())
        return false;
    m_hooks.setModify(true);
    // Save, Cancel and Refer are enabled, and everything that would leave or change the document's
    // status is disabled, until save or cancel.
    for (const char *name : {"aSave", "aCancel", "aRefer"})
        setEnabledState(QString::fromLatin1(name), true);
    for (const char *name : {"aNew", "aPreview", "aPrint", "aExit", "aDel", "aAudit", "aUnAudit"})
        setEnabledState(QString::fromLatin1(name), false);
    lineActionsRule();
    refreshActions();
    return true;
}

bool DocumentEditor::deleteDocument()
{
    if (!m_header || m_header->isEmpty())
        return false;
    // Any audit level refuses: the ledger and the auditors' work stay.
    if (auditFlag() > 0) {
        tell(this, QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        return false;
    }
    // A document never saved is just cancelled after confirmation.
    if (m_header->state() == DataSetState::Insert) {
        if (!askYesNo(this, QStringLiteral("资料删除"), QStringLiteral("确定要删除此张单吗?")))
            return false;
        return cancelChanges(false);
    }
    // The question gives the number of lines that will go with it.
    const QString question = QStringLiteral("此张单有") + QString::number(m_lines->recordCount())
                             + QStringLiteral("条明细！\n删除单后不能恢复数据，确定要删除此张单吗");
    if (!askYesNo(this, QStringLiteral("资料删除"), question))
        return false;
    setCanSave(false);
    const auto removed = m_store->remove(*m_header, *m_lines);
    if (!removed.ok()) {
        tell(this, removed.error, QStringLiteral("提示"), QMessageBox::Warning);
        return false;
    }
    // After removal the lines are reloaded for whichever header is now current.
    m_hooks.iniRecord();
    m_hooks.setButton();
    m_hooks.setAuditButton();
    return true;
}

bool DocumentEditor::copyDocument()
{
    // An unsaved new document cannot be copied.
    if (m_header->state() == DataSetState::Insert) {
        tell(this, QStringLiteral("单据处于插入状态，不能复制！"));
        return false;
    }
    if (m_header->isEmpty())
        return false;
    // The copy is taken from what is saved: changes are saved or dropped first.
    if (m_canSave && m_hooks.saveQuery() == QMessageBox::Cancel)
        return false;
    // The header takes data fields and every non-calculated field; the lines take non-calculated
    // fields only.
    QVariantMap header;
    for (Field *f : m_header->fields())
        if (f->kind() == FieldKind::Data || !f->isCalculated())
            header.insert(f->name(), f->value());
    QList<QVariantMap> lines;
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        QVariantMap line;
        for (Field *f : m_lines->fields())
            if (!f->isCalculated())
                line.insert(f->name(), m_lines->valueAt(row, *f));
        lines.append(line);
    }
    if (!newDocument())
        return false;
    // These are the new document's own number and key, which may be the "新单" placeholder, for the
    // copied lines.
    const QVariant number = m_header->fieldByName(u"DJBH")->value();
    const QVariant id = headerField(u"ID") ? headerField(u"ID")->value() : QVariant();
    // The header: everything but its date, number, key and audit state.
    static const QStringList keptNew{QStringLiteral("RQ"), QStringLiteral("DJBH"), QStringLiteral("ID"),
                                     QStringLiteral("UFLAG"), QStringLiteral("AUDITNAME")};
    for (auto it = header.cbegin(); it != header.cend(); ++it) {
        // The keys are compared in upper case, so the list matches in any case.
        if (keptNew.contains(it.key().toUpper()))
            continue;
        if (Field *f = m_header->fieldByName(it.key()); f && !f->isReadOnly())
            f->setValue(it.value());
    }
    if (Field *f = headerField(u"uFlag"))
        f->setValue(0);
    // The lines: a new key each, no source reference.
    removeBlankLines();
    static const QStringList skipped{QStringLiteral("SRCNO"), QStringLiteral("SRCSEQ"), QStringLiteral("DJBH"),
                                     QStringLiteral("ZBID"), QStringLiteral("RECID"), QStringLiteral("ABH")};
    for (const QVariantMap &line : lines) {
        if (!m_lines->append())
            break;
        // aBH is set first so its change runs before the other copied values. ABH is in the
        // skipped list, so it is not written twice.
        if (Field *code = m_lines->fieldByName(u"aBH"))
            code->setValue(line.value(code->name()));
        for (auto it = line.cbegin(); it != line.cend(); ++it) {
            if (skipped.contains(it.key().toUpper()))
                continue;
            if (Field *f = m_lines->fieldByName(it.key()); f && !f->isReadOnly())
                f->setValue(it.value());
        }
        if (Field *f = m_lines->fieldByName(u"DJBH"))
            f->setValue(number);
        if (Field *f = m_lines->fieldByName(u"ZBID"))
            f->setValue(id);
        m_lines->post();
    }
    m_lines->first();
    // If the first line's number is not 1, the lines are sorted by the grid's first column field.
    if (Field *no = m_lines->fieldByName(m_settings.lineNoField); no && !m_lines->isEmpty() && no->asInteger() != 1)
        m_lines->setSort(m_grid->layout().value(0).field);
    setCanSave(true);
    return true;
}

bool DocumentEditor::saveLinesLocally()
{
    // A failure is shown with the dataset's error.
    if (!m_lines->saveToFile(cdsPath())) {
        tell(this, m_lines->lastError().toString());
        return false;
    }
    return true;
}

bool DocumentEditor::loadLinesLocally()
{
    return importLines(cdsPath());
}

bool DocumentEditor::importLines(const QString &path)
{
    QString file = path;
    // With no path, a file dialog opens at the local file; cancelling it returns false.
    if (file.isEmpty())
        file = QFileDialog::getOpenFileName(this, QStringLiteral("导入数据"), cdsPath(), QStringLiteral("cds文件(*.cds)"));
    if (file.isEmpty())
        return false;
    if (!m_lines->loadFromFile(file)) {
        tell(this, QStringLiteral("加载cds文件出错！"));
        return false;
    }
    // Loaded lines count as changes, so they are offered for saving.
    setCanSave(true);
    return true;
}

bool DocumentEditor::moveFirst()
{
    // Buttons are refreshed whether or not the cursor moved.
    const bool moved = m_header->first();
    m_hooks.setButton();
    return moved;
}

bool DocumentEditor::movePrior()
{
    const bool moved = m_header->prior();
    m_hooks.setButton();
    return moved;
}

bool DocumentEditor::moveNext()
{
    const bool moved = m_header->next();
    m_hooks.setButton();
    return moved;
}

bool DocumentEditor::moveLast()
{
    // The last document of the set, like its twins.
    const bool moved = m_header->last();
    m_hooks.setButton();
    return moved;
}

void DocumentEditor::showCalendar()
{
    CalendarDialog calendar(this);
    calendar.calendar()->setSelectedDate(QDate::currentDate());
    calendar.exec();
}

void DocumentEditor::startCalculator()
{
    // Tries each calculator in turn; the first one found and started ends the search.
    for (const char *program : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "mate-calc", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty() && QProcess::startDetached(found, {}))
            return;
    }
    tell(this, QStringLiteral("没有找到计算器程序。"));
}

void DocumentEditor::printDocument()
{
    PrintOptions options;
    options.title = m_settings.formCaption;
    // The heading lines show the number and date, and the footer lines show the clerk and the
    // auditor.
    options.headerLines << QStringLiteral("单号：") + text(*m_header, u"DJBH") + QStringLiteral("    日期：")
                               + (headerField(u"RQ") ? headerField(u"RQ")->asDateTime().date().toString(Qt::ISODate) : QString());
    options.footerLines << QStringLiteral("制单：") + text(*m_header, u"CZY") + QStringLiteral("    审核：")
                               + text(*m_header, u"AuditName");
    m_grid->printPreview(options);
}

bool DocumentEditor::exportDocument(const QString &target)
{
    QString path = target;
    // With no target, a save dialog proposes the form caption as the file name; cancelling it
    // returns false.
    if (path.isEmpty())
        path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), m_settings.formCaption + QStringLiteral(".xlsx"),
                                            QStringLiteral("Excel文件(*.xlsx)"));
    if (path.isEmpty())
        return false;
    // The sheet title is the caption followed by the document number. A failure is shown and
    // returned as false.
    const ExportResult result = m_grid->exportXlsx(path, m_settings.formCaption + u' ' + text(*m_header, u"DJBH"));
    if (!result.ok)
        tell(this, result.error);
    return result.ok;
}

void DocumentEditor::editColumns()
{
    // Without an object name there is no layout to edit.
    if (!m_settings.objectName.isEmpty())
        editColumnLayout(m_session, m_settings.objectName, *m_grid, this);
}

} // namespace qv::client
