// DataSet: opening, closing, packets, the cursor, field access and events.
// Editing is in DataSetEditing.cpp, searching in DataSetSearch.cpp, pending
// changes in DataSetUpdates.cpp and the local file in DataSetFile.cpp.
#include "client/core/dataset/DataSet.h"

#include "client/core/dataset/DataSetScopes.h"

#include <QScopedValueRollback>

namespace qv::client {

// Takes the dataset's hooks on construction, and the destructor hands them back with setHooks, so
// a window can set its own hooks only for its lifetime.
ScopedHooks::ScopedHooks(DataSet &dataSet)
    : m_dataSet(dataSet)
    , m_saved(dataSet.hooks())
{
}

ScopedHooks::~ScopedHooks()
{
    m_dataSet.setHooks(m_saved);
}

DataSet::DataSet(const QString &name, QObject *parent)
    : QObject(parent)
{
    setObjectName(name);
}

// The source is not called here: a data module may free its connection before
// its datasets, and the server frees a client's cursors when it disconnects.
DataSet::~DataSet() = default;

// ---------------------------------------------------------------------------
// Errors and events

bool DataSet::fail(const QString &operation, const QString &message, const QString &field, int row)
{
    // Answers false so a failing step can return fail(...) directly, and keeps the operation,
    // field, row and message for the caller.
    m_error = DataSetError{operation, field, row, message};
    return false;
}

bool DataSet::checkActive(const QString &operation)
{
    if (isActive())
        return true;
    return fail(operation, QStringLiteral("数据集没有打开"));
}

void DataSet::setState(DataSetState state)
{
    // Setting the same state again emits nothing and fires no state-change hook.
    if (m_state == state)
        return;
    m_state = state;
    announceState();
}

void DataSet::announceState()
{
    // While controls are disabled, views get no signal, but the state-change hook still runs.
    if (!m_controlsDisabled)
        emit stateChanged(m_state);
    fireStateChange();
}

void DataSet::emitCurrent()
{
    if (!m_controlsDisabled)
        emit currentRowChanged(m_current);
}

void DataSet::emitRowChanged(int row)
{
    if (!m_controlsDisabled && row >= 0)
        emit rowChanged(row);
}

void DataSet::enableControls()
{
    // Disabling works as a counter: after two disables, only the second enable emits refreshed, so
    // views reload once. An enable at 0 does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0)
        emit refreshed();
}

// ---------------------------------------------------------------------------
// Fields

Field *DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    // Client fields can only be added while the dataset is closed; otherwise it answers nullptr
    // and records why.
    if (isActive()) {
        fail(QStringLiteral("fields"), QStringLiteral("数据集打开时不能增加字段"), name);
        return nullptr;
    }
    return m_fields.addClientField(this, FieldDef{name, type, size, {}}, FieldKind::Calculated);
}

Field *DataSet::addLookupField(const QString &name, FieldType type, const LookupSpec &spec, int size)
{
    if (isActive()) {
        fail(QStringLiteral("fields"), QStringLiteral("数据集打开时不能增加字段"), name);
        return nullptr;
    }
    Field *f = m_fields.addClientField(this, FieldDef{name, type, size, {}}, FieldKind::Lookup);
    if (f)
        f->setLookup(spec);
    return f;
}

RecordPtr DataSet::recordPtr(const Record *record) const
{
    // Finds the store's handle for a raw record by its id; a null record gives an empty handle.
    return record ? m_store.find(record->id) : RecordPtr();
}

QVariant DataSet::recordValue(Record *record, const Field &field)
{
    // Reads of the record being edited come from the edit buffer, so readers see unsaved values.
    // Other records read their stored values.
    EditBuffer *e = (m_edit && m_edit->record == record) ? &*m_edit : nullptr;
    if (field.kind() == FieldKind::Data) {
        // The first read of a blob-on-demand field fetches that record's blobs; after that
        // blobsFetched stops further fetches, even when the fetch failed.
        if (field.hasFlag(FieldFlag::BlobOnDemand) && !record->blobsFetched)
            ensureBlobs(record);
        return e ? e->value(field.slot()) : record->values.value(field.slot());
    }
    // Calculated and lookup fields live in the separate calc list, indexed by the field's slot.
    return e ? e->calc.value(field.slot()) : record->calc.value(field.slot());
}

QVariant DataSet::fieldValue(const Field &field)
{
    Record *r = activeRecord();
    return r ? recordValue(r, field) : QVariant();
}

