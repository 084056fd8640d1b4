#include "client/core/views/ChartAdaptor.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/dataset/Field.h"

#include <QBarSeries>
#include <QBarSet>
#include <QLineSeries>
#include <QPieSeries>

namespace qv::client {

BarChartData toBarSeries(DataSet &dataSet, const QString &labelField, const QStringList &valueFields)
{
    BarChartData chart;
    const Field *label = dataSet.fieldByName(labelField);
    QList<const Field *> values;
    for (const QString &name : valueFields) {
        const Field *f = dataSet.fieldByName(name);
        // Any unknown value field stops here, before the dataset is fetched, and leaves series
        // null.
        if (!f)
            return chart;
        values << f;
    }
    // An empty valueFields list also leaves series null.
    if (!label || values.isEmpty() || !dataSet.isActive() || !dataSet.fetchAll())
        return chart;
    chart.series = new QBarSeries;
    QList<QBarSet *> sets;
    for (const Field *f : values) {
        auto *set = new QBarSet(f->displayLabel());
        sets << set;
    }
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        chart.categories << dataSet.displayTextAt(row, *label);
        // sets[i] belongs to values[i], and each set gets one value per row, in step with
        // categories. For example, 3 rows and 2 value fields give 3 labels and two sets of 3
        // values.
        for (int i = 0; i < values.size(); ++i)
            sets[i]->append(dataSet.valueAt(row, *values[i]).toDouble());
    }
    // The series takes ownership of the sets.
    chart.series->append(sets);
    return chart;
}

QPieSeries *toPieSeries(DataSet &dataSet, const QString &labelField, const QString &valueField)
{
    const Field *label = dataSet.fieldByName(labelField);
    const Field *value = dataSet.fieldByName(valueField);
    if (!label || !value || !dataSet.isActive() || !dataSet.fetchAll())
        return nullptr;
    auto *series = new QPieSeries;
    for (int row = 0; row < dataSet.recordCount(); ++row) {
        const double v = dataSet.valueAt(row, *value).toDouble();
        // Rows whose value is 0 get no slice, and a null counts as 0; negative values are still
        // added.
        if (v != 0)
            series->append(dataSet.displayTextAt(row, *label), v);
    }
    return series;
}

QLineSeries *toLineSeries(DataSet &dataSet, const QString &valueField)
{
    const Field *value = dataSet.fieldByName(valueField);
    if (!value || !dataSet.isActive() || !dataSet.fetchAll())
        return nullptr;
    auto *series = new QLineSeries;
    series->setName(value->displayLabel());
    for (int row = 0; row < dataSet.recordCount(); ++row)
        series->append(row, dataSet.valueAt(row, *value).toDouble());
    return series;
}

} // namespace qv::client
