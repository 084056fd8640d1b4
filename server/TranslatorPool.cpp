/*
 * Shares one catalogue of tables per database among sessions, while each session translates with
 * its own copy. TranslatorPool::get finds or builds the Shared part under the pool's mutex and
 * gives the session a snapshot of its catalogue. catchUp copies in tables other sessions added,
 * and publish pushes this session's new tables out. Shared::added only grows, and each session's
 * m_seen is its position in it; addedCount lets catchUp skip the mutex when nothing is new.
 */
#include "server/TranslatorPool.h"

#include "sql/runner/SqlRunner.h"

namespace qv::server {

struct SessionTranslator::Shared {
    sql::Catalog catalog;                  // the schema and every table learnt or created
    std::vector<sql::CatalogTable> added; // created by sessions, in order
    std::atomic<size_t> addedCount{0};     // read without the lock
};

namespace {

// Adds the tables the database holds beyond the schema. A failed listing adds nothing, and a table
// whose columns cannot be read is skipped.
void learnExtraTables(sql::Catalog &catalog, db::Connection &connection)
{
    const auto names = connection.tableNames();
    if (!names)
        return;
    for (const QString &name : *names) {
        if (catalog.table(name))
            continue;
        const auto columns = connection.columns(name);
        if (!columns)
            continue;
        sql::CatalogTable table;
        table.name = name;
        for (const db::TableColumn &c : *columns)
            table.columns.push_back({c.name, sql::typeOfKind(c.kind)});
        catalog.addTable(std::move(table));
    }
}

// Requires the same column count, with names equal ignoring case and types equal, position by
// position. A missing known table never matches.
bool sameTable(const sql::CatalogTable *known, const sql::CatalogTable &table)
{
    if (!known || known->columns.size() != table.columns.size())
        return false;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (known->columns[i].name.compare(table.columns[i].name, Qt::CaseInsensitive) != 0
            || known->columns[i].type != table.columns[i].type)
            return false;
    }
    return true;
}

} // namespace

SessionTranslator::SessionTranslator(std::shared_ptr<Shared> shared, std::mutex &mutex, sql::Catalog catalog)
    : m_shared(std::move(shared)), m_mutex(mutex), m_translator(std::move(catalog))
{
    m_translator.setCacheLimit(TranslatorPool::kSessionCacheLimit);
    // get builds this under the mutex from a copy of the shared catalogue, which already holds
    // every entry of added, so none of them needs catching up.
    m_seen = m_shared->added.size();
    m_generationSeen = m_translator.catalog().generation();
}

void SessionTranslator::catchUp()
{
    // The acquire pairs with the release in publish, so the entries it counts are visible once the
    // lock is taken.
    if (m_shared->addedCount.load(std::memory_order_acquire) == m_seen)
        return;
    std::lock_guard lock(m_mutex);
    for (; m_seen < m_shared->added.size(); ++m_seen) {
        const sql::CatalogTable &table = m_shared->added[m_seen];
        if (!sameTable(m_translator.catalog().table(table.name), table))
            m_translator.addTable(table);
    }
    // Taking in tables changes the catalogue's generation; recording it here keeps publish from
    // sending those tables back.
    m_generationSeen = m_translator.catalog().generation();
}

void SessionTranslator::publish()
{
    const sql::Catalog &own = m_translator.catalog();
    // An unchanged generation means no statement changed this catalogue since the last sync.
    if (own.generation() == m_generationSeen)
        return;
    std::lock_guard lock(m_mutex);
    // Rare (a statement created a table): the whole catalogue is compared.
    for (const sql::CatalogTable *table : own.tables()) {
        if (sameTable(m_shared->catalog.table(table->name), *table))
            continue;
        m_shared->catalog.addTable(*table);
        m_shared->added.push_back(*table);
    }
    m_shared->addedCount.store(m_shared->added.size(), std::memory_order_release);
    // Its own additions are known to it already.
    m_seen = m_shared->added.size();
    m_generationSeen = own.generation();
}

std::unique_ptr<SessionTranslator> TranslatorPool::get(const QString &key, schema::Database kind,
                                                       db::Connection &connection)
{
    // The kind is part of the key, so two kinds of database at one path get separate catalogues;
    // for example, kind 1 and key a.db give "1:a.db".
    const QString poolKey = QString::number(int(kind)) + QLatin1Char(':') + key;
    std::lock_guard lock(m_mutex);
    // A dead weak pointer means the last session of that database is gone, so the catalogue is
    // built again and relearns the database's extra tables.
    std::shared_ptr<SessionTranslator::Shared> shared = m_shared.value(poolKey).lock();
    if (!shared) {
        shared = std::make_shared<SessionTranslator::Shared>();
        shared->catalog = sql::Catalog::fromSchema(m_schema, kind);
        learnExtraTables(shared->catalog, connection);
        m_shared.insert(poolKey, shared);
        // Drop entries of databases no session uses any more.
        for (auto it = m_shared.begin(); it != m_shared.end();) {
            if (it->expired())
                it = m_shared.erase(it);
            else
                ++it;
        }
    }
    // Each session gets its own copy, taken while the lock is held.
    sql::Catalog catalog = shared->catalog;
    return std::unique_ptr<SessionTranslator>(new SessionTranslator(std::move(shared), m_mutex, std::move(catalog)));
}

} // namespace qv::server
