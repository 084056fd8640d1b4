/*
 * Builds tabbed form pages from a list of FieldSpec rows and keeps the created controls for
 * binding and lookup. The constructor makes the first page, then for each spec creates a control
 * by kind and tags it with its data field. It adds the control as a form row on its page, wrapped
 * with a "..." button when one is given. bind hands every page to bindFields and then reapplies
 * read-only to ReadOnly controls. acceptAll writes modified editors back in declaration order.
 */
#include "client/masterdata/FieldForm.h"

#include "client/core/forms/FieldBinding.h"
#include "client/core/views/DbCheckBox.h"
#include "client/core/views/DbComboBox.h"
#include "client/core/views/DbMemo.h"
#include "client/core/views/DbNumberEdit.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QToolButton>
#include <QTabWidget>

namespace qv::client {

FieldForm::FieldForm(QTabWidget *tabs, const QString &firstPage, const QList<FieldSpec> &fields)
    : m_tabs(tabs)
    , m_firstPage(firstPage)
    , m_fields(fields)
{
    // Created first so its tab comes before any page named only by a spec, even when the first
    // spec sits on another page.
    page(firstPage);
    for (const FieldSpec &spec : m_fields) {
        // Pages are created on first use, so tabs follow the order in which the specs first name
        // them.
        QWidget *host = page(spec.page.isEmpty() ? firstPage : spec.page);
        QWidget *control = makeControl(spec, host);
        setDataField(control, spec.field);
        if (!spec.objectName.isEmpty())
            control->setObjectName(spec.objectName);
        // The cast relies on page() giving every host a QFormLayout.
        auto *layout = static_cast<QFormLayout *>(host->layout());
        QWidget *cell = control;
        if (spec.button) {
            cell = new QWidget(host);
            auto *row = new QHBoxLayout(cell);
            row->setContentsMargins(0, 0, 0, 0);
            control->setParent(cell);
            row->addWidget(control, 1);
            auto *button = new QToolButton(cell);
            button->setText(QStringLiteral("..."));
            button->setObjectName(spec.field + QStringLiteral("Button"));
            // The button itself is the context object, so the connection lasts as long as the
            // button.
            QObject::connect(button, &QToolButton::clicked, button, spec.button);
            row->addWidget(button);
        }
        // A check box carries its own caption, so its row gets an empty label.
        if (spec.editor == FieldEditor::Check)
            layout->addRow(QString(), cell);
        else
            layout->addRow(spec.caption, cell);
        // Keys are upper-cased, so control() finds a field in any case. A second spec for the same
        // field replaces the first in this map, but both stay in m_order.
        m_controls.insert(spec.field.toUpper(), control);
        m_order << control;
    }
}

QWidget *FieldForm::page(const QString &title)
{
    if (QWidget *existing = m_pages.value(title))
        return existing;
    auto *host = new QWidget(m_tabs);
    auto *layout = new QFormLayout(host);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_tabs->addTab(host, title);
    m_pages.insert(title, host);
    return host;
}

QWidget *FieldForm::makeControl(const FieldSpec &spec, QWidget *parent)
{
    switch (spec.editor) {
    case FieldEditor::Number:
        return new DbNumberEdit(parent);
    case FieldEditor::Check:
        return new DbCheckBox(spec.caption, parent);
    case FieldEditor::Lookup: {
        auto *combo = new DbComboBox(parent);
        combo->setLookupDataSet(spec.lookup, spec.lookupKey, spec.lookupText);
        return combo;
    }
    case FieldEditor::List: {
        auto *combo = new DbComboBox(parent);
        combo->setItems(spec.items);
        return combo;
    }
    case FieldEditor::Choice: {
        auto *combo = new DbComboBox(parent);
        combo->setLookupItems(spec.choices);
        return combo;
    }
    case FieldEditor::ReadOnly: {
        auto *edit = new DbLineEdit(parent);
        edit->setControlReadOnly(true);
        return edit;
    }
    case FieldEditor::Memo:
        return new DbMemo(parent);
    case FieldEditor::Button: {
        auto *edit = new DbButtonEdit(parent);
        edit->setPicker(spec.picker);
        return edit;
    }
    case FieldEditor::Text:
        break;
    }
    // Text, and any kind not matched above, becomes a plain line edit.
    return new DbLineEdit(parent);
}

void FieldForm::bind(DataSet *dataSet)
{
    // Pages are bound in the hash's order, not in tab order.
    for (QWidget *host : std::as_const(m_pages))
        bindFields(host, dataSet);
    // Editors bind after bindFields set them up: a read-only box stays so.
    for (const FieldSpec &spec : m_fields) {
        if (spec.editor == FieldEditor::ReadOnly) {
            if (auto *editor = dynamic_cast<DataAwareEditor *>(control(spec.field)))
                editor->setControlReadOnly(true);
        }
    }
}

QWidget *FieldForm::control(const QString &field) const
{
    return m_controls.value(field.toUpper());
}

QString FieldForm::label(const QString &field) const
{
    for (const FieldSpec &spec : m_fields) {
        if (spec.field.compare(field, Qt::CaseInsensitive) == 0) {
            QString text = spec.caption;
            // Full-width and ASCII colons are removed anywhere in the caption, and trimming only
            // strips the ends. Example: "地    址：" gives "地    址". An unknown field answers its own
            // name.
            text.remove(u'：').remove(u':');
            return text.trimmed();
        }
    }
    return field;
}

void FieldForm::acceptAll()
{
    for (QWidget *control : std::as_const(m_order)) {
        // Only editors that report a modified value are accepted, so untouched fields are not
        // written again.
        if (auto *editor = dynamic_cast<DataAwareEditor *>(control); editor && editor->isValueModified())
            editor->accept();
    }
}

QWidget *FieldForm::firstControl() const
{
    // The first control in declaration order, or null when no fields were given.
    return m_order.isEmpty() ? nullptr : m_order.first();
}

} // namespace qv::client
