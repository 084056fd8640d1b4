// The requisition ("物品领用单", window kind TfrmStockLl): items issued from a
// warehouse to an employee, priced by each item's costing method; at the
// final audit level its lines post as "LL" rows out of stock.
#pragma once

#include "client/core/views/GridPrinter.h"
#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/PurchasingWindows.h"

namespace Ui {
class RequisitionHeader;
}

namespace qv::client {

class Requisition : public DocumentEditor {
    Q_OBJECT

public:
    explicit Requisition(ClientSession &session, QWidget *parent = nullptr);
    ~Requisition() override;

    LoadResult load() override;

    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);

    // "保存": a requisition names its employee; a department past its yearly
    // amount is warned about and saved all the same.
    bool saveRequisition();
    // The printed requisition: its number, employee and warehouse above the
    // lines, and below them what the department drew this year and month.
    PrintOptions printOptions();
    Ui::RequisitionHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);
    // An item entered on a line: weighted-average items take the average
    // receipt cost at the header's date and warehouse.
    void priceEnteredItem(DataSet &line);

    std::unique_ptr<Ui::RequisitionHeader> m_ui;
    QHash<QString, purchasing::Employee> m_employees;
};

void openRequisition(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
