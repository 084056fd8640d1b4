/*
 * Builds, once, the table of what each menu item opens, and hands the parts of the client their
 * registration calls. Each written row names the menu item, how it opens (child window, modal
 * dialog or command), a window kind, a parameter and an optional factory. menuWindows copies the
 * written rows and fills each missing factory from the document part, else the report part,
 * looking them up by the row's kind. Rows with an empty window kind, or a kind neither part
 * answers for, keep a null factory. registerClientWindows is separate from the table and works on
 * a session rather than on rows.
 */
#include "client/app/WindowTable.h"

#include "client/core/shell/ShellWindows.h"
#include "client/documents/DocumentWindows.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/reports/ReportWindows.h"

namespace qv::client {

namespace {

// Short aliases so that each row of the table below fits on one line.
constexpr OpenAs Child = OpenAs::Child;
constexpr OpenAs Modal = OpenAs::Modal;
constexpr OpenAs Command = OpenAs::Command;

} // namespace

// One row per menu item that opens something. A row whose factory is nullptr
// waits for the part of the client that provides its window.
// clang-format off
namespace {

// The rows as written; rows without a factory take the one of the part that
// provides their window kind (documents, reports).
const QList<MenuWindow> &writtenRows()
{
    // A function-local static, built on the first call and kept for the rest of the program. Rows
    // that share a window kind differ by the parameter, as TFrmPdWork with "KCPD" and "KCTZ". Some
    // menu items carry identical rows ("N12" and "mnuKcpd"), so the same window opens from two
    // places.
    static const QList<MenuWindow> table{
        // 文件
        {"N12",            Child,   "TFrmPdWork",        "KCPD", nullptr},
        {"mnuDataIn_HP",   Command, "TFrmTranExcel",     "hp",   nullptr},
        {"mnuDataIn_YG",   Command, "TFrmTranExcel",     "yg",   nullptr},
        {"mnuInitData",    Modal,   "TFrmInitData",      "",     nullptr},
        {"mnuDataIn_Txt",  Command, "",                  "",     nullptr},
        {"mnuDataOut_Txt", Modal,   "TFrmExportSQL",     "",     nullptr},
        {"mnuBackup",      Modal,   "TFrmExportSQL",     "",     nullptr},
        {"mnuRestore",     Command, "",                  "",     nullptr},
        {"mnuCompact",     Command, "",                  "",     nullptr},
        {"mnuUser",        Child,   "TfrmSysUser",       "",     nullptr},
        {"Password_mnu",   Modal,   "TfrmSysPassword",   "",     nullptr},
        {"mnuAcount",      Modal,   "TfrmZTManager",     "",     createAccountManager},
        {"mnuPopedom",     Modal,   "TfrmPopedom",       "",     nullptr},
        {"mnuSystemSet",   Modal,   "TSystemSetFrm",     "",     nullptr},
        {"mnuAlert",       Command, "TfrmAlert",         "audit_office", showPendingFromMenu},
        // 基础资料
        {"mnuBm",          Child,   "TDepartFrm",        "",     createDepartWindow},
        {"mnuDq",          Child,   "TfrmDq",            "",     createAreaWindow},
        {"mnuGys",         Child,   "TfrmVendCust",      "",     createVendorWindow},
        {"mnuYg",          Child,   "TfrmEemployee",     "",     nullptr},
        {"mnuCk",          Child,   "TfrmStockCode",     "",     createStockCodeWindow},
        {"mnuHplb",        Child,   "TItemTypeFrm",      "",     createItemTypeWindow},
        {"mnuHp",          Child,   "TfrmHp",            "",     createItemWindow},
        {"mnuQtkcbdlx",    Child,   "TfrmQtkcbdlx",      "",     createStockChangeTypeWindow},
        {"mnuSrzclb",      Child,   "TfrmArapZcLb",      "",     createIncomeCategoryWindow},
        {"mnuSfkfs",       Child,   "TfrmArapType",      "",     createPaymentMethodWindow},
        {"mnuZh",          Child,   "TfrmArapZh",        "",     createAccountWindow},
        {"mnuProject",     Modal,   "TPub_ProjectFrm",   "office", createCodeListWindow},
        // 人事管理
        {"mnuYgdy",        Child,   "TfrmEemployee",     "",     nullptr},
        {"mnuYght",        Child,   "TRs_SingleFrm",     "员工合同管理", nullptr},
        {"mnuYgpx",        Child,   "TRs_SingleFrm",     "员工培训管理", nullptr},
        {"mnuYgkp",        Child,   "TRs_SingleFrm",     "员工考评管理", nullptr},
        {"mnuYgdd",        Child,   "TRs_SingleFrm",     "员工调动管理", nullptr},
        {"mnuYgjc",        Child,   "TRs_SingleFrm",     "员工奖惩管理", nullptr},
        {"mnuYgtx",        Child,   "TRs_SingleFrm",     "员工调薪管理", nullptr},
        {"mnuYgzj",        Child,   "TRs_SingleFrm",     "员工证件管理", nullptr},
        {"mnuQj",          Child,   "TRs_SingleFrm",     "员工请假管理", nullptr},
        {"mnuJb",          Child,   "TRs_SingleFrm",     "员工加班管理", nullptr},
        {"mnuYgsrtx",      Child,   "TFrmRptRsTx",       "",     nullptr},
        {"mnuYgxxfx",      Child,   "TFrmRptModal_Tu_Rs", "部门", nullptr},
        // 采购管理
        {"mnuCgsq",        Child,   "TfrmCgsqzb",        "",     nullptr},
        {"mnuCgsh",        Child,   "TfrmPurInWork",     "",     nullptr},
        {"mnuBbHpCgHz",    Child,   "TFrmRptCGHZ",       "",     nullptr},
        {"mnuBbHpCgMx",    Child,   "TFrmRptCGMX",       "货品采购明细表", nullptr},
        {"mnuBbYGCgHz",    Child,   "TFrmRptCGYGHZ",     "",     nullptr},
        {"mnuBbGysGhHz",   Child,   "TFrmRptCGVentderHZ", "",    nullptr},
        {"mnuBbGysGhMx",   Child,   "TFrmRptCGMX",       "供应商供货明细表", nullptr},
        {"mnu_CG_Static_Month",  Child, "TFrm_Static_Month",    "年采购量分析", nullptr},
        {"mnu_CG_Static_Chart",  Child, "TFrmRptModal_Tu",      "采购图形", nullptr},
        {"mnu_CG_Static_Price",  Child, "TFrmRptStatic_Price",  "采购价格分析", nullptr},
        {"mnu_CG_Static_Struct", Child, "TFrmStatic_Structure", "采购结构分析", nullptr},
        // 领用管理
        {"mnuSq",          Child,   "",                  "",     nullptr},
        {"mnuLl",          Child,   "TfrmStockLlWork",   "",     nullptr},
        {"mnuTl",          Child,   "TfrmStockTlWork",   "",     nullptr},
        {"mnuBbHpXsMx",    Child,   "TFrmRptLLwply",     "",     nullptr},
        {"mnuBBMLBHZ",     Child,   "TFrmRptLLLBhz",     "",     nullptr},
        {"mnuBbYwyXsMx",   Child,   "TFrmRptLLryly",     "",     nullptr},
        {"mnuBbYwyXsHz",   Child,   "TFrmRptLLrylyHz",   "",     nullptr},
        {"mnuBBMHZ",       Child,   "TFrmRptLLbmhz",     "",     nullptr},
        {"mnuBBRate",      Child,   "TFrmRptLLbmRate",   "",     nullptr},
        {"mnuBbHpTlMx",    Child,   "TFrmRptLLwpgh",     "",     nullptr},
        {"mnu_LL_Static_Month_wp", Modal, "TFrm_Static_Month", "物品月领用分析", nullptr},
        {"mnu_LL_Static_Month_ry", Modal, "TFrm_Static_Month", "人员月领用分析", nullptr},
        {"mnu_LL_Static_Month_bm", Modal, "TFrm_Static_Month", "部门月领用分析", nullptr},
        {"mnu_LL_Static_Tu",       Child, "TFrmRptModal_Tu",   "物品领用图形", nullptr},
        // 库存管理
        {"mnuKcpd",        Child,   "TFrmPdWork",        "KCPD", nullptr},
        {"mnuCkdb",        Child,   "TfrmStockdbWork",   "CKDB", nullptr},
        {"mnuKctz",        Child,   "TFrmPdWork",        "KCTZ", nullptr},
        {"mnuQTkcbd",      Child,   "TfrmQtkcbdzb",      "",     nullptr},
        {"mnuBbCkkcHz",    Child,   "TFrmRPTCkkcHz",     "",     nullptr},
        {"mnuBbCkkcMx",    Child,   "TFrmRPTCkMx",       "",     nullptr},
        {"mnuBbCkkcHz_FC", Child,   "TFrmRptKCZZ_FCHZ",  "",     nullptr},
        {"mnuBbCkbj",      Child,   "TFrmRPTCkkcBj",     "",     nullptr},
        {"mnuBbPdDif",     Child,   "TFrmRptPdDif",      "",     nullptr},
        // 财务管理
        {"mnuFykz",        Child,   "TfrmArapFykzWork",  "",     nullptr},
        {"mnuYhckqk",      Child,   "TfrmArapYhck",      "",     nullptr},
        {"mnuQtsr",        Child,   "TfrmArapQtsrWork",  "",     nullptr},
        {"mnuXjyhBb",      Child,   "TFrmRptXjyhHZ",     "",     nullptr},
        {"mnuBbSzLsz",     Child,   "TFrmRptSzLsz",      "",     nullptr},
        {"mnuBbSzHz",      Child,   "TFrmRptSzHZ",       "",     nullptr},
        {"mnuBbSzMx",      Child,   "TFrmRptSzMx",       "",     nullptr},
        // 工具
        {"Tool_mnu",       Modal,   "TCalendarExFrm",    "",     createCalendar},
        {"Tool_UpLoad",    Command, "",                  "",     uploadClientVersion},
        {"mnuLog",         Child,   "TfrmLog",           "",     nullptr},
    };
    // A reference to the static, never a copy; withPartFactories takes its own copy, so these rows
    // keep their nullptr factories.
    return table;
}
// clang-format on

QList<MenuWindow> withPartFactories(QList<MenuWindow> rows)
{
    // The rows arrive by value, so this fills in a copy and the written table stays as written.
    for (MenuWindow &row : rows) {
        // A factory written in the table always wins over the parts' lookup, and a row whose
        // window kind is empty (its first character is the terminating zero) has nothing to look
        // up.
        if (row.factory || !row.windowKind[0])
            continue;
        // Documents are asked first, so a kind both parts know gets the document factory; when
        // neither answers, the row keeps a null factory.
        row.factory = documentWindowFactory(row.kind());
        if (!row.factory)
            row.factory = reportWindowFactory(row.kind());
    }
    return rows;
}

} // namespace

// The parts' factories are looked up only on this first call; later calls return the same list
// unchanged.
const QList<MenuWindow> &menuWindows()
{
    // Static local initialisation makes the lookup run exactly once, even if two threads call this
    // at the same time.
    static const QList<MenuWindow> table = withPartFactories(writtenRows());
    return table;
}

// Called from main before menuWindows and before the start-up steps run, so the session already
// knows every part's windows when the first one opens.
void registerClientWindows(ClientSession &session)
{
    registerMasterDataWindows(session);
    registerDocumentWindows(session);
    registerReportWindows(session);
}

} // namespace qv::client
