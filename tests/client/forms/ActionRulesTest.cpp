// The action tables: rules evaluated in one place, rights marks, handlers
// replaced by name; the document editor's enable rules as a table of cases.
#include "client/core/forms/ActionTable.h"
#include "client/core/forms/StandardActions.h"

#include <QAction>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::client::test {
namespace {

// mayAudit follows the levels, so a clerk given no audit levels cannot audit at all.
ObjectRights clerk(bool add, bool del, bool unAudit, QStringList levels, bool print = true)
{
    ObjectRights r;
    r.mayAdd = add;
    r.mayDelete = del;
    r.mayAudit = !levels.isEmpty();
    r.mayUnAudit = unAudit;
    r.mayPrint = print;
    r.auditLevels = std::move(levels);
    return r;
}

// Names come back in table order, which is why the test sorts both lists before comparing.
QStringList enabledOf(const ActionTable &table)
{
    QStringList names;
    for (QAction *a : table.actions()) {
        if (a->isEnabled())
            names << a->objectName();
    }
    return names;
}

TEST(DocumentActions, EnableRulesFollowStateRightsAndMode)
{
    // draft is a saved document with no audit done, at the first record of a non-empty set, with
    // two audit levels. The other states are copies with one thing changed, except none, which
    // keeps every default apart from auditLevels.
    ActionState draft;
    draft.dataSet = DataSetState::Browse;
    draft.empty = false;
    draft.atStart = true;
    draft.atEnd = false;
    draft.auditLevels = 2;
    ActionState editing = draft;
    editing.dataSet = DataSetState::Edit;
    editing.canSave = true;
    ActionState firstLevel = draft;
    firstLevel.auditFlag = 1;
    ActionState audited = draft;
    audited.auditFlag = 2;
    ActionState none;
    none.auditLevels = 2;

    const ObjectRights full = ObjectRights::all();
    // Add and un-audit rights, audit at level 2 only, and no delete right, which keeps aDel off in
    // both cases that use it.
    const ObjectRights levelTwo = clerk(true, false, true, {QStringLiteral("2")});
    struct Case {
        const char *what;
        ActionState state;
        ObjectRights rights;
        WindowMode mode;
        QStringList enabled;
    };
    const QList<Case> cases{
        {"a draft, all rights", draft, full, WindowMode::Modify,
         {"aNew", "aDel", "aModify", "aInsert", "aDelete", "aAudit", "aNext", "aLast", "aPrint", "aExit"}},
        {"unsaved changes allow only saving, cancelling and lines", editing, full, WindowMode::Modify,
         {"aSave", "aCancel", "aInsert", "aDelete", "aExit"}},
        {"a level-two auditor cannot audit level one", draft, levelTwo, WindowMode::Modify,
         {"aNew", "aModify", "aInsert", "aDelete", "aNext", "aLast", "aPrint", "aExit"}},
        {"after level one the level-two auditor audits; nothing deletes or changes lines", firstLevel,
         levelTwo, WindowMode::Modify, {"aNew", "aModify", "aAudit", "aUnAudit", "aNext", "aLast", "aPrint", "aExit"}},
        {"fully audited: only un-audit changes it", audited, full, WindowMode::Modify,
         {"aNew", "aUnAudit", "aNext", "aLast", "aPrint", "aExit"}},
        {"view mode changes nothing", draft, full, WindowMode::View, {"aNext", "aLast", "aPrint", "aExit"}},
        {"no document", none, full, WindowMode::Modify, {"aNew", "aExit"}},
        {"no print right", draft, clerk(false, false, false, {}, false), WindowMode::Modify,
         {"aModify", "aNext", "aLast", "aExit"}},
    };
    // One table serves every case, so each updateActions call has to set every action again, not
    // only those that change.
    QWidget window;
    ActionTable table(&window);
    table.add(documentActions());
    for (const Case &c : cases) {
        table.updateActions(c.state, c.rights, c.mode);
        QStringList expected = c.enabled;
        QStringList actual = enabledOf(table);
        // The comparison ignores order and checks only which actions are on.
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected) << c.what << "\n got: " << actual.join(u' ').toStdString();
    }
}

TEST(RegisterActions, RowsAndRightsDecide)
{
    QWidget window;
    ActionTable table(&window);
    table.add(registerActions());
    // empty is a browsed set with no rows, and rows is the same set with rows present.
    ActionState empty;
    empty.dataSet = DataSetState::Browse;
    ActionState rows = empty;
    rows.empty = false;

    table.updateActions(empty, ObjectRights::all(), WindowMode::Browse);
    EXPECT_FALSE(table.action(u"aOpen")->isEnabled()) << "nothing to open";
    EXPECT_FALSE(table.action(u"aDelete")->isEnabled());
    EXPECT_TRUE(table.action(u"aNew")->isEnabled());

    table.updateActions(rows, clerk(false, true, false, {}), WindowMode::Browse);
    EXPECT_TRUE(table.action(u"aOpen")->isEnabled());
    EXPECT_TRUE(table.action(u"aDelete")->isEnabled());
    EXPECT_FALSE(table.action(u"aNew")->isEnabled()) << "no Insert right";
    EXPECT_FALSE(table.action(u"aSelect")->isEnabled()) << "select only while choosing for a caller";

    table.updateActions(rows, ObjectRights::all(), WindowMode::Select);
    EXPECT_TRUE(table.action(u"aSelect")->isEnabled());
}

TEST(ActionTable, HandlersAreReplacedByNameAndRunOnlyWhenEnabled)
{
    QWidget window;
    ActionTable table(&window);
    QStringList ran;
    // The spec gives name, caption, shortcut, required right, enable rule and handler. This rule
    // turns saving on only while the state says canSave.
    table.add({{QStringLiteral("aSave"), QStringLiteral("保存(&S)"), QKeySequence(QStringLiteral("Ctrl+S")),
                Right::None, [](const ActionState &s, const ObjectRights &, WindowMode) { return s.canSave; },
                [&ran] { ran << QStringLiteral("base"); }}});
    // Lookup ignores case, so asave finds aSave.
    EXPECT_EQ(table.action(u"asave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(window.actions().size(), 1) << "the shortcut works in the window";

    ActionState unsaved;
    unsaved.canSave = true;
    table.updateActions(unsaved, ObjectRights::all(), WindowMode::Modify);
    // A document validates, then calls what the base would have done.
    ASSERT_TRUE(table.setHandler(u"aSave", [&ran] { ran << QStringLiteral("document"); }));
    EXPECT_TRUE(table.trigger(u"aSave"));
    // Only the replacement ran; the handler given in the spec did not.
    EXPECT_EQ(ran, QStringList{QStringLiteral("document")});

    // A default ActionState has canSave false, so the action is now off and trigger refuses
    // without running anything.
    table.updateActions(ActionState(), ObjectRights::all(), WindowMode::Modify);
    EXPECT_FALSE(table.trigger(u"aSave"));
    EXPECT_EQ(ran.size(), 1);
    // An unknown name reports false.
    EXPECT_FALSE(table.setHandler(u"aNope", {}));
}

} // namespace
} // namespace qv::client::test
