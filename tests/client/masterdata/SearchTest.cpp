// The search pieces without a server: the item condition text and finding a
// row of a grid's dataset.
#include "client/core/dataset/DataSet.h"
#include "client/masterdata/SearchDialogs.h"

#include <gtest/gtest.h>

namespace qv::client {
namespace {

struct ConditionCase {
    const char *what;
    QStringList values; // code, name, quick code
    QStringList logic;
    QStringList ops;
    const char *text;
};

TEST(ItemConditionText, JoinsTheFilledRowsWithTheirOwnWords)
{
    const QString o = QStringLiteral("或"), a = QStringLiteral("与"), c = QStringLiteral("包含");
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
    for (const char *name : {"Alpha", "beta", "Alphabet", "gamma"}) {
        ASSERT_TRUE(ds.append());
        ds.fieldByName(u"MC")->setValue(QString::fromLatin1(name));
        ASSERT_TRUE(ds.post());
    }
    const auto find = [&](const char *text, bool fromCurrent, bool whole, bool cased) {
        return findRow(ds, {QString::fromLatin1(text), QStringLiteral("MC"), fromCurrent, whole, cased});
    };
    ASSERT_TRUE(ds.moveTo(0));
    EXPECT_EQ(find("alpha", false, false, false), 0);
    EXPECT_EQ(find("alpha", true, false, false), 2); // below the current row
    EXPECT_EQ(find("alpha", false, true, false), 0);
    EXPECT_EQ(find("Alphabe", false, true, false), -1); // whole text only
    EXPECT_EQ(find("BETA", false, false, true), -1);    // case counts
    EXPECT_EQ(find("BETA", false, false, false), 1);
    EXPECT_EQ(find("delta", false, false, false), -1);
}

} // namespace
} // namespace qv::client
