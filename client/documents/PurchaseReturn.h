// The purchase return ("采购退货单", window kind TfrmPurOut): goods go back to
// the supplier out of a warehouse; at the final audit level its lines post as
// "CT" rows out of stock. It is reached from the drill-down and its list.
#pragma once

#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/PurchasingWindows.h"

namespace Ui {
class PurchaseReturnHeader;
}

namespace qv::client {

class PurchaseReturn : public DocumentEditor {
    Q_OBJECT

public:
    explicit PurchaseReturn(ClientSession &session, QWidget *parent = nullptr);
    ~PurchaseReturn() override;

    LoadResult load() override;

    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);
    // "供应商退现款" (1) or "退款转入预付款" (2).
    static const QStringList &returnTypes();
    // The supplier picker on the code box's text; false when nothing was chosen.
    bool pickSupplier();
    Ui::PurchaseReturnHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);
    // Refunds in cash name a settlement method and an account; refunds kept as
    // prepayment have neither.
    void applyReturnType();

    std::unique_ptr<Ui::PurchaseReturnHeader> m_ui;
    QHash<QString, purchasing::Employee> m_employees;
};

void openPurchaseReturn(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
