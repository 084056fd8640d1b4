// The receipt picker of the purchase return (TfrmCgshHelp, "选择收货单"):
// purchase receipts of the return's supplier from the 30 days up to the
// return's date, with the lines of the current one. "选中退出" copies every
// line of the chosen receipt into the return (item, quantity, price, tax rate)
// and leaves the picker open for another receipt; "取消" closes it.
#pragma once

#include "client/core/data/DataResult.h"

#include <QDate>
#include <QDialog>
#include <QPointer>

#include <memory>

class QDateEdit;
class QLineEdit;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

class ReceiptPicker : public QDialog {
    Q_OBJECT

public:
    ReceiptPicker(ClientSession &session, DataSet *returnLines, QWidget *parent = nullptr);
    ~ReceiptPicker() override;

    // The supplier's name as the filter and the 30 days up to the return's date.
    void setFilter(const QString &supplierName, QDate returnDate);
    // "查找": the receipts of the filter and the lines of the first.
    bool load();
    bool showLinesOfCurrent();
    // "选中退出": the current receipt's lines appended to the return. Answers
    // the lines added.
    DataResult<int> chooseCurrent();

    // The supplier of the last receipt chosen (empty before a choice).
    const QString &chosenSupplierCode() const { return m_chosenCode; }
    qint64 chosenSupplierId() const { return m_chosenId; }
    const QString &chosenSupplierName() const { return m_chosenName; }

    QLineEdit *searchBox() const { return m_supplier; }
    DataSet &receipts() const { return *m_receipts; }
    DataSet &lines() const { return *m_lines; }
    const QString &lastError() const { return m_error; }

private:
    void buildLayout();
    void chooseAndTell();

    ClientSession &m_session;
    QPointer<DataSet> m_target;
    std::unique_ptr<DataSet> m_receipts;
    std::unique_ptr<DataSet> m_lines;
    QLineEdit *m_supplier = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    DbGrid *m_receiptGrid = nullptr;
    DbGrid *m_lineGrid = nullptr;
    QString m_chosenCode;
    qint64 m_chosenId = 0;
    QString m_chosenName;
    QString m_error;
};

// "引用收货单(&Z)" of the purchase return on its header and lines: refused
// with "请先录入供应商资料。" (answering false, so the caller puts the focus
// on the supplier code) while the return has no supplier; otherwise the picker
// is shown, and when it closes after a choice of another supplier's receipt
// the return takes that supplier (aGYSBH, and GYSID and aGYSMC when the
// header has them).
bool referReceiptToReturn(ClientSession &session, DataSet &header, DataSet &lines, QWidget *parent);

} // namespace qv::client
