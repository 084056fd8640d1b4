/*
 * Builds the shared fixture for purchase-receipt tests on top of a logged-in session. SetUp resets
 * the company's audit and numbering rights, then picks demo data from the server: the first
 * supplier by ID whose ZT is false, the first employee by BH, the lowest warehouse ID, and every
 * item whose ZT is false. The open helpers run the header query into the session's Cgshzb set,
 * hand that set and Cgsh to a new PurchaseReceipt in edit mode A or M, and load it. setCell and
 * enterLine write through the grid's model, and the query helpers turn server errors into test
 * failures.
 */
#include "ReceiptFixture.h"

#include "client/core/views/DbGrid.h"
#include "client/core/views/DataSetModel.h"

#include <QDate>

namespace qv::client::test {

void ReceiptTest::SetUp()
{
    LoggedInShellTest::SetUp();
    // A skipped or fatally failed login leaves no usable session, so nothing below runs.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Tests change these rights, for example two audit levels or a number drawn on first save.
    // SetUp restores one level and numbering at creation.
    auto &company = session->rights().company;
    company.auditLevels = 1;
    company.numberOnFirstSave = false;
    const auto supplier = rows(QStringLiteral("select ID, MC from GYS where not ZT order by ID"));
    ASSERT_FALSE(supplier.isEmpty());
    demo.supplierId = supplier.first().value(0).toLongLong();
    demo.supplierName = supplier.first().value(1).toString();
    const auto employee = rows(QStringLiteral("select ID, XM from YG order by BH"));
    ASSERT_FALSE(employee.isEmpty());
    demo.employeeId = employee.first().value(0).toLongLong();
    demo.employee = employee.first().value(1).toString();
    demo.warehouseId = value(QStringLiteral("select min(ID) from CK")).toLongLong();
    // itemCodes and itemIds are filled in step, so index i of each names the same item, and the
    // tests need at least three.
    for (const auto &item : rows(QStringLiteral("select BH, ID from HP where ZT = False order by BH"))) {
        demo.itemCodes << item.value(0).toString();
        demo.itemIds << item.value(1).toLongLong();
    }
    ASSERT_GE(demo.itemCodes.size(), 3);
}

void ReceiptTest::TearDown()
{
    LoggedInShellTest::TearDown();
}

std::unique_ptr<PurchaseReceipt> ReceiptTest::openNewReceipt()
{
    TData &data = session->data();
    DataSet *headers = data.dataSet(u"Cgshzb");
    // ID -1 matches no header, so the shared Cgshzb set starts empty for the new document. EXPECT
    // is used here because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(data.runSql(headers, PurchaseReceipt::headerQuery(QStringLiteral(" where Z.ID = -1")), true))
        << data.lastError().toStdString();
    auto receipt = std::make_unique<PurchaseReceipt>(*session);
    receipt->settings().editMode = QStringLiteral("A");
    receipt->setDataSets(headers, data.dataSet(u"Cgsh"));
    const LoadResult loaded = receipt->load();
    EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
    return receipt;
}

std::unique_ptr<PurchaseReceipt> ReceiptTest::openReceipt(qint64 id)
{
    TData &data = session->data();
    DataSet *headers = data.dataSet(u"Cgshzb");
    // Like openNewReceipt, but it loads the header with this ID and opens in mode M.
    EXPECT_TRUE(data.runSql(headers, PurchaseReceipt::headerQuery(QStringLiteral(" where Z.ID = ") + QString::number(id)),
                            true))
        << data.lastError().toStdString();
    auto receipt = std::make_unique<PurchaseReceipt>(*session);
    receipt->settings().editMode = QStringLiteral("M");
    receipt->setDataSets(headers, data.dataSet(u"Cgsh"));
    const LoadResult loaded = receipt->load();
    EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
    return receipt;
}

void ReceiptTest::fillHeader(PurchaseReceipt &receipt)
{
    DataSet &header = *receipt.header();
    if (!header.isEditing()) {
        // edit() runs only when the header is not already editing. A failed edit ends this helper,
        // and the caller carries on unless it checks for fatal failures.
        ASSERT_TRUE(header.edit());
    }
    header.fieldByName(u"GYSID")->setValue(demo.supplierId);
    header.fieldByName(u"aGYSMC")->setValue(demo.supplierName);
    header.fieldByName(u"YWY")->setValue(demo.employee);
    header.fieldByName(u"CKID")->setValue(demo.warehouseId);
}

bool ReceiptTest::setCell(PurchaseReceipt &receipt, int row, const QString &field, const QString &text)
{
    DbGrid *grid = receipt.grid();
    // A field without a grid column returns false instead of writing anywhere.
    const int column = grid->columnOf(field);
    if (column < 0)
        return false;
    // setData with EditRole takes the same path as an edit in the grid, so the checks tied to the
    // cell run as for typed text; its result is returned.
    return grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
}

void ReceiptTest::enterLine(PurchaseReceipt &receipt, int row, const QString &code, const QString &quantity,
                            const QString &price)
{
    // The order is code, then quantity, then price, and the first failing setCell ends the helper.
    ASSERT_TRUE(setCell(receipt, row, QStringLiteral("aBH"), code));
    ASSERT_TRUE(setCell(receipt, row, QStringLiteral("SL"), quantity));
    ASSERT_TRUE(setCell(receipt, row, QStringLiteral("DJ"), price));
}

QList<QVariantList> ReceiptTest::rows(const QString &sql)
{
    const auto answer = session->data().selectRows(sql);
    EXPECT_TRUE(answer.ok()) << sql.toStdString() << ": " << answer.error.toStdString();
    // On a failed query the failure is recorded and an empty list returned, so callers see zero
    // rows.
    return answer.ok() ? answer.value : QList<QVariantList>{};
}

QVariant ReceiptTest::value(const QString &sql)
{
    const auto answer = session->data().queryValue(sql);
    EXPECT_TRUE(answer.ok()) << sql.toStdString() << ": " << answer.error.toStdString();
    // On failure the invalid QVariant becomes 0 or an empty string in the callers' conversions.
    return answer.ok() ? answer.value : QVariant();
}

QString ReceiptTest::serverMonth()
{
    const auto today = session->data().serverDate();
    EXPECT_TRUE(today.ok());
    // The month comes from the server's date rather than the local clock, so expected numbers
    // follow the server's month.
    return QDate::fromString(today.value, Qt::ISODate).toString(QStringLiteral("yyyyMM"));
}

int ReceiptTest::nextRunningNumber()
{
    const int stored = value(QStringLiteral("select MaxNo from MaxBillNo where TableName = 'CS") + serverMonth()
                             + QStringLiteral("'"))
                           .toInt();
    // A month without a MaxBillNo row yields an invalid value, which toInt turns into 0, so max
    // makes the expected first number 1.
    return std::max(1, stored);
}

QString ReceiptTest::cell(DataSet &ds, int row, const QString &field)
{
    return ds.valueAt(row, *ds.fieldByName(field)).toString();
}

} // namespace qv::client::test
