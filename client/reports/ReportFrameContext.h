// What a report's statement builder works with during one run of the frame.
#pragma once

#include "client/reports/ReportDefinition.h"

#include <optional>

namespace qv::client {

class ReportFrame;

class ReportFrameContext : public ReportContext {
public:
    // Reads the panel of the frame; the conditions are checked here, so a
    // refused value stops the run before any statement is built.
    explicit ReportFrameContext(ReportFrame &frame);

    QString conditions() const override { return m_conditions; }
    QString upperBound(const QString &alias) const override;
    QString lowerBound(const QString &alias) const override;
    QDate dateFrom() const override;
    QDate dateTo() const override;
    QString text(const QString &control) const override;
    QString ids(const QString &control) const override;
    bool checked(const QString &control) const override;
    QString argument() const override;
    QString title() const override;
    int grouping() const override { return m_grouping; }
    int topRows() const override { return m_topRows; }
    void setChartChoice(int grouping, int topRows)
    {
        m_grouping = grouping;
        m_topRows = topRows;
    }
    int auditLevels() const override;
    QString departmentTable() const override;
    QString warehouseTable() const override;
    QString employeeListSql() const override;
    QString purchaseSource(const QString &conditions, Variant variant) const override;
    QString requisitionSource(const QString &conditions, Variant variant) const override;
    QString ledgerSource(const QString &conditions) const override;
    QString priceSource(const QString &billType, const QString &conditions) const override;
    bool query(const QString &sql, QList<QVariantHash> &rows) override;
    bool exec(const QString &sql) override;
    QString lastError() const override { return m_lastError; }
    void setColumns(const QList<ReportColumn> &columns) override { m_columns = columns; }
    void fail(const QString &message) override { m_failure = message.isEmpty() ? QStringLiteral("统计失败") : message; }
    QString workTable(const QString &base) override;

    // After the builder: the failure, if any, and the columns it set.
    const QString &failure() const { return m_failure; }
    const std::optional<QList<ReportColumn>> &columns() const { return m_columns; }

private:
    ReportFrame &m_frame;
    QString m_conditions;
    QString m_failure;
    QString m_lastError;
    std::optional<QList<ReportColumn>> m_columns;
    int m_grouping = 0;
    int m_topRows = 12;
};

// The end of a day (23:59:59) and its start as day numbers, as the bounds go
// into statements.
QString dayEndNumber(QDate date);
QString dayStartNumber(QDate date);

} // namespace qv::client
