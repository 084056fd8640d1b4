/*
 * Tests the spreadsheet export: column naming, writing a text table to an xlsx file, reading the
 * texts a QTableView shows, and writing a grid with typed cells. Results are checked by reading
 * the written workbook back. zipEntry runs the helper program named by the QV_ZIP_ENTRY macro to
 * pull one entry out of the archive. styleFormats maps each cell style index to its number format.
 * readSheet combines the shared strings, the styles and the first worksheet into a Sheet of
 * values, types and formats keyed by cell reference.
 */
#include "client/core/util/Spreadsheet.h"

#include "client/core/views/DataSetModel.h"

#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "tests/client/util/TestFields.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

// Read through a helper program: see ZipEntry.cpp.
QByteArray zipEntry(const QString &path, const QString &entry)
{
    // The helper writes the entry's bytes to standard output. A 30-second timeout or a non-zero
    // exit code gives an empty array, which the XML readers then see as no content.
    QProcess unzip;
    unzip.start(QStringLiteral(QV_ZIP_ENTRY), {path, entry});
    if (!unzip.waitForFinished(30000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// The cells of the first sheet: reference ("AA3") -> text, and how each cell
// is stored: its type ("s" a shared text, empty a number) and the number
// format of its style.
struct Sheet {
    // The worksheet's dimension ref, e.g. A1:AA3 for three rows of 27 columns.
    QString dimension;
    QMap<QString, QString> cells;
    QMap<QString, QString> types;
    QMap<QString, QString> formats;
};

// The number format of every cell style, by the style's index.
QStringList styleFormats(const QString &path)
{
    // The formats the format defines itself that the writer uses.
    const QMap<int, QString> builtIn{{0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}};
    // Custom formats are collected as numFmt elements appear and looked up when each xf is
    // reached, which works because numFmts comes before cellXfs in styles.xml. An id with neither
    // a custom nor a built-in entry falls back to its number as text.
    QMap<int, QString> custom;
    QStringList formats;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/styles.xml")));
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Only xf elements inside cellXfs are counted. cellStyleXfs also holds xf elements, and
        // counting those would shift every style index that cells refer to.
        if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs")
            inCellStyles = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"numFmt") {
            custom.insert(xml.attributes().value(QStringLiteral("numFmtId")).toInt(),
                          xml.attributes().value(QStringLiteral("formatCode")).toString());
        } else if (xml.name() == u"cellXfs") {
            inCellStyles = true;
        } else if (inCellStyles && xml.name() == u"xf") {
            const int id = xml.attributes().value(QStringLiteral("numFmtId")).toInt();
            formats << custom.value(id, builtIn.value(id, QString::number(id)));
        }
    }
    return formats;
}

Sheet readSheet(const QString &path)
{
    QStringList shared;
    QXmlStreamReader strings(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        // Each t element is appended in order, so for plain strings the list index equals the
        // shared-string index used by cells of type s.
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == u"t")
            shared << strings.readElementText();
    }
    const QStringList formats = styleFormats(path);
    Sheet sheet;
    QXmlStreamReader xml(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    QString type;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"dimension") {
            sheet.dimension = xml.attributes().value(QStringLiteral("ref")).toString();
        } else if (xml.name() == u"c") {
            // ref and type carry over from the c start element until its v child is read. A cell
            // without a v child gets a type and a format but no entry in cells.
            ref = xml.attributes().value(QStringLiteral("r")).toString();
            type = xml.attributes().value(QStringLiteral("t")).toString();
            sheet.types.insert(ref, type);
            // A missing s attribute reads as style 0, and an index beyond the list reads as
            // General.
            sheet.formats.insert(ref, formats.value(xml.attributes().value(QStringLiteral("s")).toInt(),
                                                    QStringLiteral("General")));
        } else if (xml.name() == u"v") {
            const QString v = xml.readElementText();
            sheet.cells.insert(ref, type == u"s" ? shared.value(v.toInt()) : v);
        }
    }
    return sheet;
}

