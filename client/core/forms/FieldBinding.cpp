/*
 * Finds a form's data-aware controls through the dataField property, and binds, lists or looks
 * them up; formWidgets supplies the tab order that boundEditors and bindFields follow. FieldNames
 * and firstMissingField check the required fields of the current row by whole, upper-cased names.
 */
#include "client/core/forms/FieldBinding.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/dataset/Field.h"
#include "client/core/views/DataAwareEditor.h"

#include <QWidget>

namespace qv::client {

void setDataField(QWidget *control, const QString &fieldName)
{
    control->setProperty(kDataFieldProperty, fieldName);
}

QString dataField(const QWidget *control)
{
    // Trimmed, so a name typed with spaces in Designer still matches.
    return control->property(kDataFieldProperty).toString().trimmed();
}

namespace {

// The form's widgets in tab order, then any the focus chain does not reach.
QList<QWidget *> formWidgets(QWidget *form)
{
    QList<QWidget *> ordered;
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    QSet<QWidget *> seen;
    // The focus chain spans the whole window and may loop without returning to the form, so the
    // walk stops at a repeat and keeps only the form's own descendants.
    for (QWidget *w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (seen.contains(w))
            break;
        seen.insert(w);
        if (all.contains(w))
            ordered << w;
    }
    for (QWidget *w : all) {
        if (!seen.contains(w))
            ordered << w;
    }
    return ordered;
}

} // namespace

QList<DataAwareEditor *> boundEditors(QWidget *form)
{
    QList<DataAwareEditor *> editors;
    for (QWidget *w : formWidgets(form)) {
        // Only widgets that are DataAwareEditors and name a field count; other widgets carrying
        // the property are ignored.
        auto *editor = dynamic_cast<DataAwareEditor *>(w);
        if (editor && !dataField(w).isEmpty())
            editors << editor;
    }
    return editors;
}

int bindFields(QWidget *form, DataSet *dataSet)
{
    int bound = 0;
    for (QWidget *w : formWidgets(form)) {
        auto *editor = dynamic_cast<DataAwareEditor *>(w);
        const QString name = dataField(w);
        if (!editor || name.isEmpty())
            continue;
        editor->bind(dataSet, name);
        ++bound;
    }
    return bound;
}

QWidget *editorOf(QWidget *form, const QString &fieldName)
{
    // Searches in findChildren order, not tab order, and returns the first match.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (dynamic_cast<DataAwareEditor *>(w) && dataField(w).compare(fieldName, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

FieldNames::FieldNames(QStringView joined)
{
    for (QStringView part : joined.split(u';')) {
        const QString name = part.trimmed().toString().toUpper();
        // Duplicates keep their first position: "a;B;A" gives A, B.
        if (!name.isEmpty() && !m_set.contains(name)) {
            m_names << name;
            m_set.insert(name);
        }
    }
}

FieldNames::FieldNames(std::initializer_list<QString> names)
    : FieldNames(QStringList(names).join(u';'))
{
}

bool FieldNames::contains(QStringView fieldName) const
{
    return m_set.contains(fieldName.trimmed().toString().toUpper());
}

QString firstMissingField(const DataSet &dataSet, const FieldNames &required)
{
    for (const QString &name : required.names()) {
        const Field *f = dataSet.fieldByName(name);
        if (!f)
            continue;
        const QVariant v = f->value();
        // Null always counts as missing; beyond that only numbers (0) and texts (blank after
        // trimming) are tested, so fields of other types are missing only when null.
        bool missing = f->isNull();
        if (!missing) {
            if (isNumeric(f->type()))
                missing = v.toDouble() == 0;
            else if (isTextual(f->type()))
                missing = v.toString().trimmed().isEmpty();
        }
        if (missing)
            return f->name();
    }
    return QString();
}

} // namespace qv::client
