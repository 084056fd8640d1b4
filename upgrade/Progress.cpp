#include "upgrade/Progress.h"

namespace qv::upgrade {

ProgressView::~ProgressView() = default;

void ConsoleProgress::print(std::FILE *stream, const QString &line)
{
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
    std::fflush(stream);
}

void ConsoleProgress::open(const QString &firstLine)
{
    print(m_out, firstLine);
}

void ConsoleProgress::setStatus(const QString &line)
{
    print(m_out, line);
}

void ConsoleProgress::showBar(int maximum)
{
    m_maximum = maximum;
    m_position = 0;
}

void ConsoleProgress::step()
{
    // The status line of each table already tells where the run is; the bar
    // only shows in the window.
    ++m_position;
}

void ConsoleProgress::resetBar()
{
    m_position = 0;
}

void ConsoleProgress::close() {}

void ConsoleProgress::showError(const QString &text)
{
    print(m_err, QStringLiteral("错误: ") + text);
}

} // namespace qv::upgrade
