// The data-entry pages of a register's dialog or detail page, declared as a
// table: each row names a field, its caption, the kind of control and the
// page it sits on. One call builds the pages, binds every control to the
// dataset and answers the controls by field.
#pragma once

#include "client/core/views/DbButtonEdit.h"
#include "client/core/views/DbComboBox.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class QTabWidget;
class QWidget;

namespace qv::client {

class DataSet;

enum class FieldEditor { Text, Number, Check, Lookup, List, Choice, ReadOnly, Memo, Button };

struct FieldSpec {
    FieldSpec(QString fieldName, QString captionText, FieldEditor kind = FieldEditor::Text)
        : field(std::move(fieldName))
        , caption(std::move(captionText))
        , editor(kind)
    {
    }
    FieldSpec &onPage(const QString &title) { page = title; return *this; }
    FieldSpec &named(const QString &name) { objectName = name; return *this; }
    FieldSpec &listing(DataSet *list, const QString &key = QStringLiteral("ID"), const QString &text = QStringLiteral("MC"))
    {
        lookup = list;
        lookupKey = key;
        lookupText = text;
        return *this;
    }
    FieldSpec &offering(const QStringList &texts) { items = texts; return *this; }
    FieldSpec &picking(DbButtonEdit::Picker run) { picker = std::move(run); return *this; }
    // Choice: stored values with their texts (a yes/no shown as two words).
    FieldSpec &choosing(const QList<LookupItem> &options) { choices = options; return *this; }
    // A button beside the control (maintaining the list it offers).
    FieldSpec &withButton(std::function<void()> run) { button = std::move(run); return *this; }

    QString field;
    QString caption;
    FieldEditor editor = FieldEditor::Text;
    QString page;       // empty: the first page
    QString objectName; // "RzDBEdit_Name" for the box the focus goes to first
    // Lookup: the list dataset and its key and shown fields.
    DataSet *lookup = nullptr;
    QString lookupKey = QStringLiteral("ID");
    QString lookupText = QStringLiteral("MC");
    QStringList items;           // List: the texts offered
    QList<LookupItem> choices;   // Choice
    DbButtonEdit::Picker picker; // Button
    std::function<void()> button;
};

class FieldForm {
public:
    // Builds the pages into `tabs` (the first page's title is `firstPage`).
    FieldForm(QTabWidget *tabs, const QString &firstPage, const QList<FieldSpec> &fields);

    void bind(DataSet *dataSet);
    QWidget *control(const QString &field) const;
    const QList<FieldSpec> &fields() const { return m_fields; }
    // The caption of a field's control without trailing colon and blanks.
    QString label(const QString &field) const;
    // Writes what the controls hold into their fields (before a post).
    void acceptAll();
    QWidget *firstControl() const;

private:
    QWidget *page(const QString &title);
    QWidget *makeControl(const FieldSpec &spec, QWidget *parent);

    QTabWidget *m_tabs;
    QString m_firstPage;
    QList<FieldSpec> m_fields;
    QHash<QString, QWidget *> m_pages;
    QHash<QString, QWidget *> m_controls; // upper-case field -> control
    QList<QWidget *> m_order;
};

} // namespace qv::client