QVariant DataSet::fieldOldValue(const Field &field)
{
    Record *r = activeRecord();
    if (!r || field.kind() != FieldKind::Data)
        return fieldValue(field);
    // A logged change decides the old value: null for an inserted row, the logged original for an
    // edited one. A row with no change answers its current value.
    if (const Change *c = m_log.find(r->id)) {
        if (c->kind == ChangeKind::Insert)
            return QVariant();
        return c->original.value(field.slot());
    }
    return r->values.value(field.slot());
}

void DataSet::reportFieldError(const Field &field, const QString &message)
{
    fail(QStringLiteral("set"), message, field.name(), m_current);
}

bool DataSet::setFieldText(Field &field, const QString &text)
{
    clearError();
    bool handled = false;
    // The set-text hooks go first, and when one reports handled its answer stands. Then comes the
    // field's own setter, then plain assignment.
    if (const bool ok = dispatchSetText(field, text, handled); handled)
        return ok;
    if (field.m_setText)
        return field.m_setText(field, text);
    return field.assignText(text);
}

void DataSet::ensureBlobs(Record *record)
{
    // Marked as fetched before the request, so a failed fetch is not repeated on every read;
    // fetchBlobs clears the mark to ask again.
    record->blobsFetched = true;
    // A row that is not yet on the server has no blobs to fetch.
    if (!m_source || record->pendingInsert)
        return;
    const Change *change = m_log.find(record->id);
    if (change && change->kind == ChangeKind::Insert)
        return;
    RowValues key;
    for (Field *f : m_fields) {
        // The row key uses the logged original values when there is a change, so an edited key
        // still names the stored row.
        if (f->kind() == FieldKind::Data && f->hasFlag(FieldFlag::RowKey))
            key << (change ? change->original.value(f->slot()) : record->values.value(f->slot()));
    }
    // Without row-key fields the server row cannot be named, so nothing is requested.
    if (key.isEmpty())
        return;
    const BlobResult result = m_source->fetchBlobs(m_provider, key);
    if (!result.ok) {
        fail(QStringLiteral("blobs"), result.error);
        return;
    }
    for (Field *f : m_fields) {
        if (f->kind() != FieldKind::Data || !f->hasFlag(FieldFlag::BlobOnDemand))
            continue;
        for (auto it = result.values.constBegin(); it != result.values.constEnd(); ++it) {
            // Returned columns are matched to fields by name, ignoring case.
            if (it.key().compare(f->name(), Qt::CaseInsensitive) != 0)
                continue;
            const QVariant v = toFieldValue(f->type(), *it).value_or(*it);
            record->values[f->slot()] = v;
            // Also stored as the logged original, so fieldOldValue of an edited row answers the
            // fetched value.
            m_log.setOriginalValue(record->id, f->slot(), v);
        }
    }
}

bool DataSet::fetchBlobs()
{
    clearError();
    Record *r = currentRecord();
    if (!r)
        return fail(QStringLiteral("blobs"), QStringLiteral("没有记录"));
    // Clearing the mark forces a new fetch, even for a row already loaded.
    r->blobsFetched = false;
    ensureBlobs(r);
    emitRowChanged(m_current);
    // ensureBlobs answers nothing, so success means no error was recorded during it.
    return m_error.isNull();
}

void DataSet::recalc(Record *record)
{
    const int count = m_fields.calculatedCount();
    if (count == 0)
        return;
    EditBuffer *e = (m_edit && m_edit->record == record) ? &*m_edit : nullptr;
    QVariantList &calc = e ? e->calc : record->calc;
    // Each pass starts from a fresh list sized to the calculated-field count, so no value from an
    // earlier pass lingers. The edit buffer's list is used while this record is being edited.
    calc = QVariantList(count);
    // For the whole pass, field reads resolve to this record and m_calculating is set; both go
    // back to their earlier values on return.
    QScopedValueRollback scope(m_scopeRecord, record);
    QScopedValueRollback calculating(m_calculating, true);
    for (Field *f : m_fields) {
        if (!f->isLookup() || !f->lookup().isValid())
            continue;
        const LookupSpec &spec = f->lookup();
        QVariantList keys;
        // Key fields are a ';'-separated list, and an unknown name adds a null key. When
        // lookupKeyFields is empty, the lookup dataset is searched on the same names.
        for (const QString &name : spec.keyFields.split(u';', Qt::SkipEmptyParts)) {
            const Field *k = m_fields.find(name.trimmed());
            keys << (k ? recordValue(record, *k) : QVariant());
        }
        const QString lookupKeys = spec.lookupKeyFields.isEmpty() ? spec.keyFields : spec.lookupKeyFields;
        const QVariant v = spec.dataSet->lookup(lookupKeys, keys, spec.resultField);
        // A result that does not convert to the field's type is stored as it was returned.
        calc[f->slot()] = toFieldValue(f->type(), v).value_or(v);
    }
    // The calculated-fields hook runs after the lookups are filled in, so it can read them.
    fireCalcFields();
}

