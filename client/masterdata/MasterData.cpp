/*
 * Provides helpers shared by the register windows: the next key number of a table from a max
 * query, its zero-padded code, field access on the current row, and message boxes. It also exports
 * a grid or table to a file the user names. Each export first checks that there is data, then asks
 * for a path, then writes; it stops without a message when the dialog is cancelled.
 */
#include "client/masterdata/MasterData.h"

#include "client/core/shell/ClientSession.h"

#include "client/core/util/Spreadsheet.h"
#include "client/core/util/SqlScript.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/GridFile.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

namespace qv::client {

qint64 nextNumber(ClientSession &session, const QString &table, const QString &keyField)
{
    // The file databases' dialect by default; the server translates it for
    // the engine it runs on.
    const QString sql = session.card().databaseKind == 0
                            ? QStringLiteral("select iif(isnull(max(%1)), 1, max(%1)+1) from %2").arg(keyField, table)
                            : QStringLiteral("select isnull(max(%1),0) +1 from %2").arg(keyField, table);
    const DataResult<QVariant> value = session.data().queryValue(sql);
    if (!value)
        return 0;
    bool ok = false;
    const qint64 number = value.value.toLongLong(&ok);
    // A failed query gives 0. A null, non-numeric or non-positive result gives 1, and a largest
    // key of 41 gives 42.
    return ok && number > 0 ? number : 1;
}

QString codeOfNumber(qint64 number)
{
    // Field width 4 is a minimum: 7 gives "0007", while 12345 stays "12345".
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString fieldText(const DataSet &dataSet, const QString &fieldName)
{
    const Field *field = dataSet.fieldByName(fieldName);
    // Empty when the field is missing, the dataset is closed or it has no rows, so callers need no
    // checks of their own.
    return field && dataSet.isActive() && !dataSet.isEmpty() ? field->asString() : QString();
}

bool setFieldValue(DataSet &dataSet, const QString &fieldName, const QVariant &value)
{
    Field *field = dataSet.fieldByName(fieldName);
    // False both when the field is missing and when setValue refuses the value.
    return field && field->setValue(value);
}

namespace {

const char *const kNoRows = "没有数据,不能导出！";

QString savePath(QWidget *parent, const QString &title, const QString &filter, const QString &extension)
{
    QString path = QFileDialog::getSaveFileName(parent, QString(), title, filter);
    // The extension is added only when absent, ignoring case: "list.XLSX" is kept and "list"
    // becomes "list.xlsx". An empty path means the dialog was cancelled.
    if (!path.isEmpty() && !path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;
    return path;
}

} // namespace

void exportGridToExcel(QWidget *parent, DbGrid *grid, const QString &title)
{
    DataSet *ds = grid ? grid->dataSet() : nullptr;
    if (!ds || ds->isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), QString::fromUtf8(kNoRows));
        return;
    }
    QStringList filters;
    for (const GridFileType &type : gridFileTypes())
        filters << type.filter;
    // Starts the dialog on the first type. gridFileType then maps the filter the user picked back
    // to a format and an extension.
    QString chosen = filters.first();
    const QString path = QFileDialog::getSaveFileName(parent, QString(), title, filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    const GridFileType type = gridFileType(chosen);
    QString error;
    if (!writeGridFile(*grid, withExtension(path, type.extension), type.format, title, &error))
        showError(parent, QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
}

void exportGridToSpreadsheet(QWidget *parent, DbGrid *grid, const QString &title)
{
    DataSet *ds = grid ? grid->dataSet() : nullptr;
    if (!ds || ds->isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), QString::fromUtf8(kNoRows));
        return;
    }
    const QString path = savePath(parent, title, QStringLiteral("Excel(*.xlsx)"), QStringLiteral(".xlsx"));
    if (!path.isEmpty())
        gridToSpreadsheet(grid, path, parent);
}

void exportTableScript(QWidget *parent, ClientSession &session, DataSet &dataSet, const QString &table,
                       const QString &title)
{
    if (table.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        return;
    }
    if (dataSet.isEmpty()) {
        QMessageBox::information(parent, QStringLiteral("提示"), QString::fromUtf8(kNoRows));
        return;
    }
    const QString path = savePath(parent, title, QStringLiteral("文本文件(*.txt)"), QStringLiteral(".txt"));
    if (path.isEmpty())
        return;
    QStringList lines;
    // If the statements cannot be built, the session's last data error is shown.
    if (!tableInsertScript(session.queries(), dataSet, table, lines)) {
        showError(parent, session.data().lastError());
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(lines.join(QStringLiteral("\r\n")).toUtf8()) < 0) {
        showError(parent, QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
    }
}

void showError(QWidget *parent, const QString &text, const QString &caption)
{
    // showError and showWarning differ only in showError's default caption; both show a warning
    // box.
    QMessageBox::warning(parent, caption, text);
}

void showWarning(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox::warning(parent, caption, text);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    // No is the default button, so pressing Enter answers No, and anything but Yes returns false.
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace qv::client
