// A report is a configuration of the report frame: the controls of its filter
// panel, how its statement is built from them, its columns, how its rows
// drill down and, for the chart windows, its groupings. The frame does the
// rest: the date range and its default, the name lists and pickers of the
// named controls, running the statement through the report module with a
// wait message and a way to cancel, formats, footer sums and "合计", sorting,
// grouping, the saved column layout, printing, export, drilling and the
// recent-reports entry.
//
// Each report file answers its definitions from one function, which
// ReportWindows.cpp collects into the table the window factory reads:
//
//   // PurchaseReports.cpp
//   QList<ReportDefinition> purchaseReportDefinitions()
//   {
//       ReportDefinition d;
//       d.windowKind = u"TFrmRptCGYGHZ"_s;
//       d.title = u"员工采购汇总表"_s;
//       d.filters = {{u"RzButtonEdit_GYS"_s, u"供应商："_s},
//                    {u"RzButtonEdit_ItemNO"_s, u"货品编号："_s}};
//       d.statement = [](ReportContext &c) {
//           return " select YWY, sum(SL) as SL, sum(JE) as JE from ("
//                  + c.purchaseSource(c.conditions() + c.periodBounds()) + ") A group by YWY";
//       };
//       d.columns = {{u"YWY"_s, u"业务员"_s, 100}, {u"SL"_s, u"数量"_s}, {u"JE"_s, u"金额"_s}};
//       d.drill.report = {u"TFrmRptCGMX"_s, u"货品采购明细表"_s, u"RzButtonEdit_Emp"_s, u"YWY"_s};
//       return {d};
//   }
//
// Several menu rows may share one window kind with different arguments
// ("TFrmRptCGMX" with "货品采购明细表" and "供应商供货明细表"): give one
// definition per argument; a definition whose argument is empty serves every
// argument its kind has no own definition for. Reopening a window with
// another argument switches it to that definition.
#pragma once

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

namespace qv::client {

class ClientSession;

// --- the window ------------------------------------------------------------------

enum class ReportWindowKind : quint8 {
    Table,      // TFrmRptModal: filter panel, tool bar, grid
    Chart,      // TFrmRptModal_Tu: pages "图表" and "表格"; chart titled grouping + "分析"
    StaffChart, // TFrmRptModal_Tu_Rs: the same, the chart titled with the report's title
};

// Which dates the panel offers. Chart windows start at 1 January of the
// year, the others at the first of the month (then the user's default range).
enum class ReportDates : quint8 {
    Period,   // from and to
    ToOnly,   // "截止日期：" only; the from-date is hidden
    Unused,   // shown but playing no part in the statement
    None,     // hidden
};

// --- the filter panel ------------------------------------------------------------

// A control on the filter panel. The named controls of the frame
// (RzButtonEdit_Stock, RzButtonEdit_KH, RzButtonEdit_GYS, CombVendor,
// RzButtonEdit_VIP, RzButtonEdit_ItemNO, CombItem, RzButtonEdit_Emp,
// RzButtonEdit_ItemInfor, CombItemType, RzButtonEdit_Dept, and the name
// lists CombDept, CombStock, CombEmp, CombVender) carry their own list, picker
// and condition: a report names them with a caption and nothing else. Any
// other name is the report's own control of `kind`; its condition (if any)
// joins conditions() when it holds a value, else the report reads it through
// ReportContext::text() / checked().
struct ReportFilter {
    enum class Kind : quint8 {
        Named,  // one of the frame's named controls (the kind is known by the name)
        Check,  // a check box; `condition` joins when ticked
        Text,   // a line edit; `condition` has %1 for the quoted text
        Choice, // a drop-down of `choices` (first entry selected); read by text()
    };
    QString control{};
    QString caption{};            // "货品类别："
    Kind kind = Kind::Named;
    QString condition{};          // own controls only
    QStringList choices{};        // Choice only
};

// --- the columns ---------------------------------------------------------------------

enum class ColumnFormat : quint8 {
    Auto,     // the frame's rules: "0.00" for 价/金额 captions and PRICE/JE fields,
              // "#,0.00" for DJ/AMOUNT/JE fields, "#,0.###" for SL/NZK fields
    Text,
    Integer,  // "0"
    Money,    // "#,0.00"
    Price,    // "0.00"
    Quantity, // "#,0.###"
    Date,     // "yyyy-MM-dd"
};

enum class ColumnSum : quint8 {
    Auto, // a footer sum when the field name contains "JE"
    None,
    Sum,
};

struct ReportColumn {
    QString field{};            // as the statement names it (compared without case)
    QString title{};            // "期初结存|数量": a band over several columns
    int width = 0;            // pixels; 0: the frame's default
    ColumnFormat format = ColumnFormat::Auto;
    ColumnSum sum = ColumnSum::Auto;
    bool visible = true;
};

// --- the statement -----------------------------------------------------------------

// What a statement builder sees while "统计" runs. F, P and U below are the
// texts the stock and purchase reports are written with.
class ReportContext {
public:
    virtual ~ReportContext() = default;

