/*
 * Turns the panel's filter table into a where clause. whereClause reads each listed control and
 * hands its text to filterCondition, which formats the value for the row's kind, fills the
 * template and returns the result for concatenation. Keys controls are filled by named pickers
 * through pick(), and clearFilters empties the controls again. The first value that cannot be
 * formatted stops the build and comes back as an error naming its control.
 */
#include "client/core/forms/FilterPanel.h"

#include "client/core/data/SqlText.h"
#include "client/core/views/NullableDateEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace qv::client {

namespace {

// A picked key goes in as a number when it is one and quoted otherwise.
QString keyList(const QStringList &keys)
{
    QStringList items;
    for (const QString &key : keys) {
        bool number = false;
        key.toLongLong(&number);
        // For example keys "12,X7": 12 stays a bare number and X7 goes through quoted().
        items << (number ? key : quoted(key));
    }
    return QStringLiteral("(") + items.join(u',') + QStringLiteral(")");
}

FilterClause refused(const FilterSpec &spec, const QString &why)
{
    // A refusal carries no clause, so no part of a bad filter can be used.
    return FilterClause{QString(), why, spec.control};
}

} // namespace

FilterClause filterCondition(const FilterSpec &spec, const QString &text)
{
    const QString value = text.trimmed();
    // An empty or blank value adds no condition and is not an error.
    if (value.isEmpty())
        return {};
    QString piece;
    switch (spec.kind) {
    case FilterKind::Text:
        piece = quoted(value);
        break;
    case FilterKind::Contains:
        // The wildcards are added before quoting, so they end up inside the quoted text.
        piece = quoted(QStringLiteral("%") + value + QStringLiteral("%"));
        break;
    case FilterKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return refused(spec, QStringLiteral("\"%1\"不是数字").arg(value));
        piece = sqlNumber(number);
        break;
    }
    case FilterKind::DateFrom:
    case FilterKind::DateTo: {
        // The two bounds use different helpers, so a range from and to the same day covers the
        // whole day.
        const auto day = spec.kind == FilterKind::DateFrom ? startOfDayNumber(value) : endOfDayNumber(value);
        if (!day)
            return refused(spec, QStringLiteral("\"%1\"不是日期").arg(value));
        piece = *day;
        break;
    }
    case FilterKind::Keys:
        piece = keyList(value.split(u',', Qt::SkipEmptyParts));
        break;
    case FilterKind::Check:
        // A Check row uses its condition unchanged; here any non-blank text turns it on.
        return FilterClause{spec.condition, QString(), QString()};
    }
    // Example: condition " and C.MC = %1" with text " ab " gives " and C.MC = " followed by
    // quoted("ab").
    return FilterClause{spec.condition.arg(piece), QString(), QString()};
}

FilterPanel::FilterPanel(QWidget *parent)
    : QWidget(parent)
{
}

QWidget *FilterPanel::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

void FilterPanel::setPicker(const QString &name, RowPicker picker)
{
    // Picker names are upper-cased here and in pick(), so case does not matter.
    m_pickers.insert(name.toUpper(), std::move(picker));
}

PickResult FilterPanel::pick(const QString &controlName)
{
    for (const FilterSpec &spec : std::as_const(m_filters)) {
        // Only the first row for this control that names a picker is used; a missing line edit or
        // an unregistered picker cancels.
        if (spec.control.compare(controlName, Qt::CaseInsensitive) != 0 || spec.picker.isEmpty())
            continue;
        auto *box = qobject_cast<QLineEdit *>(control(spec.control));
        const RowPicker picker = m_pickers.value(spec.picker.toUpper());
        if (!box || !picker)
            return PickResult::cancelled();
        const PickResult result = picker(*box);
        // The result is stored in the box before returning, so whereClause can read the picked
        // keys later.
        applyPick(*box, result);
        return result;
    }
    return PickResult::cancelled();
}

FilterClause FilterPanel::whereClause() const
{
    FilterClause all;
    for (const FilterSpec &spec : m_filters) {
        QWidget *w = control(spec.control);
        // Rows whose control is not found by object name are skipped.
        if (!w)
            continue;
        FilterClause one;
        if (spec.kind == FilterKind::Check) {
            auto *box = qobject_cast<QCheckBox *>(w);
            if (box && box->isChecked())
                one.clause = spec.condition;
        } else if (spec.kind == FilterKind::Keys) {
            auto *box = qobject_cast<QLineEdit *>(w);
            if (!box || box->text().trimmed().isEmpty())
                continue;
            // A picker that built its own condition decides alone.
            const QString condition = pickedCondition(*box);
            one = condition.isEmpty() ? filterCondition(spec, pickedKeys(*box).join(u',')) : FilterClause{condition, {}, {}};
        } else if (auto *date = qobject_cast<NullableDateEdit *>(w)) {
            if (!date->isNull())
                one = filterCondition(spec, shortDateText(date->date()));
        } else if (auto *plainDate = qobject_cast<QDateEdit *>(w)) {
            one = filterCondition(spec, shortDateText(plainDate->date()));
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            one = filterCondition(spec, combo->currentText());
        } else if (auto *line = qobject_cast<QLineEdit *>(w)) {
            one = filterCondition(spec, line->text());
        }
        // The first refused row ends the loop and its error is returned, dropping the conditions
        // gathered so far.
        if (!one.ok())
            return one;
        // Each condition begins with " and ", so plain concatenation appends it after an existing
        // condition.
        all.clause += one.clause;
    }
    return all;
}

void FilterPanel::clearFilters()
{
    for (const FilterSpec &spec : std::as_const(m_filters)) {
        QWidget *w = control(spec.control);
        // Check boxes are unchecked, nullable dates set to null, combos unselected, and line edits
        // cleared along with their picked keys.
        if (auto *box = qobject_cast<QCheckBox *>(w))
            box->setChecked(false);
        else if (auto *date = qobject_cast<NullableDateEdit *>(w))
            date->setNullableDate(QDate());
        else if (auto *combo = qobject_cast<QComboBox *>(w))
            combo->setCurrentIndex(-1);
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            clearPick(*line);
    }
}

} // namespace qv::client
