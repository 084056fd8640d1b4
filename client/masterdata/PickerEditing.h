// "增加(&A)", "修改(&E)" and "删除(&D)" of the pickers: the register's own
// edit dialog opened on the picker's list, and the deletion of the listed
// record after the reference checks and the question.
#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;
class RegisterEditor;

using EditorFactory = RegisterEditor *(*)(ClientSession &, DataSet &, QWidget *);

// Where a picker looks before deleting: the DeleteGuard kind of the register
// and further tables whose column holds the record's ID.
struct PickerGuard {
    QString kind;
    QList<std::pair<QString, QString>> tables; // table, column
};

// The dialog in mode 'A' or 'M' on the list, loaded and not yet shown;
// nullptr without a dialog, for 'M' on an empty list, or when it could not
// load (the reason was shown).
std::unique_ptr<RegisterEditor> openPickerEditor(EditorFactory factory, ClientSession &session, DataSet &list, QChar mode,
                                                 QWidget *parent);
// Shows the dialog modally; true when it saved.
bool runPickerEditor(EditorFactory factory, ClientSession &session, DataSet &list, QChar mode, QWidget *parent);

// True when something refers to the record (the message has been shown).
bool pickerRecordInUse(ClientSession &session, const PickerGuard &guard, const QString &id, QWidget *parent);
// Deletes the current record of the list after the checks and
// "确定要删除此项资料吗?"; the deletion goes to the server at once and a
// refused one is taken back.
bool deletePickerRecord(ClientSession &session, DataSet &list, const PickerGuard &guard, QWidget *parent);

struct PickerEditButtons {
    QPushButton *add = nullptr;
    QPushButton *modify = nullptr;
    QPushButton *remove = nullptr;
};
// The three buttons, added to a row.
PickerEditButtons addPickerEditButtons(QBoxLayout *row, QWidget *parent);

} // namespace qv::client
