/*
 * Turns preset names such as "本周" or "上月" into date-time ranges. It also loads and saves the
 * list-window range choice in System\SystemSet.ini, derives a default date range from that choice
 * and writes it into date edits.
 */
#include "client/core/util/DateRanges.h"

#include "common/IniFile.h"
#include "common/Paths.h"

#include <QDateTimeEdit>

namespace qv::client {

namespace {

// Range ends are exact to the second, at 23:59:59.
const QTime kEndOfDay(23, 59, 59);

QDateTime startOf(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

QDateTime endOf(QDate date)
{
    return QDateTime(date, kEndOfDay);
}

// dayOfWeek runs from 1 (Monday) to 7 (Sunday), so for a Thursday (4) addDays(-3) gives Monday.
// The range runs from Monday 00:00 to Sunday 23:59:59.
DateTimeRange week(QDate day)
{
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    return {startOf(monday), endOf(monday.addDays(6))};
}

// The last day is the first of the next month minus one, so February 2024 ends on the 29th.
DateTimeRange month(QDate day)
{
    const QDate first(day.year(), day.month(), 1);
    return {startOf(first), endOf(first.addMonths(1).addDays(-1))};
}

DateTimeRange year(int y)
{
    return {startOf(QDate(y, 1, 1)), endOf(QDate(y, 12, 31))};
}

} // namespace

std::optional<DateTimeRange> presetRange(const QString &name, const QDateTime &now)
{
    const QDate today = now.date();
    // The single-day presets return the given moment as both ends, keeping its time of day.
    if (name == QStringLiteral("今天"))
        return DateTimeRange{now, now};
    if (name == QStringLiteral("昨天"))
        return DateTimeRange{now.addDays(-1), now.addDays(-1)};
    if (name == QStringLiteral("前天"))
        return DateTimeRange{now.addDays(-2), now.addDays(-2)};
    if (name == QStringLiteral("本周"))
        return week(today);
    if (name == QStringLiteral("上周"))
        return week(today.addDays(-7));
    if (name == QStringLiteral("本月"))
        return month(today);
    // Stepping back from the 1st always lands on a 1st: from 2024-03-31, the result is February
    // 2024.
    if (name == QStringLiteral("上月"))
        return month(QDate(today.year(), today.month(), 1).addMonths(-1));
    if (name == QStringLiteral("本年"))
        return year(today.year());
    if (name == QStringLiteral("上年"))
        return year(today.year() - 1);
    // Any other name gives nullopt.
    return std::nullopt;
}

std::optional<DateTimeRange> presetRange(const QString &name)
{
    return presetRange(name, QDateTime::currentDateTime());
}

QString systemSetFile(const QString &programFolder)
{
    return common::joinPath(programFolder, u"System\\SystemSet.ini");
}

ListRangeSettings ListRangeSettings::load(const QString &programFolder)
{
    const common::IniFile ini(systemSetFile(programFolder));
    ListRangeSettings settings;
    // Missing keys read as 0, 0 and 1.
    settings.itemIndex = ini.readInt(u"CurrentWork", u"ItemIndex", 0);
    settings.day = ini.readInt(u"CurrentWork", u"Day", 0);
    settings.kjqj = ini.readInt(u"CurrentWork", u"KJQJ", 1);
    return settings;
}

bool ListRangeSettings::save(const QString &programFolder) const
{
    common::IniFile ini(systemSetFile(programFolder));
    // Writing stops at the first write that fails.
    return ini.writeInt(u"CurrentWork", u"ItemIndex", itemIndex)
           && ini.writeInt(u"CurrentWork", u"Day", day) && ini.writeInt(u"CurrentWork", u"KJQJ", kjqj);
}

// itemIndex 1 or 4 gives the current month. 2 gives the last `day` days through today, so day 7 on
// the 15th gives the 8th to the 15th. 3 gives a one-month period. Any other value gives today
// alone.
DateRange defaultListRange(const ListRangeSettings &settings, QDate today)
{
    const QDate firstOfMonth(today.year(), today.month(), 1);
    switch (settings.itemIndex) {
    case 1:
    case 4:
        return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
    case 2:
        return {today.addDays(-settings.day), today};
    case 3: {
        QDate start = firstOfMonth;
        if (settings.kjqj != 1) {
            // Day KJQJ of the previous month, or its last day when it is shorter.
            const QDate previous = firstOfMonth.addMonths(-1);
            // With kjqj 26 and today 2024-03-10, the start is February 26 and the end is March 25.
            // With kjqj 31 in February 2023, clamp gives 28.
            const int day = std::clamp(settings.kjqj, 1, previous.daysInMonth());
            start = QDate(previous.year(), previous.month(), day);
        }
        return {start, start.addMonths(1).addDays(-1)};
    }
    default:
        return {today, today};
    }
}

int defaultListRange(QDateTimeEdit *start, QDateTimeEdit *end, const QString &programFolder)
{
    const ListRangeSettings settings = ListRangeSettings::load(programFolder);
    const DateRange range = defaultListRange(settings, QDate::currentDate());
    if (start)
        start->setDate(range.start);
    if (end)
        end->setDate(range.end);
    // Null edits are skipped. The itemIndex is returned so the caller knows which choice was
    // applied.
    return settings.itemIndex;
}

int defaultListRange(QDateTimeEdit *start, QDateTimeEdit *end)
{
    return defaultListRange(start, end, common::applicationFolder());
}

} // namespace qv::client
