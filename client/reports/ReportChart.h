// The chart windows (TFrmRptModal_Tu for the purchase and requisition charts,
// TFrmRptModal_Tu_Rs for the staff charts): the report window with a choice
// of grouping ("分析类型："), the number of top rows ("排名数据：") and the
// chart kind ("图形类型："), and two pages, "图表" with one series of the rows
// and "表格" with the same rows, their "合计" and the sum of the values.
#pragma once

#include "client/reports/ReportFrame.h"

class QChart;
class QChartView;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qv::client {

class ReportChart : public ReportFrame {
    Q_OBJECT

public:
    ReportChart(ClientSession &session, const QString &kind, QWidget *parent = nullptr);

    int groupingIndex() const;
    void setGroupingIndex(int index);
    ChartKind chartKind() const;
    void setChartKind(ChartKind kind);
    void setTopRows(int rows);

    QChart *chart() const;
    // The chart as a picture.
    bool saveChartPng(const QString &path);
    // The kind of the series drawn last; nothing drawn yet: none.
    QString seriesKind() const { return m_seriesKind; }
    int seriesPoints() const { return m_seriesPoints; }

protected:
    void prepareContext(ReportFrameContext &context) override;
    void afterRun() override;
    void definitionChanged() override { fillGroupings(); }

private:
    void fillGroupings();
    void drawChart();

    QTabWidget *m_pages;
    QChartView *m_view;
    QComboBox *m_grouping;
    QLineEdit *m_top;
    QComboBox *m_kind;
    QString m_seriesKind;
    int m_seriesPoints = 0;
    bool m_filling = false;
};

} // namespace qv::client
