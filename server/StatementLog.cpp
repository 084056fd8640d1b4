/*
 * Keeps the newest statements of every session, newest first, as entries whose text may be written
 * out late, and applies the guard to each one as it arrives. admit builds an entry, either with
 * its whole text or as pieces and values for later. prepend adds the entry under the mutex, drops
 * old entries the shown text can no longer reach, and tells the listeners. text() joins the
 * entries only when the shown text is stale. Each entry's leastSize and the total
 * m_leastCharacters are lower bounds on text length, and trimming relies on that.
 */
#include "server/StatementLog.h"

#include "server/DialectText.h"

#include <algorithm>

namespace qv::server {

namespace {

const QString kLineBreaks = QStringLiteral("\n\n");
const QString kRefused = QStringLiteral("Not Execute: ");

} // namespace

// Example: "update t set a = 1" is admitted and "UPDATE t" is refused. "UPDATE settings ..."
// passes, because SET is sought anywhere in the statement, even inside a name.
bool StatementLog::isRefused(const QString &statement)
{
    if (statement.left(6).toUpper() != QLatin1String("UPDATE"))
        return false;
    return !statement.toUpper().contains(QLatin1String("SET"));
}

const QString &StatementLog::Entry::written() const
{
    // Written at most once: after this, text is non-empty and is returned as it stands. Value i
    // follows piece i, so with three pieces and two values the last piece closes the statement.
    if (pieces && text.isEmpty()) {
        QString out = refused ? kRefused : QString();
        // Eight characters per value is only a guess for reserving; the result may grow past it.
        out.reserve(leastSize + values.size() * 8);
        for (qsizetype i = 0; i < pieces->size(); ++i) {
            out += pieces->at(i);
            if (i < values.size())
                out += displayLiteral(values[i]);
        }
        out += kLineBreaks;
        text = std::move(out);
    }
    return text;
}

bool StatementLog::admit(const QString &statement)
{
    Entry entry;
    entry.refused = isRefused(statement);
    entry.text = (entry.refused ? kRefused + statement : statement) + kLineBreaks;
    // This text is already complete, so its least size is its exact size.
    entry.leastSize = entry.text.size();
    // Read before the move, which leaves entry empty.
    const bool refused = entry.refused;
    prepend(std::move(entry));
    return !refused;
}

bool StatementLog::admit(std::shared_ptr<const QStringList> pieces, QList<QVariant> values)
{
    Entry entry;
    entry.refused = isRefused(pieces->join(QString()));
    // Values are not counted here; they only lengthen the text, so the sum stays a lower bound.
    entry.leastSize = kLineBreaks.size() + (entry.refused ? kRefused.size() : 0);
    for (const QString &piece : *pieces)
        entry.leastSize += piece.size();
    entry.pieces = std::move(pieces);
    entry.values = std::move(values);
    const bool refused = entry.refused;
    prepend(std::move(entry));
    return !refused;
}

void StatementLog::prepend(Entry entry)
{
    QMutexLocker lock(&m_mutex);
    m_leastCharacters += entry.leastSize;
    m_entries.push_front(std::move(entry));
    // Older entries go once the newer ones fill the text on their own.
    while (m_entries.size() > 1 && m_leastCharacters - m_entries.back().leastSize >= kMaxCharacters) {
        // Example with the limit 10240: entries of 6000, 5000 and 300 (oldest) sum to 11300.
        // Without the oldest they still reach 11000, so it goes. Without the 5000 only 6000 would
        // remain, so the loop stops. The newest entry always stays.
        m_leastCharacters -= m_entries.back().leastSize;
        m_entries.pop_back();
    }
    m_textIsCurrent = false;
    if (m_listeners.empty())
        return;
    const bool wanted = std::any_of(m_listeners.cbegin(), m_listeners.cend(),
                                    [](const Listening &l) { return l.wantsText; });
    Entry &front = m_entries.front();
    // Once any listener wants text, the newest entry is written now and its pieces are dropped, so
    // its least size becomes exact.
    if (wanted && front.pieces) {
        front.leastSize = front.written().size();
        front.pieces.reset();
        front.values.clear();
    }
    // When no listener wants text, each gets two line breaks: not empty, so it is not taken for a
    // clear.
    const QString &text = wanted ? front.text : kLineBreaks;
    for (const Listening &l : m_listeners)
        l.listener(text);
}

QString StatementLog::text() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_textIsCurrent) {
        m_text.clear();
        // Rebuilt newest first; the loop stops at the entry that reaches the limit, and the cut to
        // exactly kMaxCharacters may shorten the oldest entry shown.
        m_text.reserve(std::min(m_leastCharacters, kMaxCharacters));
        for (const Entry &entry : m_entries) {
            m_text += entry.written();
            if (m_text.size() >= kMaxCharacters)
                break;
        }
        m_text.truncate(kMaxCharacters);
        m_textIsCurrent = true;
    }
    return m_text;
}

void StatementLog::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_leastCharacters = 0;
    m_text.clear();
    // An empty text counts as current, so text() returns it without rebuilding; listeners get an
    // empty text as the sign of a clear.
    m_textIsCurrent = true;
    for (const Listening &l : m_listeners)
        l.listener(QString());
}

int StatementLog::addListener(Listener listener, bool wantsText)
{
    QMutexLocker lock(&m_mutex);
    // Handles start at 1, so 0 stays free to mean that no listener is registered.
    const int handle = m_nextHandle++;
    m_listeners.push_back({handle, std::move(listener), wantsText});
    return handle;
}

void StatementLog::removeListener(int handle)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_listeners, [handle](const Listening &l) { return l.handle == handle; });
}

StatementLogFile::StatementLogFile(StatementLog &log) : m_log(log) {}

StatementLogFile::~StatementLogFile()
{
    if (m_handle)
        m_log.removeListener(m_handle);
}

bool StatementLogFile::open(const QString &path, QString *error)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        *error = QStringLiteral("cannot write the log file %1: %2").arg(path, m_file.errorString());
        return false;
    }
    // Registered only once, even when open is called again. The listener uses this object, so the
    // destructor removes it. An empty entry means the log was cleared and is skipped, leaving the
    // file as it is. Each entry is flushed at once.
    if (!m_handle) {
        m_handle = m_log.addListener([this](const QString &entry) {
            if (entry.isEmpty())
                return;
            m_file.write(entry.toUtf8());
            m_file.flush();
        });
    }
    return true;
}

} // namespace qv::server
