// DataSet: inserting, editing, posting, cancelling and deleting rows, and
// setting field values.
#include "client/core/dataset/DataSet.h"

#include "client/core/dataset/DataSetScopes.h"

#include <QScopedValueRollback>

namespace qv::client {

namespace {

const QString kReadOnly = QStringLiteral("数据集是只读的");

} // namespace

// Posts the edit when a field was set and cancels it otherwise, so callers that need browse mode
// never keep an untouched row. Answers true at once when not editing.
bool DataSet::checkBrowseMode()
{
    if (!isEditing())
        return true;
    // Controls holding typed text write it first, so that it counts as a change.
    emit updateRecordRequested();
    // A slot answering updateRecordRequested may itself have posted or cancelled, leaving no
    // buffer and nothing more to do.
    if (!m_edit)
        return true;
    if (m_edit->modified)
        return post();
    return cancel();
}

// During a calculation only calculated fields may be set, and the value goes straight into the
// calc list with no events. Otherwise the value is converted, an edit is begun if needed, and the
// change is held in the edit buffer until post().
bool DataSet::setFieldValue(Field &field, const QVariant &value)
{
    clearError();
    Record *active = activeRecord();
    if (m_calculating) {
        if (!field.isCalculated())
            return fail(QStringLiteral("calc"), QStringLiteral("计算时只能给计算字段赋值"), field.name());
        const auto converted = toFieldValue(field.type(), value);
        if (!converted)
            return fail(QStringLiteral("calc"), QStringLiteral("计算结果不是有效的值"), field.name());
        // edit() gives the buffer its own copy of calc, and post() copies it back over the
        // record's. So while the active row is being edited, results must go into the buffer or
        // they would be lost at post.
        EditBuffer *e = (m_edit && m_edit->record == active) ? &*m_edit : nullptr;
        QVariantList &calc = e ? e->calc : active->calc;
        calc[field.slot()] = *converted;
        return true;
    }
    if (!checkActive(QStringLiteral("set")))
        return false;
    // Rows read through withRecordAt() are readable only; changes reach the current record alone.
    if (m_scopeRecord && m_scopeRecord != currentRecord())
        return fail(QStringLiteral("set"), QStringLiteral("只能修改当前记录"), field.name());
    if (field.kind() == FieldKind::Calculated)
        return fail(QStringLiteral("set"), QStringLiteral("计算字段'%1'不能修改").arg(field.displayLabel()),
                    field.name(), m_current);
    if (field.isReadOnly())
        return fail(QStringLiteral("set"), QStringLiteral("字段'%1'是只读的").arg(field.displayLabel()),
                    field.name(), m_current);
    if (m_readOnly)
        return fail(QStringLiteral("set"), kReadOnly, field.name(), m_current);

    // Example: keyFields "CustId", lookupKeyFields "Id", resultField "Name". Setting "Acme" finds
    // the row of spec.dataSet whose Name is "Acme" and sets CustId to that row's Id. An invalid
    // value clears every key field. Keys set before a failing key stay set.
    if (field.isLookup()) {
        // Choosing a shown text sets the key fields of the row it belongs to.
        const LookupSpec &spec = field.lookup();
        if (!spec.isValid())
            return fail(QStringLiteral("set"), QStringLiteral("查找字段没有设置"), field.name());
        const QStringList keys = spec.keyFields.split(u';', Qt::SkipEmptyParts);
        // With no lookupKeyFields the other dataset's key fields share the names of this
        // dataset's.
        const QStringList lookupKeys =
            (spec.lookupKeyFields.isEmpty() ? spec.keyFields : spec.lookupKeyFields)
                .split(u';', Qt::SkipEmptyParts);
        if (keys.size() != lookupKeys.size())
            return fail(QStringLiteral("set"), QStringLiteral("查找字段的键不匹配"), field.name());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Field *key = m_fields.find(keys[i].trimmed());
            if (!key)
                return fail(QStringLiteral("set"), QStringLiteral("没有字段'%1'").arg(keys[i]), field.name());
            QVariant keyValue;
            if (value.isValid()) {
                keyValue = spec.dataSet->lookup(spec.resultField, {value}, lookupKeys[i].trimmed());
                if (!keyValue.isValid())
                    return fail(QStringLiteral("set"),
                                QStringLiteral("'%1'不在'%2'的列表中").arg(value.toString(), field.displayLabel()),
                                field.name(), m_current);
            }
            // Recursion sets a data field, so the usual checks, implicit edit and events apply to
            // each key.
            if (!setFieldValue(*key, keyValue))
                return false;
        }
        return true;
    }

