// The real QvServer on the demo account set for the document store tests, once
// per engine and test program: on SQLite, and on PostgreSQL when QV_TEST_PG
// names a server. Each test gets a TData of its own, logged in as SYS.
#pragma once

#include "ServerProcess.h"

#include "client/core/data/TData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qv::db {
class Connection;
}

namespace qv::client::test {

enum class StoreEngine { Sqlite, Postgres };

std::string storeEngineName(const ::testing::TestParamInfo<StoreEngine> &info);

class StoreTest : public ::testing::TestWithParam<StoreEngine> {
protected:
    void SetUp() override;
    void TearDown() override;

    TData &data() { return *m_data; }
    // A second clerk: a TData of its own on the same server and account set.
    std::unique_ptr<TData> connectAnother();
    ServerProcess &server();
    // Kills the server at once and starts it again on the same data; the
    // test's TData must connect anew.
    bool restartAfterKill(int killAfterMs, const std::function<void()> &whileRunning);

    // A connection of the test's own straight to the account set's database,
    // past the server (to add what no client can, such as a trigger).
    std::unique_ptr<db::Connection> directConnection();

    void exec(const QString &sql);
    void exec(TData &data, const QString &sql);
    QVariant value(const QString &sql);
    // Every row of a query, each as its values joined by " | " (numbers as
    // the shortest text, Null as "-").
    QStringList rows(const QString &sql);

    std::unique_ptr<TData> m_data;
};

} // namespace qv::client::test
