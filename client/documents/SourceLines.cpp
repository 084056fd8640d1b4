#include "client/documents/SourceLines.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"

namespace qv::client {
namespace {

// What the saved lines of the drawing kind take from each source line.
QString drawnSoFar(const ReferTables &tables)
{
    return QStringLiteral("(select SRCNO,SRCSEQ,sum(SL) as HaverefSL from ") + tables.targetLines
           + QStringLiteral(" group by SRCNO,SRCSEQ)");
}

// A source line with quantity left: nothing drawn yet, or less than its own.
const QString kQuantityLeft = QStringLiteral(" (c.HaverefSL is null or (M.SL-c.HaverefSL)>0) ");

QString sourceLinesFrom(const ReferTables &tables)
{
    return QStringLiteral("  FROM ( ") + tables.sourceLines + QStringLiteral("  as M LEFT JOIN HP  H ON M.HPID=H.ID )")
           + QStringLiteral("   LEFT JOIN ") + drawnSoFar(tables) + QStringLiteral(" C ")
           + QStringLiteral("   on  (C.SRCNO=M.DJBH and C.SRCSEQ=M.HH) ");
}

// The IDs of the source documents with a line that has quantity left.
QString headersWithQuantityLeft(const ReferTables &tables)
{
    return QStringLiteral(" select L.ZBID from ") + tables.sourceLines + QStringLiteral(" L LEFT JOIN ")
           + drawnSoFar(tables) + QStringLiteral(" D on (D.SRCNO=L.DJBH and D.SRCSEQ=L.HH)")
           + QStringLiteral(" where D.HaverefSL is null or (L.SL-D.HaverefSL)>0 ");
}

} // namespace

QString referCaption(const QString &sourceHeader)
{
    static const struct {
        const char *table;
        const char *caption;
    } captions[] = {
        {"CGSHZB", "引用采购入库单"}, {"XSKDZB", "引用销售出库单"}, {"LLZB", "引用领料单"},
        {"XSDDZB", "引用销售订单"},   {"SC_CGJHZB", "引用采购计划"},
    };
    for (const auto &c : captions) {
        if (sourceHeader.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c.caption);
    }
    return QStringLiteral("ReferBaseFrm");
}

QString openSourceHeadersSql(const ReferTables &tables, QDate from, QDate to)
{
    // Both days count whole: a source saved today at 15:00 is offered today.
    const QString range = dateRangeClause(true, shortDateText(to), shortDateText(from)).value_or(QString());
    // A document is offered while one of its lines has quantity left, the
    // lines the list below shows. Comparing document totals instead would
    // hide an open line whenever another line of the same document was drawn
    // beyond its quantity (the by-document copy takes the full quantity).
    return QStringLiteral(" select M.ID, M.DJBH, M.RQ, M.JE, M.JSR from ") + tables.sourceHeader
           + QStringLiteral("  M where  M.uFlag = 1 ") + range + QStringLiteral(" and M.ID IN (")
           + headersWithQuantityLeft(tables) + QStringLiteral(") order by M.RQ,M.DJBH");
}

QString openSourceLinesSql(const ReferTables &tables, const QList<qint64> &headerIds)
{
    QStringList ids;
    for (qint64 id : headerIds)
        ids << QString::number(id);
    return QStringLiteral(" select ZBID,SL,DJ,HPID,DJBH,HH,M.SRCNO,M.SRCSEQ, c.HaverefSL, H.BH as aBH, H.PM as aPM, ")
           + QStringLiteral(" H.DW as aDW, H.GG as aGG ") + sourceLinesFrom(tables) + QStringLiteral(" where M.ZBID in (")
           + (ids.isEmpty() ? QStringLiteral("0000") : ids.join(u',')) + QStringLiteral(")") + QStringLiteral(" and")
           + kQuantityLeft + QStringLiteral(" Order by M.ZBID,M.HH");
}

QString openSourceLinesByItemSql(const ReferTables &tables, const ItemSearch &search)
{
    QString where = QStringLiteral(" where 1=1 ");
    const struct {
        const char *column;
        QString text;
    } boxes[] = {{"H.BH", search.code}, {"H.ZJM", search.quickCode}, {"H.PM", search.name}};
    for (const auto &box : boxes) {
        const QString text = box.text.trimmed();
        if (!text.isEmpty())
            where += QStringLiteral(" and ") + QLatin1String(box.column) + QStringLiteral(" Like  ") + quoted(text + u'%');
    }
    return QStringLiteral(" select ZBID,SL,DJ,HPID,DJBH,HH,M.SRCNO,M.SRCSEQ, c.HaverefSL, ")
           + QStringLiteral("SL-iif(isnull(c.HaverefSL), 0, c.HaverefSL) as refSL, H.BH as aBH, H.PM as aPM, ")
           + QStringLiteral(" H.DW as aDW, H.ZJM as aZJM, H.GG as aGG ") + sourceLinesFrom(tables) + where
           + QStringLiteral(" and") + kQuantityLeft + QStringLiteral(" Order by M.ZBID,M.HH");
}

DataResult<int> loadLocalRows(TData &data, const QString &sql, const FieldDefs &leading, DataSet &local)
{
    std::unique_ptr<DataSet> query = data.createDataSet(QStringLiteral("ReferQuery"), QStringLiteral("pTmp"));
    if (!data.runSql(query.get(), sql, true))
        return DataResult<int>::failure(data.lastError());
    if (!query->fetchAll())
        return DataResult<int>::failure(query->lastError().toString());
    FieldDefs defs = leading;
    const FieldDefs columns = query->fieldDefs();
    for (FieldDef def : columns) {
        def.flags = FieldFlag::None; // a list of the dialog's own: every column may be set
        defs << def;
    }
    if (!local.createDataSet(defs))
        return DataResult<int>::failure(local.lastError().toString());
    local.disableControls();
    const int rows = query->recordCount();
    for (int row = 0; row < rows; ++row) {
        if (!local.append())
            break;
        for (int column = 0; column < leading.size(); ++column) {
            if (leading[column].type == FieldType::YesNo)
                local.field(column)->setValue(false);
        }
        for (int column = 0; column < columns.size(); ++column) {
            const Field *from = query->field(column);
            local.field(int(leading.size()) + column)->setValue(query->valueAt(row, *from));
        }
        if (!local.post())
            break;
    }
    local.mergeChangeLog();
    local.first();
    local.enableControls();
    if (local.recordCount() != rows)
        return DataResult<int>::failure(local.lastError().toString());
    return DataResult<int>::success(rows);
}

DataResult<bool> appendDrawnLine(DataSet &target, const DrawnLine &line)
{
    if (!target.isActive())
        return DataResult<bool>::failure(QStringLiteral("单据明细没有打开"));
    Field *code = target.fieldByName(u"aBH");
    if (!code)
        return DataResult<bool>::failure(QStringLiteral("单据明细没有货品编号"));
    // A source line whose item is gone would become a line without an item.
    if (line.itemCode.trimmed().isEmpty())
        return DataResult<bool>::failure(
            line.sourceNo.isEmpty()
                ? QStringLiteral("货品已不存在")
                : QStringLiteral("单据%1第%2行的货品已不存在").arg(line.sourceNo, line.sourceLine.toString()));
    if (!target.append())
        return DataResult<bool>::failure(target.lastError().toString());
    // The item comes first: its look-up fills the item's fields and default
    // price, which the source's price then replaces.
    bool ok = code->setValue(line.itemCode);
    const bool drawn = !line.sourceNo.isEmpty();
    const struct {
        const char16_t *field;
        QVariant value;
        bool wanted;
    } values[] = {
        {u"SL", line.quantity, true},
        {u"DJ", line.price, true},
        {u"SRCNO", line.sourceNo, drawn},
        {u"SRCSEQ", line.sourceLine, drawn},
        {u"NSL", line.taxRate, line.taxRate.isValid()},
    };
    for (const auto &v : values) {
        Field *f = target.fieldByName(v.field);
        if (ok && f && v.wanted)
            ok = f->setValue(v.value);
    }
    // The look-up refuses an item that no longer exists by clearing the code.
    if (ok && code->asString() != line.itemCode)
        ok = false;
    if (ok && target.post())
        return DataResult<bool>::success(true);
    const QString error = target.lastError().message.isEmpty()
                              ? QStringLiteral("货品 %1 不能加入单据").arg(line.itemCode)
                              : target.lastError().toString();
    if (target.isEditing())
        target.cancel();
    return DataResult<bool>::failure(error);
}

} // namespace qv::client
