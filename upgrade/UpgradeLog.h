// The record of one update run: what each table brought over and everything
// that could not be carried (columns, rows, tables), with the database's own
// reason. Written to Setupbackup/<stamp>_upgrade.log so nothing the new
// database lacks is lost without a trace.
#pragma once

#include <QString>
#include <QStringList>

namespace qv::upgrade {

class UpgradeLog {
public:
    void note(const QString &line);

    void tableImported(const QString &table, qint64 oldRows, qint64 importedRows, bool rowByRow);
    void fastPathFailed(const QString &table, const QString &reason);
    void tableNotCarried(const QString &table, qint64 rows);
    void columnNotCarried(const QString &table, const QString &column);
    // A column whose copy failed: its values from that row on are left out.
    void columnDropped(const QString &table, const QString &column, qint64 fromRow, const QString &reason);
    // A row that could not be written.
    void rowDropped(const QString &table, qint64 position, const QString &key, const QString &reason);
    // Empty values written where the new column takes no empty value.
    void defaultsTaken(const QString &table, const QString &column, qint64 count);
    void fixUpFailed(const QString &statement, const QString &reason);

    int droppedColumns() const { return m_droppedColumns; }
    int droppedRows() const { return m_droppedRows; }
    int tablesImported() const { return m_tables; }
    qint64 rowsImported() const { return m_rows; }
    int tablesNotCarried() const { return m_tablesNotCarried; }
    int columnsNotCarried() const { return m_columnsNotCarried; }
    const QStringList &lines() const { return m_lines; }

    // One line for the console and the installer's output.
    QString summary(const QString &logPath) const;
    bool write(const QString &path, QString *error) const;

private:
    QStringList m_lines;
    int m_droppedColumns = 0;
    int m_droppedRows = 0;
    int m_tables = 0;
    qint64 m_rows = 0;
    int m_tablesNotCarried = 0;
    int m_columnsNotCarried = 0;
};

} // namespace qv::upgrade
