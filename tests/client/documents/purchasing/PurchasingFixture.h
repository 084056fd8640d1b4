// Purchasing and requisition documents made the way a clerk makes them: in
// their editors, on a session logged in as SYS against the real server. Every
// test starts without documents and without ledger rows; the demo's
// warehouse, an employee with a department and two items are at hand, one
// costed first-in-first-out and one by weighted average.
#pragma once

#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DataSetModel.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/PurchaseReceipt.h"
#include "client/documents/Requisition.h"

#include <QDateTime>
#include <QVariantList>

#include <memory>

namespace qv::client::test {

class PurchasingTest : public LoggedInShellTest {
protected:
    void SetUp() override;

    // A new document of editor type T (mode "A") on an empty header set.
    template <typename T>
    std::unique_ptr<T> openNew(const QString &headerSet, const QString &lineSet)
    {
        return openOn<T>(headerSet, lineSet, QStringLiteral(" where Z.ID = -1"), QStringLiteral("A"));
    }
    // The saved document with this ID (mode "M").
    template <typename T>
    std::unique_ptr<T> openSaved(const QString &headerSet, const QString &lineSet, qint64 id)
    {
        return openOn<T>(headerSet, lineSet, QStringLiteral(" where Z.ID = ") + QString::number(id), QStringLiteral("M"));
    }
    template <typename T>
    std::unique_ptr<T> openOn(const QString &headerSet, const QString &lineSet, const QString &condition,
                              const QString &mode, ClientSession *client = nullptr)
    {
        ClientSession &on = client ? *client : *session;
        TData &data = on.data();
        DataSet *headers = data.dataSet(headerSet);
        EXPECT_TRUE(data.runSql(headers, T::headerQuery(condition), true)) << data.lastError().toStdString();
        auto editor = std::make_unique<T>(on);
        editor->settings().editMode = mode;
        editor->setDataSets(headers, data.dataSet(lineSet));
        const LoadResult loaded = editor->load();
        EXPECT_TRUE(loaded.ok) << loaded.message.toStdString();
        return editor;
    }

    // Header fields as the controls set them (the header put in edit first).
    void setHeader(DocumentEditor &editor, const QList<std::pair<QString, QVariant>> &values);
    // A cell typed into the grid.
    bool setCell(DocumentEditor &editor, int row, const QString &field, const QString &text);

    // A purchase receipt of one line, saved and audited; answers its number.
    QString receive(const QDate &date, qint64 item, double quantity, double price);
    // A requisition of one line by the demo employee, saved (and audited when
    // asked), in this test's session or another client's; answers its header ID.
    qint64 requisition(const QDate &date, qint64 item, double quantity, bool audited, ClientSession *client = nullptr);

    QList<QVariantList> rows(const QString &sql);
    QVariant value(const QString &sql);
    QString codeOf(qint64 item);
    static QString cell(DataSet &ds, int row, const QString &field);

    struct Demo {
        qint64 warehouseId = 0;
        qint64 supplierId = 0;
        QString supplierName;
        qint64 employeeId = 0;
        QString employee;
        qint64 departmentId = 0;
        QString department;
        qint64 fifoItem = 0;    // HPHSFSID 2
        qint64 averageItem = 0; // HPHSFSID 1
        qint64 plainItem = 0;   // HPHSFSID 0: its purchase price
    } demo;
};

} // namespace qv::client::test
