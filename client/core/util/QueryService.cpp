/*
 * Runs SQL through reusable datasets. PooledQueries hands out the first pooled dataset that is not
 * open, and creates and binds a new one when all are busy. The QueryService helpers open a query,
 * execute a statement or read one value on that dataset. A dataset goes back to the pool simply by
 * being closed, so every caller of openQuery must close what it gets.
 */
#include "client/core/util/QueryService.h"

#include "client/core/net/ServerDataSource.h"

namespace qv::client {

QueryService::~QueryService() = default;

QVariant QueryService::queryValue(const QString &sql)
{
    DataSet *query = openQuery(sql);
    if (!query)
        return {};
    QVariant value;
    if (!query->isEmpty() && query->fieldCount() > 0)
        value = query->field(0)->value();
    query->close();
    return value;
}

DataSet *QueryService::openQuery(const QString &sql)
{
    DataSet *query = poolQuery();
    if (!query)
        return nullptr;
    // A failed open is closed here, so the caller gets nullptr and the dataset stays free.
    if (!runSql(*query, sql, true)) {
        query->close();
        return nullptr;
    }
    return query;
}

bool QueryService::execute(const QString &sql)
{
    DataSet *query = poolQuery();
    if (!query)
        return false;
    const bool ok = runSql(*query, sql, false);
    query->close();
    return ok;
}

bool runSqlOn(DataSet &dataSet, const QString &sql, bool open)
{
    dataSet.close();
    dataSet.setCommandText(sql);
    // Statements that return rows open the dataset. Others are sent straight to the source under
    // the dataset's provider name, and fail when there is no source.
    if (open)
        return dataSet.open();
    DataSource *source = dataSet.source();
    if (!source)
        return false;
    return source->execute(dataSet.providerName(), sql).ok;
}

PooledQueries::PooledQueries(DataSource *source, QString provider)
    : m_source(source), m_provider(std::move(provider))
{
}

PooledQueries::~PooledQueries() = default;

DataSet *PooledQueries::poolQuery()
{
    for (const auto &query : m_pool) {
        if (!query->isActive())
            return query.get();
    }
    // New datasets are named TMP0, TMP1, ... by their position in the pool.
    auto query = std::make_unique<DataSet>(QStringLiteral("TMP%1").arg(m_pool.size()));
    // On the server every pool dataset gets a source of its own, so a look-up
    // never takes the cursor of the list it runs inside.
    if (auto *server = dynamic_cast<ServerDataSource *>(m_source))
        bindToServer(*query, server->connection());
    else
        query->setSource(m_source);
    query->setProviderName(m_provider);
    m_pool.push_back(std::move(query));
    return m_pool.back().get();
}

bool PooledQueries::runSql(DataSet &dataSet, const QString &sql, bool open)
{
    return runSqlOn(dataSet, sql, open);
}

} // namespace qv::client