    // F: the conditions of the filter controls that hold a value, the
    // department condition included, without dates.
    virtual QString conditions() const = 0;
    // U: " and M.RQ <=" + the to-date at 23:59:59 as a day number (alias: "M").
    virtual QString upperBound(const QString &alias = QStringLiteral("M")) const = 0;
    // The lower bound alone: " and M.RQ >=" + the from-date at 00:00.
    virtual QString lowerBound(const QString &alias = QStringLiteral("M")) const = 0;
    // P: both bounds.
    QString periodBounds(const QString &alias = QStringLiteral("M")) const
    {
        return lowerBound(alias) + upperBound(alias);
    }
    virtual QDate dateFrom() const = 0;
    virtual QDate dateTo() const = 0;

    // The text of a control ("所有" and "全部" read as empty), the id list a
    // multi-select holds ("(1,2)"), whether a check box is ticked.
    virtual QString text(const QString &control) const = 0;
    virtual QString ids(const QString &control) const = 0;
    virtual bool checked(const QString &control) const = 0;

    // The window's argument and title.
    virtual QString argument() const = 0;
    virtual QString title() const = 0;
    // Chart windows: the chosen "分析类型：" entry (index into
    // ReportDefinition::chart.groupings) and "排名数据：".
    virtual int grouping() const = 0;
    virtual int topRows() const = 0;

    // The company's number of audit levels (only fully audited documents count).
    virtual int auditLevels() const = 0;
    // The user's department and warehouse tables (" BM C ", " CK C ", or the
    // sub-queries of data permissions), and the employee list statement.
    virtual QString departmentTable() const = 0;
    virtual QString warehouseTable() const = 0;
    virtual QString employeeListSql() const = 0;

    // The source queries, completed with `conditions`.
    enum class Variant : quint8 { Receipts, Returns, Combined };
    virtual QString purchaseSource(const QString &conditions, Variant variant = Variant::Receipts) const = 0;
    virtual QString requisitionSource(const QString &conditions, Variant variant = Variant::Receipts) const = 0;
    virtual QString ledgerSource(const QString &conditions) const = 0;
    // Purchase ("CS", GYS) or sales ("XS", KH) prices from the ledger.
    virtual QString priceSource(const QString &billType, const QString &conditions) const = 0;

