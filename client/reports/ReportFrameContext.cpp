/*
 * Builds the SQL pieces and runs the queries that a report window's statement needs, working from
 * the window's own state. The constructor reads the filter panel's conditions once and appends the
 * department conditions. Dates, control values, the argument and the session rights are read from
 * the window each time they are asked for. The source builders put together the purchase,
 * requisition, ledger and price selects, with the audit level and the caller's conditions at the
 * end. query and exec run statements through the session's data layer and keep the last error, and
 * workTable hands out per-window table names that the window records.
 */
#include "client/reports/ReportFrameContext.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/shell/ClientSession.h"
#include "client/reports/ReportFrame.h"
#include "client/reports/ReportFrameFilters.h"

#include <QDateEdit>
#include <QRandomGenerator>

namespace qv::client {

namespace {

// Formats the date as yyyy-MM-dd and converts it with the end-of-day or start-of-day helper. When
// that yields no value the result is "0", so the bound is still well-formed SQL text.
QString dayNumber(QDate date, bool endOfDay)
{
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    const std::optional<QString> number = endOfDay ? endOfDayNumber(text) : startOfDayNumber(text);
    return number.value_or(QStringLiteral("0"));
}

// %1 is the kind label (LX), %2 a sign prefix on the quantity and the amount, %3 the " as SL"
// alias after a negated quantity, %4 the master table and %5 the detail table. The text ends at
// "uFlag=", so the caller must append the audit level and then the conditions.
const char kPurchaseSelect[] =
    " SELECT '%1' as LX,M.YWY,D.ZBID, M.DJBH, M.RQ, M.GYSID,K.BH as GYSBH,K.MC as GYSMC,L.TypeName, M.YWY,D.HPID,H.BH,PM,GG,DW,"
    "%2SL%3,DJ,%2SL*DJ*D.NZK*(1+NSL/100) as JE,D.NZK,D.NSl from ((((%4 M left join  %5 D on M.ID = D.ZBID) left join GYS K on "
    "K.ID = M.GYSID)  left join YG Y on M.YGID=Y.ID) left join  HP H on D.HPID=H.ID) left join Pub_ItemType L on "
    "H.HPLBID=L.ItemType where uFlag=";

// Uses the same placeholders as the purchase select, plus %6, the department source. That source
// must bind the alias C, because the join and the selected columns use C.ID and C.MC.
const char kRequisitionSelect[] =
    " SELECT '%1' as LX,C.ID as BMID,Y.BH as YGBH,Y.XM,C.MC,M.JSR, d.ZBID,M.RQ, M.DJBH AS DH, D.HPID,H.BH,H.PM,H.GG,H.DW,"
    "%2D.SL%3,D.DJ,%2D.SL*D.DJ as JE,M.BZ,TypeName  from ((((%4 M left join %5  D on M.Id=d.ZBID) left join  HP H on "
    "D.HPID=H.ID) left join YG Y on M.YGID=Y.ID) left join %6 on Y.BMID = C.ID) left join Pub_ItemType L on "
    "H.HPLBID=L.ItemType  where uFlag=";

} // namespace

QString dayEndNumber(QDate date)
{
    return dayNumber(date, true);
}

QString dayStartNumber(QDate date)
{
    return dayNumber(date, false);
}

// When the filter bar rejects its input, the message goes into m_failure and m_conditions stays
// empty. Otherwise the result is the bar's clause, then the bar's department condition, then the
// window's own department condition.
ReportFrameContext::ReportFrameContext(ReportFrame &frame) : m_frame(frame)
{
    QString clause;
    QString error;
    if (!frame.m_filters->conditions(clause, error)) {
        m_failure = error;
        return;
    }
    m_conditions = clause + frame.m_filters->departmentCondition() + frame.m_departmentCondition;
}

// With alias "M" this gives " and M.RQ <=" followed by the end-of-day number of the window's end
// date, so rows from the whole last day are included.
QString ReportFrameContext::upperBound(const QString &alias) const
{
    return QStringLiteral(" and ") + alias + QStringLiteral(".RQ <=") + dayEndNumber(dateTo());
}

QString ReportFrameContext::lowerBound(const QString &alias) const
{
    return QStringLiteral(" and ") + alias + QStringLiteral(".RQ >=") + dayStartNumber(dateFrom());
}

QDate ReportFrameContext::dateFrom() const
{
    return m_frame.dateFrom();
}

QDate ReportFrameContext::dateTo() const
{
    return m_frame.dateTo();
}

QString ReportFrameContext::text(const QString &control) const
{
    return m_frame.filterText(control);
}

QString ReportFrameContext::ids(const QString &control) const
{
    return m_frame.filterIds(control);
}

bool ReportFrameContext::checked(const QString &control) const
{
    return m_frame.m_filters->checked(control);
}

QString ReportFrameContext::argument() const
{
    return m_frame.billType();
}

QString ReportFrameContext::title() const
{
    return m_frame.windowTitle();
}

// Never below 1, so "uFlag=" is always followed by a positive level, even when the company's
// setting is 0.
int ReportFrameContext::auditLevels() const
{
    return qMax(1, m_frame.session().rights().company.auditLevels);
}

// The default " BM C " binds the alias C that the requisition select joins on. warehouseTable does
// the same with CK.
QString ReportFrameContext::departmentTable() const
{
    const QString &source = m_frame.session().rights().departmentSource;
    return source.isEmpty() ? QStringLiteral(" BM C ") : source;
}

QString ReportFrameContext::warehouseTable() const
{
    const QString &source = m_frame.session().rights().warehouseSource;
    return source.isEmpty() ? QStringLiteral(" CK C ") : source;
}

QString ReportFrameContext::employeeListSql() const
{
    const QString &sql = m_frame.session().rights().employeeNameQuery;
    return sql.isEmpty() ? QStringLiteral("select XM from YG  order by XM ") : sql;
}

// Receipts selects receipt rows as they are and Returns selects return rows with the quantity and
// the amount negated. Combined unions the two, so a receipt of 10 and a return of 3 add up to 7.
QString ReportFrameContext::purchaseSource(const QString &conditions, Variant variant) const
{
    const QString levels = QString::number(auditLevels());
    const auto branch = [&](bool returns, bool negate) {
        return QString::fromUtf8(kPurchaseSelect)
                   .arg(returns ? QStringLiteral("采购退货") : QStringLiteral("采购收货"),
                        negate ? QStringLiteral("-") : QString(), negate ? QStringLiteral(" as SL") : QString(),
                        returns ? QStringLiteral("CGTHZB") : QStringLiteral("CGSHZB"),
                        returns ? QStringLiteral("CGTH") : QStringLiteral("CGSH"))
               + levels + conditions;
    };
    switch (variant) {
    case Variant::Receipts:
        return branch(false, false);
    case Variant::Returns:
        return branch(true, true);
    case Variant::Combined:
        return branch(false, false) + QStringLiteral(" union all ") + branch(true, true);
    }
    return {};
}

// Unlike the purchase source, Returns here lists return rows with positive quantities. Only
// Combined negates them: a requisition of 10 and a return of 3 give 10 and -3.
QString ReportFrameContext::requisitionSource(const QString &conditions, Variant variant) const
{
    const QString levels = QString::number(auditLevels());
    const QString departments = departmentTable();
    const auto branch = [&](bool returns, bool negate) {
        return QString::fromUtf8(kRequisitionSelect)
                   .arg(returns ? QStringLiteral("退料") : QStringLiteral("领料"), negate ? QStringLiteral("-") : QString(),
                        negate ? QStringLiteral(" as SL") : QString(), returns ? QStringLiteral("tlzb") : QStringLiteral("llzb"),
                        returns ? QStringLiteral("TL") : QStringLiteral("LL"), departments)
               + levels + conditions;
    };
    switch (variant) {
    case Variant::Receipts:
        return branch(false, false);
    case Variant::Returns:
        return branch(true, false);
    case Variant::Combined:
        return branch(false, false) + QStringLiteral(" union all ") + branch(true, true);
    }
    return {};
}

// "where 1=1" lets the caller's conditions always start with " and ".
QString ReportFrameContext::ledgerSource(const QString &conditions) const
{
    return QStringLiteral(" select M.*, H.ID as HPID, H.BH, H.PM, H.GG,H.DW,H.JJ,TypeName,C.MC as CKMC from ((Inv_ItemList  M "
                          "left join  HP H on M.HPID=H.ID) left join Pub_ItemType L on  H.HPLBID=L.ItemType) left join CK C "
                          "on M.CKID=C.ID  where 1=1 ")
           + conditions;
}

// Joins the customer table KH when billType is XS (case-insensitive), otherwise the supplier table
// GYS. The bill type is compared as a quoted literal before the conditions.
QString ReportFrameContext::priceSource(const QString &billType, const QString &conditions) const
{
    const QString partner = billType.compare(QStringLiteral("XS"), Qt::CaseInsensitive) == 0 ? QStringLiteral("KH")
                                                                                             : QStringLiteral("GYS");
    return QStringLiteral(" select M.*, H.ID as HPID, H.BH, H.PM, H.GG,H.DW,TypeName,C.MC as CKMC,XM,K.MC as KHGYS from "
                          "Inv_ItemList  M , HP H,Pub_ItemType L,CK C,YG Y,")
           + partner
           + QStringLiteral(" K where M.HPID=H.ID and M.CKID=C.ID and H.HPLBID=L.ItemType and M.YGID=Y.ID and "
                            "M.CustVendID=K.ID and BillType =")
           + quoted(billType) + conditions;
}

// The rows are cleared first, so a failed query leaves the list empty. Each row maps its
// upper-cased field names to values, and the pooled set is closed on both the success and the
// failure path.
bool ReportFrameContext::query(const QString &sql, QList<QVariantHash> &rows)
{
    rows.clear();
    DataSet *set = m_frame.session().data().getPoolQuery();
    if (!m_frame.session().data().runSql(set, sql, true) || !set->fetchAll()) {
        m_lastError = m_frame.session().data().lastError();
        if (set->isActive())
            set->close();
        return false;
    }
    for (int row = 0; row < set->recordCount(); ++row) {
        QVariantHash values;
        for (int f = 0; f < set->fieldCount(); ++f)
            values.insert(set->field(f)->name().toUpper(), set->valueAt(row, *set->field(f)));
        rows << values;
    }
    set->close();
    m_lastError.clear();
    return true;
}

bool ReportFrameContext::exec(const QString &sql)
{
    if (m_frame.session().data().tryExecSql(sql)) {
        m_lastError.clear();
        return true;
    }
    m_lastError = m_frame.session().data().lastError();
    return false;
}

// The suffix is drawn once per window as a nine-digit random number and is shared by all of that
// window's work tables. For example, base "kc" with suffix 123456789 gives rpt_kc_123456789. Each
// name is added to the window's list only once, compared case-insensitively.
QString ReportFrameContext::workTable(const QString &base)
{
    if (m_frame.m_workSuffix.isEmpty())
        m_frame.m_workSuffix = QString::number(QRandomGenerator::global()->bounded(100000000, 999999999));
    const QString name = QStringLiteral("rpt_") + base + u'_' + m_frame.m_workSuffix;
    if (!m_frame.m_workTables.contains(name, Qt::CaseInsensitive))
        m_frame.m_workTables << name;
    return name;
}

} // namespace qv::client
