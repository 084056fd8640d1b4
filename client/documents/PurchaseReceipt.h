// The purchase receipt ("采购入库单", window kind TfrmPurIn): goods come into a
// warehouse from a supplier; at the final audit level its lines post as "CS"
// rows into the inventory ledger.
#pragma once

#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"

#include <QHash>

class QWidget;

namespace Ui {
class PurchaseReceiptHeader;
}

namespace qv::client {

class ClientSession;

class PurchaseReceipt : public DocumentEditor {
    Q_OBJECT

public:
    explicit PurchaseReceipt(ClientSession &session, QWidget *parent = nullptr);
    ~PurchaseReceipt() override;

    LoadResult load() override;

    // The header statement of the receipts matching `condition` (" where ...").
    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);

    // "保存": a cash payment needs its settlement method and account.
    bool saveReceipt();
    // The tax rate of an invoice type ("收据" 0, "普通发票" 3, "增值税发票" 17).
    static double taxRateOf(const QString &invoiceType);
    // Leaving 折扣: every line takes the header's discount to one decimal.
    void applyHeaderDiscount();
    Ui::PurchaseReceiptHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);
    void fillEmployees();
    void updateSettlementControls();

    std::unique_ptr<Ui::PurchaseReceiptHeader> m_ui;
    QHash<QString, qint64> m_employees; // name -> YG.ID
};

// Creates the purchase receipt editor on the request's headers (the receipts
// of the current month's numbers when none are given), loads it, shows it
// modally and frees it when it closes.
void openPurchaseReceipt(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
