/*
 * Builds the two action tables as ActionSpec rows. Each row has a name, caption, shortcut, the
 * right it needs and an enable rule that reads the action state, the object rights and the window
 * mode. The small helpers below are the terms those rules share, so each condition is written
 * once.
 */
#include "client/core/forms/StandardActions.h"

namespace qv::client {

namespace {

using S = const ActionState &;
using R = const ObjectRights &;

QKeySequence keys(const char *text)
{
    return QKeySequence(QString::fromLatin1(text));
}

// Only View blocks changes; Browse and Select both allow them.
bool changesAllowed(WindowMode mode)
{
    return mode != WindowMode::View;
}

bool notSaving(S s)
{
    return !s.canSave;
}

bool hasDocument(S s)
{
    return !s.empty;
}

bool draft(S s)
{
    // Any flag of zero or below counts as not yet audited. At that flag whole delete and line
    // edits stay possible, and un-audit does not.
    return s.auditFlag <= 0;
}

bool notFullyAudited(S s)
{
    // With two audit levels, a flag of 1 still allows modify and audit, while a flag of 2 ends
    // both.
    return s.auditFlag < s.auditLevels;
}

} // namespace

QList<ActionSpec> registerActions()
{
    // Open and delete need a current row; this rule ignores the rights and the mode.
    const auto rows = [](S s, R, WindowMode) { return !s.empty; };
    return {
        {QStringLiteral("aOpen"), QStringLiteral("打开(&M)"), keys("Ctrl+E"), Right::None, rows, {}},
        {QStringLiteral("aNew"), QStringLiteral("增加(&A)"), keys("Ctrl+A"), Right::Add, {}, {}},
        {QStringLiteral("aDelete"), QStringLiteral("删除(&D)"), keys("Ctrl+D"), Right::Delete, rows, {}},
        {QStringLiteral("aSearch"), QStringLiteral("查找"), keys("Ctrl+F"), Right::None, {}, {}},
        {QStringLiteral("aFilter"), QStringLiteral("过滤"), {}, Right::None, {}, {}},
        {QStringLiteral("aPrint"), QStringLiteral("打印(&P)"), keys("Ctrl+P"), Right::Print, {}, {}},
        {QStringLiteral("aPreview"), QStringLiteral("预览"), {}, Right::Print, {}, {}},
        {QStringLiteral("aTotal"), QStringLiteral("统计(&T)"), keys("F6"), Right::None, {}, {}},
        {QStringLiteral("aRefresh"), QStringLiteral("刷新(&R)"), keys("F5"), Right::None, {}, {}},
        {QStringLiteral("aExit"), QStringLiteral("返回"), keys("Esc"), Right::None, {}, {}},
        {QStringLiteral("aSelect"), QStringLiteral("选中"), {}, Right::None,
         [](S s, R, WindowMode m) { return m == WindowMode::Select && !s.empty; }, {}},
    };
}

QList<ActionSpec> documentActions()
{
    const auto editable = [](S s, R, WindowMode m) { return changesAllowed(m) && s.canSave; };
    // Backward navigation checks atStart and forward checks atEnd. So first and prior share one
    // rule, and next and last share the other.
    const auto navigate = [](bool forward) {
        return [forward](S s, R, WindowMode) {
            return hasDocument(s) && notSaving(s) && !(forward ? s.atEnd : s.atStart);
        };
    };
    // Lines change while saving is pending, or on a draft the user may add to.
    const auto lines = [](S s, R r, WindowMode m) {
        // Example: a saved draft (canSave false, flag 0, a document present) allows line edits
        // only when the rights have mayAdd. With pending changes, line edits are allowed whatever
        // the rights, as long as the flag is still 0.
        return changesAllowed(m) && draft(s) && (s.canSave || (r.mayAdd && hasDocument(s)));
    };
    return {
        {QStringLiteral("aNew"), QStringLiteral("新增(&N)"), keys("Ctrl+N"), Right::Add,
         [](S s, R, WindowMode m) { return changesAllowed(m) && notSaving(s); }, {}},
        {QStringLiteral("aSave"), QStringLiteral("保存(&S)"), keys("Ctrl+S"), Right::None, editable, {}},
        {QStringLiteral("aCancel"), QStringLiteral("取消(&C)"), {}, Right::None, editable, {}},
        {QStringLiteral("aDel"), QStringLiteral("整单删除(&D)"), keys("Ctrl+D"), Right::Delete,
         [](S s, R, WindowMode m) { return changesAllowed(m) && notSaving(s) && hasDocument(s) && draft(s); },
         {}},
        {QStringLiteral("aModify"), QStringLiteral("修改"), {}, Right::None,
         [](S s, R, WindowMode m) {
             // Modify stays open after partial audits: at flag 1 of 2 levels it is enabled, at
             // flag 2 it is not.
             return changesAllowed(m) && notSaving(s) && hasDocument(s) && notFullyAudited(s);
         },
         {}},
        {QStringLiteral("aInsert"), QStringLiteral("增加项目(&A)"), keys("Ins"), Right::None, lines, {}},
        {QStringLiteral("aDelete"), QStringLiteral("删除项目(&E)"), keys("Ctrl+Del"), Right::None, lines, {}},
        {QStringLiteral("aAudit"), QStringLiteral("审核"), {}, Right::None,
         [](S s, R r, WindowMode m) {
             // Audit asks for the right of the next level: at flag 1 it reads mayAuditLevel(2), so
             // the right checked moves up as the document is audited.
             return changesAllowed(m) && notSaving(s) && hasDocument(s) && notFullyAudited(s)
                    && r.mayAuditLevel(s.auditFlag + 1);
         },
         {}},
        {QStringLiteral("aUnAudit"), QStringLiteral("反审"), {}, Right::UnAudit,
         [](S s, R, WindowMode m) { return changesAllowed(m) && notSaving(s) && !draft(s); }, {}},
        {QStringLiteral("aFirst"), QStringLiteral("第一张单(&F)"), keys("Ctrl+Home"), Right::None, navigate(false), {}},
        {QStringLiteral("aPrior"), QStringLiteral("前单"), keys("Ctrl+PgUp"), Right::None, navigate(false), {}},
        {QStringLiteral("aNext"), QStringLiteral("后单"), keys("Ctrl+PgDown"), Right::None, navigate(true), {}},
        {QStringLiteral("aLast"), QStringLiteral("最后一张单(&L)"), keys("Ctrl+End"), Right::None, navigate(true), {}},
        {QStringLiteral("aPrint"), QStringLiteral("打印(&P)"), keys("Ctrl+P"), Right::Print,
         [](S s, R, WindowMode) { return notSaving(s) && hasDocument(s); }, {}},
        {QStringLiteral("aExit"), QStringLiteral("退出"), keys("Esc"), Right::None, {}, {}},
    };
}

} // namespace qv::client
