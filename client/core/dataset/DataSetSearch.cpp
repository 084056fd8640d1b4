// DataSet: locate and lookup, filters, sorting and bookmarks.
#include "client/core/dataset/DataSet.h"

#include "client/core/dataset/DataSetScopes.h"
#include "client/core/dataset/FilterExpression.h"

namespace qv::client {

// Names are split on ';' and trimmed, and empty parts are skipped, so "a; ;b" gives fields a and
// b. One unknown name fails the whole list, and a spec with no names also fails. Callers treat an
// empty list as failure.
QList<Field *> DataSet::fieldsOf(const QString &names, const QString &operation)
{
    QList<Field *> list;
    for (const QString &part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        Field *f = m_fields.find(name);
        if (!f) {
            fail(operation, QStringLiteral("没有字段'%1'").arg(name), name);
            return {};
        }
        list << f;
    }
    if (list.isEmpty())
        fail(operation, QStringLiteral("没有指定字段"));
    return list;
}

// Values are paired with fields by position. A missing value reads as an invalid QVariant, which
// matches only a field with an invalid value. Text compares as a string, as a prefix under
// PartialKey: "Smith" matches "sm" with PartialKey and CaseInsensitive set. Other types are
// converted to the field's type first, and the raw value is used if conversion fails.
bool DataSet::rowMatches(Record *record, const QList<Field *> &fields, const QVariantList &values,
                         LocateOptions options)
{
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive)
                                       ? Qt::CaseInsensitive
                                       : Qt::CaseSensitive;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const Field &f = *fields[i];
        const QVariant have = recordValue(record, f);
        const QVariant &raw = values.value(i);
        if (!raw.isValid() || !have.isValid()) {
            if (raw.isValid() != have.isValid())
                return false;
            continue;
        }
        if (isTextual(f.type())) {
            const QString h = have.toString();
            const QString w = raw.toString();
            const bool ok = options.testFlag(LocateOption::PartialKey) ? h.startsWith(w, cs)
                                                                         : h.compare(w, cs) == 0;
            if (!ok)
                return false;
            continue;
        }
        const QVariant want = toFieldValue(f.type(), raw).value_or(raw);
        if (!sameValue(have, want, cs))
            return false;
    }
    return true;
}

// The scan runs from row 0 and fetches more rows each time it passes the rows already loaded. On a
// match it scrolls there and clears both edge flags. It returns false if there is no match, a
// fetch fails, or the scroll fails.
bool DataSet::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    clearError();
    if (!checkActive(QStringLiteral("locate")) || !checkBrowseMode())
        return false;
    const QList<Field *> fields = fieldsOf(fieldNames, QStringLiteral("locate"));
    if (fields.isEmpty())
        return false;
    for (int row = 0;; ++row) {
        // This is a while rather than an if, so it keeps fetching until the row is loaded or
        // everything has been read.
        while (row >= m_view.count() && !m_allFetched) {
            if (fetchMore() < 0)
                return false;
        }
        Record *r = m_view.at(row);
        if (!r)
            return false;
        if (rowMatches(r, fields, values, options)) {
            if (!scrollTo(row))
                return false;
            m_bof = m_eof = false;
            return true;
        }
    }
}

// Unlike locate, this never moves the cursor. It always matches exactly and ignores case. It does
// not require browse mode and does not clear the previous error. No match or any failure gives an
// invalid QVariant.
QVariant DataSet::lookup(const QString &keyFields, const QVariantList &keyValues,
                         const QString &resultField)
{
    if (!isActive())
        return QVariant();
    const QList<Field *> fields = fieldsOf(keyFields, QStringLiteral("lookup"));
    const Field *result = m_fields.find(resultField.trimmed());
    if (fields.isEmpty() || !result)
        return QVariant();
    for (int row = 0;; ++row) {
        while (row >= m_view.count() && !m_allFetched) {
            if (fetchMore() < 0)
                return QVariant();
        }
        Record *r = m_view.at(row);
        if (!r)
            return QVariant();
        if (rowMatches(r, fields, keyValues, LocateOption::CaseInsensitive))
            return recordValue(r, *result);
    }
}

// With no filter the acceptor is empty. Rows with pendingInsert bypass the filter, so a new record
// does not vanish while it is being entered. RecordScope makes r the record the predicate reads
// until the scope ends.
RowIndex::Accept DataSet::acceptor()
{
    if (!m_filter)
        return {};
    return [this](Record *r) {
        if (r->pendingInsert)
            return true;
        RecordScope scope(m_scopeRecord, r);
        return m_filter(*this);
    };
}

