/*
 * Lays a row of QLineEdit boxes over the top of a DbGrid, one for each model column that has a
 * field, keyed by the upper-case field name. Typed texts are kept in m_texts apart from the boxes,
 * so rebuild can delete the boxes and restore the texts on the new columns. place follows the
 * header and scroll bar to keep each box over its column. Each user edit restarts a 250 ms
 * single-shot timer that calls apply, which installs a DataSet filter keeping rows whose display
 * text, for every non-blank box, contains that text.
 */
#include "client/reports/ReportFrameFilterRow.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

namespace qv::client {

ReportFilterRow::ReportFilterRow(DbGrid *grid, QWidget *parent) : QWidget(parent), m_grid(grid)
{
    // The row is as tall as a default line edit, so the boxes fit it exactly.
    setFixedHeight(QLineEdit().sizeHint().height());
    m_pause.setSingleShot(true);
    // Each keystroke restarts the timer, so apply runs once, 250 ms after typing stops.
    m_pause.setInterval(250);
    connect(&m_pause, &QTimer::timeout, this, &ReportFilterRow::apply);
    QHeaderView *header = grid->view()->horizontalHeader();
    // Any resize, move, geometry change or horizontal scroll moves the boxes again.
    connect(header, &QHeaderView::sectionResized, this, &ReportFilterRow::place);
    connect(header, &QHeaderView::sectionMoved, this, &ReportFilterRow::place);
    connect(header, &QHeaderView::geometriesChanged, this, &ReportFilterRow::place);
    connect(grid->view()->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ReportFilterRow::place);
}

void ReportFilterRow::rebuild()
{
    // Only the boxes are dropped; the texts stay in m_texts and are put back below.
    qDeleteAll(m_boxes);
    m_boxes.clear();
    const DataSetModel *model = m_grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        if (!field)
            continue;
        const QString key = field->name().toUpper();
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("filter_") + field->name());
        box->setPlaceholderText(QStringLiteral("过滤"));
        box->setText(m_texts.value(key));
        // textEdited fires only for user edits, not for setText, so setFilterText does not start
        // the timer and the caller has to call apply itself.
        connect(box, &QLineEdit::textEdited, this, [this, key](const QString &text) {
            m_texts.insert(key, text);
            m_pause.start();
        });
        m_boxes.insert(key, box);
    }
    // Placing first and then applying lets restored texts filter the new rows right away.
    place();
    apply();
}

void ReportFilterRow::place()
{
    QTableView *view = m_grid->view();
    QHeaderView *header = view->horizontalHeader();
    // The boxes start where the cells do: after the row marks.
    const int left = view->verticalHeader()->isVisible() ? view->verticalHeader()->width() + view->frameWidth() : view->frameWidth();
    const DataSetModel *model = m_grid->model();
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        QLineEdit *box = field ? m_boxes.value(field->name().toUpper()) : nullptr;
        if (!box)
            continue;
        const bool shown = !view->isColumnHidden(column);
        box->setVisible(shown);
        if (shown)
            box->setGeometry(left + header->sectionViewportPosition(column), 0, header->sectionSize(column), height());
    }
}

void ReportFilterRow::setFilterText(const QString &field, const QString &text)
{
    // The text is kept even when no box exists yet, and the next rebuild shows it.
    m_texts.insert(field.toUpper(), text);
    if (QLineEdit *box = m_boxes.value(field.toUpper()))
        box->setText(text);
}

QString ReportFilterRow::filterText(const QString &field) const
{
    return m_texts.value(field.toUpper());
}

void ReportFilterRow::apply()
{
    DataSet *rows = m_grid->dataSet();
    if (!rows)
        return;
    QList<QPair<QString, QString>> active;
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it) {
        // Blank texts and fields the data set lacks are skipped, and texts are trimmed, so "  ab "
        // matches as "ab".
        if (!it.value().trimmed().isEmpty() && rows->fieldByName(it.key()))
            active.append({it.key(), it.value().trimmed()});
    }
    if (active.isEmpty()) {
        // The filter is cleared only when one is set, so an empty row does not reset an unfiltered
        // set.
        if (rows->isFiltered())
            rows->clearFilter();
        return;
    }
    // The list is captured by value. A row must match every active text: with PM "bolt" and CK
    // "north", a row passes only if both of its display texts contain them, ignoring case.
    rows->setFilter([active](DataSet &set) {
        for (const auto &[field, text] : active) {
            const Field *f = set.fieldByName(field);
            if (!f || !f->displayText().contains(text, Qt::CaseInsensitive))
                return false;
        }
        return true;
    });
}

} // namespace qv::client