TEST(Spreadsheet, ColumnNames)
{
    // Column letters count in base 26 with no zero digit: 27 is AA, 702 is ZZ (26×26+26), 703 is
    // AAA, and 0 has no name.
    const QList<std::pair<int, const char *>> cases{{1, "A"},    {26, "Z"},   {27, "AA"},  {52, "AZ"},
                                                    {53, "BA"},  {78, "BZ"},  {702, "ZZ"}, {703, "AAA"},
                                                    {0, ""}};
    for (const auto &[column, name] : cases)
        EXPECT_EQ(spreadsheetColumnName(column), QString::fromLatin1(name)) << column;
}

class WideTableTest : public ::testing::TestWithParam<std::pair<int, const char *>> {};

// The written range ends in the right column of the last row, read back from
// the workbook itself.
TEST_P(WideTableTest, LastCellLandsInTheExpectedColumn)
{
    const auto [columns, lastColumn] = GetParam();
    TextTable table;
    for (int row = 0; row < 3; ++row) {
        QStringList texts;
        for (int column = 0; column < columns; ++column)
            texts << (row == 0 ? QStringLiteral("标题%1").arg(column + 1) : QStringLiteral("r%1c%2").arg(row).arg(column + 1));
        table << texts;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("wide.xlsx"));
    const SpreadsheetResult result = writeSpreadsheet(table, path);
    ASSERT_TRUE(result.ok) << result.error.toStdString();

    const Sheet sheet = readSheet(path);
    const QString last = QString::fromLatin1(lastColumn);
    // With 27 columns the last cell is AA3, so the dimension must read A1:AA3. cells.size() equals
    // 3×columns only if every cell was written with a value.
    EXPECT_EQ(sheet.dimension, QStringLiteral("A1:") + last + QStringLiteral("3"));
    EXPECT_EQ(sheet.cells.value(last + QStringLiteral("1")), QStringLiteral("标题%1").arg(columns));
    EXPECT_EQ(sheet.cells.value(last + QStringLiteral("3")), QStringLiteral("r2c%1").arg(columns));
    EXPECT_EQ(sheet.cells.size(), 3 * columns);
}

INSTANTIATE_TEST_SUITE_P(Columns, WideTableTest,
                         ::testing::Values(std::make_pair(27, "AA"), std::make_pair(52, "AZ"),
                                           std::make_pair(26, "Z")));

