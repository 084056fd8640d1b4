// The server's statement log with its one guard. Every statement of a client's
// business connection passes here before it runs: an UPDATE without any SET is
// refused, and each statement goes to the front of the log text, which keeps its
// newest 10240 characters. The window shows the text; the log knows no window.
// Listeners (the window, a log file) hear of each entry as it comes.
//
// Statements saved row by row arrive as fixed pieces of text with the values
// between them; their text is written out only when someone reads it (the
// window, a listener that wants the text), so a long save costs no formatting.
// The log is shared by every session: its calls may come from any thread.
#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

#include <deque>
#include <functional>
#include <vector>

namespace qv::server {

class StatementLog {
public:
    static constexpr qsizetype kMaxCharacters = 10240;
    // Called with each new entry (the statement and two line breaks, with
    // "Not Execute: " in front when refused), and with an empty text when the
    // log is cleared.
    // Listeners run while the log is locked: they must not call back into it.
    using Listener = std::function<void(const QString &entry)>;

    // True when the statement may run. A refused statement is logged with
    // "Not Execute: " in front.
    bool admit(const QString &statement);
    // The same for a statement made of pieces of text with a value between each
    // two (pieces->size() == values.size() + 1), shown as literals. The guard
    // looks at the pieces alone: a value never supplies the SET of an update.
    bool admit(std::shared_ptr<const QStringList> pieces, QList<QVariant> values);

    // The guard alone: the first six characters, upper-cased, are "UPDATE" and
    // the upper-cased statement holds no "SET" anywhere.
    static bool isRefused(const QString &statement);

    // Built when asked for: statements arrive far more often than anyone reads.
    QString text() const;
    void clear();

    // Returns a handle for removeListener. A listener that only needs to know
    // that something came (wantsText false) gets an entry it must not read, and
    // spares the log writing the statement out.
    int addListener(Listener listener, bool wantsText = true);
    void removeListener(int handle);

private:
    struct Entry {
        mutable QString text; // written out once asked for
        std::shared_ptr<const QStringList> pieces;
        QList<QVariant> values;
        bool refused = false;
        qsizetype leastSize = 0; // characters the text has at least

        const QString &written() const;
    };
    struct Listening {
        int handle;
        Listener listener;
        bool wantsText;
    };

    void prepend(Entry entry);

    mutable QMutex m_mutex;
    std::deque<Entry> m_entries; // newest first, no more than the text needs
    qsizetype m_leastCharacters = 0; // in m_entries, at least
    mutable QString m_text;
    mutable bool m_textIsCurrent = true;
    std::vector<Listening> m_listeners;
    int m_nextHandle = 1;
};

// Keeps every entry of the log in a file, oldest first, for people and tests
// without the window. Each entry is appended and handed to the system at once,
// so a reader sees it while the server runs; clearing the window's log leaves
// the file alone.
class StatementLogFile {
public:
    explicit StatementLogFile(StatementLog &log);
    ~StatementLogFile();
    StatementLogFile(const StatementLogFile &) = delete;
    StatementLogFile &operator=(const StatementLogFile &) = delete;

    // Opens the file for appending (it is created when missing); false with
    // *error when it cannot be written.
    bool open(const QString &path, QString *error);

private:
    StatementLog &m_log;
    QFile m_file;
    int m_handle = 0;
};

} // namespace qv::server
