// Which client uses which account-set database, for the calls that must be
// alone with one: compaction refuses while another client has the database
// open, deletion while any client is bound to it, and while either runs no
// client opens that database. Sessions run on different threads; everything
// here is under one lock.
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>
#include <optional>

namespace qv::server {

class DatabaseUse {
public:
    // A session's business connection was bound to a database (its key), or
    // let go of it (an empty key).
    void bind(const void *session, const QString &peer, const QString &key);
    void forget(const void *session);
    // The connection has opened: false (and nothing recorded) while the
    // database is being compacted or deleted.
    bool opened(const void *session);
    void closed(const void *session);

    // Takes the database for compaction: nullopt when taken, otherwise the
    // client that stands in the way (it has the database open, or another
    // compaction or deletion runs).
    std::optional<QString> claimForCompaction(const void *session, const QString &key);
    // Takes the database for deletion: nullopt when taken, otherwise the
    // client bound to it (the asking one included).
    std::optional<QString> claimForDeletion(const QString &key);
    void release(const QString &key);

    // Creating and deleting account sets: one at a time.
    std::mutex &accountSetChanges() { return m_changes; }

private:
    struct Use {
        QString peer;
        QString key;
        bool open = false;
    };

    std::mutex m_mutex;
    QHash<const void *, Use> m_uses;
    QSet<QString> m_claimed;
    std::mutex m_changes;
};

} // namespace qv::server
