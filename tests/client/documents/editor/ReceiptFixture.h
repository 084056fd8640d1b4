// Purchase receipts against the real server: a session logged in as SYS on a
// copy of the demo account set, the demo's supplier, employee, warehouse and
// items, and receipt editors opened as the document list opens them.
#pragma once

#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/documents/PurchaseReceipt.h"

#include <QVariantList>

#include <memory>

namespace qv::client::test {

class ReceiptTest : public LoggedInShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new receipt (mode "A") on an empty header set, loaded.
    std::unique_ptr<PurchaseReceipt> openNewReceipt();
    // The saved receipt with this ID, opened for editing (mode "M").
    std::unique_ptr<PurchaseReceipt> openReceipt(qint64 id);

    // Supplier, handler and warehouse, as a clerk picks them.
    void fillHeader(PurchaseReceipt &receipt);
    // Types an item code, quantity and price into a line of the grid.
    void enterLine(PurchaseReceipt &receipt, int row, const QString &code, const QString &quantity,
                   const QString &price);
    // Sets a cell through the grid as typing does.
    bool setCell(PurchaseReceipt &receipt, int row, const QString &field, const QString &text);

    QList<QVariantList> rows(const QString &sql);
    QVariant value(const QString &sql);
    // "YYYYMM" of the server's date.
    QString serverMonth();
    // The running number the next receipt of this month gets.
    int nextRunningNumber();
    static QString cell(DataSet &ds, int row, const QString &field);

    struct Demo {
        qint64 supplierId = 0;
        QString supplierName;
        QString employee;
        qint64 employeeId = 0;
        qint64 warehouseId = 0;
        QStringList itemCodes;
        QList<qint64> itemIds;
    } demo;
};

} // namespace qv::client::test