// change runs between aboutToReset and wasReset, so views see one reset. keep stays current if it
// is still visible. Otherwise the old index is clamped: with the old index at 7 and the new view
// holding 5 rows, the current row becomes 4.
void DataSet::rebuildView(Record *keep, const std::function<void()> &change)
{
    const int previous = m_current;
    emit aboutToReset();
    if (change)
        change();
    m_view.rebuild(m_store.records(), acceptor(), RowIndex::comparator(m_fields, m_sort));
    m_current = keep ? m_view.indexOf(keep) : -1;
    if (m_current < 0)
        m_current = isEmpty() ? -1 : std::clamp(previous, 0, m_view.count() - 1);
    m_bof = m_current <= 0;
    m_eof = isEmpty();
    emit wasReset();
    emitCurrent();
}

// The remaining rows are fetched first, because filtering and sorting work on the complete set.
// Scroll and data-change events fire only when the current record actually changed.
bool DataSet::applyFilterAndSort(const QString &operation)
{
    if (!isActive())
        return true;
    if (!checkBrowseMode())
        return false;
    if (!fetchRemaining(true))
        return fail(operation, m_error.message);
    Record *before = currentRecord();
    rebuildView(before);
    if (currentRecord() != before) {
        fire(&DataSetHooks::afterScroll);
        fireDataChange(nullptr);
    }
    return true;
}

void DataSet::setFilter(FilterPredicate predicate)
{
    clearError();
    m_filter = std::move(predicate);
    m_filterText.clear();
    applyFilterAndSort(QStringLiteral("filter"));
}

// A parse error fails before m_filter is touched, so the old filter stays in force.
bool DataSet::setFilterText(const QString &expression)
{
    clearError();
    QString error;
    const auto parsed = FilterExpression::parse(expression, &error);
    if (!parsed)
        return fail(QStringLiteral("filter"), error);
    m_filter = [parsed](DataSet &ds) { return parsed->matches(ds); };
    m_filterText = expression;
    return applyFilterAndSort(QStringLiteral("filter"));
}

// With no filter set this does nothing, and no rebuild happens.
void DataSet::clearFilter()
{
    clearError();
    if (!m_filter)
        return;
    m_filter = nullptr;
    m_filterText.clear();
    applyFilterAndSort(QStringLiteral("filter"));
}

// "name desc; date" gives name descending, then date ascending. A third word, or a second word
// other than asc or desc, fails before anything changes.
bool DataSet::setSort(const QString &spec)
{
    QList<SortKey> keys;
    for (const QString &part : spec.split(u';', Qt::SkipEmptyParts)) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        SortKey key;
        key.field = words[0];
        if (words.size() > 2
            || (words.size() == 2 && words[1].compare(u"desc", Qt::CaseInsensitive) != 0
                && words[1].compare(u"asc", Qt::CaseInsensitive) != 0))
            return fail(QStringLiteral("sort"), QStringLiteral("排序'%1'写法不对").arg(part.trimmed()));
        key.descending = words.size() == 2 && words[1].compare(u"desc", Qt::CaseInsensitive) == 0;
        keys << key;
    }
    return setSortKeys(keys);
}

bool DataSet::setSortKeys(const QList<SortKey> &keys)
{
    clearError();
    for (const SortKey &key : keys) {
        if (!m_fields.find(key.field))
            return fail(QStringLiteral("sort"), QStringLiteral("没有字段'%1'").arg(key.field), key.field);
    }
    // An unchanged key list skips the fetch and the rebuild.
    if (keys == m_sort)
        return true;
    m_sort = keys;
    return applyFilterAndSort(QStringLiteral("sort"));
}

// A bookmark holds a record id, not a row, so it survives re-sorting. With no current record the
// id is 0.
Bookmark DataSet::bookmark() const
{
    const Record *r = currentRecord();
    return Bookmark{r ? r->id : 0};
}

// A bookmark is invalid if the record is gone, marked deleted, or hidden by the current filter.
bool DataSet::bookmarkValid(const Bookmark &bookmark) const
{
    const RecordPtr r = m_store.find(bookmark.id);
    return r && !r->deleted && m_view.indexOf(r.get()) >= 0;
}

bool DataSet::gotoBookmark(const Bookmark &bookmark)
{
    clearError();
    if (!checkActive(QStringLiteral("bookmark")) || !checkBrowseMode())
        return false;
    const RecordPtr r = m_store.find(bookmark.id);
    const int row = r ? m_view.indexOf(r.get()) : -1;
    if (row < 0)
        return fail(QStringLiteral("bookmark"), QStringLiteral("书签指向的记录已不存在"));
    if (!scrollTo(row))
        return false;
    m_bof = m_eof = false;
    return true;
}

} // namespace qv::client