    const auto converted = toFieldValue(field.type(), value);
    if (!converted)
        return fail(QStringLiteral("set"),
                    QStringLiteral("'%1'不是字段'%2'的有效值").arg(value.toString(), field.displayLabel()),
                    field.name(), m_current);
    // Setting a field in browse mode starts an edit, or an insert when the dataset is empty.
    if (!isEditing() && !edit())
        return false;
    // edit() answers true whenever the state is already Edit or Insert, so the buffer itself is
    // checked.
    if (!m_edit)
        return fail(QStringLiteral("set"), QStringLiteral("数据集不在编辑状态"), field.name());
    EditBuffer &e = *m_edit;
    const QVariant &stored = e.record->values.value(field.slot());
    // Only an exact match in value and type drops the field from the changes; anything else is
    // recorded as a change.
    if (sameValue(*converted, stored) && converted->metaType() == stored.metaType())
        e.changed.remove(field.slot());
    else
        e.changed.insert(field.slot(), *converted);
    // modified stays true even when every change was set back, so checkBrowseMode() posts rather
    // than cancels.
    e.modified = true;
    // Calculated fields are recomputed before views and the data-change hook see the new value.
    recalc(e.record);
    emitRowChanged(m_current);
    if (!m_controlsDisabled)
        emit fieldChanged(&field);
    fireDataChange(&field);
    return true;
}

// Shared by append() and insert(). It finishes any edit, runs the guards, then puts an empty
// pending row into store and view at the cursor or the end and enters Insert state.
bool DataSet::beginInsert(bool atEnd)
{
    clearError();
    const QString op = atEnd ? QStringLiteral("append") : QStringLiteral("insert");
    if (!checkActive(op))
        return false;
    if (m_readOnly)
        return fail(op, kReadOnly);
    if (m_running & OpInsert)
        return fail(op, QStringLiteral("数据集正在插入记录"));
    if (!checkBrowseMode())
        return false;
    // append() reads every remaining packet first, so the new row really is last.
    if (atEnd && !fetchRemaining(true))
        return false;
    {
        // The OpInsert bit is held only while the guards run and is restored when the block ends.
        QScopedValueRollback running(m_running, m_running | OpInsert);
        if (!runGuard(&DataSetHooks::beforeInsert, op) || !runGuard(&DataSetHooks::beforeScroll, op))
            return false;
    }
    // A guard may have started an edit of its own; it must be finished before the new row appears.
    if (isEditing() && !checkBrowseMode())
        return false;

    // When the dataset is empty, m_current is -1 and the row goes in at 0.
    const int row = atEnd ? m_view.count() : std::max(m_current, 0);
    RecordPtr record = m_store.create(m_fields.dataCount(), m_fields.calculatedCount());
    // pendingInsert lets discardEdit() take the row out again on cancel.
    record->pendingInsert = true;
    record->blobsFetched = true;
    // Store order follows view order: the record goes before the one now at that position. At the
    // end, where there is no such record, it is appended.
    if (Record *before = m_view.at(row))
        m_store.insertBefore(before, record);
    else
        m_store.append(record);
    emit rowsAboutToBeInserted(row, row);
    m_view.insert(row, record.get());
    emit rowsInserted(row, row);

    m_current = row;
    m_bof = m_eof = false;
    m_edit = EditBuffer{record.get(), {}, QVariantList(m_fields.calculatedCount()), false};
    recalc(record.get());
    setState(DataSetState::Insert);
    emitCurrent();
    fire(&DataSetHooks::newRecord);
    // Defaults set by the new-record hook are not the user's changes: leaving
    // such a row untouched discards it.
    if (m_edit)
        m_edit->modified = false;
    fireDataChange(nullptr);
    fire(&DataSetHooks::afterInsert);
    fire(&DataSetHooks::afterScroll);
    return true;
}

