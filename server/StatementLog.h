// The server's statement log with its one guard. Every statement of a client's
// business connection passes here before it runs: an UPDATE without any SET is
// refused, and each statement goes to the front of the log text, which keeps its
// newest 10240 characters. The window shows the text; the log knows no window.
// Listeners (the window, a log file) hear of each entry as it comes.
#pragma once

#include <QFile>
#include <QString>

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
    using Listener = std::function<void(const QString &entry)>;

    // True when the statement may run. A refused statement is logged with
    // "Not Execute: " in front.
    bool admit(const QString &statement);

    // The guard alone: the first six characters, upper-cased, are "UPDATE" and
    // the upper-cased statement holds no "SET" anywhere.
    static bool isRefused(const QString &statement);

    // Built when asked for: statements arrive far more often than anyone reads.
    const QString &text() const;
    void clear();

    // Returns a handle for removeListener.
    int addListener(Listener listener);
    void removeListener(int handle);

private:
    void prepend(QString entry);
    void notify(const QString &entry);

    std::deque<QString> m_entries; // newest first, no more than the text needs
    qsizetype m_characters = 0;    // in m_entries
    mutable QString m_text;
    mutable bool m_textIsCurrent = true;
    std::vector<std::pair<int, Listener>> m_listeners;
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
