// The reference actions of each document: every choice opens its dialog on
// tables the account set has, under the caption the document shows.
#include "ReferFixture.h"

#include "client/documents/ReferActions.h"
#include "client/documents/ReferByDocument.h"
#include "client/documents/ReferByItem.h"

namespace qv::client::test {
namespace {

class ReferActionsTest : public ReferTest {};

TEST_F(ReferActionsTest, EveryChoiceOpensOnItsTables)
{
    const struct {
        const char *kind;
        QStringList choices;      // the action captions
        QStringList dialogTitles; // the dialog each opens ("" for the receipt picker)
    } documents[] = {
        {"TfrmPurIn", {"选择单据"}, {"ReferBaseFrm"}},
        {"TfrmCgdd", {"选择单据"}, {"引用采购计划"}},
        {"TfrmStockLl", {"引用采购入库单_按单据", "引用采购入库单_按货品"}, {"引用采购入库单", "引用"}},
        {"TfrmStockTl", {"引用物品领用单_按单据", "引用物品领用单_按货品"}, {"引用领料单", "引用"}},
        {"TfrmPurOut", {"引用收货单(&Z)"}, {""}},
        {"TfrmStockCode", {}, {}},
    };
    for (const auto &d : documents) {
        SCOPED_TRACE(d.kind);
        const QList<ReferChoice> choices = referChoices(QString::fromLatin1(d.kind));
        QStringList captions;
        QStringList titles;
        for (const ReferChoice &choice : choices) {
            captions << choice.caption;
            switch (choice.kind) {
            case ReferKind::ByDocument: {
                ReferByDocumentDialog dialog(*session, choice.tables, nullptr);
                EXPECT_TRUE(dialog.load()) << dialog.lastError().toStdString();
                titles << dialog.windowTitle();
                break;
            }
            case ReferKind::ByItem: {
                ReferByItemDialog dialog(*session, choice.tables, nullptr);
                dialog.setSearch({QStringLiteral("0"), QString(), QString()});
                const DataResult<int> found = dialog.search();
                EXPECT_TRUE(found.ok()) << found.error.toStdString();
                titles << dialog.windowTitle();
                break;
            }
            case ReferKind::Receipt:
                EXPECT_TRUE(choice.tables.sourceHeader.isEmpty());
                titles << QString();
                break;
            }
        }
        EXPECT_EQ(captions, d.choices);
        EXPECT_EQ(titles, d.dialogTitles);
    }
    // The receipt keeps the editor's own action; the purchase return's has its key.
    EXPECT_EQ(referChoices(u"TfrmPurIn").first().name, QStringLiteral("aRefer"));
    EXPECT_EQ(referChoices(u"TfrmPurOut").first().shortcut, QKeySequence(QStringLiteral("Ctrl+Z")));
}

} // namespace
} // namespace qv::client::test
