// The return ("物品归还单", window kind TfrmStockTl): requisitioned items come
// back into a warehouse; at the final audit level its lines post as "TL" rows
// into stock, and their prices become receipt layers for first-in-first-out
// costing.
#pragma once

#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/PurchasingWindows.h"

namespace Ui {
class RequisitionReturnHeader;
}

namespace qv::client {

class RequisitionReturn : public DocumentEditor {
    Q_OBJECT

public:
    explicit RequisitionReturn(ClientSession &session, QWidget *parent = nullptr);
    ~RequisitionReturn() override;

    LoadResult load() override;

    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);
    Ui::RequisitionReturnHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);

    std::unique_ptr<Ui::RequisitionReturnHeader> m_ui;
    QHash<QString, purchasing::Employee> m_employees;
};

void openRequisitionReturn(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