    // For reports that prepare before their statement (work tables, columns
    // built per run): runs a statement and answers its rows as name -> value
    // maps (names upper-case) (false and lastError() on failure); executes one that answers none.
    virtual bool query(const QString &sql, QList<QVariantHash> &rows) = 0;
    virtual bool exec(const QString &sql) = 0;
    virtual QString lastError() const = 0;
    // Replaces the columns for this run (reports whose columns depend on the data).
    virtual void setColumns(const QList<ReportColumn> &columns) = 0;
    // Stops the run with a message shown to the user (the grid keeps its rows).
    virtual void fail(const QString &message) = 0;
    // A name private to this session for a work table: "rpt_" + base + a
    // per-connection suffix; the frame drops it when the window closes.
    virtual QString workTable(const QString &base) = 0;
};

// Builds the statement the grid shows; an empty answer after fail() ends the run.
using StatementBuilder = std::function<QString(ReportContext &context)>;

// --- rows, cells and drills -------------------------------------------------------------

// One row of the fetched rows, for the painting and drill rules.
class ReportRow {
public:
    virtual ~ReportRow() = default;
    virtual bool hasField(const QString &field) const = 0;
    virtual QVariant value(const QString &field) const = 0;
};

// To a document (openBill): the bill type from `typeField`, the id from
// `idField`, or from `id` when set. With everything empty the frame follows
// its default: titles containing "明细" with an `LX` column open LX with ZBID
// (or ID when the rows have no ZBID).
struct DocumentDrill {
    QString typeField{};
    QString idField{};
    std::function<QVariant(const ReportRow &row)> id{}; // an invalid QVariant: this row opens nothing
};

// To another report: open windowKind with argument, copy the filter controls
// of the same name, apply the preset "control:value" (value from valueField,
// or from `value` when set; "ids|text" for a multi-select) and run at once.
struct ReportDrillTarget {
    QString windowKind{};
    QString argument{};
    QString control{};
    QString valueField{};
    std::function<QString(const ReportRow &row)> value{}; // empty answer: this row drills nowhere
    bool isSet() const { return !windowKind.isEmpty(); }
};

struct ReportDrill {
    bool none = false;           // double-click does nothing
    DocumentDrill document{};
    ReportDrillTarget report{};    // when set, wins over the document drill
};

// --- charts ------------------------------------------------------------------------------

enum class ChartKind : quint8 { Bar, Pie, Line }; // "柱状图形", "饼状图形", "曲线图形"

struct ChartGrouping {
    QString caption{};    // an entry of "分析类型：" ("物品")
    QString labelField{}; // the series' labels
    QString labelTitle{};
    QString valueField{}; // the amount or count
    QString valueTitle{};
};

struct ReportChartSpec {
    QList<ChartGrouping> groupings{};
    int topRows = 12;
    ChartKind kind = ChartKind::Bar;
};

// --- the definition ----------------------------------------------------------------------

struct ReportDefinition {
    QString windowKind{};   // "TFrmRPTCkkcHz"
    QString argument{};     // the menu row's argument it serves; empty: any
    QString title{};        // the caption; empty: the argument
    ReportWindowKind window = ReportWindowKind::Table;
    ReportDates dates = ReportDates::Period;
    QList<ReportFilter> filters{};
    StatementBuilder statement{};
    QList<ReportColumn> columns{};
    QString groupColumn{};  // grouped by this field when the window opens; empty: not grouped
    ReportDrill drill{};
    ReportChartSpec chart{}; // chart windows only
    // Extra tool-bar buttons (caption, action), e.g. "计算成本价格".
    struct Button {
        QString caption{};
        std::function<void(ClientSession &session, QWidget *window)> run{};
    };
    QList<Button> buttons{};
    // Painting: cells holding 0 drawn invisible (all of them, or decided per cell).
    bool hideZeroCells = false;
    std::function<bool(const ReportRow &row, const QString &field)> hideZeroCell{};
    // A row's text colour; invalid: the frame's (blue for "小计" rows).
    std::function<QColor(const ReportRow &row)> rowColor{};
};

// The definitions of each report file; ReportWindows.cpp collects them.
QList<ReportDefinition> stockReportDefinitions();       // StockReports.cpp
QList<ReportDefinition> purchaseReportDefinitions();    // PurchaseReports.cpp
QList<ReportDefinition> requisitionReportDefinitions(); // RequisitionReports.cpp
QList<ReportDefinition> analysisReportDefinitions();    // AnalysisReports.cpp (charts and analyses)

// Every definition, in the order above; the definition a window of `kind`
// opened with `argument` uses (nullptr when the kind has none).
const QList<ReportDefinition> &reportDefinitions();
const ReportDefinition *findReportDefinition(const QString &windowKind, const QString &argument);

} // namespace qv::client
