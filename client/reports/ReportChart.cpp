/*
 * Shows a report's rows as one bar, pie or line series of the chosen grouping, beside the usual
 * grid. The constructor places the grouping, top-rows and chart-kind controls above the grid. It
 * moves the grid area into a second tab behind the chart view and adds a picture export to the
 * tool bar. Before each run, prepareContext passes the grouping index and top-row count to the
 * context, and builds a label column and a summed value column for definitions that have no
 * columns. After the run, afterRun redraws the chart from the fetched rows, and fillGroupings
 * refills the grouping list whenever the definition changes.
 */
#include "client/reports/ReportChart.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/ChartAdaptor.h"
#include "client/reports/ReportFrameContext.h"
#include "client/reports/ReportFrameRows.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMessageBox>
#include <QPieSeries>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

namespace qv::client {

ReportChart::ReportChart(ClientSession &session, const QString &kind, QWidget *parent)
    : ReportFrame(session, kind, parent)
{
    auto *row = new QHBoxLayout;
    m_grouping = new QComboBox(this);
    m_grouping->setObjectName(QStringLiteral("cbType"));
    m_top = new QLineEdit(QStringLiteral("12"), this);
    m_top->setObjectName(QStringLiteral("edtTop"));
    // The validator limits typed values to 1..100000, but the text can still be empty;
    // prepareContext falls back to 12 in that case.
    m_top->setValidator(new QIntValidator(1, 100000, m_top));
    m_top->setMaximumWidth(60);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("cbChart"));
    m_kind->addItems({QStringLiteral("柱状图形"), QStringLiteral("饼状图形"), QStringLiteral("曲线图形")});
    row->addWidget(new QLabel(QStringLiteral("分析类型："), this));
    row->addWidget(m_grouping);
    row->addWidget(new QLabel(QStringLiteral("排名数据："), this));
    row->addWidget(m_top);
    row->addWidget(new QLabel(QStringLiteral("图形类型："), this));
    row->addWidget(m_kind);
    row->addStretch(1);
    // The frame's layout holds tool bar (0), filter bar (1), group bar (2) and grid area (3), so
    // index 2 puts the chart controls between the filter bar and the hidden group bar.
    auto *main = static_cast<QVBoxLayout *>(layout());
    main->insertLayout(2, row);
    groupBar()->hide(); // a chart's rows are its groups already

    m_pages = new QTabWidget(this);
    m_view = new QChartView(m_pages);
    m_view->setRenderHint(QPainter::Antialiasing);
    // replaceWidget takes the grid area out of the layout without deleting it, so addTab below can
    // reparent it into the second page.
    main->replaceWidget(gridArea(), m_pages);
    m_pages->addTab(m_view, QStringLiteral("图表"));
    m_pages->addTab(gridArea(), QStringLiteral("表格"));

    // This is the frame's own tool bar. actions().value(3) is the action of the "操作" menu button,
    // so the picture export lands right after "导出Excel"; with fewer actions, value() gives a null
    // pointer and insertAction appends.
    if (auto *tools = findChild<QToolBar *>()) {
        QAction *picture = new QAction(QStringLiteral("导出图片"), tools);
        connect(picture, &QAction::triggered, this, [this] {
            const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出图片"), windowTitle(),
                                                              QStringLiteral("PNG (*.png)"));
            // ".png" is appended unless the path already ends with it in any case. A cancelled
            // dialog gives an empty path and does nothing.
            if (!path.isEmpty() && !saveChartPng(path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)
                                                     ? path
                                                     : path + QStringLiteral(".png")))
                QMessageBox::warning(this, QStringLiteral("提示"),
                                     QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
        });
        tools->insertAction(tools->actions().value(3), picture);
    }
    // Another grouping or chart kind is another run.
    connect(m_grouping, &QComboBox::currentIndexChanged, this, [this] {
        // m_filling stops runs while fillGroupings clears and refills the list. Changing the
        // grouping before any rows have been fetched runs nothing.
        if (!m_filling && rows())
            runReport();
    });
    // No m_filling check is needed here, because setChartKind blocks this box's signals.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] {
        if (rows())
            runReport();
    });
}

void ReportChart::fillGroupings()
{
    // The flag must stay set until the end, because clear(), addItem() and setCurrentIndex() each
    // emit currentIndexChanged.
    m_filling = true;
    const QString current = m_grouping->currentText();
    m_grouping->clear();
    if (definition()) {
        for (const ChartGrouping &g : definition()->chart.groupings)
            m_grouping->addItem(g.caption);
        m_top->setText(QString::number(definition()->chart.topRows));
        // Keeps the previous choice when the new definition has a grouping with the same caption;
        // otherwise the first entry, selected by the first addItem, stays.
        if (m_grouping->findText(current) >= 0)
            m_grouping->setCurrentIndex(m_grouping->findText(current));
        setChartKind(definition()->chart.kind);
    }
    m_filling = false;
}

int ReportChart::groupingIndex() const
{
    // An empty list gives -1, which is read as 0; callers still check the index against the
    // grouping count.
    return qMax(0, m_grouping->currentIndex());
}

