#include "server/StatementLog.h"

#include <algorithm>

namespace qv::server {

bool StatementLog::isRefused(const QString &statement)
{
    if (statement.left(6).toUpper() != QLatin1String("UPDATE"))
        return false;
    return !statement.toUpper().contains(QLatin1String("SET"));
}

bool StatementLog::admit(const QString &statement)
{
    const QString lineBreaks = QStringLiteral("\n\n");
    if (isRefused(statement)) {
        prepend(QStringLiteral("Not Execute: ") + statement + lineBreaks);
        return false;
    }
    prepend(statement + lineBreaks);
    return true;
}

void StatementLog::prepend(QString entry)
{
    m_characters += entry.size();
    m_entries.push_front(std::move(entry));
    // Older entries go once the newer ones fill the text on their own.
    while (m_entries.size() > 1 && m_characters - m_entries.back().size() >= kMaxCharacters) {
        m_characters -= m_entries.back().size();
        m_entries.pop_back();
    }
    m_textIsCurrent = false;
    notify(m_entries.front());
}

const QString &StatementLog::text() const
{
    if (!m_textIsCurrent) {
        m_text.clear();
        m_text.reserve(std::min(m_characters, kMaxCharacters));
        for (const QString &entry : m_entries) {
            m_text += entry;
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
    m_entries.clear();
    m_characters = 0;
    m_text.clear();
    m_textIsCurrent = true;
    notify(QString());
}

int StatementLog::addListener(Listener listener)
{
    const int handle = m_nextHandle++;
    m_listeners.emplace_back(handle, std::move(listener));
    return handle;
}

void StatementLog::removeListener(int handle)
{
    std::erase_if(m_listeners, [handle](const auto &entry) { return entry.first == handle; });
}

void StatementLog::notify(const QString &entry)
{
    for (const auto &[handle, listener] : m_listeners)
        listener(entry);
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