// ---------------------------------------------------------------------------
// Rows and packets

RecordPtr DataSet::makeRecord(const RowValues &values)
{
    RecordPtr record = m_store.create(m_fields.dataCount(), m_fields.calculatedCount());
    for (Field *f : m_fields) {
        if (f->kind() != FieldKind::Data)
            continue;
        // Values are taken by data-field slot; a short row gives null for the missing slots.
        const QVariant &v = values.value(f->slot());
        // A value that does not fit its column's type is kept as it came rather
        // than lost; it shows as its text.
        record->values[f->slot()] = toFieldValue(f->type(), v).value_or(v);
    }
    return record;
}

void DataSet::appendFetchedRows(const QList<RowValues> &rows, bool announce)
{
    if (rows.isEmpty())
        return;
    std::vector<Record *> visible;
    visible.reserve(size_t(rows.size()));
    for (const RowValues &values : rows) {
        RecordPtr record = makeRecord(values);
        m_store.append(record);
        // Each record is stored and calculated before the filter runs, so a filter can test
        // calculated and lookup fields. A rejected row stays in the store but is left out of the
        // view.
        recalc(record.get());
        if (m_filter) {
            // The scope makes field reads inside the filter answer for this record.
            RecordScope scope(m_scopeRecord, record.get());
            if (!m_filter(*this))
                continue;
        }
        visible.push_back(record.get());
    }
    if (visible.empty())
        return;
    // The visible rows are announced as one block: with 5 rows shown and 3 new rows passing, views
    // are told about rows 5 to 7.
    const int first = m_view.count();
    const int last = first + int(visible.size()) - 1;
    if (announce)
        emit rowsAboutToBeInserted(first, last);
    for (Record *r : visible)
        m_view.append(r);
    if (announce)
        emit rowsInserted(first, last);
}

int DataSet::fetchMore()
{
    if (!isActive() || m_allFetched || !m_source)
        return 0;
    const FetchResult result = m_source->fetch(m_cursor, m_packetSize);
    if (!result.ok) {
        // The rows held stay usable; a lost connection is not retried packet
        // after packet.
        m_allFetched = true;
        fail(QStringLiteral("fetch"), result.error);
        return -1;
    }
    if (result.endOfData)
        m_allFetched = true;
    const int before = m_view.count();
    appendFetchedRows(result.rows, true);
    // The first packet that brings a row gives a dataset without a current row its row 0.
    if (m_current < 0 && m_view.count() > 0) {
        m_current = 0;
        m_eof = false;
        emitCurrent();
    }
    // Answers the number of visible rows added. This is 0 when the filter rejects a whole packet
    // even though more rows remain, and -1 when the fetch failed.
    return m_view.count() - before;
}

bool DataSet::fetchRemaining(bool announce)
{
    // With announce, each packet goes through fetchMore so views hear of it. Without it, rows are
    // added silently for a caller that rebuilds the view afterwards.
    while (!m_allFetched && m_source) {
        if (announce) {
            if (fetchMore() < 0)
                return false;
            continue;
        }
        const FetchResult result = m_source->fetch(m_cursor, m_packetSize);
        if (!result.ok) {
            m_allFetched = true;
            return fail(QStringLiteral("fetch"), result.error);
        }
        m_allFetched = result.endOfData;
        appendFetchedRows(result.rows, false);
    }
    return true;
}

bool DataSet::fetchAll()
{
    clearError();
    return fetchRemaining(true);
}

// ---------------------------------------------------------------------------
// Opening and closing