bool DataSet::append()
{
    return beginInsert(true);
}

bool DataSet::insert()
{
    return beginInsert(false);
}

// Enters Edit on the current row after the beforeEdit guard. An empty dataset gets an insert
// instead.
bool DataSet::edit()
{
    clearError();
    if (!checkActive(QStringLiteral("edit")))
        return false;
    if (isEditing())
        return true;
    if (isEmpty())
        return insert();
    if (m_readOnly)
        return fail(QStringLiteral("edit"), kReadOnly);
    if (m_running & OpEdit)
        return fail(QStringLiteral("edit"), QStringLiteral("数据集正在进入编辑状态"));
    {
        QScopedValueRollback running(m_running, m_running | OpEdit);
        if (!runGuard(&DataSetHooks::beforeEdit, QStringLiteral("edit")))
            return false;
    }
    // The guard may have started an edit or insert itself; that one is kept.
    if (isEditing())
        return true;
    Record *r = currentRecord();
    if (!r)
        return fail(QStringLiteral("edit"), QStringLiteral("没有记录"));
    // The buffer starts with no changes and a copy of the row's calculated values.
    m_edit = EditBuffer{r, {}, r->calc, false};
    setState(DataSetState::Edit);
    fireDataChange(nullptr);
    fire(&DataSetHooks::afterEdit);
    return true;
}

// Checks required data fields only. A value is missing when invalid, or an empty string for text
// types. Stops at the first missing field and names it, with the row, in lastError().
bool DataSet::checkRequired()
{
    for (Field *f : m_fields) {
        if (!f->isRequired() || f->kind() != FieldKind::Data)
            continue;
        const QVariant v = m_edit->value(f->slot());
        const bool missing = !v.isValid() || (isTextual(f->type()) && v.toString().isEmpty());
        if (!missing)
            continue;
        const QString message = requiredText(*f);
        return fail(QStringLiteral("post"), message, f->name(), m_current);
    }
    return true;
}

// Order: controls write their text, the beforePost guard, required fields, then the changes go
// into the record and the change log. Events follow only after OpPost is cleared.
bool DataSet::post()
{
    clearError();
    if (!checkActive(QStringLiteral("post")))
        return false;
    if (!isEditing())
        return true;
    if (m_running & OpPost)
        return fail(QStringLiteral("post"), QStringLiteral("数据集正在保存记录"));
    {
        QScopedValueRollback running(m_running, m_running | OpPost);
        emit updateRecordRequested();
        // A handler of updateRecordRequested or beforePost may have ended the edit already; that
        // counts as success.
        if (!isEditing())
            return true;
        if (!runGuard(&DataSetHooks::beforePost, QStringLiteral("post")))
            return false;
        if (!isEditing())
            return true;
        if (!checkRequired())
            return false;

        Record *r = m_edit->record;
        RecordPtr ptr = recordPtr(r);
        const bool inserting = m_state == DataSetState::Insert;
        // The values before the change are what the log keeps for a modification.
        const QVariantList before = r->values;
        for (auto it = m_edit->changed.cbegin(); it != m_edit->changed.cend(); ++it)
            r->values[it.key()] = it.value();
        r->calc = m_edit->calc;
        m_edit.reset();
        if (inserting) {
            r->pendingInsert = false;
            m_log.recordInsert(ptr);
        } else {
            m_log.recordModify(ptr, before);
        }
        // The state is set directly and announced only after the block, once the OpPost bit is
        // restored.
        m_state = DataSetState::Browse;
        resortAfterPost(r);
        emitRowChanged(m_current);
    }
    announceState();
    fireDataChange(nullptr);
    fire(&DataSetHooks::afterPost);
    return true;
}

