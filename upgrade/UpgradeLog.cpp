/*
 * Collects the update run's lines in memory in call order and keeps counters for summary and the
 * getters; nothing reaches disk until write. Each table, column and row entry bumps its own
 * counter, while note, fastPathFailed, defaultsTaken and fixUpFailed only add a line.
 */
#include "upgrade/UpgradeLog.h"

#include <QSaveFile>

namespace qv::upgrade {

void UpgradeLog::note(const QString &line)
{
    m_lines << line;
}

void UpgradeLog::tableImported(const QString &table, qint64 oldRows, qint64 importedRows, bool rowByRow)
{
    ++m_tables;
    // Adds the rows actually written, not oldRows, so the summary's total leaves out rows that
    // were dropped.
    m_rows += importedRows;
    m_lines << QStringLiteral("表 %1：旧数据库 %2 行，导入 %3 行%4")
                   .arg(table)
                   .arg(oldRows)
                   .arg(importedRows)
                   .arg(rowByRow ? QStringLiteral("（逐行导入）") : QString());
}

void UpgradeLog::fastPathFailed(const QString &table, const QString &reason)
{
    m_lines << QStringLiteral("表 %1：整表导入失败，改为逐行导入。原因：%2").arg(table, reason);
}

void UpgradeLog::tableNotCarried(const QString &table, qint64 rows)
{
    ++m_tablesNotCarried;
    m_lines << QStringLiteral("表 %1：新数据库没有此表，旧数据库中的 %2 行未带入").arg(table).arg(rows);
}

void UpgradeLog::columnNotCarried(const QString &table, const QString &column)
{
    ++m_columnsNotCarried;
    m_lines << QStringLiteral("列 %1.%2：新数据库没有此列，其值未带入").arg(table, column);
}

void UpgradeLog::columnDropped(const QString &table, const QString &column, qint64 fromRow, const QString &reason)
{
    ++m_droppedColumns;
    m_lines << QStringLiteral("列 %1.%2：从第 %3 行起未导入。原因：%4").arg(table, column).arg(fromRow).arg(reason);
}

void UpgradeLog::rowDropped(const QString &table, qint64 position, const QString &key, const QString &reason)
{
    ++m_droppedRows;
    m_lines << QStringLiteral("行 %1 第 %2 行%3：未导入。原因：%4")
                   .arg(table)
                   .arg(position)
                   .arg(key.isEmpty() ? QString() : QStringLiteral("（%1）").arg(key))
                   .arg(reason);
}

void UpgradeLog::defaultsTaken(const QString &table, const QString &column, qint64 count)
{
    m_lines << QStringLiteral("列 %1.%2：%3 个空值取了新数据库的默认值").arg(table, column).arg(count);
}

void UpgradeLog::fixUpFailed(const QString &statement, const QString &reason)
{
    m_lines << QStringLiteral("修正语句未执行：%1。原因：%2").arg(statement, reason);
}

QString UpgradeLog::summary(const QString &logPath) const
{
    return QStringLiteral("导入 %1 张表共 %2 行；未能导入 %3 列、%4 行；旧数据库独有的 %5 张表、%6 列未带入。详见 %7")
        .arg(m_tables)
        .arg(m_rows)
        .arg(m_droppedColumns)
        .arg(m_droppedRows)
        .arg(m_tablesNotCarried)
        .arg(m_columnsNotCarried)
        .arg(logPath);
}

bool UpgradeLog::write(const QString &path, QString *error) const
{
    QSaveFile file(path);
    // One newline is added after the join so the file ends with one; an empty log writes just that
    // newline.
    QByteArray text = m_lines.join(QLatin1Char('\n')).toUtf8();
    text += '\n';
    // QSaveFile replaces path only on commit, so a failed open, short write or commit leaves any
    // earlier file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace qv::upgrade