void ReportChart::setGroupingIndex(int index)
{
    m_grouping->setCurrentIndex(index);
}

ChartKind ReportChart::chartKind() const
{
    // Clamps to the three ChartKind values; -1 (an empty box) becomes Bar.
    return ChartKind(qBound(0, m_kind->currentIndex(), 2));
}

void ReportChart::setChartKind(ChartKind kind)
{
    // Without the blocker, setting the kind from code would start a run through the
    // currentIndexChanged connection.
    const QSignalBlocker block(m_kind);
    m_kind->setCurrentIndex(int(kind));
}

void ReportChart::setTopRows(int rows)
{
    m_top->setText(QString::number(rows));
}

QChart *ReportChart::chart() const
{
    return m_view->chart();
}

void ReportChart::prepareContext(ReportFrameContext &context)
{
    bool ok = false;
    const int top = m_top->text().toInt(&ok);
    // Non-numeric, empty or non-positive text falls back to 12. For example, "0" gives 12 and "25"
    // gives 25.
    context.setChartChoice(groupingIndex(), ok && top > 0 ? top : 12);
    // Only definitions without columns of their own get the generated pair; a definition with
    // columns, or no definition at all, keeps what it has.
    if (!definition() || !definition()->columns.isEmpty())
        return;
    const QList<ChartGrouping> &groupings = definition()->chart.groupings;
    if (groupingIndex() < groupings.size()) {
        const ChartGrouping &g = groupings.at(groupingIndex());
        // The label is a 100-pixel text column with no footer; the value is a 100-pixel column
        // with the frame's automatic format and a footer sum.
        context.setColumns({{g.labelField, g.labelTitle, 100, ColumnFormat::Text, ColumnSum::None},
                            {g.valueField, g.valueTitle, 100, ColumnFormat::Auto, ColumnSum::Sum}});
    }
}

void ReportChart::afterRun()
{
    drawChart();
}

void ReportChart::drawChart()
{
    DataSet *data = rows();
    const QList<ChartGrouping> &groupings = definition()->chart.groupings;
    // With no rows, or a grouping index past the list, the chart already shown stays.
    if (!data || groupingIndex() >= groupings.size())
        return;
    const ChartGrouping &g = groupings.at(groupingIndex());
    auto *chart = new QChart;
    chart->setTitle(definition()->window == ReportWindowKind::StaffChart ? windowTitle()
                                                                           : g.caption + QStringLiteral("分析"));
    // If the chosen converter answers null, the new chart stays empty and m_seriesPoints stays 0.
    m_seriesPoints = 0;
    switch (chartKind()) {
    case ChartKind::Bar: {
        const BarChartData bars = toBarSeries(*data, g.labelField, {g.valueField});
        if (!bars.series)
            break;
        chart->addSeries(bars.series);
        auto *axisX = new QBarCategoryAxis(chart);
        axisX->append(bars.categories);
        chart->addAxis(axisX, Qt::AlignBottom);
        bars.series->attachAxis(axisX);
        auto *axisY = new QValueAxis(chart);
        chart->addAxis(axisY, Qt::AlignLeft);
        bars.series->attachAxis(axisY);
        m_seriesKind = QStringLiteral("bar");
        m_seriesPoints = int(bars.categories.size());
        break;
    }
    case ChartKind::Pie: {
        QPieSeries *pie = toPieSeries(*data, g.labelField, g.valueField);
        if (!pie)
            break;
        pie->setLabelsVisible(true);
        // Each slice label gets its value with two decimals; for example, "Pens" with 12.5 becomes
        // "Pens 12.50".
        for (QPieSlice *slice : pie->slices())
            slice->setLabel(slice->label() + QStringLiteral(" ") + QString::number(slice->value(), 'f', 2));
        chart->addSeries(pie);
        m_seriesKind = QStringLiteral("pie");
        m_seriesPoints = int(pie->count());
        break;
    }
    case ChartKind::Line: {
        QLineSeries *line = toLineSeries(*data, g.valueField);
        if (!line)
            break;
        chart->addSeries(line);
        chart->createDefaultAxes();
        m_seriesKind = QStringLiteral("line");
        m_seriesPoints = int(line->count());
        break;
    }
    }
    // Only the pie shows a legend; bar and line charts label their points on the axes.
    chart->legend()->setVisible(chartKind() == ChartKind::Pie);
    // setChart releases the old chart instead of deleting it, so it is deleted here after the
    // swap.
    QChart *old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

bool ReportChart::saveChartPng(const QString &path)
{
    // Uses the view's own size when it is valid and wider than 50 pixels; otherwise 800×500, as
    // for a view that was never laid out.
    const QSize size = m_view->size().isValid() && m_view->width() > 50 ? m_view->size() : QSize(800, 500);
    if (m_view->size() != size)
        m_view->resize(size);
    return m_view->grab().save(path, "PNG");
}

// createReportFrame calls this for definitions whose window kind is not Table.
ReportFrame *createChartFrame(ClientSession &session, const QString &kind, QWidget *parent)
{
    return new ReportChart(session, kind, parent);
}

} // namespace qv::client