// For an existing row only the buffer is dropped. A pending insert also leaves view and store.
void DataSet::discardEdit()
{
    if (!m_edit)
        return;
    Record *r = m_edit->record;
    if (!r->pendingInsert) {
        m_edit.reset();
        emitRowChanged(m_current);
        return;
    }
    RecordPtr keep = recordPtr(r);
    m_edit.reset();
    const int row = m_view.indexOf(r);
    if (row >= 0) {
        emit rowsAboutToBeRemoved(row, row);
        m_view.removeAt(row);
        m_store.remove(r);
        emit rowsRemoved(row, row);
    } else {
        m_store.remove(r);
    }
    // Example: the new row was 3 of 4; after removal 3 rows remain and the cursor goes to 2. An
    // empty view leaves -1.
    m_current = std::min(row >= 0 ? row : m_current, m_view.count() - 1);
    m_bof = m_current <= 0;
    m_eof = isEmpty();
    emitCurrent();
}

bool DataSet::cancel()
{
    clearError();
    if (!checkActive(QStringLiteral("cancel")))
        return false;
    if (!isEditing())
        return true;
    if (m_running & OpCancel)
        return fail(QStringLiteral("cancel"), QStringLiteral("数据集正在取消编辑"));
    {
        QScopedValueRollback running(m_running, m_running | OpCancel);
        if (!runGuard(&DataSetHooks::beforeCancel, QStringLiteral("cancel")))
            return false;
    }
    // The beforeCancel guard may itself have posted or cancelled.
    if (!isEditing())
        return true;
    discardEdit();
    setState(DataSetState::Browse);
    fireDataChange(nullptr);
    fire(&DataSetHooks::afterCancel);
    return true;
}

// Deleting an unposted new row is cancelling it.
bool DataSet::remove()
{
    clearError();
    if (!checkActive(QStringLiteral("delete")))
        return false;
    if (m_state == DataSetState::Insert)
        return cancel();
    if (isEmpty())
        return fail(QStringLiteral("delete"), QStringLiteral("没有记录"));
    if (m_readOnly)
        return fail(QStringLiteral("delete"), kReadOnly);
    if (m_running & OpDelete)
        return fail(QStringLiteral("delete"), QStringLiteral("数据集正在删除记录"));
    {
        QScopedValueRollback running(m_running, m_running | OpDelete);
        if (!runGuard(&DataSetHooks::beforeDelete, QStringLiteral("delete"))
            || !runGuard(&DataSetHooks::beforeScroll, QStringLiteral("delete")))
            return false;
    }
    if (m_state == DataSetState::Insert)
        return cancel();
    Record *r = currentRecord();
    if (!r)
        return fail(QStringLiteral("delete"), QStringLiteral("没有记录"));
    // An unposted edit of the row goes with it; the server's values are what a
    // delete sends.
    const bool wasEditing = m_state == DataSetState::Edit;
    m_edit.reset();
    RecordPtr ptr = recordPtr(r);
    // When recordDelete answers true, the record leaves the store at once. Otherwise it stays,
    // flagged deleted and out of the view, for the log to send.
    const bool purge = m_log.recordDelete(ptr);
    const int row = m_current;
    emit rowsAboutToBeRemoved(row, row);
    m_view.removeAt(row);
    if (purge)
        m_store.remove(r);
    else
        r->deleted = true;
    emit rowsRemoved(row, row);
    // Example: deleting row 4 of 5 leaves the cursor on 3. Deleting the only row leaves -1 with
    // eof set.
    m_current = std::min(row, m_view.count() - 1);
    m_bof = m_current <= 0;
    m_eof = isEmpty();
    emitCurrent();
    if (wasEditing)
        setState(DataSetState::Browse);
    fireDataChange(nullptr);
    fire(&DataSetHooks::afterDelete);
    fire(&DataSetHooks::afterScroll);
    return true;
}

// A posted change may move a row under the sort or hide it under the filter. A probe index built
// with the current filter and sort is compared first, so the view is reset only when membership or
// order really changed.
void DataSet::resortAfterPost(Record *record)
{
    if (!needsAllRows())
        return;
    RowIndex probe;
    probe.rebuild(m_store.records(), acceptor(), RowIndex::comparator(m_fields, m_sort));
    if (probe.rows() == m_view.rows())
        return;
    rebuildView(record);
}

} // namespace qv::client
