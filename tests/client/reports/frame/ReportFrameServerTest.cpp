// The report frame against the real server: a failed run keeps the rows, a
// long run can be cancelled between packets, the column layout is saved per
// window and comes back, grouping keeps the sums, and the chart window draws
// each chart kind over the rows and saves a picture.
#include "ShellServerFixture.h"

#include "client/core/views/DbGrid.h"
#include "client/reports/ReportChart.h"
#include "client/reports/ReportFrame.h"
#include "client/reports/ReportFrameFilterRow.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QChart>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

namespace qv::client::test {
namespace {

// The sources are UTF-8, so literal text goes through fromUtf8.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// A report over the warehouses: one row per warehouse with a count and an amount.
ReportDefinition warehouseReport()
{
    ReportDefinition d;
    d.windowKind = s("TFrmRptTestWarehouses");
    d.title = s("仓库统计");
    d.filters = {{s("edtName"), s("名称："), ReportFilter::Kind::Text, s(" and MC = %1")}};
    // One particular filter text makes the statement select a missing column, which forces a
    // server error. Otherwise it appends the frame's conditions. Each row gets JE as twice its ID
    // and a constant SL of 1.
    d.statement = [](ReportContext &c) {
        if (c.text(s("edtName")) == s("坏"))
            return s("select no_such_column from CK");
        return s("select MC, BMID, ID * 2 as JE, 1 as SL from CK where 1=1") + c.conditions() + s(" order by ID");
    };
    d.columns = {{s("MC"), s("名称"), 120}, {s("BMID"), s("部门"), 60}, {s("JE"), s("金额"), 80}, {s("SL"), s("数量"), 60}};
    return d;
}

class ReportFrameServerTest : public LoggedInShellTest {
protected:
    std::unique_ptr<ReportFrame> openTable(const ReportDefinition &definition)
    {
        // openTable uses EXPECT, so a failed load is recorded but the frame is still returned for
        // the test to use.
        auto frame = std::make_unique<ReportFrame>(*session, definition.windowKind);
        frame->useDefinition(definition);
        EXPECT_TRUE(frame->load().ok);
        return frame;
    }
};

TEST_F(ReportFrameServerTest, AFailedRunKeepsTheRowsAndSaysWhy)
{
    const ReportDefinition definition = warehouseReport();
    auto frame = openTable(definition);
    ASSERT_TRUE(frame->runReport(false)) << frame->lastError().toStdString();
    const int rows = frame->rowCount();
    ASSERT_GT(rows, 0);
    // The JE footer must equal the frame's own column sum, and the MC footer holds the total
    // label.
    EXPECT_DOUBLE_EQ(frame->grid()->footerValue(s("JE")).toDouble(), frame->columnSum(s("JE")));
    EXPECT_EQ(frame->grid()->footerText(s("MC")), s("合计"));

    frame->setFilterText(s("edtName"), s("坏"));
    // The bad statement fails on the server. The error must name the missing column and the
    // earlier rows must stay.
    EXPECT_FALSE(frame->runReport(false));
    EXPECT_TRUE(frame->lastError().contains(s("no_such_column"), Qt::CaseInsensitive)) << frame->lastError().toStdString();
    EXPECT_EQ(frame->rowCount(), rows);
}

TEST_F(ReportFrameServerTest, TheFilterRowKeepsMatchingRowsWithoutAskingTheServer)
{
    const ReportDefinition definition = warehouseReport();
    auto frame = openTable(definition);
    ASSERT_TRUE(frame->runReport(false));
    QStringList names;
    for (int row = 0; row < frame->rowCount(); ++row)
        names << frame->value(row, s("MC")).toString();
    ASSERT_GT(names.size(), 1);
    // Part of the first name, in other case where it has letters.
    const QString part = names.first().right(2).toLower();
    // The expected count is computed locally with the same case-insensitive contains, without a
    // server query.
    const qsizetype matching = std::count_if(names.cbegin(), names.cend(),
                                             [&part](const QString &n) { return n.contains(part, Qt::CaseInsensitive); });
    frame->filterRow()->setFilterText(s("MC"), part);
    frame->filterRow()->apply();
    EXPECT_EQ(frame->rowCount(), matching);
    EXPECT_DOUBLE_EQ(frame->grid()->footerValue(s("JE")).toDouble(), frame->columnSum(s("JE")));
    // A new run keeps what was typed.
    ASSERT_TRUE(frame->runReport(false));
    EXPECT_EQ(frame->rowCount(), matching);
    frame->filterRow()->setFilterText(s("MC"), QString());
    frame->filterRow()->apply();
    EXPECT_EQ(frame->rowCount(), names.size());
}

TEST_F(ReportFrameServerTest, ALongRunIsCancelledBetweenPackets)
{
    ReportDefinition definition = warehouseReport();
    auto frame = openTable(definition);
    ASSERT_TRUE(frame->runReport(false));
    const int before = frame->rowCount();
    // More rows than one packet holds: the HP rows crossed with themselves.
    definition.statement = [](ReportContext &) {
        return s("select a.ID as A, b.ID as B, c.ID as C, d.ID as D from HP a, HP b, HP c, HP d");
    };
    bool sawRunning = false;
    // A zero-delay timer fires only when events are processed, so sawRunning being true shows that
    // runReport handles events while it runs, which lets the cancel arrive mid-run.
    QTimer::singleShot(0, frame.get(), [&] {
        sawRunning = frame->isRunning();
        frame->cancelRun();
    });
    EXPECT_FALSE(frame->runReport(false));
    EXPECT_TRUE(sawRunning);
    EXPECT_EQ(frame->lastError(), s("查询已取消"));
    // After a cancel, the rows from the earlier successful run remain.
    EXPECT_EQ(frame->rowCount(), before);
    EXPECT_FALSE(frame->isRunning());
}

TEST_F(ReportFrameServerTest, TheColumnLayoutIsSavedPerWindowAndRestored)
{
    const ReportDefinition definition = warehouseReport();
    {
        auto frame = openTable(definition);
        ASSERT_TRUE(frame->runReport(false));
        frame->grid()->setColumnWidth(s("MC"), 222);
        ASSERT_TRUE(frame->saveLayout());
        QSettings file(frame->layoutFile(), QSettings::IniFormat);
        // The saved group name is the window kind without its leading T.
        EXPECT_TRUE(file.childGroups().contains(s("FrmRptTestWarehouses"))) << file.childGroups().join(u',').toStdString();
        EXPECT_TRUE(frame->layoutFile().endsWith(s("System/GridLayout.ini")));
    }
    auto again = openTable(definition);
    ASSERT_TRUE(again->runReport(false));
    EXPECT_EQ(again->grid()->columnWidth(s("MC")), 222);
    // What the user does without saving stays for the next run of the window,
    // the grouping as well.
    again->grid()->setColumnWidth(s("MC"), 180);
    auto *choice = again->findChild<QComboBox *>(s("cbGroup"));
    const int bmid = choice->findData(s("BMID"));
    ASSERT_GE(bmid, 0);
    choice->setCurrentIndex(bmid);
    // setCurrentIndex does not emit activated, which Qt sends only on user interaction, so the
    // signal is emitted by hand.
    emit choice->activated(bmid);
    ASSERT_TRUE(again->runReport(false));
    // The unsaved width of 180 survives a new run of the same frame.
    EXPECT_EQ(again->grid()->columnWidth(s("MC")), 180);
    EXPECT_EQ(again->groupField(), s("BMID"));
}

TEST_F(ReportFrameServerTest, GroupingByAColumnKeepsTheRowsAndTheirSums)
{
    ReportDefinition definition = warehouseReport();
    definition.groupColumn = s("BMID");
    auto frame = openTable(definition);
    ASSERT_TRUE(frame->runReport(false));
    auto *tree = frame->findChild<QTreeView *>(s("groupedRows"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isVisibleTo(frame.get()));
    double sum = 0;
    int children = 0;
    const QAbstractItemModel *model = tree->model();
    const int je = frame->grid()->columnOf(s("JE"));
    // Each top-level row is a group. Its children are the report rows, and its JE cell, read with
    // EditRole, holds the group's sum.
    for (int g = 0; g < model->rowCount(); ++g) {
        const QModelIndex group = model->index(g, 0);
        children += model->rowCount(group);
        sum += model->data(model->index(g, je), Qt::EditRole).toDouble();
    }
    EXPECT_EQ(children, frame->rowCount());
    EXPECT_DOUBLE_EQ(sum, frame->columnSum(s("JE")));
}

TEST_F(ReportFrameServerTest, ATitleDraggedOntoTheGroupingBarGroupsByItsColumn)
{
    const ReportDefinition definition = warehouseReport();
    auto frame = openTable(definition);
    ASSERT_TRUE(frame->runReport(false));
    // The frame is shown and events are processed so the header has real geometry to press on.
    frame->resize(900, 500);
    frame->show();
    QApplication::processEvents();
    QHeaderView *header = frame->grid()->view()->horizontalHeader();
    const int column = frame->grid()->columnOf(s("BMID"));
    // The press lands in the middle of the BMID header section, in viewport coordinates.
    const QPoint press(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QWidget *bar = frame->findChild<QComboBox *>(s("cbGroup"))->parentWidget();
    const QPoint drop = bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() / 2));
    QMouseEvent down(QEvent::MouseButtonPress, press, header->viewport()->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &down);
    // The release's local position is the drop point mapped into the header viewport, so it lies
    // outside the header, over the grouping bar.
    QMouseEvent up(QEvent::MouseButtonRelease, header->viewport()->mapFromGlobal(drop), drop, Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &up);
    EXPECT_EQ(frame->groupField(), s("BMID"));
    EXPECT_TRUE(frame->findChild<QTreeView *>(s("groupedRows"))->isVisible());
    // "(不分组)" shows the rows ungrouped again.
    frame->findChild<QComboBox *>(s("cbGroup"))->setCurrentIndex(0);
    emit frame->findChild<QComboBox *>(s("cbGroup"))->activated(0);
    EXPECT_TRUE(frame->groupField().isEmpty());
}

TEST_F(ReportFrameServerTest, TheChartWindowDrawsEachKindAndSavesAPicture)
{
    ReportDefinition definition;
    definition.windowKind = s("TFrmRptModal_Tu");
    definition.title = s("仓库图形");
    definition.window = ReportWindowKind::Chart;
    definition.chart.groupings = {{s("仓库"), s("MC"), s("仓库"), s("JE"), s("金额")},
                                  {s("部门"), s("BMID"), s("部门"), s("JE"), s("金额")}};
    definition.statement = [](ReportContext &c) {
        const QString top = QString::number(c.topRows());
        // Grouping 0 lists warehouses and grouping 1 sums per BMID; both limit the rows with "top
        // N" taken from topRows().
        return c.grouping() == 0 ? s("select top ") + top + s(" MC, ID * 2 as JE from CK order by ID")
                                 : s("select top ") + top + s(" BMID, sum(ID) as JE from CK group by BMID order by BMID");
    };
    ReportChart chart(*session, definition.windowKind);
    chart.useDefinition(definition);
    ASSERT_TRUE(chart.load().ok);
    // A fresh chart window starts its date range on January 1 of the current year.
    EXPECT_EQ(chart.dateFrom(), QDate(QDate::currentDate().year(), 1, 1));
    ASSERT_TRUE(chart.runReport(false)) << chart.lastError().toStdString();
    EXPECT_EQ(chart.seriesKind(), s("bar"));
    // Each row becomes one chart point.
    EXPECT_EQ(chart.seriesPoints(), chart.rowCount());
    EXPECT_EQ(chart.chart()->title(), s("仓库分析"));
    EXPECT_EQ(chart.grid()->footerText(s("MC")), s("合计"));
    EXPECT_DOUBLE_EQ(chart.grid()->footerValue(s("JE")).toDouble(), chart.columnSum(s("JE")));

    // Another kind or grouping runs again.
    chart.setChartKind(ChartKind::Pie);
    ASSERT_TRUE(chart.runReport(false));
    EXPECT_EQ(chart.seriesKind(), s("pie"));
    chart.setChartKind(ChartKind::Line);
    // With topRows set to 1, "top 1" returns a single row.
    chart.setTopRows(1);
    ASSERT_TRUE(chart.runReport(false));
    EXPECT_EQ(chart.seriesKind(), s("line"));
    EXPECT_EQ(chart.rowCount(), 1);
    // Switching the grouping changes the title at once, without another run.
    chart.setGroupingIndex(1);
    EXPECT_EQ(chart.chart()->title(), s("部门分析"));

    chart.setTopRows(12);
    chart.setChartKind(ChartKind::Bar);
    ASSERT_TRUE(chart.runReport(false));
    chart.resize(1000, 600);
    chart.show();
    QApplication::processEvents();
    // Unlike the labels test, this use has no ifdef, so QV_SCREENSHOT_DIR must be defined for this
    // file to compile.
    QDir().mkpath(s(QV_SCREENSHOT_DIR));
    const QString picture = s(QV_SCREENSHOT_DIR "/chart-window.png");
    ASSERT_TRUE(chart.saveChartPng(picture));
    EXPECT_FALSE(QImage(picture).isNull());
    // The grabbed frame is saved without checking the result; only the chart PNG above is
    // asserted.
    chart.grab().save(s(QV_SCREENSHOT_DIR "/chart-window-frame.png"));
}

} // namespace
} // namespace qv::client::test
