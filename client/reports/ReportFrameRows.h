// The rules the report frame applies to its rows and columns, apart from the
// window so they can be checked on their own: the formats and sums a column
// gets, the sort a title click gives, the colour of a row, and the row
// access the report's painting and drill rules read.
#pragma once

#include "client/core/dataset/DataSet.h"
#include "client/core/dataset/RowIndex.h"
#include "client/reports/ReportDefinition.h"

#include <QColor>

namespace qv::client {

class ClientSession;
class ReportFrame;

// A row of the fetched rows by its number.
class DataSetRow : public ReportRow {
public:
    DataSetRow(DataSet &rows, int row) : m_rows(rows), m_row(row) {}
    bool hasField(const QString &field) const override { return m_rows.fieldByName(field); }
    QVariant value(const QString &field) const override;

private:
    DataSet &m_rows;
    int m_row;
};

// The row a field hook is asked about (the dataset's record in context).
class CurrentRow : public ReportRow {
public:
    explicit CurrentRow(DataSet &rows) : m_rows(rows) {}
    bool hasField(const QString &field) const override { return m_rows.fieldByName(field); }
    QVariant value(const QString &field) const override;

private:
    DataSet &m_rows;
};

// The display format of a column: its own, or by the frame's rules for
// numbers ("#,0.00" for DJ, AMOUNT and JE fields, "#,0.###" for SL and NZK,
// "0.00" for captions with 价 or 金额 and PRICE fields).
QString columnFormat(const ReportColumn &column, FieldType type);
// Whether the column's footer sums it (JE fields unless told otherwise).
bool columnHasSum(const ReportColumn &column);
QString footerFormat(const ReportColumn &column);

// A click on a title: ascending, descending, then unsorted; with `adding`
// the column joins (or leaves) the columns already sorted.
QList<SortKey> nextSortKeys(const QList<SortKey> &current, const QString &field, bool adding);

// The text colour of a row; invalid for the grid's own.
QColor reportRowColor(const ReportDefinition *definition, DataSet &rows, int row);

// The chart windows (ReportChart.cpp).
ReportFrame *createChartFrame(ClientSession &session, const QString &kind, QWidget *parent);

} // namespace qv::client
