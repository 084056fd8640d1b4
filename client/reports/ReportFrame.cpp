#include "client/reports/ReportFrame.h"

#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"

namespace qv::client {

// The fetched rows of the last run; filled by the run.
class ReportRows {
};

class ReportFilterBar {
};

ReportFrame::ReportFrame(ClientSession &session, const QString &kind, QWidget *parent)
    : FormWindow(kind, parent), m_session(session)
{
}

ReportFrame::~ReportFrame() = default;

void ReportFrame::setBillType(const QString &argument)
{
    FormWindow::setBillType(argument);
    m_definition = findReportDefinition(kind(), argument);
}

LoadResult ReportFrame::load()
{
    return LoadResult::success();
}

bool ReportFrame::runReport() { return false; }
void ReportFrame::setDateRange(QDate, QDate) {}
QDate ReportFrame::dateFrom() const { return {}; }
QDate ReportFrame::dateTo() const { return {}; }
QString ReportFrame::filterText(const QString &) const { return {}; }
QString ReportFrame::filterIds(const QString &) const { return {}; }
void ReportFrame::setFilterText(const QString &, const QString &, const QString &) {}
void ReportFrame::setChecked(const QString &, bool) {}
void ReportFrame::setDepartmentCondition(const QString &condition) { m_departmentCondition = condition; }
void ReportFrame::copyFilters(const ReportFrame &) {}
void ReportFrame::applyPreset(const QString &) {}
ReportFrame::DrillOutcome ReportFrame::drillRow(int, QWidget **) { return DrillOutcome::Nothing; }
int ReportFrame::rowCount() const { return 0; }
QVariant ReportFrame::value(int, const QString &) const { return {}; }
double ReportFrame::columnSum(const QString &) const { return 0; }
bool ReportFrame::exportTo(const QString &, int) { return false; }
QStringList ReportFrame::exportFileTypes() { return {}; }
bool ReportFrame::printToPdf(const QString &) { return false; }
bool ReportFrame::saveLayout() { return false; }
QString ReportFrame::layoutFile() const { return {}; }
void ReportFrame::buildWindow() {}

ReportFrame *createReportFrame(ClientSession &session, const QString &kind, const QString &argument,
                               QWidget *parent)
{
    auto *frame = new ReportFrame(session, kind, parent);
    frame->setBillType(argument);
    return frame;
}

} // namespace qv::client
