// Binding by declaration: a data-aware control laid out in Qt Designer names
// its field in the dynamic property "dataField" (or the code sets it), and one
// call binds every such control of a form to a dataset. Field lists that come
// as ";"-joined texts ("DJBH;RQ;CKID") are parsed once into FieldNames and
// compared by whole names, so "ID" is never found inside "ZBID".
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace qv::client {

class DataAwareEditor;
class DataSet;

inline constexpr const char *kDataFieldProperty = "dataField";

// Names a control's field (the same as the property set in Designer).
void setDataField(QWidget *control, const QString &fieldName);
QString dataField(const QWidget *control);

// Binds every data-aware control under `form` that names a field to that
// field of `dataSet`; answers the controls bound. Controls that name no field
// are left alone; a name the dataset lacks is bound all the same and shows
// nothing until the dataset has the field.
int bindFields(QWidget *form, DataSet *dataSet);
// The data-aware controls under `form` that name a field, in tab order.
QList<DataAwareEditor *> boundEditors(QWidget *form);
// The control bound to the field (names compared without regard to case).
QWidget *editorOf(QWidget *form, const QString &fieldName);

class FieldNames {
public:
    FieldNames() = default;
    // "A;B; c ;" -> A, B, C: blanks around names and empty entries dropped.
    explicit FieldNames(QStringView joined);
    FieldNames(std::initializer_list<QString> names);

    bool contains(QStringView fieldName) const;
    const QStringList &names() const { return m_names; } // upper-cased, in order
    bool isEmpty() const { return m_names.isEmpty(); }
    qsizetype size() const { return m_names.size(); }

private:
    QStringList m_names;
    QSet<QString> m_set;
};

// The first field of `required` that is empty in the dataset's current row:
// a null, an empty text (after trimming), a 0 number or an empty date. Fields
// the dataset lacks are skipped. Empty when everything is filled.
QString firstMissingField(const DataSet &dataSet, const FieldNames &required);

} // namespace qv::client
