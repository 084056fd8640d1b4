/*
 * Checks the number-text helpers: zero-padding whole numbers and digit runs inside text, rounding
 * numbers and number text, reading typed numbers with thousands separators, format strings, digit
 * words, money formats on a DataSet, and NumberOnlyValidator. Each test calls a helper directly
 * with hand-picked inputs. Only the money test builds a DataSet, and it looks fields up by name
 * after moneyFormats has run.
 */
#include "client/core/util/NumberOnlyValidator.h"
#include "client/core/util/NumberText.h"

#include "client/core/dataset/DataSet.h"

#include "tests/client/util/TestFields.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

TEST(NumberText, PadNumberFillsButNeverCuts)
{
    // padNumber widens a number to the width but keeps every digit of a longer number. The minus
    // sign counts toward the width, so -5 at width 4 is -005.
    EXPECT_EQ(padNumber(4, 12), QStringLiteral("0012"));
    EXPECT_EQ(padNumber(4, 0), QStringLiteral("0000"));
    EXPECT_EQ(padNumber(4, 12345), QStringLiteral("12345"));
    EXPECT_EQ(padNumber(0, 7), QStringLiteral("7"));
    EXPECT_EQ(padNumber(4, -5), QStringLiteral("-005"));
}

struct RunCase {
    const char *text;
    int width;
    const char *expected;
};

class PadDigitRunsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(PadDigitRunsTest, PadsOrCutsEveryRunOfDigits)
{
    const RunCase &c = GetParam();
    // Unlike padNumber, padDigitRuns keeps only the last width digits of a longer run (AB12345 at
    // 4 becomes AB2345) and pads shorter runs. Each run is handled separately, as 7AB12C at 3
    // shows, and width 0 removes the digits entirely.
    EXPECT_EQ(padDigitRuns(QString::fromUtf8(c.text), c.width), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PadDigitRunsTest,
    ::testing::Values(RunCase{"AB7", 4, "AB0007"}, RunCase{"AB12345", 4, "AB2345"}, RunCase{"AB1234", 4, "AB1234"},
                      RunCase{"7AB12C", 3, "007AB012C"}, RunCase{"仓库9号", 2, "仓库09号"},
                      RunCase{"no digits", 4, "no digits"}, RunCase{"", 4, ""}, RunCase{"123", 0, ""}));

TEST(NumberText, RoundToReadsTheShownValueBack)
{
    // Halves round away from zero, judged on the value as written: 2.675 gives 2.68 although the
    // double 2.675 lies slightly below it, and -2.5 gives -3. Text loses its separators first, and
    // an empty variant or empty string rounds to 0.
    EXPECT_DOUBLE_EQ(roundTo(2.675, 2), 2.68);
    EXPECT_DOUBLE_EQ(roundTo(-2.5, 0), -3);
    EXPECT_DOUBLE_EQ(roundTo(1234.5678, 3), 1234.568);
    EXPECT_DOUBLE_EQ(roundTo(QStringLiteral("1,234.5"), 0), 1235);
    EXPECT_DOUBLE_EQ(roundTo(QVariant(), 2), 0);
    EXPECT_DOUBLE_EQ(roundTo(QString(), 2), 0);
}

TEST(NumberText, TypedNumbersLoseTheirThousandsSeparators)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(readNumber(QStringLiteral("1,234,567.5"), &ok), 1234567.5);
    EXPECT_TRUE(ok);
    // Empty text reads as 0 with ok set, so a blank input is not an error, while 12a clears ok.
    // isZeroText counts a lone comma and 0.00 as zero, but not 0.01 or abc.
    EXPECT_DOUBLE_EQ(readNumber(QString(), &ok), 0);
    EXPECT_TRUE(ok);
    readNumber(QStringLiteral("12a"), &ok);
    EXPECT_FALSE(ok);

    EXPECT_TRUE(isZeroText(QString()));
    EXPECT_TRUE(isZeroText(QStringLiteral(",")));
    EXPECT_TRUE(isZeroText(QStringLiteral("0.00")));
    EXPECT_FALSE(isZeroText(QStringLiteral("0.01")));
    EXPECT_FALSE(isZeroText(QStringLiteral("abc")));
}

TEST(NumberText, FormatsAndDigits)
{
    EXPECT_EQ(formatDecimals(0), QStringLiteral("0"));
    EXPECT_EQ(formatDecimals(3), QStringLiteral("0.000"));
    const QStringList chinese{"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(chineseDigit(QString::number(i)), chinese.at(i - 1));
    // Only the single characters 1 to 9 have a digit word. Zero, several digits, empty text and
    // letters all fall back to the text 0.
    for (const char *other : {"0", "10", "", "a"})
        EXPECT_EQ(chineseDigit(QString::fromLatin1(other)), QStringLiteral("0")) << other;
}

TEST(NumberText, MoneyFormatsTouchOnlyPricesAndAmounts)
{
    DataSet ds;
    ASSERT_TRUE(ds.createDataSet({test::fieldDef("DJ", FieldType::Double),
                                  test::fieldDef("SalePrice", FieldType::Double),
                                  test::fieldDef("JE", FieldType::Double),
                                  test::fieldDef("SL", FieldType::Double),
                                  test::fieldDef("DJBH", FieldType::Text, 20),
                                  test::fieldDef("JEID", FieldType::Integer)}));
    moneyFormats(ds);
    // DJ, SalePrice and JE get the currency display format and a two-decimal edit format. SL, the
    // text field DJBH and the integer JEID, whose name merely begins with JE, keep empty formats.
    for (const char *name : {"DJ", "SalePrice", "JE"}) {
        const Field *field = ds.fieldByName(QString::fromLatin1(name));
        EXPECT_EQ(field->displayFormat(), QStringLiteral("￥,0.00")) << name;
        EXPECT_EQ(field->editFormat(), QStringLiteral("0.00")) << name;
    }
    for (const char *name : {"SL", "DJBH", "JEID"})
        EXPECT_TRUE(ds.fieldByName(QString::fromLatin1(name))->displayFormat().isEmpty()) << name;

    ASSERT_TRUE(ds.append());
    ds.fieldByName(QStringLiteral("JE"))->setValue(1234.5);
    // 1234.5 shown through ￥,0.00 gives ￥1,234.50: the comma turns on grouping and 0.00 fixes two
    // decimals.
    EXPECT_EQ(ds.fieldByName(QStringLiteral("JE"))->displayText(), QStringLiteral("￥1,234.50"));
}

TEST(NumberOnlyValidator, TakesDigitsMinusAndPointOnly)
{
    NumberOnlyValidator validator;
    int pos = 0;
    // The validator checks characters, not number shape. Empty text and even ..-- are Acceptable,
    // while a comma, a letter, a space or a plus sign makes the text Invalid.
    for (const char *good : {"", "123", "-1.5", "..--"}) {
        QString text = QString::fromLatin1(good);
        EXPECT_EQ(validator.validate(text, pos), QValidator::Acceptable) << good;
    }
    for (const char *bad : {"1,000", "12a", "1 2", "+3"}) {
        QString text = QString::fromLatin1(bad);
        EXPECT_EQ(validator.validate(text, pos), QValidator::Invalid) << bad;
    }
}

} // namespace
} // namespace qv::client
