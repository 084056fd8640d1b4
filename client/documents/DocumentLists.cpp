// The document lists. The header queries are written in the dialect of the
// account-set databases (the server translates them); the filters of the list
// go in before the order clause.
#include "client/documents/DocumentLists.h"

#include "client/core/dataset/DataSet.h"
#include "client/documents/PurchaseReceipt.h"


namespace qv::client {

namespace {

using C = ListColumn;

// Column title shared by the uFlag column of every list except the sales orders, whose columns
// have no uFlag and show ZT under 完成 instead.
const QString kAudit = QStringLiteral("是否审核");

// Builds one spec per list window kind. The order of the appends below is the order
// documentListSpecs hands out. Fields a spec leaves unset keep their DocumentListSpec defaults:
// cgth, xsth and cpjc set no rightsObject, and most kinds set no opener or sumFields.
QList<DocumentListSpec> buildSpecs()
{
    QList<DocumentListSpec> specs;

    DocumentListSpec cgsq;
    cgsq.kind = QStringLiteral("TfrmCgsqzb");
    cgsq.caption = QStringLiteral("采购申请单总表");
    cgsq.rightsObject = QStringLiteral("mnuCgsq");
    cgsq.dataSet = QStringLiteral("Cgsqzb");
    cgsq.headerTable = QStringLiteral("CGSQZB");
    // Like most header queries here, it ends in the always-true "where 1=1", so list filters can
    // follow it as further conditions ahead of any order clause.
    cgsq.query = QStringLiteral(
        " select Z.*,Y.BMID,Y.XM as aYGMC,B.MC as aBMMC from (CGSQZB Z left join YG Y on Z.YGID=Y.ID) "
        "left join BM B on Y.BMID=B.ID where 1=1 ");
    cgsq.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aYGMC", "员工名称"), C("BZ", "备注"), C("uFlag", kAudit)};
    specs << cgsq;

    DocumentListSpec cgsh;
    cgsh.kind = QStringLiteral("TfrmPurInWork");
    cgsh.caption = QStringLiteral("采购入库单总表");
    cgsh.rightsObject = QStringLiteral("mnuCgsh");
    cgsh.dataSet = QStringLiteral("Cgshzb");
    cgsh.headerTable = QStringLiteral("CGSHZB");
    cgsh.query = QStringLiteral(
        "select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, "
        "K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from (((CGSHZB as Z left outer join GYS K "
        "on Z.GYSID = K.ID)       left outer join CK C on Z.CKID = C.ID)       left join SFKFS S on Z.SFKFSID = "
        "S.ID)       left outer join  ZH H on  Z.ZHID = H.ID where 1=1 ");
    cgsh.columns = {C("DJBH", "单号"), C("RQ", "日期"),   C("aGYSMC", "供应商"), C("aCKMC", "仓库"),
                    C("YWY", "业务员"), C("JE", "金额"), C("BZ", "备注"),       C("uFlag", kAudit)};
    // JE is the only field summed, and only in the cgsh, ll and tl lists.
    cgsh.sumFields = {QStringLiteral("JE")};
    // The only spec given an editor in this table. Every other kind opens nothing until
    // setDocumentEditor installs an opener for it.
    cgsh.opener = openPurchaseReceipt;
    specs << cgsh;

    DocumentListSpec cgdd;
    cgdd.kind = QStringLiteral("TfrmCgddzb");
    cgdd.caption = QStringLiteral("物品申请单总表");
    cgdd.rightsObject = QStringLiteral("mnuSq");
    cgdd.dataSet = QStringLiteral("Cgddzb");
    cgdd.headerTable = QStringLiteral("CGDDZB");
    cgdd.query = QStringLiteral(
        "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC from CGDDZB Z, GYS K, Z left "
        "outer  join K on Z.GYSID = K.ID where 1=1 ");
    cgdd.columns = {C("DJBH", "单号"),   C("RQ", "日期"),     C("aGYSBH", "供应商编号"), C("aGYSMC", "供应商"),
                    C("JHRQ", "交货日期"), C("JHDD", "交货地点"), C("JE", "金额"),          C("YWY", "员工"),
                    C("uFlag", kAudit),  C("BZ", "备注")};
    specs << cgdd;

    DocumentListSpec ll;
    ll.kind = QStringLiteral("TfrmStockLlWork");
    ll.caption = QStringLiteral("物品领用单总表");
    ll.rightsObject = QStringLiteral("mnuLl");
    ll.dataSet = QStringLiteral("Llzb");
    ll.headerTable = QStringLiteral("LLZB");
    // The %W token is left as it stands in this file. Whatever later takes its place must carry
    // the alias C, because the join condition reads C.ID and the aCKMC column reads C.MC. The same
    // holds for the TLZB query below.
    ll.query = QStringLiteral(
        " select Z.*, C.MC as aCKMC,Y.BMID,B.MC as aBMMC from ((LLZB Z inner join %W on Z.CKID = C.ID) left join "
        "YG Y on Z.YGID=Y.ID) left join BM B on Y.BMID=B.ID where 1=1 ");
    ll.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aCKMC", "领用仓"), C("JSR", "领用人"),
                  C("JE", "金额"),   C("BZ", "备注"), C("uFlag", kAudit)};
    ll.sumFields = {QStringLiteral("JE")};
    specs << ll;