TEST(Spreadsheet, UnwritablePathIsReported)
{
    // A path inside a folder that does not exist must come back as ok false with a non-empty
    // error.
    const SpreadsheetResult result =
        writeSpreadsheet({{QStringLiteral("a")}}, QStringLiteral("/nonexistent-folder/x.xlsx"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(Spreadsheet, GridTextsReadEveryRowAsShown)
{
    DataSet ds;
    ASSERT_TRUE(ds.createDataSet({test::fieldDef("BH", FieldType::Text, 10),
                                  test::fieldDef("MC", FieldType::Text, 20),
                                  test::fieldDef("JE", FieldType::Double),
                                  test::fieldDef("BZ", FieldType::Text, 20)}));
    ds.fieldByName(QStringLiteral("MC"))->setDisplayLabel(QStringLiteral("名称"));
    ds.fieldByName(QStringLiteral("JE"))->setDisplayFormat(QStringLiteral("#,0.00"));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(ds.append());
        ds.fieldByName(QStringLiteral("BH"))->setValue(QStringLiteral("000%1").arg(i));
        ds.fieldByName(QStringLiteral("MC"))->setValue(QStringLiteral("line\r\n%1").arg(i));
        ds.fieldByName(QStringLiteral("JE"))->setValue(1000.5 * i);
        ds.fieldByName(QStringLiteral("BZ"))->setValue(QStringLiteral("hidden"));
        ASSERT_TRUE(ds.post());
    }
    // The current record is set to 1 first, so the test can check afterwards that gridTexts left
    // it there after walking every row.
    ASSERT_TRUE(ds.moveTo(1));

    DataSetModel model;
    model.setDataSet(&ds);
    QTableView grid;
    grid.setModel(&model);
    grid.setColumnHidden(model.columnOf(u"BZ"), true);

    // The expected table is one header row plus three data rows. Headers use the display label
    // where one is set (MC) and the field name otherwise, the hidden BZ column is left out, \r\n
    // becomes \n, and JE appears in its #,0.00 display format.
    const TextTable table = gridTexts(&grid);
    ASSERT_EQ(table.size(), 4);
    EXPECT_EQ(table.at(0), (QStringList{"BH", "名称", "JE"}));
    EXPECT_EQ(table.at(1), (QStringList{"0001", "line\n1", "1,000.50"}));
    EXPECT_EQ(table.at(3), (QStringList{"0003", "line\n3", "3,001.50"}));
    EXPECT_EQ(ds.recNo(), 1);
}

// Numbers and dates reach the sheet as numbers and dates in the grid's
// formats; texts, and values the grid shows as something else, as texts.
TEST(Spreadsheet, NumbersAndDatesAreWrittenAsSuch)
{
    DataSet ds;
    ASSERT_TRUE(ds.createDataSet({test::fieldDef("BH", FieldType::Text, 10),
                                  test::fieldDef("SL", FieldType::Double),
                                  test::fieldDef("ID", FieldType::Integer),
                                  test::fieldDef("RQ", FieldType::Date),
                                  test::fieldDef("SJ", FieldType::DateTime),
                                  test::fieldDef("uFlag", FieldType::Integer),
                                  test::fieldDef("JE", FieldType::Double)}));
    ds.fieldByName(QStringLiteral("SL"))->setDisplayFormat(QStringLiteral("#,0.00"));
    // uFlag shows a word instead of its integer, so its cell must be written as shared text rather
    // than the number 1.
    ds.fieldByName(QStringLiteral("uFlag"))->setGetTextHook([](const Field &field, QString &text, bool) {
        text = field.asInteger() > 0 ? QStringLiteral("审核") : QStringLiteral("草稿");
    });
    ds.fieldByName(QStringLiteral("JE"))->setZeroToEmpty(true);
    ASSERT_TRUE(ds.append());
    ds.fieldByName(QStringLiteral("BH"))->setValue(QStringLiteral("0001"));
    ds.fieldByName(QStringLiteral("SL"))->setValue(1234.5);
    ds.fieldByName(QStringLiteral("ID"))->setValue(2024010001);
    ds.fieldByName(QStringLiteral("RQ"))->setValue(QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    ds.fieldByName(QStringLiteral("SJ"))->setValue(QDateTime(QDate(2024, 1, 15), QTime(12, 0)));
    ds.fieldByName(QStringLiteral("uFlag"))->setValue(1);
    ds.fieldByName(QStringLiteral("JE"))->setValue(0.0);
    ASSERT_TRUE(ds.post());

    DataSetModel model;
    model.setDataSet(&ds);
    QTableView grid;
    grid.setModel(&model);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("typed.xlsx"));
    ASSERT_TRUE(gridToSpreadsheet(&grid, path));

    const Sheet sheet = readSheet(path);
    struct Expected {
        const char *cell;
        const char *type;
        const char *value;
        const char *format;
    };
    // Dates are written as serial day numbers: 2024-01-15 is 45306, and noon adds 0.5. SL's #,0.00
    // is written as #,##0.00. The text 0001 stays shared text, so its leading zeros survive, and
    // the integer ID stays a General number.
    const QList<Expected> cells{
        {"A2", "s", "0001", "General"},
        {"B2", "", "1234.5", "#,##0.00"},
        {"C2", "", "2024010001", "General"},
        {"D2", "", "45306", "yyyy-mm-dd"},
        {"E2", "", "45306.5", "yyyy-mm-dd hh:mm:ss"},
        {"F2", "s", "审核", "General"},
    };
    for (const Expected &e : cells) {
        const QString ref = QString::fromLatin1(e.cell);
        EXPECT_EQ(sheet.types.value(ref), QString::fromLatin1(e.type)) << e.cell;
        EXPECT_EQ(sheet.cells.value(ref), QString::fromUtf8(e.value)) << e.cell;
        EXPECT_EQ(sheet.formats.value(ref), QString::fromLatin1(e.format)) << e.cell;
    }
    EXPECT_EQ(sheet.cells.value(QStringLiteral("G2")), QString()) << "a zero shown empty stays empty";
    EXPECT_EQ(sheet.types.value(QStringLiteral("G2")), QString());
}

} // namespace
} // namespace qv::client
