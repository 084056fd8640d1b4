// The column layouts of the document grids, kept in the table TableColumns:
// one row per grid column of a document kind, keyed by the document's object
// name ("mnuCgsh"), with the title, width, whether it shows on screen and in
// print, and its position (XH, 1-based).
//
// A document editor applies the stored layout when it opens
// (applyColumnLayout) and lets the clerk change it in the layout dialog "格式"
// (editColumnLayout); a changed layout takes effect the next time the
// document is opened.
#pragma once

#include "client/core/data/DataResult.h"
#include "client/core/views/GridSettings.h"

#include <QList>
#include <QString>

class QWidget;

namespace qv::client {

class ClientSession;
class DbGrid;
class TData;

// One stored row of TableColumns.
struct StoredColumn {
    QString field;
    QString caption;
    int width = 0;
    bool show = true;
    bool printShow = true;
    int position = 0; // XH
};

// The stored layout of a document kind in XH order; empty when none is stored.
DataResult<QList<StoredColumn>> loadColumnLayout(TData &data, const QString &objectName);

// The grid layout of stored rows: ordered by position (rows sharing a
// position keep their stored order), with caption, width and visibility.
QList<ColumnLayout> gridLayoutOf(const QList<StoredColumn> &stored);

// The fields whose PrintIsShow is false: left out of print and spreadsheet output.
QStringList printHiddenFields(const QList<StoredColumn> &stored);

// Applies the stored layout of `objectName` to the grid: titles, widths,
// visibility and the position XH - 1. Without a stored layout, or when it
// cannot be read, the grid keeps the layout it has.
void applyColumnLayout(TData &data, const QString &objectName, DbGrid &grid);

// The layout dialog "格式" on `objectName` and the grid; modal. True when a
// layout was saved or restored to the default (the document shows it when it
// is opened again).
bool editColumnLayout(ClientSession &session, const QString &objectName, DbGrid &grid, QWidget *parent);

// The first position outside 1 … rowCount, as the message the dialog shows
// ("序号不能小于1", "序号不能大于3"); empty when every position fits.
QString columnPositionError(const QList<int> &positions);

} // namespace qv::client
