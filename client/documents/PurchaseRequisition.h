// The purchase requisition ("采购申请单", window kind TfrmCgsq): what an
// employee asks purchasing to buy. It posts nothing; purchase receipts draw
// their lines from audited requisitions.
#pragma once

#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/PurchasingWindows.h"

namespace Ui {
class PurchaseRequisitionHeader;
}

namespace qv::client {

class PurchaseRequisition : public DocumentEditor {
    Q_OBJECT

public:
    explicit PurchaseRequisition(ClientSession &session, QWidget *parent = nullptr);
    ~PurchaseRequisition() override;

    LoadResult load() override;

    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);
    Ui::PurchaseRequisitionHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);

    std::unique_ptr<Ui::PurchaseRequisitionHeader> m_ui;
    QHash<QString, purchasing::Employee> m_employees;
};

void openPurchaseRequisition(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
