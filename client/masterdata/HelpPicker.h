// The pickers of the documents' code boxes (TfrmComHelp): a list with search
// boxes, each filtering one column (by containment when its column is
// written "%BH", by prefix otherwise), that writes the chosen record into a
// document's fields or hands it back to the caller. The supplier picker
// (TfrmGysHelp, "选择供应商") and the customer picker (TfrmKhHelp, "选择客户")
// are its configurations; partners out of use are never listed.
#pragma once

#include "client/masterdata/PickerEditing.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QLineEdit;
class QPushButton;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

struct HelpSearchBox {
    QString label;
    QString column; // "%BH": containment; "BH": prefix
};

struct HelpColumn {
    QString field;
    QString title;
};

struct HelpSpec {
    QString caption;
    QString provider;
    QString head;  // the statement up to its conditions
    QString order; // " order by BH"
    QList<HelpSearchBox> boxes;
    QList<HelpColumn> columns;
    EditorFactory editor = nullptr; // the register's dialog of "增加"/"修改"
    PickerGuard guard;              // what "删除" looks at first
};

class HelpPicker : public QDialog {
    Q_OBJECT

public:
    HelpPicker(ClientSession &session, HelpSpec spec, QWidget *parent = nullptr);
    ~HelpPicker() override;

    // Where the choice goes: target fields and the source fields they take,
    // both ";"-separated (an empty source: the target's own name).
    void setTarget(DataSet *target, const QString &targetFields, const QString &sourceFields = QString());
    void setResultMode(bool on) { m_resultMode = on; }

    bool load();
    void setSearchText(int box, const QString &text);
    QLineEdit *searchBox(int box) const { return m_boxes.value(box); }
    const PickerEditButtons &editButtons() const { return m_editButtons; }
    // "查找": the boxes' condition, and the list read again.
    bool search();
    QString filterText() const;
    bool choose();
    // "增加(&A)" ('A') and "修改(&E)" ('M'): the register's dialog on the list,
    // loaded and not shown (the buttons show it modally).
    std::unique_ptr<RegisterEditor> openEditor(QChar mode);
    // "删除(&D)".
    bool deleteRecord();

    bool isChosen() const { return m_chosen; }
    const QString &chosenId() const { return m_chosenId; }
    const QString &chosenCode() const { return m_chosenCode; }
    const QString &chosenName() const { return m_chosenName; }
    DataSet &list() const { return *m_list; }

private:
    void focusFirstBox();
    void updateButtons();

    ClientSession &m_session;
    HelpSpec m_spec;
    std::unique_ptr<DataSet> m_list;
    QList<QLineEdit *> m_boxes;
    DbGrid *m_grid;
    QPointer<DataSet> m_target;
    QStringList m_targetFields;
    QStringList m_sourceFields;
    PickerEditButtons m_editButtons;
    QPushButton *m_choose = nullptr;
    bool m_resultMode = false;
    bool m_chosen = false;
    QString m_chosenId;
    QString m_chosenCode;
    QString m_chosenName;
};

HelpSpec supplierHelp();
HelpSpec customerHelp();

} // namespace qv::client
