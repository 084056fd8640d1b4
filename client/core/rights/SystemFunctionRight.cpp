/*
 * Works out what a user may see and do from their groups. loadRights resets the SQL texts for the
 * warehouse, department, employee and category lists. For a user other than SYS it then narrows
 * them to the groups' department scope (when the company's data scope is on) and hides categories,
 * and it collects the allowed objects and function names. Finally it picks a default warehouse and
 * gives the warehouse and department queries to the data module's datasets. scopeList walks the
 * department tree through ParentCode, objectRights reads per-object grants from the FuncItems
 * text, and group lists are rewritten by safeGroupList before they enter any SQL.
 */
#include "client/core/rights/SystemFunctionRight.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"

#include <QRegularExpression>
#include <QSet>

namespace qv::client {

namespace {

// Returns the ID, ParentCode and MC columns that scopeList needs.
const QString kDepartmentTree = QStringLiteral(" select ID, ParentCode,MC  from bm");

// A scope that may be empty, as it goes between the brackets of "in (...)".
QString inList(const QString &scope)
{
    // An empty scope becomes -1 so the brackets are never empty.
    return scope.isEmpty() ? QStringLiteral("-1") : scope;
}

bool isPlainName(const QString &name)
{
    // Accepts only a letter or underscore followed by letters, digits or underscores; loadRights
    // splices the function table name into SQL only when it passes.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// A whole-valued double prints without decimals (12.0 gives "12"), so ids read as doubles compare
// equal to ids read as integers or text in scopeList. An invalid value gives an empty string, and
// anything else gives its trimmed text.
QString valueText(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d == std::trunc(d))
            return QString::number(qint64(d));
    }
    return value.toString().trimmed();
}

// The first error of a sequence of steps, each of which goes on after a failure.
struct FirstError {
    QString text;
    // Keeps only the first message; an empty error text is replaced by a fixed message so a
    // failure is never lost.
    void note(const QString &error)
    {
        if (text.isEmpty())
            text = error.isEmpty() ? QStringLiteral("权限查询失败") : error;
    }
    DataResult<bool> result() const
    {
        return text.isEmpty() ? DataResult<bool>::success(true) : DataResult<bool>::failure(text);
    }
};

} // namespace

// Starts every query text and list at the unrestricted defaults.
TSystemFunctionRight::TSystemFunctionRight()
{
    resetQueries();
}

bool TSystemFunctionRight::isSuperUser(QStringView userCode)
{
    // The code is trimmed and compared case-insensitively, so " sys " also counts.
    return userCode.trimmed().compare(u"SYS", Qt::CaseInsensitive) == 0;
}

// Accepts only a bracketed, comma-separated list of decimal numbers with optional spaces; anything
// else gives (-1). Each number is parsed and printed again, so "( 07, 12 )" becomes "(7,12)" and
// "()" becomes "(-1)". A number too long for 64 bits reads as 0.
QString TSystemFunctionRight::safeGroupList(QStringView groupList)
{
    static const QRegularExpression shape(QStringLiteral("^\\s*\\(\\s*(\\d+\\s*(,\\s*\\d+\\s*)*)?\\)\\s*$"));
    const QString text = groupList.toString();
    if (!shape.match(text).hasMatch())
        return QStringLiteral("(-1)");
    QStringList ids;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    for (auto it = digits.globalMatch(text); it.hasNext();)
        ids.append(QString::number(it.next().captured().toLongLong()));
    return ids.isEmpty() ? QStringLiteral("(-1)") : u'(' + ids.join(u',') + u')';
}

// Sets the unrestricted query texts and also clears the user's department, default warehouse,
// cached department names, allowed objects and function names.
void TSystemFunctionRight::resetQueries()
{
    warehouseQuery = QStringLiteral(" select b.mc as bmmc,c.* from CK  C  left join BM B on c.bmid=b.id ");
    warehouseSource = QStringLiteral(" CK C ");
    departmentQuery = QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
    departmentSource = QStringLiteral(" BM C ");
    employeeNameQuery = QStringLiteral("select XM from YG  order by XM ");
    categoryQuery = QStringLiteral(" SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C LEFT JOIN Pub_ItemType  A ON C.ParentCode=A.ItemType");
    categorySource = QStringLiteral(" Pub_ItemType  C");
    departmentIdScope = QStringLiteral(" select id from bm ");
    m_departmentNames = QStringLiteral(" select mc from bm ");
    m_departmentNamesKnown = false;
    userDepartment = 0;
    defaultWarehouse = 0;
    allowedObjects.clear();
    allowedFunctionNames.clear();
}

