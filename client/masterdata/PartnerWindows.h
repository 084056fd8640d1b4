// The partner lists: vendors (TfrmVendCust) and customers (TfrmCust), each
// with the area tree on the left. Callers use them as pickers too.
#pragma once

#include "client/masterdata/RegisterList.h"

namespace qv::client {

class PartnerList : public RegisterList {
    Q_OBJECT

public:
    PartnerList(const QString &kind, ClientSession &session, const QString &table);

protected:
    // " and C.ID In(3,4 )" for the areas of a node; empty for the top node.
    static QString areaCondition(const QString &alias, const QStringList &keys);
    // The search box's condition; added for an empty box too (it matches all).
    static QString searchCondition(const QString &alias, const QString &text);

private:
    QString m_table;
};

class VendorList : public PartnerList {
    Q_OBJECT

public:
    explicit VendorList(ClientSession &session);

protected:
    QString searchQuery(const QString &text) const override;
    QString treeNodeQuery(const QStringList &keys) const override;
    RegisterEditor *createEditor() override;

private:
    QString base() const;
};

class CustomerList : public PartnerList {
    Q_OBJECT

public:
    explicit CustomerList(ClientSession &session);

protected:
    QString searchQuery(const QString &text) const override;
    QString treeNodeQuery(const QStringList &keys) const override;
    RegisterEditor *createEditor() override;
    bool mayDelete() override;

private:
    QString base() const;
};

} // namespace qv::client
