/*
 * Maps window kinds to the functions that open them, and turns a document kind's name plus a row
 * ID into one action. openBill first tries process kinds, which load a shared dataset from a
 * statement built around the ID. Otherwise billRequest resolves the bill type; a type with no
 * window loads its header through the loader, and any other type goes to the opener registered
 * under its window kind. billListTarget and openBillList do the same for list windows, and
 * registering a kind again replaces its opener.
 */
#include "client/core/forms/BillWindows.h"

#include <QMessageBox>

namespace qv::client {

void BillWindows::addBillWindow(const QString &windowKind, BillOpener opener)
{
    // Keys are upper-cased here and in the lookups, so "tStock" and "TSTOCK" name one window;
    // QHash::insert replaces an earlier opener of the same kind.
    m_bills.insert(windowKind.toUpper(), std::move(opener));
}

void BillWindows::addListWindow(const QString &windowKind, ListOpener opener)
{
    m_lists.insert(windowKind.toUpper(), std::move(opener));
}

BillWindows::BillOpener BillWindows::billOpener(const QString &windowKind) const
{
    // An unregistered kind yields an empty function, which every caller tests before calling.
    return m_bills.value(windowKind.toUpper());
}

BillWindows::ListOpener BillWindows::listOpener(const QString &windowKind) const
{
    return m_lists.value(windowKind.toUpper());
}

namespace {

std::optional<qint64> positiveId(const QVariant &id)
{
    // Only whole numbers of at least 1 pass: " 42 " gives 42, while "0", "4.5" and "abc" give
    // nullopt.
    bool ok = false;
    const double number = id.toString().trimmed().toDouble(&ok);
    if (!ok || number < 1 || number != qint64(number))
        return std::nullopt;
    return qint64(number);
}

bool isStockTaking(const QString &canonical)
{
    return canonical == QStringLiteral("盘亏盘盈") || canonical == QStringLiteral("库存调整");
}

void refuse(QWidget *parent)
{
    QMessageBox::warning(parent, QStringLiteral("操作失败"), QStringLiteral("不能打开此单据。"));
}

} // namespace

std::optional<BillRequest> billRequest(const QString &name, const QVariant &id)
{
    const std::optional<qint64> key = positiveId(id);
    const BillType *type = billTypeByName(name);
    if (!key || !type)
        return std::nullopt;
    BillRequest request;
    request.type = type;
    request.name = name.trimmed();
    request.id = *key;
    request.viewOnly = !type->editable;
    request.billType = QString::fromUtf8(type->windowBillType);
    // Stock-taking kinds share one window, so that window learns its kind from the type's code
    // instead of the shared window bill type.
    if (isStockTaking(type->nameText()))
        request.billType = type->codeText(); // KCPD for 盘亏盘盈 and 库存盘点, KCTZ for 库存调整
    // The header query is built only for types that have one; for the rest it stays empty.
    if (*type->headerQuery)
        request.headerQuery = billHeaderQuery(*type, *key);
    return request;
}

OpenBillOutcome openBill(const BillWindows &windows, const QString &name, const QVariant &id, QWidget *parent)
{
    // Process kinds are tried first and never reach billRequest; their statement is the process
    // query, the ID and the tail joined as text.
    if (const BillProcess *process = billProcessByName(name)) {
        const std::optional<qint64> key = positiveId(id);
        if (!key) {
            refuse(parent);
            return OpenBillOutcome::Refused;
        }
        if (!windows.loader())
            return OpenBillOutcome::NotAvailable;
        windows.loader()(QString::fromUtf8(process->dataSet), QString::fromUtf8(process->query)
                                                                   + QString::number(*key)
                                                                   + QString::fromUtf8(process->tail));
        return OpenBillOutcome::Loaded;
    }

    const std::optional<BillRequest> request = billRequest(name, id);
    // A type with neither a window nor a header query has nothing to open and is refused like a
    // bad ID.
    if (!request || (!*request->type->billWindow && !*request->type->headerQuery)) {
        refuse(parent);
        return OpenBillOutcome::Refused;
    }
    const BillType &type = *request->type;
    if (!*type.billWindow) {
        // Orders load their header without opening a window.
        if (!windows.loader())
            return OpenBillOutcome::NotAvailable;
        windows.loader()(QString::fromUtf8(type.headerDataSet), request->headerQuery);
        return OpenBillOutcome::Loaded;
    }
    // The lookup goes by the type's window kind, so several types can share one registered opener.
    const BillWindows::BillOpener opener = windows.billOpener(QString::fromUtf8(type.billWindow));
    if (!opener)
        return OpenBillOutcome::NotAvailable;
    opener(*request, parent);
    return OpenBillOutcome::Opened;
}

std::optional<BillListTarget> billListTarget(const QString &name)
{
    const BillType *type = billTypeByName(name);
    if (!type || !*type->listWindow)
        return std::nullopt;
    BillListTarget target{QString::fromUtf8(type->listWindow), QString::fromUtf8(type->windowBillType)};
    if (isStockTaking(type->nameText()))
        target.billType = type->codeText();
    return target;
}

bool openBillList(const BillWindows &windows, const QString &name, QWidget *parent)
{
    const std::optional<BillListTarget> target = billListTarget(name);
    if (!target)
        return false;
    // A kind with no list window and one whose window was never registered both give false,
    // without a message.
    const BillWindows::ListOpener opener = windows.listOpener(target->windowKind);
    if (!opener)
        return false;
    opener(target->billType, parent);
    return true;
}

} // namespace qv::client
