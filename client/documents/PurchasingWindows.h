// The purchasing and requisition documents: the purchase requisition, the
// purchase return, the item application, the requisition and the return.
// registerPurchasingDocuments() installs their editors behind their lists and
// their drill-down and alert windows; the rest are the small pieces these
// editors share.
#pragma once

#include "client/documents/DocumentOpening.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace qv::client {

class ClientSession;
class DataSet;
class DbComboBox;
class DbGrid;
class DocumentEditor;

// Installs the editors of TfrmCgsqzb, TfrmPurOutWork, TfrmCgddzb,
// TfrmStockLlWork and TfrmStockTlWork and registers the drill-down windows
// (requisition editable, purchase return and return view only) and the lists
// the pending alert opens.
void registerPurchasingDocuments(ClientSession &session);

namespace purchasing {

// Writes the value only when the dataset has the field and it differs, so
// that no change event runs for nothing.
void setIfPresent(DataSet &ds, QStringView name, const QVariant &value);

// Employee names for a drop-down, read by `sql` ("select XM, ID, BMID ...");
// answers name -> row (ID, and BMID when selected).
struct Employee {
    qint64 id = 0;
    qint64 departmentId = 0;
};
QHash<QString, Employee> fillEmployees(ClientSession &session, DbComboBox *box, const QString &sql);

// The employee picker ("选择员工"): by code or name; answers the chosen
// employee's name, or nothing when cancelled.
struct PickedEmployee {
    qint64 id = 0;
    QString code;
    QString name;
};
std::optional<PickedEmployee> pickEmployee(ClientSession &session, const QString &text, QWidget *parent);

// The department's name by its ID ("" when none).
QString departmentName(ClientSession &session, qint64 departmentId);

// Grid column titles and widths, by field.
struct ColumnLook {
    const char *field;
    const char *title;
    int width;
};
void applyColumns(DbGrid &grid, std::initializer_list<ColumnLook> columns);

// The reference choices of the window kind as rows of the editor's "其他"
// menu (or as its own "选择单据" when the choice is named aRefer).
void addReferActions(DocumentEditor &editor, const QString &windowKind);

} // namespace purchasing

} // namespace qv::client
