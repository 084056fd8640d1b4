// The filter row of the report grid: one box per shown column, kept in line
// with the column titles; typing keeps only the fetched rows whose shown text
// of that column contains what was typed (without regard to case). Nothing
// goes to the server.
#pragma once

#include <QHash>
#include <QTimer>
#include <QWidget>

class QLineEdit;

namespace qv::client {

class DbGrid;

class ReportFilterRow : public QWidget {
    Q_OBJECT

public:
    explicit ReportFilterRow(DbGrid *grid, QWidget *parent = nullptr);

    // Boxes for the grid's columns as they are now (after every run); the
    // texts typed so far stay for the columns that are still there.
    void rebuild();
    void setFilterText(const QString &field, const QString &text);
    QString filterText(const QString &field) const;
    // Applies the texts at once (typing applies them after a short pause).
    void apply();

private:
    void place();

    DbGrid *m_grid;
    QHash<QString, QLineEdit *> m_boxes; // upper-case field
    QHash<QString, QString> m_texts;     // upper-case field
    QTimer m_pause;
};

} // namespace qv::client