bool DataSet::finishOpen(const OpenResult &result, bool fireOpenEvents, int keepRow,
                         const std::function<void()> &fill)
{
    emit aboutToReset();
    m_edit.reset();
    // Every record of the previous result is dropped before the new fields are set, so no record
    // outlives the field layout it was built for.
    m_store.clear();
    m_view.clear();
    m_log.clear();
    m_fields.setDataFields(this, result.fields);
    m_cursor = result.cursor;
    m_allFetched = result.endOfData;
    appendFetchedRows(result.rows, false);
    if (fill)
        fill();
    bool ok = true;
    // With a fill, or when needsAllRows holds, every remaining row is fetched and the view is
    // rebuilt from the whole store through the acceptor and the sort order.
    if (needsAllRows() || fill) {
        ok = fetchRemaining(false);
        m_view.rebuild(m_store.records(), acceptor(), RowIndex::comparator(m_fields, m_sort));
    }
    // The row number is kept but clamped: a refresh on row 7 of a result now 5 rows long lands on
    // row 4, and an empty result gives -1.
    m_current = m_view.count() == 0 ? -1 : std::clamp(keepRow, 0, m_view.count() - 1);
    m_bof = true;
    m_eof = m_view.count() == 0;
    // The state is set directly, and announceState runs only when the dataset was closed, so
    // refreshing an open dataset announces no state change.
    const bool wasActive = isActive();
    m_state = DataSetState::Browse;
    emit wasReset();
    if (!wasActive)
        announceState();
    if (fireOpenEvents)
        fire(&DataSetHooks::afterOpen);
    if (!isEmpty())
        fire(&DataSetHooks::afterScroll);
    fireDataChange(nullptr);
    emitCurrent();
    return ok;
}

bool DataSet::open()
{
    clearError();
    // An open dataset answers true without opening again.
    if (isActive())
        return true;
    if (!m_source)
        return fail(QStringLiteral("open"), QStringLiteral("数据集没有数据来源"));
    // Refuses a nested open of the same dataset from a hook; the flag goes back on every return.
    if (m_running & OpOpen)
        return fail(QStringLiteral("open"), QStringLiteral("数据集正在打开"));
    QScopedValueRollback running(m_running, m_running | OpOpen);
    if (!runGuard(&DataSetHooks::beforeOpen, QStringLiteral("open")))
        return false;
    const OpenResult result = m_source->open(OpenRequest{m_provider, m_commandText, m_packetSize});
    if (!result.ok)
        return fail(QStringLiteral("open"), result.error);
    return finishOpen(result, true, 0);
}

bool DataSet::createDataSet(const FieldDefs &defs)
{
    clearError();
    close();
    // A beforeClose hook may refuse the close, leaving the old result open; that fails here.
    if (isActive())
        return false;
    if (!runGuard(&DataSetHooks::beforeOpen, QStringLiteral("open")))
        return false;
    OpenResult result;
    result.ok = true;
    result.fields = defs;
    // endOfData is set so no fetch is ever tried on a result that has no cursor.
    result.endOfData = true;
    return finishOpen(result, true, 0);
}

bool DataSet::refresh()
{
    clearError();
    if (!checkActive(QStringLiteral("refresh")))
        return false;
    // Reloading would drop the unsaved edit or the logged changes, so refresh refuses.
    if (isEditing() || changeCount() > 0)
        return fail(QStringLiteral("refresh"), QStringLiteral("有未保存的修改，不能刷新"));
    if (!m_source)
        return true;
    const OpenResult result = m_source->open(OpenRequest{m_provider, m_commandText, m_packetSize});
    if (!result.ok)
        return fail(QStringLiteral("refresh"), result.error);
    // The new statement runs before the old cursor is closed. Only a cursor that has not been read
    // to its end still needs closing.
    if (!m_allFetched)
        m_source->closeCursor(m_cursor);
    return finishOpen(result, false, m_current);
}

void DataSet::close()
{
    // A close started again from inside a close hook is ignored.
    if (!isActive() || (m_running & OpClose))
        return;
    clearError();
    QScopedValueRollback running(m_running, m_running | OpClose);
    if (!runGuard(&DataSetHooks::beforeClose, QStringLiteral("close")))
        return;
    emit aboutToReset();
    m_edit.reset();
    m_store.clear();
    m_view.clear();
    m_log.clear();
    if (!m_allFetched && m_source)
        m_source->closeCursor(m_cursor);
    m_allFetched = true;
    m_current = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    emit wasReset();
    announceState();
    fire(&DataSetHooks::afterClose);
    emitCurrent();
}

// ---------------------------------------------------------------------------
// The cursor

