/*
 * Prepares each purchasing test and supplies the helpers that build documents in their editors.
 * SetUp runs the logged-in shell setup, sets the company rights, empties the document and ledger
 * tables and registers the document windows. It then reads the demo warehouse, supplier, employee
 * and items from the database and sets each item's HPHSFSID. setHeader and setCell change a
 * document the way its controls and grid do; receive and requisition build on them to make
 * one-line documents. rows and value turn a failed query into a test failure and hand back an
 * empty result, so the caller still goes on.
 */
#include "PurchasingFixture.h"

#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/documents/DocumentWindows.h"

namespace qv::client::test {

void PurchasingTest::SetUp()
{
    LoggedInShellTest::SetUp();
    // Stops when the base setup was skipped or failed fatally, because the session may then be
    // unusable.
    if (IsSkipped() || HasFatalFailure())
        return;
    auto &company = session->rights().company;
    // One audit level, and negative stock allowed; RequisitionSaveTest turns noNegativeStock back
    // on for its own check.
    company.auditLevels = 1;
    company.numberOnFirstSave = false;
    company.noNegativeStock = false;
    // The server lives for the whole suite: every test starts from no documents.
    for (const char *table : {"CGSQZB", "CGSQ", "CGSHZB", "CGSH", "LLZB", "LL", "TLZB", "TL", "CGTHZB", "CGTH", "CGDDZB",
                              "CGDD", "Inv_ItemList"})
        exec(*session, QStringLiteral("delete from ") + QString::fromLatin1(table));
    registerDocumentWindows(*session); // the purchasing editors with every list and drill-down

    // The lowest warehouse ID is the demo warehouse; every helper and stock check uses this one
    // ID.
    demo.warehouseId = value(QStringLiteral("select min(ID) from CK")).toLongLong();
    // The first supplier by ID whose ZT is false; with none, the assertion below ends the setup.
    const auto supplier = rows(QStringLiteral("select ID, MC from GYS where not ZT order by ID"));
    ASSERT_FALSE(supplier.isEmpty());
    demo.supplierId = supplier.first().value(0).toLongLong();
    demo.supplierName = supplier.first().value(1).toString();
    // The inner join keeps only employees whose BMID matches a BM row, so the chosen employee, the
    // first by BH, always comes with a department name.
    const auto employee = rows(QStringLiteral("select Y.ID, Y.XM, Y.BMID, B.MC from YG Y inner join BM B on Y.BMID = B.ID "
                                              "order by Y.BH"));
    ASSERT_FALSE(employee.isEmpty());
    demo.employeeId = employee.first().value(0).toLongLong();
    demo.employee = employee.first().value(1).toString();
    demo.departmentId = employee.first().value(2).toLongLong();
    demo.department = employee.first().value(3).toString();
    // Every department's JE goes to 0; the quota test treats 0 as no limit and sets its own value
    // per case.
    exec(*session, QStringLiteral("update BM set JE = 0"));
    // Three active items in BH order, so the same codes are chosen on each run; fewer than three
    // fails the setup.
    const auto items = rows(QStringLiteral("select ID from HP where ZT = False order by BH"));
    ASSERT_GE(items.size(), 3);
    demo.fifoItem = items.at(0).value(0).toLongLong();
    demo.averageItem = items.at(1).value(0).toLongLong();
    demo.plainItem = items.at(2).value(0).toLongLong();
    exec(*session, QStringLiteral("update HP set HPHSFSID = 2 where ID = ") + QString::number(demo.fifoItem));
    exec(*session, QStringLiteral("update HP set HPHSFSID = 1 where ID = ") + QString::number(demo.averageItem));
    // The plain item also gets JJ 7.5, the price the cost test expects a requisition line of it to
    // take.
    exec(*session, QStringLiteral("update HP set HPHSFSID = 0, JJ = 7.5 where ID = ") + QString::number(demo.plainItem));
}

void PurchasingTest::setHeader(DocumentEditor &editor, const QList<std::pair<QString, QVariant>> &values)
{
    DataSet &header = *editor.header();
    // Edit is entered only when the header is not already editing, so a second call keeps the
    // earlier changes.
    if (!header.isEditing()) {
        ASSERT_TRUE(header.edit());
    }
    for (const auto &[name, v] : values) {
        // An unknown field name fails the assertion and leaves the helper, so the values after it
        // are not set.
        Field *field = header.fieldByName(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        field->setValue(v);
    }
}

bool PurchasingTest::setCell(DocumentEditor &editor, int row, const QString &field, const QString &text)
{
    DbGrid *grid = editor.grid();
    // A field with no grid column gives a negative column, and the cell is reported as not set.
    const int column = grid->columnOf(field);
    if (column < 0)
        return false;
    // The text goes through the model's setData in EditRole, the same path a cell editor uses, so
    // the editor's reactions to a typed code or quantity run.
    return grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
}

QString PurchasingTest::receive(const QDate &date, qint64 item, double quantity, double price)
{
    auto receipt = openNew<PurchaseReceipt>(QStringLiteral("Cgshzb"), QStringLiteral("Cgsh"));
    // Receipts are dated 9:00 and requisitions 10:00, so on the same day the receipt comes first.
    setHeader(*receipt, {{QStringLiteral("RQ"), QDateTime(date, QTime(9, 0))},
                         {QStringLiteral("GYSID"), demo.supplierId},
                         {QStringLiteral("aGYSMC"), demo.supplierName},
                         {QStringLiteral("YWY"), demo.employee},
                         {QStringLiteral("CKID"), demo.warehouseId}});
    EXPECT_TRUE(setCell(*receipt, 0, QStringLiteral("aBH"), codeOf(item)));
    EXPECT_TRUE(setCell(*receipt, 0, QStringLiteral("SL"), QString::number(quantity)));
    EXPECT_TRUE(setCell(*receipt, 0, QStringLiteral("DJ"), QString::number(price)));
    // Saved, then audited; the audit writes the ledger rows that the stock and cost checks read
    // from Inv_ItemList.
    EXPECT_TRUE(receipt->saveReceipt());
    EXPECT_TRUE(receipt->audit(false));
    return receipt->header()->fieldByName(u"DJBH")->asString();
}

qint64 PurchasingTest::requisition(const QDate &date, qint64 item, double quantity, bool audited, ClientSession *client)
{
    // With a client given, the document is built on that session's data, so another client can
    // audit a requisition while this test's editor is open.
    auto doc = openOn<Requisition>(QStringLiteral("Llzb"), QStringLiteral("Ll"), QStringLiteral(" where Z.ID = -1"),
                                   QStringLiteral("A"), client);
    setHeader(*doc, {{QStringLiteral("RQ"), QDateTime(date, QTime(10, 0))},
                     {QStringLiteral("JSR"), demo.employee},
                     {QStringLiteral("CKID"), demo.warehouseId}});
    EXPECT_TRUE(setCell(*doc, 0, QStringLiteral("aBH"), codeOf(item)));
    EXPECT_TRUE(setCell(*doc, 0, QStringLiteral("SL"), QString::number(quantity)));
    EXPECT_TRUE(doc->saveRequisition());
    if (audited) {
        EXPECT_TRUE(doc->audit(false));
    }
    return doc->header()->fieldByName(u"ID")->asInteger();
}

QList<QVariantList> PurchasingTest::rows(const QString &sql)
{
    const auto answer = session->data().selectRows(sql);
    EXPECT_TRUE(answer.ok()) << sql.toStdString() << ": " << answer.error.toStdString();
    // On failure the SQL text and the error are reported, and an empty list is returned so the
    // caller's own checks still run.
    return answer.ok() ? answer.value : QList<QVariantList>{};
}

QVariant PurchasingTest::value(const QString &sql)
{
    const auto answer = session->data().queryValue(sql);
    EXPECT_TRUE(answer.ok()) << sql.toStdString() << ": " << answer.error.toStdString();
    // A failed query gives a null QVariant, which converts to 0 or an empty string.
    return answer.ok() ? answer.value : QVariant();
}

QString PurchasingTest::codeOf(qint64 item)
{
    return value(QStringLiteral("select BH from HP where ID = ") + QString::number(item)).toString();
}

QString PurchasingTest::cell(DataSet &ds, int row, const QString &field)
{
    // The field is dereferenced without a check, so the data set must contain that field name.
    return ds.valueAt(row, *ds.fieldByName(field)).toString();
}

} // namespace qv::client::test
