// Which client uses which account-set database: compaction waits for every
// other client to close it, deletion for every client to let go of it, and
// while either runs no client opens it.
#include "server/DatabaseUse.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using qv::server::DatabaseUse;

namespace {

const QString kSet = QStringLiteral("/data/001/QvData.mdb");
const QString kOther = QStringLiteral("/data/002/QvData.mdb");

} // namespace

TEST(DatabaseUse, CompactionWaitsForOtherClientsToCloseTheDatabase)
{
    DatabaseUse use;
    int me = 0, clerk = 0, elsewhere = 0;
    use.bind(&me, QStringLiteral("me"), kSet);
    use.bind(&clerk, QStringLiteral("clerk"), kSet);
    use.bind(&elsewhere, QStringLiteral("elsewhere"), kOther);
    ASSERT_TRUE(use.opened(&me));
    ASSERT_TRUE(use.opened(&elsewhere));

    // Bound but not open: no hindrance, as the file is not in use.
    ASSERT_FALSE(use.claimForCompaction(&me, kSet));
    // While it runs nobody opens the database, and a second claim is refused.
    EXPECT_FALSE(use.opened(&clerk));
    EXPECT_TRUE(use.claimForCompaction(&clerk, kSet));
    EXPECT_TRUE(use.opened(&elsewhere)) << "another account set is not held up";
    use.release(kSet);
    ASSERT_TRUE(use.opened(&clerk));

    const auto refused = use.claimForCompaction(&me, kSet);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, QStringLiteral("clerk"));
    use.closed(&clerk);
    EXPECT_FALSE(use.claimForCompaction(&me, kSet));
}

TEST(DatabaseUse, DeletionWaitsUntilNoClientIsBoundToTheDatabase)
{
    DatabaseUse use;
    int me = 0, clerk = 0;
    use.bind(&me, QStringLiteral("me"), kSet);
    EXPECT_TRUE(use.claimForDeletion(kSet)) << "the asking client itself is bound to it";
    use.forget(&me);
    use.bind(&clerk, QStringLiteral("clerk"), kOther);
    ASSERT_FALSE(use.claimForDeletion(kSet));
    // A client binding meanwhile cannot open it until the deletion is over.
    use.bind(&me, QStringLiteral("me"), kSet);
    EXPECT_FALSE(use.opened(&me));
    use.release(kSet);
    EXPECT_TRUE(use.opened(&me));
    // Binding to nothing lets go.
    use.bind(&me, QStringLiteral("me"), QString());
    EXPECT_FALSE(use.claimForDeletion(kSet));
}

// Many sessions binding, opening and closing while compactions are claimed:
// a claim is never granted while another session has the database open.
TEST(DatabaseUse, AClaimNeverOverlapsAnOpenDatabaseUnderThreads)
{
    DatabaseUse use;
    std::atomic<int> openNow{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            const int self = t;
            use.bind(&self, QStringLiteral("s%1").arg(t), kSet);
            for (int i = 0; i < 2000; ++i) {
                if (t == 0) {
                    if (!use.claimForCompaction(&self, kSet)) {
                        if (openNow.load() > 0)
                            overlap = true;
                        use.release(kSet);
                    }
                } else if (use.opened(&self)) {
                    ++openNow;
                    --openNow;
                    use.closed(&self);
                }
            }
            use.forget(&self);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_FALSE(overlap.load());
}