bool DataSet::scrollTo(int row)
{
    if (row == m_current)
        return true;
    if (m_running & OpScroll)
        return fail(QStringLiteral("scroll"), QStringLiteral("数据集正在移动"));
    // The target record is kept rather than its row number, because a beforeScroll hook may change
    // the rows; its row is looked up again afterwards.
    Record *target = m_view.at(row);
    {
        // Only the guard counts as scrolling, so an afterScroll hook may move the cursor again.
        QScopedValueRollback running(m_running, m_running | OpScroll);
        if (!runGuard(&DataSetHooks::beforeScroll, QStringLiteral("scroll")))
            return false;
    }
    // A guard may have started an edit or changed the rows.
    if (isEditing() && !checkBrowseMode())
        return false;
    row = m_view.indexOf(target);
    if (row < 0)
        return fail(QStringLiteral("scroll"), QStringLiteral("记录已不存在"));
    m_current = row;
    emitCurrent();
    fire(&DataSetHooks::afterScroll);
    fireDataChange(nullptr);
    return true;
}

bool DataSet::first()
{
    clearError();
    if (!checkActive(QStringLiteral("first")) || !checkBrowseMode())
        return false;
    m_bof = true;
    m_eof = isEmpty();
    if (isEmpty())
        return false;
    return scrollTo(0);
}

bool DataSet::last()
{
    clearError();
    if (!checkActive(QStringLiteral("last")) || !checkBrowseMode())
        return false;
    // last needs every row, so the rest is fetched with views told. If a fetch fails, it still
    // moves to the last row held.
    fetchRemaining(true);
    m_eof = true;
    m_bof = isEmpty();
    if (isEmpty())
        return false;
    return scrollTo(m_view.count() - 1);
}

bool DataSet::next()
{
    clearError();
    if (!checkActive(QStringLiteral("next")) || !checkBrowseMode())
        return false;
    // At the end of the rows held, one more packet is asked for before reporting eof.
    if (m_current + 1 >= m_view.count() && !m_allFetched)
        fetchMore();
    if (m_current + 1 >= m_view.count()) {
        m_eof = true;
        return false;
    }
    if (!scrollTo(m_current + 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

bool DataSet::prior()
{
    clearError();
    if (!checkActive(QStringLiteral("prior")) || !checkBrowseMode())
        return false;
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    if (!scrollTo(m_current - 1))
        return false;
    m_bof = m_eof = false;
    return true;
}

int DataSet::moveBy(int distance)
{
    clearError();
    if (!checkActive(QStringLiteral("move")) || !checkBrowseMode() || isEmpty())
        return 0;
    const int start = m_current;
    // From row 8 with distance 5 and 10 rows in all, target 13 is clamped to 9: the answer is 1
    // and m_eof is set.
    int target = start + distance;
    while (target >= m_view.count() && !m_allFetched) {
        if (fetchMore() <= 0)
            break;
    }
    const int clamped = std::clamp(target, 0, m_view.count() - 1);
    if (clamped != start && !scrollTo(clamped))
        return 0;
    m_eof = distance > 0 && target != clamped;
    m_bof = distance < 0 && target != clamped;
    return m_current - start;
}

bool DataSet::moveTo(int row)
{
    clearError();
    if (!checkActive(QStringLiteral("move")))
        return false;
    // Fetches packets until the row exists or no more rows come.
    while (row >= m_view.count() && !m_allFetched) {
        if (fetchMore() <= 0)
            break;
    }
    Record *target = m_view.at(row);
    if (!target)
        return fail(QStringLiteral("move"), QStringLiteral("没有第%1行").arg(row + 1), QString(), row);
    if (row == m_current)
        return true;
    // A move to the current row succeeds before this check, even during an edit.
    if (!checkBrowseMode())
        return false;
    const int now = m_view.indexOf(target);
    if (now < 0)
        return fail(QStringLiteral("move"), QStringLiteral("记录已不存在"), QString(), row);
    if (!scrollTo(now))
        return false;
    m_bof = m_eof = false;
    return true;
}

// ---------------------------------------------------------------------------
// Reading rows for views

void DataSet::withRecordAt(int row, const std::function<void()> &read)
{
    Record *r = m_view.at(row);
    if (!r)
        return;
    // Field reads inside read answer for this row without moving the cursor or firing scroll
    // hooks, so views can draw any row.
    RecordScope scope(m_scopeRecord, r);
    read();
}

QVariant DataSet::valueAt(int row, const Field &field)
{
    Record *r = m_view.at(row);
    return r ? recordValue(r, field) : QVariant();
}

QString DataSet::displayTextAt(int row, const Field &field)
{
    QString text;
    withRecordAt(row, [&] { text = field.displayText(); });
    return text;
}

QString DataSet::textAt(int row, const Field &field)
{
    QString text;
    withRecordAt(row, [&] { text = field.text(); });
    return text;
}

} // namespace qv::client
