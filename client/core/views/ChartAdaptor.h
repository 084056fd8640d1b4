// Dataset rows as Qt Charts series for the chart reports: one category per
// row (its label field), one bar set or line per value field, or one pie
// slice per row. The dataset is read to its end; its cursor does not move.
// Null values count as 0. The series belong to the caller (or the chart they
// are added to).
#pragma once

#include <QStringList>

class QBarSeries;
class QLineSeries;
class QPieSeries;

namespace qv::client {

class DataSet;

struct BarChartData {
    QBarSeries *series = nullptr; // nullptr when a field is missing
    QStringList categories;       // the axis labels, one per row
};

// Bars: one set per value field, named by the field's display label.
BarChartData toBarSeries(DataSet &dataSet, const QString &labelField, const QStringList &valueFields);
// A pie: one slice per row with a non-zero value.
QPieSeries *toPieSeries(DataSet &dataSet, const QString &labelField, const QString &valueField);
// A line over the rows: x is the row number (0, 1, ...), y the value.
QLineSeries *toLineSeries(DataSet &dataSet, const QString &valueField);

} // namespace qv::client
