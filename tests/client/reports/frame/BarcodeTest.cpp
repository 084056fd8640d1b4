// Code 128 symbols of item codes, and sheets of item labels printed to PDF.
#include "client/reports/Barcode.h"
#include "client/reports/BarcodeLabels.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::client {
namespace {

// Reads the modules back into symbol values by the widths of each symbol.
QList<int> decode(const QList<bool> &modules)
{
    // decode walks the modules symbol by symbol. Runs alternate between bar (true) and space,
    // starting with a bar. It reads 6 run widths, or 7 when exactly 13 modules remain (the longer
    // final symbol). The widths become a digit string, which is compared with all 107 patterns; no
    // match gives -1.
    QList<int> values;
    qsizetype at = 0;
    while (at < modules.size()) {
        QString widths;
        qsizetype k = at;
        const int elements = modules.size() - at == 13 ? 7 : 6;
        for (int e = 0; e < elements && k < modules.size(); ++e) {
            int run = 0;
            // Even elements count bar modules and odd elements count space modules; the run ends
            // at the first module of the other kind.
            while (k < modules.size() && modules[k] == (e % 2 == 0)) {
                ++run;
                ++k;
            }
            widths += QString::number(run);
        }
        int value = -1;
        for (int v = 0; v < 107; ++v) {
            if (widths == QLatin1String(code128Pattern(v)))
                value = v;
        }
        values << value;
        // The next symbol starts where the last run ended, so one mis-read width shifts every
        // later symbol.
        at = k;
    }
    return values;
}

TEST(Code128, EverySymbolIsElevenModulesAndUnique)
{
    QStringList seen;
    for (int v = 0; v < 107; ++v) {
        const QString pattern = QLatin1String(code128Pattern(v));
        int modules = 0;
        for (const QChar c : pattern)
            modules += c.digitValue();
        // Value 106 is the only 13-module pattern; all the others add up to 11.
        EXPECT_EQ(modules, v == 106 ? 13 : 11) << v;
        // Uniqueness is checked on the first six widths, because that is all decode compares for
        // an 11-module symbol.
        EXPECT_FALSE(seen.contains(pattern.left(6))) << v;
        seen << pattern.left(6);
    }
    // Out of range, the pattern lookup returns nullptr rather than a pattern.
    EXPECT_EQ(code128Pattern(107), nullptr);
}

TEST(Code128, TextAndDigitRunsUseTheirCodeSetsWithTheCheckSymbol)
{
    struct Case {
        const char *text;
        QList<int> values;
    };
    // The check symbol is the start value plus each value times its position, mod 103. For "A":
    // 104 + 33 = 137, and 137 mod 103 = 34. For "0001": 105 + 0 + 1·2 = 107, giving 4.
    const Case cases[] = {
        {"A", {104, 33, (104 + 33) % 103, 106}},
        {"0001", {105, 0, 1, (105 + 0 + 1 * 2) % 103, 106}},
        // One digit in code set B, then the even run of four in code set C.
        {"AB12345", {104, 33, 34, 17, 99, 23, 45, (104 + 33 + 34 * 2 + 17 * 3 + 99 * 4 + 23 * 5 + 45 * 6) % 103, 106}},
        // Back to code set B after the digits.
        {"1234x", {105, 12, 34, 100, 88, (105 + 12 + 34 * 2 + 100 * 3 + 88 * 4) % 103, 106}},
        {"H-7", {104, 40, 13, 23, (104 + 40 + 13 * 2 + 23 * 3) % 103, 106}},
    };
    for (const Case &c : cases) {
        const Code128 code = encodeCode128(QString::fromLatin1(c.text));
        ASSERT_TRUE(code.ok()) << c.text;
        EXPECT_EQ(code.values, c.values) << c.text;
        EXPECT_EQ(decode(code.modules), c.values) << c.text;
        // A valid symbol sequence starts and ends with a bar module.
        EXPECT_TRUE(code.modules.first() && code.modules.last()) << c.text;
    }
    // A character outside what the code sets can encode makes the whole result not ok, with no
    // modules at all.
    const Code128 chinese = encodeCode128(QStringLiteral("笔01"));
    EXPECT_FALSE(chinese.ok());
    EXPECT_TRUE(chinese.modules.isEmpty());
}

TEST(BarcodeLabels, SheetsArePrintedPageByPageAndTheLayoutIsRemembered)
{
    QTemporaryDir dir;
    LabelSheet sheet;
    sheet.rows = 4;
    sheet.columns = 3;
    ASSERT_TRUE(sheet.save(dir.path()));
    const LabelSheet again = LabelSheet::load(dir.path());
    EXPECT_EQ(again.rows, 4);
    EXPECT_EQ(again.columns, 3);

    QList<BarcodeLabel> labels;
    // With 25 labels and 4 × 3 = 12 a page, the count rounds up to 3 pages. Only the first label
    // carries a price.
    for (int i = 1; i <= 25; ++i)
        labels << BarcodeLabel{QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("签字笔%1").arg(i),
                               QStringLiteral("0.5mm"), i == 1 ? QVariant(12.5) : QVariant()};
    const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
    int pages = 0;
    ASSERT_TRUE(saveLabelsPdf(pdf, labels, again, &pages));
    EXPECT_EQ(pages, 3); // 12 labels a page
    QProcess text;
    // pdftotext must be on PATH; "-" sends the extracted text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *expected : {"T0001", "T0025", "签字笔1", "0.5mm", "￥12.50元"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(expected))) << expected;
    // pdftotext ends each page with a form feed, so three of them mean three pages.
    EXPECT_EQ(printed.count(QStringLiteral("\f")), 3);
    // An empty label list fails, even without a page counter.
    EXPECT_FALSE(saveLabelsPdf(dir.filePath(QStringLiteral("none.pdf")), {}, again));
#ifdef QV_SCREENSHOT_DIR
    // The first sheet as a picture for people to look at.
    QDir().mkpath(QStringLiteral(QV_SCREENSHOT_DIR));
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                   QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                   QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                                                   QStringLiteral(QV_SCREENSHOT_DIR "/barcode-labels")});
#endif
}

} // namespace
} // namespace qv::client
