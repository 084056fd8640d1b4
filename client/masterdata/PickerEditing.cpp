/*
 * Provides the add, modify and delete buttons of the picker dialogs. openPickerEditor builds a
 * register edit dialog from a factory on the picker's list dataset, and runPickerEditor shows it
 * modally. deletePickerRecord first asks pickerRecordInUse for the DeleteGuard and table reference
 * checks. It then asks the yes/no question, removes the row and sends the deletion to the server
 * at once. addPickerEditButtons only creates the three buttons; connecting them is up to the
 * caller.
 */
#include "client/masterdata/PickerEditing.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/util/DeleteGuard.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/RegisterEditor.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>

namespace qv::client {

std::unique_ptr<RegisterEditor> openPickerEditor(EditorFactory factory, ClientSession &session, DataSet &list, QChar mode,
                                                 QWidget *parent)
{
    // Modify needs a current row, so an empty list gives nullptr; add works on an empty list. An
    // inactive list or a null factory also gives nullptr.
    if (!factory || !list.isActive() || (mode == u'M' && list.isEmpty()))
        return nullptr;
    RegisterEditor *editor = factory(session, list, parent);
    editor->setEditMode(mode);
    // openWindow frees the editor on failure, so the unique_ptr takes it only after success, which
    // avoids a second delete.
    if (!openWindow(editor, parent))
        return nullptr; // freed by openWindow
    return std::unique_ptr<RegisterEditor>(editor);
}

bool runPickerEditor(EditorFactory factory, ClientSession &session, DataSet &list, QChar mode, QWidget *parent)
{
    std::unique_ptr<RegisterEditor> editor = openPickerEditor(factory, session, list, mode, parent);
    if (!editor)
        return false;
    editor->exec();
    // isSaved is read after exec() returns; the unique_ptr deletes the dialog once this function
    // ends.
    return editor->isSaved();
}

bool pickerRecordInUse(ClientSession &session, const PickerGuard &guard, const QString &id, QWidget *parent)
{
    // The DeleteGuard check runs first and can stop the deletion by itself; an empty kind skips
    // it.
    if (!guard.kind.isEmpty() && deleteGuard(session.queries(), guard.kind, id, parent))
        return true;
    bool ok = false;
    // The ID is pasted into the count queries, so it must parse as a whole number. A blank or
    // non-numeric ID is treated as no row being selected.
    id.toLongLong(&ok);
    if (!ok) {
        QMessageBox::critical(parent, QStringLiteral("资料删除"), QStringLiteral("请选择网格内一条记录！"));
        return true;
    }
    // The pairs are counted in order, and the first table with a count above zero stops the loop
    // with the kind's own message or the generic one.
    for (const auto &[table, column] : guard.tables) {
        const auto found = session.data().queryValue(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ")
                                                     + column + QStringLiteral(" = ") + id);
        if (!found) {
            // A record is let go only when the check has shown it unused.
            showError(parent, session.data().lastError(), QStringLiteral("资料删除失败"));
            return true;
        }
        if (found.value.toLongLong() > 0) {
            QString message = deleteGuardMessage(guard.kind);
            if (message.isEmpty())
                message = QStringLiteral("该数据已被引用,不能删除！");
            QMessageBox::warning(parent, QStringLiteral("资料删除失败"), message);
            return true;
        }
    }
    return false;
}

bool deletePickerRecord(ClientSession &session, DataSet &list, const PickerGuard &guard, QWidget *parent)
{
    if (!list.isActive() || list.isEmpty()) {
        QMessageBox::critical(parent, QStringLiteral("资料删除"), QStringLiteral("请选择网格内一条记录！"));
        return false;
    }
    if (pickerRecordInUse(session, guard, fieldText(list, QStringLiteral("ID")), parent))
        return false;
    if (!askYesNo(parent, QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除")))
        return false;
    if (!list.remove()) {
        showError(parent, list.lastError().message);
        return false;
    }
    // A result above zero means the server did not take the deletion.
    if (list.applyUpdates(0) > 0) {
        list.cancelUpdates(); // the list shows what the database holds
        return false;
    }
    return true;
}

PickerEditButtons addPickerEditButtons(QBoxLayout *row, QWidget *parent)
{
    PickerEditButtons buttons;
    QPushButton **targets[] = {&buttons.add, &buttons.modify, &buttons.remove};
    const char *captions[] = {"增加(&A)", "修改(&E)", "删除(&D)"};
    const char *names[] = {"btnAdd", "btnModify", "btnDelete"};
    // The three arrays line up by index: 0 is add, 1 modify, 2 delete. With autoDefault off, Enter
    // does not press a button just because it has focus.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromUtf8(captions[i]), parent);
        button->setObjectName(QString::fromLatin1(names[i]));
        button->setAutoDefault(false);
        row->addWidget(button);
        *targets[i] = button;
    }
    return buttons;
}

} // namespace qv::client
