// An .xlsx workbook being written: owns the libxlsxwriter handle and one cell
// format per distinct number format (bold or not). Closing writes the file;
// a workbook never closed is written, and its errors lost, when it goes.
#pragma once

#include <QHash>
#include <QString>

#include <xlsxwriter.h>

namespace qv::client {

class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString &path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook &) = delete;
    XlsxWorkbook &operator=(const XlsxWorkbook &) = delete;

    lxw_workbook *get() const { return m_book; }
    lxw_error close();

    // nullptr (the default style) for an empty pattern that is not bold.
    lxw_format *numberFormat(const QString &pattern, bool bold = false);

private:
    lxw_workbook *m_book;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace qv::client
