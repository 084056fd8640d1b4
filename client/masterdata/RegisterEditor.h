// The edit dialog of a register (TfrmComEdit): one record of the list's
// dataset, new ("A" append, "I" insert) or changed ("M"). It gives a new
// record its number and code, checks the required fields and the duplicate
// rule before saving, saves and closes or saves and starts the next record,
// and moves to the prior or next record asking about unsaved changes.
//
// A register's dialog is a configuration: its fields, required fields, the
// table that numbers new records and the duplicate rule, plus a few virtual
// operations for what only it does.
#pragma once

#include "client/core/forms/FieldBinding.h"
#include "client/core/forms/FormWindow.h"
#include "client/masterdata/FieldForm.h"

#include <QPointer>

#include <functional>
#include <memory>

class QPushButton;
class QTabWidget;

namespace qv::client {

class ClientSession;

class RegisterEditor : public FormWindow {
    Q_OBJECT

public:
    RegisterEditor(const QString &kind, ClientSession &session, DataSet &dataSet, QWidget *parent = nullptr);
    ~RegisterEditor() override;

    // --- configuration (before load) -----------------------------------------
    void setFields(const QList<FieldSpec> &fields, const QString &firstPage = QStringLiteral("基本信息"));
    void setRequiredFields(const QString &names) { m_required = FieldNames(names); }
    void setIdTable(const QString &table) { m_idTable = table; }
    void setCaptionText(const QString &caption) { m_captionText = caption; }
    // "label|select ... " for the record being saved; empty: no rule.
    void setDuplicateRule(std::function<QString(DataSet &)> rule) { m_duplicateRule = std::move(rule); }
    // 'A', 'I' or 'M'.
    void setEditMode(QChar mode) { m_editMode = mode; }
    QChar editMode() const { return m_editMode; }

    LoadResult load() override;

    // --- the buttons ----------------------------------------------------------
    // "确定(&Q)" (andNew false) and "新增(&A)" (andNew true).
    bool save(bool andNew);
    void cancelEdit();
    // "前一(&B)" (-1) and "后一(&N)" (+1).
    bool move(int step);

    // --- after a save -----------------------------------------------------------
    bool isSaved() const { return m_saved; }
    const QString &savedId() const { return m_savedId; }
    const QString &savedCode() const { return m_savedCode; }
    const QString &savedName() const { return m_savedName; }

    DataSet &dataSet() const { return m_dataSet; }
    ClientSession &session() const { return m_session; }
    QWidget *control(const QString &field) const;
    QPushButton *button(const QString &objectName) const;
    // The pages of the dialog, for a register that adds one of its own.
    QTabWidget *pages() const { return m_tabs; }

protected:
    DataSet *mainDataSet() const override { return &m_dataSet; }
    void done(int result) override;

    // Defaults of a new record after the generic ones.
    virtual void onNewRecord(DataSet &) {}
    // A field of the record changed (typed and accepted, or set by code).
    virtual void onFieldChanged(DataSet &, Field &) {}
    // Checks of the register before the generic save; false stops it.
    virtual bool beforeSave(bool /*andNew*/) { return true; }
    // After a successful apply (MyAfterApplyUpdates).
    virtual void afterApply() {}

private:
    void buildButtons();
    DataSetHooks hooks();
    void newRecordDefaults(DataSet &dataSet);
    bool checkBeforePost(DataSet &dataSet);
    bool checkDuplicate();
    bool postAndApply();
    void startNewRecord();
    void updateMoveButtons();

    ClientSession &m_session;
    DataSet &m_dataSet;
    QTabWidget *m_tabs;
    std::unique_ptr<FieldForm> m_form;
    FieldNames m_required;
    QString m_idTable;
    QString m_captionText;
    std::function<QString(DataSet &)> m_duplicateRule;
    QChar m_editMode = u'M';
    bool m_saved = false;
    bool m_saving = false; // a save is under way: no second one from a key
    QString m_savedId;
    QString m_savedCode;
    QString m_savedName;
    QList<QPushButton *> m_buttons;
};

} // namespace qv::client
