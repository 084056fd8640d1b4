// The list windows' export types besides the workbook, each read back: the
// titles, every row as the grid shows it (texts with commas, quotes, line
// breaks, markup characters and Chinese) and the footer.
#include "client/core/dataset/DataSet.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/GridFile.h"

#include "tests/client/util/TestFields.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace qv::client {
namespace {

using Table = QList<QStringList>;

// Parses the CSV the writer produces: quoted cells with doubled quotes, comma separators and CRLF
// row ends. A line break inside quotes stays in the cell text.
Table readCsv(QByteArray bytes)
{
    // The file must start with the UTF-8 byte order mark, which is dropped before decoding.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    Table rows;
    QStringList row;
    QString cell;
    bool inQuotes = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            // Inside quotes, a doubled quote is one literal quote, so "A4" arrives written as
            // ""A4"".
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
        } else if (c == u',') {
            row << cell;
            cell.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
            ++i;
        } else {
            cell += c;
        }
    }
    // If the last row lacks its CRLF, that row is never added and the test fails here.
    EXPECT_TRUE(row.isEmpty() && cell.isEmpty()) << "the last row ends with a line break";
    return rows;
}

// Splits the text after the three-byte mark into lines at CRLF and into cells at tabs. The final
// CRLF leaves one trailing piece, which must be empty and is removed.
Table readText(const QByteArray &bytes)
{
    Table rows;
    QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());
    for (const QString &line : std::as_const(lines))
        rows << line.split(u'\t');
    return rows;
}

Table readHtml(const QByteArray &bytes)
{
    Table rows;
    // QXmlStreamReader needs well-formed markup, so the HTML file must close every element and
    // escape <, > and &. Any parse error fails the test at the end.
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Each tr starts a new row, and the td or th cells that follow are appended to the latest
        // row.
        if (xml.name() == u"tr") {
            rows << QStringList();
        } else if (xml.name() == u"td" || xml.name() == u"th") {
            QString text;
            // Collects all text up to the closing td or th, including text of nested elements, and
            // turns each br into a line break. The error check stops the loop if the input ends
            // early.
            while (!(xml.readNext() == QXmlStreamReader::EndElement && (xml.name() == u"td" || xml.name() == u"th"))) {
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == u"br")
                    text += u'\n';
                if (xml.hasError())
                    break;
            }
            rows.last() << text;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return rows;
}

// The cells of an RTF table: the text of every \intbl paragraph up to \cell,
// escapes decoded, one list per \row.
Table readRtf(const QByteArray &bytes)
{
    for (const char b : bytes)
        EXPECT_LT(static_cast<unsigned char>(b), 0x80) << "RTF stays 7-bit";
    // Latin-1 maps each byte to one character, so indexes equal byte offsets.
    const QString text = QString::fromLatin1(bytes);
    Table rows;
    QStringList row;
    QString cell;
    bool inCell = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
            // Escaped backslashes and braces are literal characters. They are added even outside a
            // cell, but \intbl clears the cell before its text begins.
            if (next == u'\\' || next == u'{' || next == u'}') {
                cell += next;
                ++i;
                continue;
            }
            // Matches a control word: lower-case letters, an optional signed number, and one
            // optional space, which is consumed as the word's delimiter.
            static const QRegularExpression word(QStringLiteral("\\\\([a-z]+)(-?\\d+)? ?"));
            const QRegularExpressionMatch m = word.match(text, i, QRegularExpression::NormalMatch,
                                                         QRegularExpression::AnchorAtOffsetMatchOption);
            // If no control word starts here, only the backslash is skipped and the characters
            // after it are read as ordinary text.
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1);
            // Moves to the last character of the match; the loop's ++i then steps past it.
            i += m.capturedLength() - 1;
            if (name == u"intbl") {
                inCell = true;
                cell.clear();
            } else if (name == u"cell") {
                row << cell;
                inCell = false;
            } else if (name == u"row") {
                rows << row;
                row.clear();
            } else if (name == u"line" && inCell) {
                cell += u'\n';
            } else if (name == u"u" && inCell) {
                cell += QChar(ushort(m.captured(2).toShort()));
                ++i; // the "?" stand-in
            }
        } else if (inCell && c != u'\n' && c != u'{' && c != u'}') {
            cell += c;
        }
    }
    return rows;
}

class GridFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        using test::fieldDef;
        // Three columns: two texts and a number whose shown text depends on the display format set
        // below.
        ASSERT_TRUE(data.createDataSet({fieldDef("BH", FieldType::Text, 10), fieldDef("MC", FieldType::Text, 60),
                                        fieldDef("JE", FieldType::Double)}));
        // With "#,0.00", the amount 1234.5 shows as 1,234.50.
        data.fieldByName(u"JE")->setDisplayFormat(QStringLiteral("#,0.00"));
        // The names carry hard cases: a comma and quotes for CSV, markup characters and a line
        // break for HTML and text, a backslash and braces for RTF, and Chinese throughout for the
        // encodings.
        const struct {
            const char *code;
            const char *name;
            double amount;
        } rows[] = {
            {"0001", "复印纸, \"A4\"", 1234.5},
            {"0002", "笔<红>&蓝\n第二行", 2},
            {"0003", "文件夹\\{夹}", 0.25},
        };
        for (const auto &r : rows) {
            ASSERT_TRUE(data.append());
            data.fieldByName(u"BH")->setValue(QString::fromUtf8(r.code));
            data.fieldByName(u"MC")->setValue(QString::fromUtf8(r.name));
            data.fieldByName(u"JE")->setValue(r.amount);
            ASSERT_TRUE(data.post());
        }
        grid.setDataSet(&data);
        grid.setColumns({QStringLiteral("BH"), QStringLiteral("MC"), QStringLiteral("JE")});
        grid.setColumnTitle(QStringLiteral("BH"), QStringLiteral("编号"));
        grid.setColumnTitle(QStringLiteral("MC"), QStringLiteral("名称"));
        grid.setColumnTitle(QStringLiteral("JE"), QStringLiteral("金额"));
        grid.setFooterText(QStringLiteral("BH"), QStringLiteral("合计"));
        // The footer sums the amounts: 1234.5 + 2 + 0.25 = 1236.75, shown as 1,236.75 in the same
        // format.
        grid.setFooter(QStringLiteral("JE"), FooterKind::Sum);
    }

    QByteArray written(GridFileFormat format)
    {
        // Each call writes to and reads back the same path inside the temporary folder, which is
        // removed with the fixture.
        const QString path = folder.filePath(QStringLiteral("list"));
        QString error;
        EXPECT_TRUE(writeGridFile(grid, path, format, QStringLiteral("货品资料"), &error)) << error.toStdString();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    DataSet data;
    DbGrid grid;
    QTemporaryDir folder;
};

TEST_F(GridFileTest, TheShownTextsAreWhatIsWritten)
{
    const Table texts = gridTexts(grid.snapshot(QString()));
    ASSERT_EQ(texts.size(), 5); // titles, three rows, footer
    EXPECT_EQ(texts[0], (QStringList{QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")}));
    EXPECT_EQ(texts[1][1], QStringLiteral("复印纸, \"A4\""));
    EXPECT_EQ(texts[1][2], QStringLiteral("1,234.50"));
    EXPECT_EQ(texts[4][0], QStringLiteral("合计"));
    EXPECT_EQ(texts[4][2], QStringLiteral("1,236.75"));
}

TEST_F(GridFileTest, EachTypeReadsBackAsTheGrid)
{
    const Table expected = gridTexts(grid.snapshot(QString()));
    Table flat = expected; // plain text has one line per row
    for (QStringList &row : flat) {
        for (QString &cell : row)
            cell.replace(u'\n', u' ');
    }
    const struct {
        GridFileFormat format;
        Table (*read)(const QByteArray &);
        // Holds a reference; expected and flat live until the end of the test, past the loop that
        // reads it.
        const Table &want;
        const char *what;
    } cases[] = {
        {GridFileFormat::Csv, [](const QByteArray &b) { return readCsv(b); }, expected, "csv"},
        {GridFileFormat::Html, readHtml, expected, "html"},
        {GridFileFormat::Rtf, readRtf, expected, "rtf"},
        {GridFileFormat::Text, readText, flat, "text"},
    };
    for (const auto &c : cases) {
        // Each type is written and read back at once, before the next format is written to the
        // same path.
        const Table got = c.read(written(c.format));
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST_F(GridFileTest, TheWorkbookTypeWritesAWorkbook)
{
    // Workbook files are ZIP archives, which begin with the bytes PK.
    EXPECT_TRUE(written(GridFileFormat::Excel).startsWith("PK"));
}

TEST_F(GridFileTest, AnUnwritablePathIsReported)
{
    QString error;
    // The folder does not exist, so no file can be created and the call must fail with a message.
    EXPECT_FALSE(writeGridFile(grid, QStringLiteral("/nonexistent-folder/x.csv"), GridFileFormat::Csv, QString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(GridFileType, TheExtensionIsAddedUnlessTheNameEndsWithIt)
{
    const struct {
        const char *path;
        const char *extension;
        const char *result;
    } cases[] = {
        {"/tmp/货品资料", ".csv", "/tmp/货品资料.csv"},
        {"/tmp/a.CSV", ".csv", "/tmp/a.CSV"},
        {"/tmp/a.htm", ".htm", "/tmp/a.htm"},
        {"/tmp/a.txt", ".rtf", "/tmp/a.txt.rtf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withExtension(QString::fromUtf8(c.path), QString::fromLatin1(c.extension)), QString::fromUtf8(c.result));
    // The file-type text of a save dialog picks the format, and any text it does not recognise
    // falls back to the workbook.
    EXPECT_EQ(gridFileType(QStringLiteral("HTML(*.htm)")).format, GridFileFormat::Html);
    EXPECT_EQ(gridFileType(QStringLiteral("unknown")).format, GridFileFormat::Excel);
}

} // namespace
} // namespace qv::client
