// The customer information window (TfrmKhXx, "客户资料"): six values of one
// customer, read-only, for the sales documents' "客户资料(&K)".
#pragma once

#include <QDialog>
#include <QList>

class QLabel;

namespace qv::client {

class ClientSession;

class CustomerInfo : public QDialog {
    Q_OBJECT

public:
    explicit CustomerInfo(ClientSession &session, QWidget *parent = nullptr);

    // Reads the customer; an unknown one leaves every value empty. False
    // when the query failed.
    bool load(const QString &customerId);
    // The value shown beside each caption, in caption order.
    QStringList values() const;

private:
    ClientSession &m_session;
    QList<QLabel *> m_values;
};

} // namespace qv::client
