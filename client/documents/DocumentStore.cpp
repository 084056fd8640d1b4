#include "client/documents/DocumentStore.h"

#include "client/core/data/Numbering.h"
#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/net/SaveBatch.h"
#include "client/documents/Posting.h"

namespace qv::client {

namespace {

const QString kConflict = QStringLiteral("单据已被其他用户审核、反审或删除，请关闭后重新打开此单据");
const QString kNoDocument = QStringLiteral("没有单据");
const QString kNotSaved = QStringLiteral("单据还没有保存，请先保存单据");
const QString kAudited = QStringLiteral("本单据已经审核");
const QString kUnaudited = QStringLiteral("本单据已经反审！");
const QString kAuditedNoDelete = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");

Field *fieldOf(DataSet &dataSet, const char *name)
{
    return dataSet.fieldByName(QString::fromLatin1(name));
}

qint64 integerOf(DataSet &dataSet, const char *name)
{
    Field *f = fieldOf(dataSet, name);
    return f ? f->asInteger() : 0;
}

// The audit level the server is expected to hold for the current header: the
// value as read, not a change the window may have made since.
int storedAuditLevel(DataSet &header)
{
    Field *flag = fieldOf(header, "uFlag");
    if (!flag)
        return 0;
    const QVariant old = header.updateStatus() == UpdateStatus::Modified ? flag->oldValue() : flag->value();
    return old.toInt();
}

// A statement that fails by itself unless the header row `id` is still stored
// with audit level `level`: when it is gone, or at another level, the select
// yields two rows with the same ID and the insert breaks the table's key.
// Run first in a transaction, it makes the whole transaction fail when another
// clerk audited, un-audited or deleted the document meanwhile; when the
// document is as expected it inserts nothing.
QString unchangedGuard(const QString &headerTable, qint64 id, int level)
{
    const QString stored = level == 0 ? QStringLiteral("(uFlag=0 or uFlag is null)")
                                      : QStringLiteral("uFlag=%1").arg(level);
    const QString missing = QStringLiteral("from (select count(*) as N from %1 where ID=%2 and %3) C where C.N=0")
                                .arg(headerTable)
                                .arg(id)
                                .arg(stored);
    return QStringLiteral("insert into %1 (ID) select %2 %3 union all select %2 %3").arg(headerTable).arg(id).arg(missing);
}

// "ID,ZBID; RQ,RQ" as pairs, blanks around items allowed.
QList<QPair<QString, QString>> linkPairs(const QString &text)
{
    QList<QPair<QString, QString>> pairs{{QStringLiteral("ID"), QStringLiteral("ZBID")},
                                         {QStringLiteral("DJBH"), QStringLiteral("DJBH")}};
    for (const QString &item : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList sides = item.split(u',');
        if (sides.size() != 2 || sides[0].trimmed().isEmpty() || sides[1].trimmed().isEmpty())
            continue;
        pairs.append({sides[0].trimmed(), sides[1].trimmed()});
    }
    return pairs;
}

bool ensureEditing(DataSet &dataSet)
{
    return dataSet.isEditing() || dataSet.edit();
}

QString errorOf(const DataSet &dataSet, const QString &fallback)
{
    const QString text = dataSet.lastError().toString();
    return text.isEmpty() ? fallback : text;
}

} // namespace

DocumentStore::DocumentStore(TData &data, DocumentTables tables)
    : m_data(data)
    , m_tables(std::move(tables))
{
}

SaveOutcome DocumentStore::failSave(SavePart part, const QString &error)
{
    m_lastFailure = part;
    return SaveOutcome{part, error.isEmpty() ? QStringLiteral("保存失败") : error};
}

template <typename T>
DataResult<T> DocumentStore::fail(SavePart part, const QString &error)
{
    m_lastFailure = part;
    return DataResult<T>::failure(error);
}

QString DocumentStore::documentNumber(DataSet &header) const
{
    Field *number = fieldOf(header, "DJBH");
    return number ? number->asString().trimmed() : QString();
}

bool DocumentStore::drawNumber(DataSet &header, QString *error)
{
    Field *number = fieldOf(header, "DJBH");
    Field *id = fieldOf(header, "ID");
    Field *date = fieldOf(header, "RQ");
    if (!number || !id || !date) {
        *error = QStringLiteral("单据表没有 DJBH、ID 或 RQ 字段，无法编号");
        return false;
    }
    if (!ensureEditing(header)) {
        *error = errorOf(header, QStringLiteral("单据不能编辑"));
        return false;
    }
    const QString prefix = billPrefix(m_tables.headerTable);
    const DataResult<QString> drawn =
        getBillNo(m_data, prefix, shortDateText(date->asDateTime().date()), prefix);
    if (!drawn) {
        *error = drawn.error;
        return false;
    }
    const DataResult<qint64> key = billNoToId(drawn.value);
    if (!key) {
        *error = key.error;
        return false;
    }
    if (!number->setValue(drawn.value) || !id->setValue(key.value)) {
        *error = errorOf(header, QStringLiteral("单号不能写入单据"));
        return false;
    }
    return true;
}

bool DocumentStore::copyKeysIntoLines(DataSet &header, DataSet &lines, QString *error)
{
    struct Link {
        Field *from;
        QString to;
    };
    QList<Link> links;
    for (const auto &[from, to] : linkPairs(m_tables.linkFields)) {
        Field *source = header.fieldByName(from);
        if (source && lines.fieldByName(to))
            links.append({source, to});
    }
    if (links.isEmpty() || lines.isEmpty())
        return true;
    const Bookmark place = lines.bookmark();
    lines.disableControls();
    bool ok = lines.first();
    while (ok && !lines.eof()) {
        bool differs = false;
        for (const Link &link : links)
            differs = differs || lines.fieldByName(link.to)->value() != link.from->value();
        if (differs) {
            ok = ensureEditing(lines);
            for (const Link &link : links) {
                if (ok && lines.fieldByName(link.to)->value() != link.from->value())
                    ok = lines.fieldByName(link.to)->setValue(link.from->value());
            }
            ok = ok && lines.post();
        }
        if (ok)
            lines.next();
    }
    if (!ok)
        *error = errorOf(lines, QStringLiteral("明细不能写入单号"));
    if (place.isValid() && lines.bookmarkValid(place))
        lines.gotoBookmark(place);
    lines.enableControls();
    return ok;
}

SaveOutcome DocumentStore::save(DataSet &header, DataSet &lines, bool drawNumberNow)
{
    m_lastFailure = SavePart::None;
    if (!header.isActive() || header.isEmpty())
        return failSave(SavePart::Header, kNoDocument);
    // A line still being entered is part of what the clerk saves.
    if (lines.isEditing() && !lines.post())
        return failSave(SavePart::Lines, errorOf(lines, QStringLiteral("明细不能保存")));

    const bool isNew = header.state() == DataSetState::Insert || header.updateStatus() == UpdateStatus::Inserted;
    const int level = storedAuditLevel(header);
    const QString numberBefore = documentNumber(header);
    const QVariant idBefore = fieldOf(header, "ID") ? fieldOf(header, "ID")->value() : QVariant();
    QString error;
    if (drawNumberNow && !drawNumber(header, &error))
        return failSave(SavePart::Number, error);
    if (header.isEditing() && !header.post())
        return failSave(SavePart::Header, errorOf(header, QStringLiteral("主表不能保存")));
    if (!copyKeysIntoLines(header, lines, &error))
        return failSave(SavePart::Lines, error);

    // The guard first (an existing document only), then the lines, then the
    // header: a refused header takes the lines back with it.
    SaveBatch batch(m_data.cn());
    int guardItem = -1;
    if (!isNew) {
        guardItem = batch.itemCount();
        batch.addStatement(unchangedGuard(m_tables.headerTable, integerOf(header, "ID"), level));
    }
    const int linesItem = batch.itemCount();
    batch.addChanges(lines);
    batch.addChanges(header);
    const SaveBatch::Result saved = batch.commit();
    if (saved.ok)
        return SaveOutcome{};

    SavePart part = SavePart::Header;
    QString text = saved.error;
    if (saved.failedItem == guardItem && guardItem >= 0) {
        part = SavePart::Conflict;
        text = kConflict;
    } else if (saved.failedItem <= linesItem) {
        part = SavePart::Lines; // the lines, or nothing could be sent at all
    }
    // A number drawn for this save is given up (a gap in the sequence), so
    // that the next attempt draws a fresh one instead of repeating a number
    // the server may have refused.
    if (drawNumberNow && ensureEditing(header)) {
        fieldOf(header, "DJBH")->setValue(numberBefore.isEmpty() ? QVariant() : QVariant(numberBefore));
        fieldOf(header, "ID")->setValue(idBefore);
        header.post();
    }
    return failSave(part, text);
}

DataResult<int> DocumentStore::audit(DataSet &header, DataSet &lines, int levels, const QString &auditor)
{
    Q_UNUSED(lines); // posting reads the lines as stored with the header
    m_lastFailure = SavePart::None;
    if (!header.isActive() || header.isEmpty())
        return fail<int>(SavePart::Header, kNoDocument);
    if (header.isEditing() || header.updateStatus() != UpdateStatus::Unmodified)
        return fail<int>(SavePart::Header, kNotSaved);
    Field *flag = fieldOf(header, "uFlag");
    if (!flag)
        return fail<int>(SavePart::Header, QStringLiteral("单据表没有 uFlag 字段"));
    const int finalLevel = qMax(1, levels);
    const int level = flag->asInteger();
    if (level >= finalLevel)
        return fail<int>(SavePart::Conflict, kAudited);

    if (!header.edit() || !flag->setValue(level + 1))
        return fail<int>(SavePart::Header, errorOf(header, QStringLiteral("主表保存出错！")));
    if (Field *name = fieldOf(header, "AuditName"))
        name->setValue(auditor);
    if (!header.post()) {
        header.revertRecord();
        return fail<int>(SavePart::Header, errorOf(header, QStringLiteral("主表保存出错！")));
    }

    const PostingDocument document{documentNumber(header), m_tables.postingKey, m_tables.formCaption};
    const QStringList ledger = level + 1 == finalLevel ? posting::postStatements(document) : QStringList();
    return commitLevel(header, level, ledger, level + 1);
}

DataResult<int> DocumentStore::unaudit(DataSet &header, DataSet &lines, int levels)
{
    Q_UNUSED(lines);
    m_lastFailure = SavePart::None;
    if (!header.isActive() || header.isEmpty())
        return fail<int>(SavePart::Header, kNoDocument);
    if (header.isEditing() || header.updateStatus() != UpdateStatus::Unmodified)
        return fail<int>(SavePart::Header, kNotSaved);
    Field *flag = fieldOf(header, "uFlag");
    if (!flag)
        return fail<int>(SavePart::Header, QStringLiteral("单据表没有 uFlag 字段"));
    const int level = flag->asInteger();
    if (level <= 0)
        return fail<int>(SavePart::Conflict, kUnaudited);

    if (!header.edit() || !flag->setValue(0) || !header.post()) {
        header.revertRecord();
        return fail<int>(SavePart::Header, errorOf(header, QStringLiteral("主表保存出错！")));
    }
    // Only a document that reached the final level has ledger rows and drawn
    // source quantities to give back.
    const PostingDocument document{documentNumber(header), m_tables.postingKey, m_tables.formCaption};
    const QStringList ledger = level >= qMax(1, levels) ? posting::unpostStatements(document) : QStringList();
    return commitLevel(header, level, ledger, 0);
}

// The header's new audit level and its ledger statements in one transaction,
// behind the guard that the stored level is still `level`.
DataResult<int> DocumentStore::commitLevel(DataSet &header, int level, const QStringList &ledger, int newLevel)
{
    SaveBatch batch(m_data.cn());
    batch.addStatement(unchangedGuard(m_tables.headerTable, integerOf(header, "ID"), level));
    batch.addChanges(header);
    for (const QString &statement : ledger)
        batch.addStatement(statement);
    const SaveBatch::Result saved = batch.commit();
    if (!saved.ok) {
        header.revertRecord();
        if (saved.failedItem == 0)
            return fail<int>(SavePart::Conflict, kConflict);
        return fail<int>(SavePart::Header, saved.error);
    }
    return DataResult<int>::success(newLevel);
}

DataResult<bool> DocumentStore::remove(DataSet &header, DataSet &lines)
{
    Q_UNUSED(lines); // the stored lines go by their header's ID
    m_lastFailure = SavePart::None;
    if (!header.isActive() || header.isEmpty())
        return fail<bool>(SavePart::Header, kNoDocument);
    if (header.state() == DataSetState::Insert || header.updateStatus() == UpdateStatus::Inserted)
        return fail<bool>(SavePart::Header, kNotSaved);
    if (header.isEditing() && !header.cancel())
        return fail<bool>(SavePart::Header, errorOf(header, QStringLiteral("单据不能删除")));
    if (storedAuditLevel(header) > 0 || integerOf(header, "uFlag") > 0)
        return fail<bool>(SavePart::Conflict, kAuditedNoDelete);
    const qint64 id = integerOf(header, "ID");

    if (!header.remove())
        return fail<bool>(SavePart::Header, errorOf(header, QStringLiteral("单据不能删除")));
    SaveBatch batch(m_data.cn());
    batch.addStatement(unchangedGuard(m_tables.headerTable, id, 0));
    int linesItem = -1;
    if (!m_tables.lineTable.isEmpty()) {
        linesItem = batch.itemCount();
        batch.addStatement(QStringLiteral("delete from %1 where ZBID=%2").arg(m_tables.lineTable).arg(id));
    }
    batch.addChanges(header);
    const SaveBatch::Result saved = batch.commit();
    if (!saved.ok) {
        header.cancelUpdates(); // the row comes back as it was read
        if (saved.failedItem == 0)
            return fail<bool>(SavePart::Conflict, kConflict);
        return fail<bool>(saved.failedItem == linesItem ? SavePart::Lines : SavePart::Header, saved.error);
    }
    return DataResult<bool>::success(true);
}

} // namespace qv::client
