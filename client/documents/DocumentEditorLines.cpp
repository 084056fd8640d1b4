// The document editor's lines: loading them, new-line defaults, the item
// lookup by code, the quick-pick, the item picker, barcode entry, line
// actions and the grid's keys.
#include "client/documents/DocumentEditor.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbButtonEdit.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/ItemQuickPick.h"
#include "client/masterdata/ItemPicker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

namespace qv::client {

namespace {

// The names are compared without case, so "sl" matches too.
bool isPriceOrQuantity(const Field &f)
{
    static const QStringList names{QStringLiteral("DJ"), QStringLiteral("SL"), QStringLiteral("NZK"),
                                   QStringLiteral("NSL")};
    return names.contains(f.name(), Qt::CaseInsensitive);
}

// A missing field reads as an empty string, so callers treat it like a line without a value.
QString text(const DataSet &ds, QStringView name)
{
    const Field *f = ds.fieldByName(name);
    return f ? f->asString().trimmed() : QString();
}

// Absent fields are skipped silently, so documents whose line dataset lacks a column still fill
// the rest.
void setIfPresent(DataSet &ds, QStringView name, const QVariant &value)
{
    if (Field *f = ds.fieldByName(name))
        f->setValue(value);
}

} // namespace

// Without a line query nothing is loaded and the call counts as success.
bool DocumentEditor::baseIniRecord()
{
    if (!m_settings.lineQuery)
        return true;
    const Field *id = headerField(u"ID");
    // With no ID field or an empty header the query is built with 0.
    const qint64 headerId = id && !m_header->isEmpty() ? id->asInteger() : 0;
    // A null stamp makes the next new line draw a fresh stamp in nextRecordId.
    m_recordStamp = QDateTime();
    // On failure the error is shown and false is returned, which makes newDocument stop.
    if (!m_data.runSql(m_lines, m_settings.lineQuery(headerId), true)) {
        tell(this, QStringLiteral("打开明细表错误：") + m_data.lastError());
        return false;
    }
    // The grid is rebound only when it shows another dataset.
    if (m_grid->dataSet() != m_lines)
        m_grid->setDataSet(m_lines);
    m_lines->first();
    // The cursor on the first line's first shown column.
    for (int c = 0; c < m_grid->model()->columnCount() && m_lines->recNo() >= 0; ++c) {
        if (!m_grid->view()->isColumnHidden(c)) {
            m_grid->view()->setCurrentIndex(m_grid->model()->index(m_lines->recNo(), c));
            break;
        }
    }
    m_hooks.setButton();
    return true;
}

// Appends and posts up to kBlankLines empty lines, stopping at the first failure, then returns to
// the first line.
void DocumentEditor::prefillBlankLines()
{
    if (!m_settings.blankLines || !m_lines)
        return;
    for (int i = 0; i < kBlankLines; ++i) {
        if (!m_lines->append() || !m_lines->post())
            break;
    }
    m_lines->first();
}

// Writable numeric data fields start at 0, and SL is set to 0 even when it is not such a field.
void DocumentEditor::baseMxOnNewRecord(DataSet &ds)
{
    for (Field *f : ds.fields())
        if (f->kind() == FieldKind::Data && isNumeric(f->type()) && !f->isReadOnly())
            f->setValue(0);
    setIfPresent(ds, u"SL", 0);
    if (const Field *headerDiscount = headerField(u"NZK"); headerDiscount && ds.fieldByName(u"NZK")) {
        // A non-zero header discount becomes m_discount, which later lines and new headers take. A
        // zero discount keeps the last one.
        if (headerDiscount->asDouble() != 0)
            m_discount = headerDiscount->asDouble();
        ds.fieldByName(u"NZK")->setValue(m_discount);
    }
    // With 3 lines counted, a line in Insert state gets 3 and any other state gets 4.
    const int number = ds.recordCount() + (ds.state() == DataSetState::Insert ? 0 : 1);
    if (Field *no = ds.fieldByName(m_settings.lineNoField))
        no->setValue(number);
    if (Field *recId = ds.fieldByName(u"RECID"))
        recId->setValue(nextRecordId());
}

QString DocumentEditor::nextRecordId()
{
    // The server's time and a running number. Each document's new lines
    // share one stamp, and no two documents of this client share a stamp
    // (a later one moves on by a second), so two documents made in the same
    // second never give two lines the same key.
    if (m_recordStamp.isNull()) {
        // Shared by every editor in the process, which is how two documents are kept from sharing
        // a stamp.
        static QDateTime lastStamp;
        const auto now = m_data.serverDateTime();
        QDateTime stamp = now.ok() ? QDateTime::fromString(now.value, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   : QDateTime::currentDateTime();
        if (lastStamp.isValid() && stamp <= lastStamp)
            stamp = lastStamp.addSecs(1);
        lastStamp = stamp;
        m_recordStamp = stamp;
        m_recordCount = 0;
    }
    // The stamp is formatted as yyyyMMddHHmmss, then '_' and a counter that restarts with each
    // stamp, so the third new line ends in "_3".
    return m_recordStamp.toString(QStringLiteral("yyyyMMddHHmmss")) + u'_' + QString::number(++m_recordCount);
}

bool DocumentEditor::lookupItem(const QString &code)
{
    // Columns 0 to 10 are fixed; the company's item attributes follow from column 11 in the same
    // order, which the loop below relies on.
    QString sql = QStringLiteral(" select ID,PM,GG,DW,JJ,JJJ,JHY,JVIP,JQJ,HPHSFSID,TypeName");
    const QList<ItemAttribute> &attributes = m_session.rights().company.itemAttributes;
    for (const ItemAttribute &a : attributes)
        sql += u',' + a.name;
    sql += QStringLiteral(" from HP H left join Pub_ItemType P on H.HPLBID=P.ItemType where BH = ") + quoted(code);
    const auto rows = m_data.selectRows(sql);
    // A failed query and an unknown code both return false. Of several matches only the first is
    // used.
    if (!rows.ok() || rows.value.isEmpty())
        return false;
    const RowValues &item = rows.value.first();
    DataSet &ds = *m_lines;
    setIfPresent(ds, u"HPID", item.value(0));
    setIfPresent(ds, u"aPM", item.value(1));
    setIfPresent(ds, u"aGG", item.value(2));
    setIfPresent(ds, u"aDW", item.value(3));
    setIfPresent(ds, u"DJ", item.value(4));
    setIfPresent(ds, u"HPHSFSID", item.value(9));
    setIfPresent(ds, u"TypeName", item.value(10));
    for (int i = 0; i < attributes.size(); ++i)
        setIfPresent(ds, attributes.at(i).name, item.value(11 + i));
    return true;
}

void DocumentEditor::baseMxDataChange(DataSet &ds, Field *field)
{
    // Only an item code changed while the line is being edited is looked up.
    if (!field || !ds.isEditing() || field->name().compare(u"aBH", Qt::CaseInsensitive) != 0)
        return;
    const QString code = field->asString().trimmed();
    // This also ends the second call that clearing the code below causes.
    if (code.isEmpty())
        return;
    // For an unknown code the code is cleared, the line number set to 0 and the cursor returned to
    // the row's first column.
    if (!lookupItem(code)) {
        field->setValue(QString());
        if (Field *no = ds.fieldByName(m_settings.lineNoField))
            no->setValue(0);
        tell(this, QStringLiteral("该货品不存在！"));
        if (ds.recNo() >= 0)
            m_grid->view()->setCurrentIndex(m_grid->model()->index(ds.recNo(), 0));
        return;
    }
    // Runs only after a successful lookup, for what a document adds.
    m_hooks.mxDataChangeExtend(ds, field);
}

bool DocumentEditor::fieldOnText(Field &field, const QString &value)
{
    // The value is stored; a price, quantity, discount or tax rate of a line
    // with an item posts the line at once, so amounts and totals follow.
    if (!field.assignText(value))
        return false;
    // The line is posted only when it has an item and is being edited. A failed post returns false
    // so the text is refused.
    if (isPriceOrQuantity(field) && !text(*m_lines, u"aBH").isEmpty() && m_lines->isEditing()) {
        if (!m_lines->post())
            return false;
    }
    return true;
}

// Acts only when the column left is the one showing CJE and CJE is not calculated. A quantity of 0
// is skipped, which avoids dividing by zero.
void DocumentEditor::leavingAmountColumn(int column)
{
    // An amount typed directly gives the unit price back.
    if (!m_lines || m_grid->isReadOnly() || !m_lines->isEditing())
        return;
    const Field *amount = m_lines->fieldByName(u"CJE");
    if (!amount || m_grid->columnOf(amount->name()) != column || amount->isCalculated())
        return;
    Field *quantity = m_lines->fieldByName(u"SL");
    Field *price = m_lines->fieldByName(u"DJ");
    if (!quantity || !price || quantity->asDouble() == 0)
        return;
    // CJE 30 with SL 4 gives DJ 7.5. DJ is written only when it differs, which avoids a needless
    // change event.
    const double unit = amount->asDouble() / quantity->asDouble();
    if (price->asDouble() != unit)
        price->setValue(unit);
}

void DocumentEditor::gridEditButton(const QString &field)
{
    // Only the item-code column's button opens the picker, and only in an editable grid.
    if (m_grid->isReadOnly() || isViewOnly() || field.compare(u"aBH", Qt::CaseInsensitive) != 0)
        return;
    // A line with its item is kept; the picker then fills further lines.
    if (m_settings.quickPickButton && m_lines->isEditing() && !text(*m_lines, u"aBH").isEmpty()
        && !text(*m_lines, u"aPM").isEmpty())
        m_lines->post();
    openItemPicker();
}

void DocumentEditor::openItemPicker()
{
    if (m_grid->isReadOnly() || isViewOnly() || !m_lines)
        return;
    // The picker writes its choices into m_lines.
    ItemPicker picker(m_session, this);
    picker.setTarget(m_lines);
    switch (m_settings.pickerKinds) {
    case PickerKinds::Products:
        picker.presetKinds(false, true);
        break;
    case PickerKinds::Materials:
        picker.presetKinds(true, false);
        break;
    case PickerKinds::Defaults:
        break;
    }
    // If the picker cannot load, nothing is changed.
    if (!picker.load())
        return;
    // A code already in the cell becomes the picker's first search.
    const QString cell = text(*m_lines, u"aBH");
    if (!cell.isEmpty()) {
        picker.searchBox()->setText(cell);
        picker.search(cell);
    }
    prepareLinesForPicker();
    picker.exec();
    // A line opened for the picker and left without an item goes again.
    if (m_lines->state() == DataSetState::Insert && text(*m_lines, u"aBH").isEmpty())
        m_lines->cancel();
    m_grid->view()->setFocus();
}

// For example, with lines A, blank, B, blank, blank, the last two blanks are removed and the one
// after A stays. Standing on that middle blank keeps the cursor there; standing anywhere else
// appends a new line.
void DocumentEditor::prepareLinesForPicker()
{
    // Picked items follow the last line that has one: the blank lines after
    // it go, and unless the clerk stands on a blank line among the others, a
    // new line waits for the first item.
    const Field *code = m_lines->fieldByName(u"aBH");
    if (!code)
        return;
    // A pending line is settled first: an empty inserted line is dropped, and anything else is
    // posted.
    if (m_lines->isEditing()) {
        if (m_lines->state() == DataSetState::Insert && text(*m_lines, u"aBH").isEmpty())
            m_lines->cancel();
        else
            m_lines->post();
    }
    const int current = m_lines->recNo();
    // Walks up from the last row and stops at the first row with a code, so only the trailing
    // blanks go.
    for (int row = m_lines->recordCount() - 1;
         row >= 0 && m_lines->valueAt(row, *code).toString().trimmed().isEmpty(); --row) {
        if (!m_lines->moveTo(row) || !m_lines->remove())
            break;
    }
    // A cursor on a removed row now lies past recordCount(), so it falls through to append.
    if (current >= 0 && current < m_lines->recordCount()
        && m_lines->valueAt(current, *code).toString().trimmed().isEmpty()) {
        m_lines->moveTo(current);
        return;
    }
    m_lines->append();
}

// The empty line is appended at the end and posted at once. Insert and Delete are then enabled.
bool DocumentEditor::insertLine()
{
    if (!m_lines || !m_lines->append() || !m_lines->post())
        return false;
    setEnabledState(QStringLiteral("aInsert"), true);
    setEnabledState(QStringLiteral("aDelete"), true);
    refreshActions();
    return true;
}

bool DocumentEditor::insertLineBefore()
{
    // insert() places the empty line at the cursor, not at the end as in insertLine.
    if (!m_lines || !m_lines->insert() || !m_lines->post())
        return false;
    setEnabledState(QStringLiteral("aInsert"), true);
    setEnabledState(QStringLiteral("aDelete"), true);
    refreshActions();
    return true;
}

bool DocumentEditor::deleteLine()
{
    if (!m_lines || m_lines->isEmpty())
        return false;
    // The question names the item when the lines have an aPM field.
    const QString question = m_lines->fieldByName(u"aPM")
                                 ? QStringLiteral("确定要删除【") + text(*m_lines, u"aPM") + QStringLiteral("】这条明细吗?")
                                 : QStringLiteral("确定要删除这条明细吗?");
    if (!askYesNo(this, QStringLiteral("资料删除"), question))
        return false;
    return m_lines->remove();
}

bool DocumentEditor::enterBarcode()
{
    // The checks run in order: barcode, quantity, then an editable header. The last one fails
    // without a message.
    const QString code = m_barcode->text().trimmed();
    if (code.isEmpty()) {
        tell(this, QStringLiteral("条码不能为空！"));
        return false;
    }
    if (m_quantity->text().trimmed().isEmpty()) {
        tell(this, QStringLiteral("数量不能为空！"));
        return false;
    }
    if (!m_headerEditable)
        return false;
    const auto rows = m_data.selectRows(QStringLiteral("select BH, ID, PM, GG, DW, JQJ from HP where BarCode = ")
                                        + quoted(code));
    if (!rows.ok() || rows.value.isEmpty()) {
        tell(this, QStringLiteral("输入的货品条码不正确，请重新输入！"));
        return false;
    }
    const RowValues &item = rows.value.first();
    // Of several matches only the first row is used: BH, ID, PM, GG, DW and JQJ go to aBH, HPID,
    // aPM, aGG, aDW and DJ.
    if (!m_lines->append())
        return false;
    // aBH is set first, so whatever its change event fills in runs before the values below, and
    // those values win.
    setIfPresent(*m_lines, u"aBH", item.value(0));
    setIfPresent(*m_lines, u"HPID", item.value(1));
    setIfPresent(*m_lines, u"aPM", item.value(2));
    setIfPresent(*m_lines, u"aGG", item.value(3));
    setIfPresent(*m_lines, u"aDW", item.value(4));
    setIfPresent(*m_lines, u"DJ", item.value(5));
    // The quantity is taken as typed text, and the field's own conversion applies.
    if (Field *quantity = m_lines->fieldByName(u"SL"))
        quantity->assignText(m_quantity->text().trimmed());
    if (!m_lines->post())
        return false;
    // The barcode is cleared only after a successful post, so a failed entry can be retried.
    m_barcode->clear();
    return true;
}

bool DocumentEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Events other than key presses go to the base filter.
    if (event->type() != QEvent::KeyPress)
        return FormWindow::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_barcode && enter) {
        enterBarcode();
        return true;
    }
    if (auto *box = qobject_cast<DbButtonEdit *>(watched)) {
        // F4, or Enter in an empty box, opens the box's picker. A read-only box gets default
        // handling instead.
        const bool wantsPicker = key->key() == Qt::Key_F4 || (enter && box->text().trimmed().isEmpty());
        if (!wantsPicker || box->isReadOnly())
            return FormWindow::eventFilter(watched, event);
        // A pick made with Enter moves on to the next control. Either way the key is consumed.
        if (box->pick() && enter)
            box->nextInFocusChain()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Enter in the quantity box goes to the barcode box, ready for the scan that enters the line.
    if (watched == m_quantity && enter) {
        m_barcode->setFocus();
        return true;
    }
    if (watched == m_grid->view() && !m_grid->isReadOnly() && m_lines && m_lines->isActive()) {
        const QModelIndex current = m_grid->view()->currentIndex();
        const bool onItemCode = current.isValid() && current.column() == m_grid->columnOf(QStringLiteral("aBH"));
        const QString typed = key->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint()
                               && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A character typed on the item code opens the quick-pick with it.
        if (onItemCode && printable && !enter) {
            const QRect cell = m_grid->view()->visualRect(current);
            // The popup opens at the cell's bottom-left corner, mapped into the editor's
            // coordinates, and starts with the typed character.
            const QPoint at = m_grid->view()->viewport()->mapTo(this, cell.bottomLeft());
            m_quickPick->popup(at, typed);
            return true;
        }
        // Shift+Enter in the grid is swallowed.
        if (enter && (key->modifiers() & Qt::ShiftModifier))
            return true;
    }
    return FormWindow::eventFilter(watched, event);
}

} // namespace qv::client
