// The windows of the master-data menu ("基础资料") and the pickers built on
// them, as factories with the window table's signature. The main window opens
// each as a child through OpenChild; a picker is created by its caller, put
// into selection mode, shown modally and read.
#pragma once

#include <QString>

class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;
class FormWindow;
class RegisterEditor;

// --- the menu's windows (WindowFactory) ----------------------------------------
QWidget *createStockCodeWindow(ClientSession &session, const QString &argument);   // TfrmStockCode
QWidget *createDepartWindow(ClientSession &session, const QString &argument);      // TDepartFrm
QWidget *createAreaWindow(ClientSession &session, const QString &argument);        // TfrmDq
QWidget *createVendorWindow(ClientSession &session, const QString &argument);      // TfrmVendCust
QWidget *createCustomerWindow(ClientSession &session, const QString &argument);    // TfrmCust
QWidget *createItemTypeWindow(ClientSession &session, const QString &argument);    // TItemTypeFrm
QWidget *createItemWindow(ClientSession &session, const QString &argument);        // TfrmHp
QWidget *createStockChangeTypeWindow(ClientSession &session, const QString &argument); // TfrmQtkcbdlx
QWidget *createAccountWindow(ClientSession &session, const QString &argument);     // TfrmArapZh
QWidget *createPaymentMethodWindow(ClientSession &session, const QString &argument); // TfrmArapType
QWidget *createIncomeCategoryWindow(ClientSession &session, const QString &argument); // TfrmArapZcLb
// The argument ("office", "erp", "hr", "kh") names the groups shown open.
QWidget *createCodeListWindow(ClientSession &session, const QString &argument);    // TPub_ProjectFrm

// The item list's category pop-up ("新增类别", "修改类别", "删除类别") on a
// window made by createItemWindow; false when refused or failed.
bool addItemCategory(QWidget *itemWindow, const QString &name);
bool renameItemCategory(QWidget *itemWindow, const QString &key, const QString &name);
bool deleteItemCategory(QWidget *itemWindow, const QString &key);

// The registers' edit dialogs on a dataset of the register's table, for the
// pickers' "增加(&A)" and "修改(&E)" (the caller sets the mode and loads).
RegisterEditor *createVendorEditor(ClientSession &session, DataSet &dataSet, QWidget *parent);   // TfrmVendCustEdit
RegisterEditor *createCustomerEditor(ClientSession &session, DataSet &dataSet, QWidget *parent); // TfrmCustomEdit
RegisterEditor *createItemEditor(ClientSession &session, DataSet &dataSet, QWidget *parent);     // TfrmItemEdit

// --- pickers -------------------------------------------------------------------
// The pickers behind the named boxes of other windows ("RzButtonEdit_GYS",
// "RzButtonEdit_KH", "RzButtonEdit_Dept"), added to the session's registry.
void registerMasterDataWindows(ClientSession &session);

// Loads a window that stays the caller's; shows why when it cannot.
bool openWindowKeep(FormWindow &window, QWidget *parent);

} // namespace qv::client
