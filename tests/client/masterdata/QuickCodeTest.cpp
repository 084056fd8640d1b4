#include "client/masterdata/QuickCode.h"

#include "common/GbkText.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

struct QuickCodeCase {
    const char *text;
    const char *code;
};

class QuickCodeTest : public ::testing::TestWithParam<QuickCodeCase> {};

TEST_P(QuickCodeTest, GivesInitialsCutToFive)
{
    const QuickCodeCase c = GetParam();
    EXPECT_EQ(getQuickCode(QString::fromUtf8(c.text)).toStdString(), c.code) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Names, QuickCodeTest,
    ::testing::Values(QuickCodeCase{"", ""},
                      QuickCodeCase{"办公用品", "BGYP"},
                      QuickCodeCase{"A4纸张", "A4ZZ"},
                      QuickCodeCase{"ABCDEFG", "ABCDE"},
                      QuickCodeCase{"abc 12", "abc 1"}, // ASCII is copied as it is, blanks too
                      QuickCodeCase{"（", "V"},         // full-width punctuation
                      QuickCodeCase{"圆珠笔0.5mm", "YZB0."},
                      QuickCodeCase{"打印机硒鼓", "DYJXG"}, // 硒 is a second-level character
                      QuickCodeCase{"亍", "C"},            // first cell of the second-level table
                      QuickCodeCase{"齄", "Z"},            // last character of GB 2312
                      QuickCodeCase{"😀笔", "VB"},         // no GBK form: one V, the rest goes on
                      QuickCodeCase{"啊座", "AZ"}));      // the first and last first-level codes

TEST(QuickCodeLetter, RangeEdgesOfTheFirstLevel)
{
    // Each initial starts right after the previous one's last code.
    const struct {
        int code;
        char letter;
    } edges[] = {{0xB0A1, 'A'}, {0xB0C4, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xC5BD, 'O'},
                 {0xC5BE, 'P'}, {0xCDDA, 'W'}, {0xD7F9, 'Z'}, {0xD7FA, 'V'}, {0xA1A1, 'V'}};
    for (const auto &e : edges)
        EXPECT_EQ(quickCodeLetter(uchar(e.code >> 8), uchar(e.code & 0xFF)), QLatin1Char(e.letter)) << std::hex << e.code;
}

TEST(QuickCodeLetter, SecondLevelTableHasALetterForEveryCell)
{
    for (int row = 0; row < 32; ++row) {
        const QByteArray letters(detail::kSecondLevelInitials[row]);
        ASSERT_EQ(letters.size(), 94) << row;
        for (char c : letters)
            EXPECT_TRUE(c >= 'A' && c <= 'Z') << row;
    }
}

} // namespace
} // namespace qv::client
