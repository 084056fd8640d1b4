// The dialect translators of the sessions. A translator keeps a cache and is
// used by one thread at a time, so each session's connection has its own; what
// the sessions of one database share is the catalogue of its tables: a report
// work table one client creates is then known to the statements of the others.
// The shared part lives as long as a session uses that database.
#pragma once

#include "db/Connection.h"
#include "schema/Schema.h"
#include "sql/Translator.h"

#include <QHash>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace qv::server {

class TranslatorPool;

// One session's translator over the shared catalogue of its database.
class SessionTranslator {
public:
    sql::Translator &translator() { return m_translator; }
    // Before a statement: takes in the tables other sessions have created since.
    void catchUp();
    // After a statement: makes a table this session created known to the others.
    void publish();

private:
    friend class TranslatorPool;
    struct Shared;
    SessionTranslator(std::shared_ptr<Shared> shared, std::mutex &mutex, sql::Catalog catalog);

    std::shared_ptr<Shared> m_shared;
    std::mutex &m_mutex;
    sql::Translator m_translator;
    size_t m_seen = 0;            // shared additions taken in so far
    quint64 m_generationSeen = 0; // of the own catalogue, after the last sync
};

class TranslatorPool {
public:
    // Translations a session keeps at most; the statements of one session
    // repeat, and hundreds of sessions must not hold a large cache each.
    static constexpr int kSessionCacheLimit = 2000;

    explicit TranslatorPool(const schema::Schema &schema) : m_schema(schema) {}

    // A translator for a session's connection to the database named by key (a
    // file path or a connection string). The first session of a database
    // learns the tables it holds beyond the schema, such as report work
    // tables left from an earlier run. Safe from any thread.
    std::unique_ptr<SessionTranslator> get(const QString &key, schema::Database kind, db::Connection &connection);

private:
    const schema::Schema &m_schema;
    std::mutex m_mutex;
    QHash<QString, std::weak_ptr<SessionTranslator::Shared>> m_shared;
};

} // namespace qv::server
