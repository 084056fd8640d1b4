// The file types a list window's "导出为Excel" offers besides the workbook:
// comma-separated values, a web page, rich text and plain text, each written
// from the grid's visible columns with their titles, the rows as shown, and
// the footer when the grid has one.
#pragma once

#include "client/core/views/GridSnapshot.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qv::client {

class DbGrid;

enum class GridFileFormat : quint8 { Excel, Csv, Html, Rtf, Text };

struct GridFileType {
    GridFileFormat format;
    QString filter;    // the save dialog's entry
    QString extension; // with its dot
};

// The types in the order the save dialog offers them, the workbook first.
const QList<GridFileType> &gridFileTypes();
// The type of a save dialog entry; the workbook for an unknown one.
GridFileType gridFileType(const QString &filter);
// The path with the type's extension unless it already ends with it
// (in any case).
QString withExtension(const QString &path, const QString &extension);

// The rows of a grid as texts: the titles, each row as shown, the footer.
QList<QStringList> gridTexts(const GridSnapshot &grid);
// The content of a text file type (not the workbook).
QByteArray gridFileContent(const GridSnapshot &grid, GridFileFormat format);

// Writes the grid in the type to the path; false with the reason otherwise.
bool writeGridFile(DbGrid &grid, const QString &path, GridFileFormat format, const QString &title, QString *error = nullptr);

} // namespace qv::client
