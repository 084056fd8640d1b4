/*
 * Checks the date-range helpers. presetRange maps a preset name and a moment taken as now to a
 * start and an end. defaultListRange turns the three list settings (itemIndex, day, kjqj) and a
 * date taken as today into a start date and an end date. Each helper gets a parameterized table of
 * cases. A further test writes System/SystemSet.ini under a temporary folder and expects the
 * picker overload to read it and set two QDateEdit widgets. ListRangeSettings is checked by saving
 * it to a folder and loading it back.
 */
#include "client/core/util/DateRanges.h"

#include "common/IniFile.h"

#include <QDateEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qv::client {
namespace {

// Builds a local QDateTime so that the cases read as plain numbers. The time parts default to
// zero, so at(2024, 1, 8) is midnight at the start of that day.
QDateTime at(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

// One row of the preset table: the name passed to presetRange, the moment treated as now, and the
// expected start and end.
struct PresetCase {
    const char *name;
    QDateTime now;
    QDateTime start;
    QDateTime end;
};

class PresetRangeTest : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PresetRangeTest, GivesTheNamedRange)
{
    const PresetCase &c = GetParam();
    // presetRange gives a value that is tested as a bool and read through ->, so ASSERT_TRUE stops
    // the case before range-> is touched if a listed name yields nothing.
    const auto range = presetRange(QString::fromUtf8(c.name), c.now);
    ASSERT_TRUE(range);
    // Day presets keep the time of day: 9:30 stays 9:30, and 2024-03-01 minus two days lands on
    // 2024-02-28 across the leap day. Week, month and year presets run from midnight to 23:59:59,
    // e.g. Wednesday 2024-01-10 gives Monday 2024-01-08 through Sunday 2024-01-14.
    EXPECT_EQ(range->start, c.start) << c.name;
    EXPECT_EQ(range->end, c.end) << c.name;
}

// 2024-01-10 is a Wednesday; 2024-01-07 a Sunday.
INSTANTIATE_TEST_SUITE_P(
    Names, PresetRangeTest,
    ::testing::Values(
        PresetCase{"今天", at(2024, 1, 10, 9, 30), at(2024, 1, 10, 9, 30), at(2024, 1, 10, 9, 30)},
        PresetCase{"昨天", at(2024, 1, 1, 9), at(2023, 12, 31, 9), at(2023, 12, 31, 9)},
        PresetCase{"前天", at(2024, 3, 1, 8), at(2024, 2, 28, 8), at(2024, 2, 28, 8)},
        PresetCase{"本周", at(2024, 1, 10, 12), at(2024, 1, 8), at(2024, 1, 14, 23, 59, 59)},
        // Sunday still belongs to the week that began on Monday.
        PresetCase{"本周", at(2024, 1, 7, 12), at(2024, 1, 1), at(2024, 1, 7, 23, 59, 59)},
        PresetCase{"上周", at(2024, 1, 3, 12), at(2023, 12, 25), at(2023, 12, 31, 23, 59, 59)},
        PresetCase{"本月", at(2024, 2, 10), at(2024, 2, 1), at(2024, 2, 29, 23, 59, 59)},
        // In January the previous month is December of the previous year.
        PresetCase{"上月", at(2024, 1, 15, 10), at(2023, 12, 1), at(2023, 12, 31, 23, 59, 59)},
        PresetCase{"上月", at(2023, 3, 31, 10), at(2023, 2, 1), at(2023, 2, 28, 23, 59, 59)},
        PresetCase{"本年", at(2024, 6, 1), at(2024, 1, 1), at(2024, 12, 31, 23, 59, 59)},
        PresetCase{"上年", at(2024, 1, 1), at(2023, 1, 1), at(2023, 12, 31, 23, 59, 59)}));

// A name outside the table, and the empty string, must both give no range.
TEST(presetRange, OtherNamesLeaveTheRangeAlone)
{
    EXPECT_FALSE(presetRange(QStringLiteral("下月"), at(2024, 1, 1)));
    EXPECT_FALSE(presetRange(QString(), at(2024, 1, 1)));
}

// Inputs for defaultListRange: the three settings in the order of its brace initializer, the date
// taken as today, and the expected start and end.
struct ListCase {
    int itemIndex;
    int day;
    int kjqj;
    QDate today;
    QDate start;
    QDate end;
};

class DefaultListRangeTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(DefaultListRangeTest, FollowsTheOption)
{
    const ListCase &c = GetParam();
    // In the itemIndex 2 row, day 10 counts back from today: 2024-03-05 minus 10 days is
    // 2024-02-24 through the leap day, and the end stays today. In the itemIndex 3 rows, the end
    // is the start plus one month minus one day: 2024-02-26 gives 2024-03-25, and the clamped
    // 2024-02-29 gives 2024-03-28.
    const DateRange range = defaultListRange({c.itemIndex, c.day, c.kjqj}, c.today);
    EXPECT_EQ(range.start, c.start);
    EXPECT_EQ(range.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Options, DefaultListRangeTest,
    ::testing::Values(
        ListCase{0, 0, 1, QDate(2024, 3, 15), QDate(2024, 3, 15), QDate(2024, 3, 15)},
        ListCase{1, 0, 1, QDate(2024, 2, 15), QDate(2024, 2, 1), QDate(2024, 2, 29)},
        ListCase{4, 0, 1, QDate(2023, 12, 5), QDate(2023, 12, 1), QDate(2023, 12, 31)},
        ListCase{2, 10, 1, QDate(2024, 3, 5), QDate(2024, 2, 24), QDate(2024, 3, 5)},
        // The accounting period from the first of the month.
        ListCase{3, 0, 1, QDate(2024, 3, 15), QDate(2024, 3, 1), QDate(2024, 3, 31)},
        ListCase{3, 0, 26, QDate(2024, 3, 15), QDate(2024, 2, 26), QDate(2024, 3, 25)},
        // Day 31 in March starts on the last day of February.
        ListCase{3, 0, 31, QDate(2024, 3, 31), QDate(2024, 2, 29), QDate(2024, 3, 28)},
        ListCase{3, 0, 31, QDate(2023, 3, 1), QDate(2023, 2, 28), QDate(2023, 3, 27)},
        // January looks back into December of the previous year.
        ListCase{3, 0, 20, QDate(2024, 1, 5), QDate(2023, 12, 20), QDate(2024, 1, 19)}));

TEST(defaultListRange, ReadsSystemSetAndSetsThePickers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDateEdit start;
    QDateEdit end;

    // No settings file: today for both.
    EXPECT_EQ(defaultListRange(&start, &end, folder.path()), 0);
    // A fresh temporary folder has no settings file, so this exercises the fallback: return 0 and
    // put today in both pickers.
    EXPECT_EQ(start.date(), QDate::currentDate());
    EXPECT_EQ(end.date(), QDate::currentDate());

    // The settings live in System/SystemSet.ini under the given folder, in section CurrentWork.
    // ItemIndex 2 with Day 7 must come back as the return value 2 and a start seven days before
    // today.
    common::IniFile ini(folder.path() + QStringLiteral("/System/SystemSet.ini"));
    ASSERT_TRUE(ini.writeInt(u"CurrentWork", u"ItemIndex", 2));
    ASSERT_TRUE(ini.writeInt(u"CurrentWork", u"Day", 7));
    EXPECT_EQ(defaultListRange(&start, &end, folder.path()), 2);
    EXPECT_EQ(start.date(), QDate::currentDate().addDays(-7));
    EXPECT_EQ(end.date(), QDate::currentDate());
}

TEST(ListRangeSettings, SaveAndLoadRoundTrip)
{
    QTemporaryDir folder;
    // The folder starts empty, so saving must create the file. Loading must return all three
    // fields unchanged.
    const ListRangeSettings saved{3, 5, 26};
    ASSERT_TRUE(saved.save(folder.path()));
    const ListRangeSettings loaded = ListRangeSettings::load(folder.path());
    EXPECT_EQ(loaded.itemIndex, 3);
    EXPECT_EQ(loaded.day, 5);
    EXPECT_EQ(loaded.kjqj, 26);
}

} // namespace
} // namespace qv::client
