/*
 * Holds the small helpers the purchasing editors share, and registers those editors. Lookups run
 * SQL through the session's data layer: fillEmployees reads a name-keyed map and fills a
 * drop-down, pickEmployee opens a help picker over YG joined to BM, and departmentName reads one
 * BM name. addReferActions turns referChoices() for a window kind into editor actions that call
 * runReferChoice on the editor's current header and lines. registerPurchasingDocuments binds each
 * list kind to its editor kind and opener.
 */
#include "client/documents/PurchasingWindows.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbComboBox.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentEditorMessages.h"
#include "client/documents/DocumentLists.h"
#include "client/documents/DocumentWindows.h"
#include "client/documents/ItemApplication.h"
#include "client/documents/PurchaseRequisition.h"
#include "client/documents/PurchaseReturn.h"
#include "client/documents/ReferActions.h"
#include "client/documents/Requisition.h"
#include "client/documents/RequisitionReturn.h"
#include "client/masterdata/HelpPicker.h"
#include "client/masterdata/MasterData.h"

#include <QMenu>

namespace qv::client {

namespace purchasing {

void setIfPresent(DataSet &ds, QStringView name, const QVariant &value)
{
    // Comparing first keeps an equal value from marking the field changed, and a missing field is
    // skipped, so callers can pass names a dataset may not have.
    if (Field *f = ds.fieldByName(name); f && f->value() != value)
        f->setValue(value);
}

QHash<QString, Employee> fillEmployees(ClientSession &session, DbComboBox *box, const QString &sql)
{
    QHash<QString, Employee> employees;
    QStringList names;
    // A failed query leaves the map empty and still clears the box through setItems below.
    const auto rows = session.data().selectRows(sql);
    if (rows.ok()) {
        for (const auto &row : rows.value) {
            const QString name = row.value(0).toString();
            names << name;
            // Column 0 is the key and columns 1 and 2 are the IDs. On a repeated name the later
            // row overwrites the map entry, while the box lists the name twice.
            employees.insert(name, {row.value(1).toLongLong(), row.value(2).toLongLong()});
        }
    }
    if (box)
        box->setItems(names);
    return employees;
}

std::optional<PickedEmployee> pickEmployee(ClientSession &session, const QString &text, QWidget *parent)
{
    HelpSpec spec;
    spec.caption = QStringLiteral("选择员工");
    spec.provider = QStringLiteral("pTmp");
    spec.head = QStringLiteral(" select Y.ID, Y.BH, Y.XM as MC, B.MC as aBMMC from YG Y left join BM B on Y.BMID=B.ID "
                               "where 1=1 ");
    spec.order = QStringLiteral(" order by Y.BH");
    spec.boxes = {{QStringLiteral("编号"), QStringLiteral("Y.BH")}, {QStringLiteral("姓名"), QStringLiteral("%Y.XM")}};
    spec.columns = {{QStringLiteral("BH"), QStringLiteral("编号")},
                    {QStringLiteral("MC"), QStringLiteral("姓名")},
                    {QStringLiteral("aBMMC"), QStringLiteral("部门")}};
    HelpPicker picker(session, spec, parent);
    picker.setResultMode(true);
    picker.setSearchText(0, text.trimmed());
    // Nothing comes back when the picker fails to load, is cancelled or is closed without a chosen
    // row.
    if (!picker.load() || picker.exec() != QDialog::Accepted || !picker.isChosen())
        return std::nullopt;
    return PickedEmployee{picker.chosenId().toLongLong(), picker.chosenCode(), picker.chosenName()};
}

QString departmentName(ClientSession &session, qint64 departmentId)
{
    // Zero returns at once without a query, and a failed query also gives an empty name.
    if (departmentId == 0)
        return {};
    const auto name = session.data().queryValue(QStringLiteral("select MC from BM where ID = ") + QString::number(departmentId));
    return name.ok() ? name.value.toString() : QString();
}

void applyColumns(DbGrid &grid, std::initializer_list<ColumnLook> columns)
{
    for (const ColumnLook &c : columns) {
        const QString field = QString::fromLatin1(c.field);
        grid.setColumnTitle(field, QString::fromUtf8(c.title));
        grid.setColumnWidth(field, c.width);
    }
}

void addReferActions(DocumentEditor &editor, const QString &windowKind)
{
    ClientSession &session = editor.session();
    for (const ReferChoice &choice : referChoices(windowKind)) {
        // The handler keeps references to the editor and the session, so the editor must outlive
        // its actions. It does nothing until both datasets exist, or while in view mode.
        auto run = [&editor, &session, choice] {
            if (!editor.header() || !editor.lines() || editor.isViewOnly())
                return;
            runReferChoice(session, choice, *editor.header(), *editor.lines(), &editor);
        };
        // aRefer reuses the editor's existing action and only swaps its handler; every other
        // choice becomes a new action, enabled outside view mode.
        if (choice.name == u"aRefer") {
            editor.actions().setHandler(u"aRefer", run);
            continue;
        }
        editor.actions().add({{choice.name, choice.caption, choice.shortcut, Right::None,
                               [](const ActionState &, const ObjectRights &, WindowMode mode) {
                                   return mode != WindowMode::View;
                               },
                               run}});
        // The menu row is added only when an action was actually created under that name.
        if (QAction *action = editor.actions().action(choice.name))
            editor.otherMenu()->addAction(action);
    }
}

} // namespace purchasing

namespace {

// Pairs a list window kind with its drill-down editor kind and the opener that builds the editor.
struct Kind {
    const char *list;
    const char *editor; // "" when the kind has no drill-down window here
    DocumentOpener opener;
};

} // namespace

void registerPurchasingDocuments(ClientSession &session)
{
    const QList<Kind> kinds{
        {"TfrmCgsqzb", "TfrmCgsq", openPurchaseRequisition},
        {"TfrmPurOutWork", "TfrmPurOut", openPurchaseReturn},
        {"TfrmCgddzb", "", openItemApplication},
        {"TfrmStockLlWork", "TfrmStockLl", openRequisition},
        {"TfrmStockTlWork", "TfrmStockTl", openRequisitionReturn},
    };
    // The lists' alert windows are registered with every other list's.
    for (const Kind &kind : kinds)
        registerDocumentEditor(session, QString::fromLatin1(kind.list), QString::fromLatin1(kind.editor), kind.opener);
}

} // namespace qv::client