// On failure the company settings keep their previous value.
DataResult<bool> TSystemFunctionRight::loadCompanySettings(TData &data)
{
    const auto loaded = CompanySettings::load(data);
    if (!loaded)
        return DataResult<bool>::failure(loaded.error);
    company = loaded.value;
    return DataResult<bool>::success(true);
}

bool TSystemFunctionRight::isObjectAllowed(QStringView objectName) const
{
    // Matches the name case-insensitively against the list filled by loadRights.
    return allowedObjects.contains(objectName.toString(), Qt::CaseInsensitive);
}

bool TSystemFunctionRight::isMenuItemAllowed(QStringView menuName) const
{
    return allowedMenuItems.contains(menuName.toString(), Qt::CaseInsensitive);
}

// Rebuilds the warehouse, employee and department texts with an in-list from departmentIdScope.
// Each Source text wraps its query as a derived table aliased C, so a select from it sees only
// rows in scope.
void TSystemFunctionRight::restrictToScope()
{
    const QString s = inList(departmentIdScope);
    warehouseQuery = QStringLiteral(" select b.mc as bmmc,c.* from CK  C  left join BM B on c.bmid=b.id where BMID in (")
                     + s + QStringLiteral(") ");
    warehouseSource = QStringLiteral(" (") + warehouseQuery + QStringLiteral(") C ");
    employeeNameQuery = QStringLiteral(" select XM from YG where bmid in(") + s + QStringLiteral(") order by XM ");
    departmentQuery = QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID where C.ID in (")
                      + s + QStringLiteral(") ");
    departmentSource = QStringLiteral("(") + departmentQuery + QStringLiteral(") C ");
}

// Each step runs even after an earlier one fails; FirstError keeps the first message for the
// result. The members are reset first, so a step that fails leaves its part at the defaults and
// not at the previous user's rights. For SYS only the default-warehouse step runs, over the
// unrestricted source.
DataResult<bool> TSystemFunctionRight::loadRights(TData &data, const QString &code,
                                                  const QString &groups, const QString &functionTable)
{
    resetQueries();
    userCode = code;
    groupList = groups;
    FirstError errors;
    const QString safeGroups = safeGroupList(groups);
    if (!isSuperUser(code)) {
        // 1. Department scope: every group's department and all below it.
        QStringList scope;
        DataSet *tmpf = data.tmpf();
        if (data.runSql(tmpf, QStringLiteral("select bmid from AppUserGroup where id in ") + safeGroups, true)) {
            QList<qint64> departments;
            for (bool more = tmpf->first(); more && !tmpf->eof(); more = tmpf->next())
                departments.append(tmpf->field(0)->asInteger());
            tmpf->close();
            for (const qint64 d : departments) {
                // When there are several groups, userDepartment ends as the last group's
                // department, which departmentNames later uses as its root.
                userDepartment = d;
                // Each department adds its whole subtree; ids shared by two groups' subtrees
                // appear twice in the list.
                const auto below = scopeList(data, d, QStringLiteral("ID"), kDepartmentTree);
                if (!below)
                    errors.note(below.error);
                else if (!below.value.isEmpty())
                    scope.append(below.value);
            }
        } else {
            errors.note(data.lastError());
        }
        departmentIdScope = scope.join(u',');
        // 2. With data scope on, the lists show the scope only.
        if (company.dataScope)
            restrictToScope();
        // 3. Function rights: the union over the groups.
        if (!isPlainName(functionTable)) {
            errors.note(QStringLiteral("功能表名'%1'不正确").arg(functionTable));
        } else {
            DataSet *tmpl = data.tmpl();
            if (data.runSql(tmpl,
                            QStringLiteral(" select distinct a.ObjectName,b.FuncNodeName from Sys_GroupFuncRight a left join ")
                                + functionTable
                                + QStringLiteral(" b on a.FuncNodeNo=b.FuncNodeNo where UserGroupNo in ")
                                + safeGroups,
                            true)) {
                for (bool more = tmpl->first(); more && !tmpl->eof(); more = tmpl->next()) {
                    allowedObjects.append(tmpl->field(0)->asString());
                    allowedFunctionNames.append(tmpl->field(1)->asString());
                }
                tmpl->close();
            } else {
                errors.note(data.lastError());
            }
        }
        // 5. Item categories hidden from the groups.
        categoryQuery = QStringLiteral(" SELECT A.TypeName AS ParentName, C.* FROM Pub_ItemType  C LEFT JOIN Pub_ItemType  A ON C.ParentCode=A.ItemType where C.ItemType not in (select ItemType from Sys_GroupUnRight_HPLB where UserGroupNo in ")
                        + safeGroups + QStringLiteral(") ");
        categorySource = QStringLiteral("(") + categoryQuery + QStringLiteral(") C ");
    }
    // 4. The default warehouse: the first the user may see.
    DataSet *tmpl = data.tmpl();
    // Runs for every user, over whichever warehouse source the steps above left: restricted or
    // not.
    if (data.runSql(tmpl, QStringLiteral("select Top 1 ID from ") + warehouseSource, true)) {
        if (!tmpl->isEmpty())
            defaultWarehouse = tmpl->field(0)->asInteger();
        tmpl->close();
    } else {
        errors.note(data.lastError());
    }
    // Either dataset may be null, and then it is skipped.
    if (DataSet *ck = data.ck())
        ck->setCommandText(warehouseQuery);
    if (DataSet *bm = data.bm())
        bm->setCommandText(departmentQuery);
    return errors.result();
}

bool ObjectRights::mayAuditLevel(int level) const
{
    // Only the last digit of the level is compared, so level 12 checks for "2"; a super user
    // passes every level.
    return superUser || auditLevels.contains(QString::number(level).right(1));
}

// Grants every flag. auditLevels stays empty, but superUser makes mayAuditLevel true for any
// level.
ObjectRights ObjectRights::all(const QString &objectName)
{
    ObjectRights rights;
    rights.objectName = objectName;
    rights.superUser = true;
    rights.mayAdd = rights.mayDelete = rights.mayAudit = rights.mayUnAudit = rights.mayPrint = true;
    return rights;
}

DataResult<ObjectRights> TSystemFunctionRight::objectRights(TData &data, const QString &groups,
                                                            const QString &code, const QString &objectName)
{
    if (isSuperUser(code))
        return DataResult<ObjectRights>::success(ObjectRights::all(objectName));
    const auto items = data.queryValue(
        QStringLiteral(" select FuncItems from Sys_GroupFuncRight  where UserGroupNo in ")
        + safeGroupList(groups) + QStringLiteral(" and ObjectName = ") + quoted(objectName));
    if (!items)
        return DataResult<ObjectRights>::failure(items.error);
    ObjectRights rights;
    rights.objectName = objectName;
    const QString granted = items.value.toString();
    // These are plain substring tests on the FuncItems text. For example,
    // "Insert,Auditing1,Auditing3,Print" grants add, audit and print, and gives audit levels "1"
    // and "3".
    rights.mayAdd = granted.contains(u"Insert");
    rights.mayDelete = granted.contains(u"Delete");
    rights.mayAudit = granted.contains(u"Auditing");
    rights.mayUnAudit = granted.contains(u"UnAudit");
    rights.mayPrint = granted.contains(u"Print");
    if (rights.mayAudit) {
        for (const QString &part : granted.split(u',')) {
            const QString item = part.trimmed();
            if (item.contains(u"Auditing") && !item.isEmpty())
                rights.auditLevels.append(item.right(1));
        }
    }
    return DataResult<ObjectRights>::success(std::move(rights));
}

DataResult<bool> TSystemFunctionRight::checkObject(TData &data, const QString &groups,
                                                   const QString &code, const QString &objectName)
{
    // Everything is cleared first, so a failed lookup leaves nothing granted.
    mayAdd = mayDelete = mayAudit = mayUnAudit = mayPrint = mayAuditThisLevel = false;
    auditLevels.clear();
    const auto rights = objectRights(data, groups, code, objectName);
    if (!rights)
        return DataResult<bool>::failure(rights.error);
    const ObjectRights &r = rights.value;
    mayAdd = r.mayAdd;
    mayDelete = r.mayDelete;
    mayAudit = r.mayAudit;
    mayUnAudit = r.mayUnAudit;
    mayPrint = r.mayPrint;
    // Only a super user starts with this set; mayAuditLevel sets it for one level later.
    mayAuditThisLevel = r.superUser;
    auditLevels = r.auditLevels;
    return DataResult<bool>::success(true);
}

bool TSystemFunctionRight::mayAuditLevel(const QString &code, int level)
{
    // Uses auditLevels from the last checkObject and overwrites mayAudit with the answer for this
    // level.
    const bool may = isSuperUser(code) || auditLevels.contains(QString::number(level).right(1));
    mayAudit = may;
    mayAuditThisLevel = may;
    return may;
}

// Cached after the first success. For SYS, or when data scope is off, it returns the reset text, a
// subquery over all names. Otherwise it gives the quoted names under userDepartment joined by
// commas, or '' when there are none.
QString TSystemFunctionRight::departmentNames(TData &data)
{
    if (m_departmentNamesKnown)
        return m_departmentNames;
    if (isSuperUser(userCode) || !company.dataScope) {
        m_departmentNamesKnown = true;
        return m_departmentNames;
    }
    const auto names = scopeList(data, userDepartment, QStringLiteral("MC"), kDepartmentTree);
    if (!names)
        return QStringLiteral("''"); // unknown for now: no department; asked again next time
    m_departmentNames = names.value.isEmpty() ? QStringLiteral("''") : names.value;
    m_departmentNamesKnown = true;
    return m_departmentNames;
}

// Loads the whole tree, then walks up from each node through parentOf until it meets the root, a
// top or a repeated node. With nodes 1 (parent 0), 5 (parent 1) and 9 (parent 5), root 1 gives
// 1,5,9 in query row order, and root 5 gives 5,9. Only MC values are quoted as SQL strings.
DataResult<QString> TSystemFunctionRight::scopeList(TData &data, qint64 rootId,
                                                    const QString &column, const QString &treeSql)
{
    DataSet *query = data.getPoolQuery();
    if (!data.runSql(query, treeSql, true))
        return DataResult<QString>::failure(data.lastError());
    if (!query->fetchAll()) {
        query->close();
        return DataResult<QString>::failure(query->lastError().message);
    }
    const Field *id = query->fieldByName(u"ID");
    const Field *parent = query->fieldByName(u"ParentCode");
    const Field *wanted = query->fieldByName(column);
    if (!id || !parent || !wanted) {
        query->close();
        return DataResult<QString>::failure(
            QStringLiteral("树形查询的结果缺少ID、ParentCode或%1").arg(column));
    }
    struct Node {
        QString id;
        QString parent;
        QString value;
    };
    QList<Node> nodes;
    QHash<QString, QString> parentOf;
    for (bool more = query->first(); more && !query->eof(); more = query->next()) {
        Node n{valueText(id->value()), valueText(parent->value()), valueText(wanted->value())};
        // If an id appears twice, the later row's parent is the one used.
        parentOf.insert(n.id, n.parent);
        nodes.append(n);
    }
    query->close();

    const QString root = QString::number(rootId);
    const bool quote = column.compare(u"MC", Qt::CaseInsensitive) == 0;
    QStringList values;
    for (const Node &n : nodes) {
        bool below = n.id == root;
        // Up the parents until the root is found or a top ("0" or empty) is
        // reached; a damaged tree with a loop ends the walk too.
        QSet<QString> seen;
        for (QString p = n.parent; !below && !p.isEmpty() && p != u"0" && !seen.contains(p);
             p = parentOf.value(p)) {
            seen.insert(p);
            below = p == root;
        }
        if (below)
            values.append(quote ? quoted(n.value) : n.value);
    }
    return DataResult<QString>::success(values.join(u','));
}

} // namespace qv::client
