// The report window (TFrmRptModal): a filter panel with the date range and
// the report's controls, a tool bar ("统计", "打印", "导出Excel", "操作",
// "退出" and the report's own buttons) and a grid over the rows of one
// statement, configured by a ReportDefinition. The chart windows derive from
// it and add a chart page.
#pragma once

#include "client/core/forms/FormWindow.h"
#include "client/core/views/GridPrinter.h"
#include "client/reports/ReportDefinition.h"

#include <QDate>
#include <QPointer>
#include <QSet>

class QComboBox;
class QStackedWidget;
class QTreeView;

#include <memory>

class QModelIndex;

namespace qv::client {

class ClientSession;
class DataSet;
class GridSettings;
class DbGrid;
class GroupingProxyModel;
class ReportFilterBar;
class ReportFrameContext;
class ReportFilterRow;

class ReportFrame : public FormWindow {
    Q_OBJECT

public:
    // A window of `kind`; the definition is chosen by setBillType (the menu
    // row's argument), before load().
    ReportFrame(ClientSession &session, const QString &kind, QWidget *parent = nullptr);
    ~ReportFrame() override;

    // Takes the definition of the argument (title, filters, columns), and
    // runs at once when the window was opened by a drill (run on title).
    void setBillType(const QString &argument) override;
    // Attaches the name lists and pickers and restores the saved layout.
    LoadResult load() override;

    const ReportDefinition *definition() const { return m_definition; }
    // Configures the window by a definition that is not in the table (it
    // must outlive the window); the table's definitions come by setBillType.
    void useDefinition(const ReportDefinition &definition);
    ClientSession &session() const { return m_session; }

    // "统计": builds the statement and fetches its rows; false with the
    // message shown (without showMessage only kept in lastError()). The grid
    // keeps its rows when a run fails or is cancelled.
    bool runReport(bool showMessage = true);
    const QString &lastStatement() const { return m_lastStatement; }
    const QString &lastError() const { return m_lastError; }
    // Asks a running fetch to stop after the packet it is reading.
    void cancelRun() { m_cancelled = true; }
    bool isRunning() const { return m_running; }

    // --- the panel -------------------------------------------------------------------
    void setDateRange(QDate from, QDate to);
    QDate dateFrom() const;
    QDate dateTo() const;
    // A control's text, and for a multi-select its ids ("(1,2)").
    QString filterText(const QString &control) const;
    QString filterIds(const QString &control) const;
    void setFilterText(const QString &control, const QString &text, const QString &ids = {});
    void setChecked(const QString &control, bool checked);
    // The department condition set by the department picker.
    void setDepartmentCondition(const QString &condition);

    // --- drills ----------------------------------------------------------------------
    // Copies every control of the same name from `source` (dates included),
    // then applies "control:value" ("ids|text" for a multi-select).
    void copyFilters(const ReportFrame &source);
    void applyPreset(const QString &preset);
    void setRunOnTitle(bool run) { m_runOnTitle = run; }
    // What a double-click on the row (a row of rows()) does; answers the
    // drilled window for a report drill, nullptr otherwise.
    enum class DrillOutcome : quint8 { Nothing, Document, Refused, NotAvailable, Report };
    DrillOutcome drillRow(int row, QWidget **opened = nullptr);

    // --- the rows ------------------------------------------------------------------------
    int rowCount() const;
    QVariant value(int row, const QString &field) const;
    // The sum of a column over all fetched rows (what the footer shows).
    double columnSum(const QString &field) const;
    const QList<ReportColumn> &columns() const { return m_columns; }
    DbGrid *grid() const { return m_grid; }
    // The column the rows are grouped by; empty: not grouped.
    QString groupField() const;
    // The boxes under the titles that filter the fetched rows locally.
    ReportFilterRow *filterRow() const { return m_filterRow; }

    // --- output ----------------------------------------------------------------------------
    // Writes the grid (all rows, visible columns, footers) in the type by its
    // index in exportFileTypes(); the extension is added when the name lacks
    // it. False with lastError().
    bool exportTo(const QString &path, int typeIndex);
    static QStringList exportFileTypes();
    // Prints the title, "日期: … 至 …", the grid with its sums and the
    // "制单: " line to a PDF file (the preview uses the same painter).
    bool printToPdf(const QString &path);
    // "保存表格当前列宽": the layout file under the program folder.
    bool saveLayout();
    QString layoutFile() const;

signals:
    void reportRun(int rows);

protected:
    // The chart windows add their panel and page, and draw after each run.
    virtual void afterRun() {}
    // A definition was taken (the chart windows list its groupings).
    virtual void definitionChanged() {}
    // Adjusts the context before the statement is built (the chart choices).
    virtual void prepareContext(ReportFrameContext &context) { Q_UNUSED(context); }
    ReportFilterBar *filterBar() const { return m_filters; }
    // The place under the filter panel where the grid sits; a chart window
    // puts a page switcher around it.
    QWidget *gridArea() const { return m_gridArea; }
    // The grouping choice over the grid.
    QWidget *groupBar() const { return m_groupBar; }
    DataSet *rows() const { return m_rows.get(); }
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class ReportFrameContext;
    void buildWindow();
    void applyDefinition(const ReportDefinition &definition);
    void applyColumns();
    void formatFields();
    bool fetch(const QString &sql, std::unique_ptr<DataSet> &rows);
    void onActivated(const QModelIndex &index);
    void onHeaderClicked(int section);
    void setGroupField(const QString &field);
    void exportWithDialog();
    void printWithPreview();
    void dropWorkTables();
    // The title, date line and closing line of the printed report.
    PrintOptions printOptions() const;
    bool failRun(const QString &message, bool showMessage);

    ClientSession &m_session;
    const ReportDefinition *m_definition = nullptr;
    QList<ReportColumn> m_columns;
    ReportFilterBar *m_filters = nullptr;
    DbGrid *m_grid = nullptr;
    ReportFilterRow *m_filterRow = nullptr;
    QWidget *m_gridArea = nullptr;
    QStackedWidget *m_stack = nullptr;
    QTreeView *m_tree = nullptr;
    GroupingProxyModel *m_grouping = nullptr;
    QComboBox *m_groupChoice = nullptr;
    QWidget *m_groupBar = nullptr;
    QWidget *m_toolBar = nullptr;
    QList<QWidget *> m_reportButtons;
    std::unique_ptr<DataSet> m_rows;
    std::unique_ptr<GridSettings> m_layout;
    QString m_departmentCondition;
    QString m_lastStatement;
    QString m_lastError;
    QStringList m_workTables;
    QString m_workSuffix;
    bool m_runOnTitle = false;
    bool m_cancelled = false;
    bool m_running = false;
    bool m_recentAdded = false;
    QString m_groupField;          // chosen by the user or the report; kept across runs
    QSet<QString> m_sizedColumns;  // upper-case fields given the report's width
    int m_pressedSection = -1; // the title pressed, while the mouse is down
};

// Creates the window of a kind (the factory of the menu rows) for an argument.
ReportFrame *createReportFrame(ClientSession &session, const QString &kind, const QString &argument,
                               QWidget *parent = nullptr);

} // namespace qv::client