    DocumentListSpec tl;
    tl.kind = QStringLiteral("TfrmStockTlWork");
    tl.caption = QStringLiteral("物品归还单总表");
    tl.rightsObject = QStringLiteral("mnuTl");
    tl.dataSet = QStringLiteral("Tlzb");
    tl.headerTable = QStringLiteral("TLZB");
    // An inner join, as for requisitions: returns into a warehouse the user may
    // not see stay out of the list.
    tl.query = QStringLiteral(" select Z.*, C.MC as aCKMC from TLZB Z inner join %W on Z.CKID = C.ID where 1=1 ");
    tl.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aCKMC", "归还仓"), C("JSR", "归还人"),
                  C("JE", "金额"),   C("BZ", "备注"), C("uFlag", kAudit)};
    tl.sumFields = {QStringLiteral("JE")};
    specs << tl;

    DocumentListSpec pd;
    pd.kind = QStringLiteral("TFrmPdWork");
    pd.caption = QStringLiteral("库存盘点单总表");
    pd.rightsObject = QStringLiteral("mnuKcpd");
    pd.dataSet = QStringLiteral("Kcpdzb");
    pd.headerTable = QStringLiteral("KCPDZB");
    pd.query = QStringLiteral(
        " select Z.*, C.MC as aCKMC from KCPDZB Z left outer join CK C on Z.CKID = C.ID where 1=1 ");
    pd.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aCKMC", "仓库"), C("JE", "金额"), C("BZ", "备注"),
                  C("uFlag", kAudit)};
    // The stock-taking list is split by sub-type. typeCaptions maps each sub-type code to its own
    // caption, for example KCCS to 库存初始单总表. typeRights holds a rights object only for KCTZ, so
    // KCPD and KCCS have no entry there.
    pd.typeFilter = ListTypeFilter::SubType;
    pd.typeCaptions = {{QStringLiteral("KCPD"), QStringLiteral("库存盘点单总表")},
                       {QStringLiteral("KCTZ"), QStringLiteral("库存调整单总表")},
                       {QStringLiteral("KCCS"), QStringLiteral("库存初始单总表")}};
    pd.typeRights = {{QStringLiteral("KCTZ"), QStringLiteral("mnuKctz")}};
    specs << pd;

    DocumentListSpec db;
    db.kind = QStringLiteral("TfrmStockdbWork");
    db.caption = QStringLiteral("仓库调拨单总表");
    db.rightsObject = QStringLiteral("mnuCkdb");
    db.dataSet = QStringLiteral("Ckdbzb");
    db.headerTable = QStringLiteral("CKDBZB");
    db.query = QStringLiteral(
        " select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from (CKDBZB Z left join CK DC on Z.DCCID = DC.ID) left "
        "join CK DR on Z.DRCID = DR.ID where 1=1 ");
    db.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aDCCMC", "调出仓"), C("aDRCMC", "调入仓"),
                  C("JE", "金额"),   C("BZ", "备注"), C("uFlag", kAudit)};
    // Transfers are split by transfer type over three codes, each with its own caption. Unlike the
    // stock-taking list, no typeRights are set.
    db.typeFilter = ListTypeFilter::TransferType;
    db.typeCaptions = {{QStringLiteral("CKDB"), QStringLiteral("仓库调拨单总表")},
                       {QStringLiteral("SCLL"), QStringLiteral("生产领料单总表")},
                       {QStringLiteral("SCIN"), QStringLiteral("生产入仓单总表")}};
    specs << db;

    DocumentListSpec qb;
    qb.kind = QStringLiteral("TfrmQtkcbdzb");
    qb.caption = QStringLiteral("其它库存变动单总表");
    qb.rightsObject = QStringLiteral("mnuQTkcbd");
    qb.dataSet = QStringLiteral("Qtkcbdzb");
    qb.headerTable = QStringLiteral("QTKCBDZB");
    qb.query = QStringLiteral(
        " select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类', '出库类') as aCRLX, "
        "iif(L.THBZ,'需要', '不需要') as aTH from (QTKCBDZB Z left outer join CK C on Z.CKID = C.ID) left outer "
        "join QTKCBDLX L on Z.QTKCBDLXID = L.ID where 1=1 ");
    qb.columns = {C("DJBH", "单号"),    C("RQ", "日期"),    C("aQTKCBDLXMC", "变动类型"), C("aCRLX", "出入库"),
                  C("aTH", "是否退还"), C("aCKMC", "仓库"), C("JE", "金额"),              C("XGXX", "备注"),
                  C("uFlag", kAudit)};
    // The third type filter, and the only one given no typeCaptions.
    qb.typeFilter = ListTypeFilter::ChangeType;
    specs << qb;

    DocumentListSpec xsdd;
    xsdd.kind = QStringLiteral("TfrmXsddzb");
    xsdd.caption = QStringLiteral("销售订单总表");
    xsdd.rightsObject = QStringLiteral("mnuXsdd");
    xsdd.dataSet = QStringLiteral("Xsddzb");
    xsdd.headerTable = QStringLiteral("XSDDZB");
    xsdd.query = QStringLiteral(
        "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC from XSDDZB Z, KH K, Z inner join K "
        "on Z.KHID = K.ID  where 1=1 ");
    // Sales orders have no uFlag column and no sumFields. ZT is shown as stored even though the
    // query also derives aZT from it.
    xsdd.columns = {C("DJBH", "单号"),     C("RQ", "日期"),    C("aKHBH", "客户编号"), C("aKHMC", "客户"),
                    C("JHRQ", "交货日期"), C("JHDD", "交货地点"), C("YWY", "业务员"),   C("JE", "金额"),
                    C("ZT", "完成"),       C("BZ", "备注")};
    specs << xsdd;

    DocumentListSpec xskd;
    xskd.kind = QStringLiteral("TfrmSalOuntWork");
    xskd.caption = QStringLiteral("销售出库单总表");
    xskd.rightsObject = QStringLiteral("mnuXskd");
    xskd.dataSet = QStringLiteral("Xskdzb");
    xskd.headerTable = QStringLiteral("XSKDZB");
    xskd.query = QStringLiteral(
        "select Z.*, switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX, switch(FPLX=1,'收据', FPLX=2,'普通发票',"
        "FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as "
        "aZHMC from XSKDZB Z,KH K,CK C, SFKFS S, ZH H, Z inner join K on Z.KHID = K.ID, Z inner join C on Z.CKID "
        "= C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID");
    // ownDateCondition is set on exactly the four specs whose query lacks the trailing "where
    // 1=1": xskd, cgth, xsth and cpjc.
    xskd.ownDateCondition = true;
    xskd.columns = {C("DJBH", "单号"),   C("RQ", "日期"),     C("aKHBH", "客户编号"), C("aKHMC", "客户"),
                    C("aCKMC", "仓库"),  C("aFPLX", "发票类型"), C("aSFKFSMC", "结算方式"), C("aZHMC", "账户"),
                    C("PH", "发票号码"), C("SKQX", "收款期限"), C("YWY", "业务员"),     C("JHDD", "交货地点"),
                    C("JE", "金额"),     C("BZ", "备注"),     C("CZY", "操作员"),     C("uFlag", kAudit)};
    specs << xskd;

    DocumentListSpec cgth;
    cgth.kind = QStringLiteral("TfrmPurOutWork");
    cgth.caption = QStringLiteral("采购退货单时序薄");
    cgth.dataSet = QStringLiteral("Cgthzb");
    cgth.headerTable = QStringLiteral("CGTHZB");
    cgth.query = QStringLiteral(
        "select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as aTHLX, K.BH as aGYSBH, K.MC as "
        "aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGTHZB Z, GYS K, CK C, SFKFS S, ZH H, Z "
        "inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z "
        "left join H on Z.ZHID = H.ID");
    cgth.ownDateCondition = true;
    cgth.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aGYSMC", "供应商"), C("aCKMC", "仓库"),
                    C("aTHLX", "退货类型"), C("YWY", "业务员"), C("JE", "金额"), C("BZ", "备注"), C("uFlag", kAudit)};
    specs << cgth;

    DocumentListSpec xsth;
    xsth.kind = QStringLiteral("TfrmSalInWork");
    xsth.caption = QStringLiteral("销售退货单时序薄");
    xsth.dataSet = QStringLiteral("Xsthzb");
    xsth.headerTable = QStringLiteral("XSTHZB");
    xsth.query = QStringLiteral(
        "select Z.*, switch(THLX=1,'退现款给客户', THLX=2,'退款转入客户预收款') as aTHLX, K.BH as aKHBH, K.MC as "
        "aKHMC, C.MC as aCKMC,S.MC as aSFKFSMC, H.MC as aZHMC from XSTHZB Z,KH K,CK C,SFKFS S,ZH H, Z inner join K "
        "on Z.KHID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on "
        "Z.ZHID = H.ID");
    xsth.ownDateCondition = true;
    xsth.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aKHMC", "客户"), C("aCKMC", "仓库"),
                    C("aTHLX", "退货类型"), C("YWY", "业务员"), C("JE", "金额"), C("BZ", "备注"), C("uFlag", kAudit)};
    specs << xsth;

    DocumentListSpec cpjc;
    cpjc.kind = QStringLiteral("TfrmProductInWork");
    cpjc.caption = QStringLiteral("产品进仓单时序薄");
    cpjc.dataSet = QStringLiteral("Cpjczb");
    cpjc.headerTable = QStringLiteral("CPJCZB");
    cpjc.query = QStringLiteral("select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z inner join C on Z.CKID = C.ID ");
    cpjc.ownDateCondition = true;
    cpjc.columns = {C("DJBH", "单号"), C("RQ", "日期"), C("aCKMC", "仓库"), C("JE", "金额"), C("BZ", "备注"),
                    C("uFlag", kAudit)};
    // The product intake list gets a typeCaptions entry for CJ but no typeFilter, so none of the
    // three filter kinds applies to it.
    cpjc.typeCaptions = {{QStringLiteral("CJ"), QStringLiteral("产品进仓单时序薄")}};
    specs << cpjc;

    return specs;
}

