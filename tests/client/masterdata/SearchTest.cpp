// The search pieces without a server: the item condition text and finding a
// row of a grid's dataset.
#include "client/core/dataset/DataSet.h"
#include "client/masterdata/ListFilter.h"
#include "client/masterdata/SearchDialogs.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

// One case for itemConditionText. values, logic and ops are read at each index of
// defaultConditionRows with no bound check, so each list needs at least that many entries; the
// cases give three.
struct ConditionCase {
    const char *what;
    QStringList values; // code, name, quick code
    // The word joining this row to the filled rows before it. The expected texts show that each
    // row uses its own word, and that the first filled row's word is dropped.
    QStringList logic;
    QStringList ops;
    const char *text;
};

TEST(ItemConditionText, JoinsTheFilledRowsWithTheirOwnWords)
{
    // As the expected texts show, o joins with "or" and a with "and". c turns the value into a
    // like pattern wrapped in percent signs; any other op goes between the column and the quoted
    // value.
    const QString o = QStringLiteral("或"), a = QStringLiteral("与"), c = QStringLiteral("包含");
    // Worked case "and": the code row gives (H.BH>='01') and the empty name row adds nothing. The
    // quick code row then adds its own word a, so the text goes on with "and (H.ZJM like '%BG%')".
    const ConditionCase cases[] = {
        {"nothing filled", {"", "", ""}, {o, o, o}, {c, c, c}, ""},
        {"name contains", {"", "abc", ""}, {o, o, o}, {c, c, c}, "(H.PM like '%abc%')"},
        {"or", {"01", "abc", ""}, {o, o, o}, {QStringLiteral("="), c, c}, "(H.BH='01') or (H.PM like '%abc%')"},
        {"and", {"01", "", "BG"}, {o, o, a}, {QStringLiteral(">="), c, c}, "(H.BH>='01') and (H.ZJM like '%BG%')"},
        // The first filled row needs no word, whatever it says.
        {"first row's word unused", {"", "纸", ""}, {a, a, o}, {c, c, c}, "(H.PM like '%纸%')"},
        {"quotes doubled", {"", "O'Neil", ""}, {o, o, o}, {c, QStringLiteral("="), c}, "(H.PM='O''Neil')"},
    };
    for (const ConditionCase &t : cases) {
        // Each case starts from fresh default rows and overwrites only value, logic and op, so
        // nothing carries over from the case before.
        QList<ConditionRow> rows = defaultConditionRows();
        for (int r = 0; r < rows.size(); ++r) {
            rows[r].value = t.values[r];
            rows[r].logic = t.logic[r];
            rows[r].op = t.ops[r];
        }
        EXPECT_EQ(itemConditionText(rows).toStdString(), std::string(t.text)) << t.what;
    }
}

TEST(FindRow, MatchesContainedOrWholeTextFromTheStartOrBelowTheCursor)
{
    DataSet ds;
    ASSERT_TRUE(ds.createDataSet({{QStringLiteral("MC"), FieldType::Text, 20, {}}}));
    // Rows are appended in this order, so Alpha is row 0 and Alphabet is row 2.
    for (const char *name : {"Alpha", "beta", "Alphabet", "gamma"}) {
        ASSERT_TRUE(ds.append());
        ds.fieldByName(u"MC")->setValue(QString::fromLatin1(name));
        ASSERT_TRUE(ds.post());
    }
    // Fills the search request as text, field, start at the current row, whole text, match case;
    // findRow answers a row index or -1.
    const auto find = [&](const char *text, bool fromCurrent, bool whole, bool cased) {
        return findRow(ds, {QString::fromLatin1(text), QStringLiteral("MC"), fromCurrent, whole, cased});
    };
    // With the cursor on row 0, a search from the current row starts at row 1 and passes over row
    // 0's own match.
    ASSERT_TRUE(ds.moveTo(0));
    EXPECT_EQ(find("alpha", false, false, false), 0);
    EXPECT_EQ(find("alpha", true, false, false), 2); // below the current row
    EXPECT_EQ(find("alpha", false, true, false), 0);
    EXPECT_EQ(find("Alphabe", false, true, false), -1); // whole text only
    EXPECT_EQ(find("BETA", false, false, true), -1);    // case counts
    EXPECT_EQ(find("BETA", false, false, false), 1);
    EXPECT_EQ(find("delta", false, false, false), -1);
}

