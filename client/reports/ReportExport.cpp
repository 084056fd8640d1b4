// "导出Excel" and "保存表格当前列宽" of the report window.
#include "client/reports/ReportFrame.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/GridFile.h"

#include <QFileDialog>
#include <QMessageBox>

namespace qv::client {

namespace {

// One entry of the save dialog: the filter text shown, the writer format, and the extension forced
// onto the path.
struct ExportType {
    const char16_t *filter;
    GridFileFormat format;
    const char16_t *extension;
};

// Both spreadsheet entries write a workbook (.xlsx); the others their own
// formats, in the order the save dialog has always offered them.
constexpr ExportType kExportTypes[] = {
    {u"Microsoft Excel (*.xlsx)", GridFileFormat::Excel, u".xlsx"},
    {u"Comma separated values (*.csv)", GridFileFormat::Csv, u".csv"},
    {u"HTML file (*.htm)", GridFileFormat::Html, u".htm"},
    {u"Rich Text Format (*.rtf)", GridFileFormat::Rtf, u".rtf"},
    {u"Microsoft Excel Workbook (*.xlsx)", GridFileFormat::Excel, u".xlsx"},
    {u"Text files (*.txt)", GridFileFormat::Text, u".txt"},
};

const QString kNoRows = QStringLiteral("没有数据,不能导出！");
const QString kWriteFailed = QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!");

} // namespace

// The position of each filter in this list is the typeIndex that exportTo expects.
QStringList ReportFrame::exportFileTypes()
{
    QStringList filters;
    for (const ExportType &type : kExportTypes)
        filters << QString::fromUtf16(type.filter);
    return filters;
}

// Answers false with m_lastError set in three cases: the no-rows message when the grid is empty;
// the write-failed message for an index outside the table or a blank path; and the same
// write-failed message when writing fails, whatever the writer reported.
bool ReportFrame::exportTo(const QString &path, int typeIndex)
{
    if (rowCount() == 0) {
        m_lastError = kNoRows;
        return false;
    }
    if (typeIndex < 0 || typeIndex >= int(std::size(kExportTypes)) || path.trimmed().isEmpty()) {
        m_lastError = kWriteFailed;
        return false;
    }
    const ExportType &type = kExportTypes[typeIndex];
    // The path gets the chosen entry's extension, for example ".csv" for the second entry.
    const QString file = withExtension(path, QString::fromUtf16(type.extension));
    QString error;
    if (!writeGridFile(*m_grid, file, type.format, windowTitle(), &error)) {
        m_lastError = kWriteFailed;
        return false;
    }
    m_lastError.clear();
    return true;
}

void ReportFrame::exportWithDialog()
{
    if (rowCount() == 0) {
        QMessageBox::information(this, QStringLiteral("提示"), kNoRows);
        return;
    }
    const QStringList filters = exportFileTypes();
    // The first entry, the workbook, is preselected.
    QString chosen = filters.first();
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出Excel"), windowTitle(),
                                                      filters.join(QStringLiteral(";;")), &chosen);
    if (path.isEmpty())
        return;
    // A chosen filter that is not found in the list gives -1, which becomes index 0 (the
    // workbook).
    if (!exportTo(path, int(qMax(0, filters.indexOf(chosen)))))
        QMessageBox::warning(this, QStringLiteral("提示"), m_lastError);
}

// Writes the grid's current column widths through the grid's own settings object, which the frame
// attached in applyDefinition.
bool ReportFrame::saveLayout()
{
    return m_grid->saveLayout();
}

} // namespace qv::client
