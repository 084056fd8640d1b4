/*
 * Owns a libxlsxwriter workbook and hands out one cached cell format per pattern and boldness.
 */
#include "client/core/views/XlsxWorkbook.h"

#include <QFile>

#include <utility>

namespace qv::client {

XlsxWorkbook::XlsxWorkbook(const QString &path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book)
        workbook_close(m_book);
}

lxw_error XlsxWorkbook::close()
{
    // Taking the handle out first means the destructor does not close it again; a second close()
    // returns LXW_ERROR_CREATING_XLSX_FILE.
    lxw_workbook *book = std::exchange(m_book, nullptr);
    return book ? workbook_close(book) : LXW_ERROR_CREATING_XLSX_FILE;
}

lxw_format *XlsxWorkbook::numberFormat(const QString &pattern, bool bold)
{
    if (pattern.isEmpty() && !bold)
        return nullptr;
    // Keys are the pattern plus "|b" when bold, e.g. "#,0.00|b", so "#,0.00" and its bold form are
    // two formats.
    const QString key = pattern + (bold ? QStringLiteral("|b") : QString());
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format *f = workbook_add_format(m_book);
    if (!pattern.isEmpty())
        format_set_num_format(f, pattern.toUtf8().constData());
    if (bold)
        format_set_bold(f);
    m_formats.insert(key, f);
    return f;
}

} // namespace qv::client
