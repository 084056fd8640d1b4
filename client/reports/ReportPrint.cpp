// "打印" of the report window: the grid fitted to the page width under the
// title and the date line, its sums, and the closing line with the user and
// the print date; page numbers and column titles on every page.
#include "client/reports/ReportFrame.h"

#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/reports/ReportFrameFilters.h"

#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace qv::client {

PrintOptions ReportFrame::printOptions() const
{
    PrintOptions options;
    options.title = windowTitle();
    if (m_definition && m_definition->window != ReportWindowKind::Table) {
        // The chart windows print their table under the title alone.
        options.titlePointSize = 12;
        return options;
    }
    options.titlePointSize = 14;
    const QString format = QStringLiteral("yyyy-MM-dd");
    switch (m_filters->dates()) {
    case ReportDates::Period:
        options.headerLines << QStringLiteral("日期: ") + dateFrom().toString(format) + QStringLiteral(" 至 ")
                                   + dateTo().toString(format);
        break;
    case ReportDates::ToOnly:
        options.headerLines << QStringLiteral("截止日期: ") + dateTo().toString(format);
        break;
    case ReportDates::Unused:
    case ReportDates::None:
        break;
    }
    options.footerLines << QStringLiteral("制单: ") + m_session.rights().userName + QStringLiteral("\t\t打印日期：")
                               + QDate::currentDate().toString(format);
    return options;
}

bool ReportFrame::printToPdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (m_grid->printTo(printer, printOptions()) <= 0) {
        m_lastError = QStringLiteral("打印失败：") + path;
        return false;
    }
    return true;
}

void ReportFrame::printWithPreview()
{
    if (rowCount() == 0) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("没有数据可以打印"));
        return;
    }
    m_grid->printPreview(printOptions());
}

} // namespace qv::client
