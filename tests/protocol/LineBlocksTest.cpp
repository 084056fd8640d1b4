// Rows of a change packet that stands or falls as a whole are inserted several
// to a statement. Through the real server on both engines: every row arrives
// as sent, and a row that fails inside a block is still named, with the
// database's own text, and nothing of the packet stays.
#include "ServerHarness.h"

using namespace qv;
using namespace qv::servertest;
using protocol::ChangePacket;
using protocol::Row;

namespace {

class LineBlocks : public SharedServerTest {
protected:
    protocol::ApplyUpdatesReply apply(const ChangePacket &packet)
    {
        const auto reply = client().call(protocol::ApplyUpdatesArgs{QStringLiteral("pCk"), packet});
        EXPECT_TRUE(reply.ok()) << qPrintable(reply.error.describe());
        return reply.ok() ? *reply : protocol::ApplyUpdatesReply{};
    }
    qint64 stored(qint64 base, int rows)
    {
        return client()
            .scalar(QStringLiteral("select count(*) from CK where ID >= %1 and ID < %2").arg(base).arg(base + rows))
            .toLongLong();
    }
    static qint64 keyBase()
    {
        static qint64 next = 70000;
        next += 1000;
        return next;
    }
};

// Every field written, so nothing is left to the database to decide.
ChangePacket warehouses(qint64 base, int rows, int maxErrors)
{
    ChangePacket p;
    p.fields = QStringList{QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("BMID")};
    p.maxErrors = maxErrors;
    for (int i = 0; i < rows; ++i)
        p.inserted << Row{base + i, QStringLiteral("仓库 '%1'").arg(i), qint64(i % 3)};
    return p;
}

} // namespace

TEST_P(LineBlocks, EveryRowIsSavedAsSent)
{
    // Block sizes are powers of two: these counts leave blocks and single rows.
    for (const int rows : {2, 5, 21, 64, 100}) {
        SCOPED_TRACE(rows);
        const qint64 base = keyBase();
        const auto reply = apply(warehouses(base, rows, 0));
        EXPECT_TRUE(reply.committed);
        EXPECT_EQ(reply.errorCount, 0);
        EXPECT_EQ(stored(base, rows), rows);
        EXPECT_EQ(client().scalar(QStringLiteral("select MC from CK where ID = %1").arg(base + rows - 1)).toString(),
                  QStringLiteral("仓库 '%1'").arg(rows - 1));
        EXPECT_EQ(client().scalar(QStringLiteral("select sum(BMID) from CK where ID >= %1 and ID < %2")
                                      .arg(base)
                                      .arg(base + rows))
                      .toLongLong(),
                  [rows] {
                      qint64 sum = 0;
                      for (int i = 0; i < rows; ++i)
                          sum += i % 3;
                      return sum;
                  }());
    }
}

TEST_P(LineBlocks, ARowThatFailsInsideABlockIsNamed)
{
    // The text the database gives for a key that is already there.
    const qint64 taken = keyBase();
    ASSERT_TRUE(apply(warehouses(taken, 1, 0)).committed);
    ChangePacket alone = warehouses(taken, 1, 0);
    const auto single = apply(alone);
    ASSERT_EQ(single.failed.size(), 1);
    const QString duplicate = single.failed.first().error;
    ASSERT_FALSE(duplicate.isEmpty());

    // 21 rows go as 16 + 4 + 1: the bad row first, last and inside each block.
    for (const int bad : {0, 7, 15, 16, 19, 20}) {
        SCOPED_TRACE(bad);
        const qint64 base = keyBase();
        ChangePacket packet = warehouses(base, 21, 0);
        packet.inserted[bad][0] = taken;
        const auto reply = apply(packet);
        EXPECT_FALSE(reply.committed);
        ASSERT_EQ(reply.failed.size(), 1);
        EXPECT_EQ(reply.failed.first().index, bad);
        EXPECT_EQ(reply.failed.first().error, duplicate);
        EXPECT_EQ(stored(base, 21), 0);
    }
    // The packet's own rows clash too: the second of two equal keys fails.
    const qint64 base = keyBase();
    ChangePacket packet = warehouses(base, 8, 0);
    packet.inserted[6][0] = base + 2;
    const auto reply = apply(packet);
    ASSERT_EQ(reply.failed.size(), 1);
    EXPECT_EQ(reply.failed.first().index, 6);
    EXPECT_EQ(stored(base, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, LineBlocks, ::testing::Values(Engine::Sqlite, Engine::Postgres), engineLabel);
