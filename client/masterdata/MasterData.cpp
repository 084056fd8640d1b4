#include "client/masterdata/MasterData.h"

#include "client/core/shell/ClientSession.h"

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
    return ok && number > 0 ? number : 1;
}

QString codeOfNumber(qint64 number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString fieldText(const DataSet &dataSet, const QString &fieldName)
{
    const Field *field = dataSet.fieldByName(fieldName);
    return field && dataSet.isActive() && !dataSet.isEmpty() ? field->asString() : QString();
}

bool setFieldValue(DataSet &dataSet, const QString &fieldName, const QVariant &value)
{
    Field *field = dataSet.fieldByName(fieldName);
    return field && field->setValue(value);
}

void showError(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox::warning(parent, caption, text);
}

void showWarning(QWidget *parent, const QString &text, const QString &caption)
{
    QMessageBox::warning(parent, caption, text);
}

bool askYesNo(QWidget *parent, const QString &text, const QString &caption)
{
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace qv::client