// A function-local static, so buildSpecs runs once, on the first call from any function below,
// with the language's thread-safe initialisation. The list is returned non-const so
// setDocumentEditor can change openers in place. Nothing in this file adds or removes entries
// after the build, so element pointers stay valid.
QList<DocumentListSpec> &specTable()
{
    static QList<DocumentListSpec> specs = buildSpecs();
    return specs;
}

} // namespace

// A const view of the same static table, in build order.
const QList<DocumentListSpec> &documentListSpecs()
{
    return specTable();
}

// A linear scan in which the first kind equal ignoring case wins. For example, "tfrmpurinwork"
// finds the purchase receipt spec, and "TfrmPdWork" finds the stock-taking spec stored as
// "TFrmPdWork". The pointer returned points into the static table.
const DocumentListSpec *documentListSpec(const QString &windowKind)
{
    for (const DocumentListSpec &spec : specTable()) {
        if (spec.kind.compare(windowKind, Qt::CaseInsensitive) == 0)
            return &spec;
    }
    // An unknown or empty kind falls through every comparison.
    return nullptr;
}

// Looks the kind up first and builds a DocumentList from the matching spec. For an unknown kind it
// builds nothing.
DocumentList *createDocumentList(ClientSession &session, const QString &windowKind, QWidget *parent)
{
    const DocumentListSpec *spec = documentListSpec(windowKind);
    return spec ? new DocumentList(session, *spec, parent) : nullptr;
}

// Writes into the static table, so any lookup made after the call sees the new opener. A kind that
// matches nothing is ignored without any report.
void setDocumentEditor(const QString &windowKind, DocumentOpener opener)
{
    // Every spec that matches is updated, not just the first. The table's kinds all differ even
    // ignoring case, so in practice at most one spec changes.
    for (DocumentListSpec &spec : specTable()) {
        if (spec.kind.compare(windowKind, Qt::CaseInsensitive) == 0)
            spec.opener = opener;
    }
}

} // namespace qv::client