// The rows a list filter lets through, by name.
QStringList passing(DataSet &ds, const QList<FilterCondition> &conditions)
{
    QStringList names;
    // rowPasses reads the dataset's current row, so the cursor is moved to each row first; it is
    // left on the last row.
    for (int r = 0; r < ds.recordCount(); ++r) {
        ds.moveTo(r);
        if (rowPasses(ds, conditions))
            names << ds.fieldByName(u"MC")->asString();
    }
    return names;
}

TEST(ListFilter, ConditionsRunLeftToRightByTheirFieldsTypes)
{
    DataSet ds;
    ASSERT_TRUE(ds.createDataSet({{QStringLiteral("MC"), FieldType::Text, 20, {}},
                                  {QStringLiteral("SL"), FieldType::Double, 0, {}},
                                  {QStringLiteral("ZT"), FieldType::YesNo, 0, {}}}));
    const struct {
        const char *name;
        double qty;
        bool off;
    } rows[] = {{"铅笔", 10, false}, {"钢笔", 9.5, true}, {"笔芯", 8, false}, {"纸", 100, false}};
    for (const auto &r : rows) {
        ASSERT_TRUE(ds.append());
        ds.fieldByName(u"MC")->setValue(QString::fromUtf8(r.name));
        ds.fieldByName(u"SL")->setValue(r.qty);
        ds.fieldByName(u"ZT")->setValue(r.off);
        ASSERT_TRUE(ds.post());
    }
    const auto c = [](FilterLink link, const char *field, int op, const char *value) {
        return FilterCondition{link, QString::fromLatin1(field), op, QString::fromUtf8(value)};
    };
    const FilterLink A = FilterLink::And, O = FilterLink::Or;
    // Worked case "or": MC = 纸 passes 纸, and "or SL = 8" adds 笔芯, whose quantity is 8. The names
    // come back in row order.
    const struct {
        const char *what;
        QList<FilterCondition> conditions;
        QStringList names;
    } cases[] = {
        // Numbers compare as numbers, so 10 and 100 are above 9.
        {"greater", {c(A, "SL", 2, "9")}, {"铅笔", "钢笔", "纸"}},
        {"contains", {c(A, "MC", 10, "笔")}, {"铅笔", "钢笔", "笔芯"}},
        {"starts", {c(A, "MC", 6, "笔")}, {"笔芯"}},
        {"yes/no", {c(A, "ZT", 0, "True")}, {"钢笔"}},
        {"and", {c(A, "MC", 10, "笔"), c(A, "SL", 4, "9.6")}, {"钢笔", "笔芯"}},
        {"or", {c(A, "MC", 0, "纸"), c(O, "SL", 0, "8")}, {"笔芯", "纸"}},
        // Left to right without precedence: (contains 笔 or = 纸) and SL >= 10.
        {"chain", {c(A, "MC", 10, "笔"), c(O, "MC", 0, "纸"), c(A, "SL", 3, "10")}, {"铅笔", "纸"}},
    };
    for (const auto &t : cases) {
        QStringList expected;
        for (const QString &n : t.names)
            expected << n;
        EXPECT_EQ(passing(ds, t.conditions), expected) << t.what;
    }
    // stored() writes link, field, operator code and value, each followed by a semicolon, with the
    // Or link written as 1; fromStored must read it back unchanged.
    const FilterCondition kept = c(O, "MC", 10, "笔");
    EXPECT_EQ(kept.stored(), QStringLiteral("1;MC;10;笔;"));
    EXPECT_EQ(FilterCondition::fromStored(kept.stored()).stored(), kept.stored());
}

} // namespace
} // namespace qv::client
