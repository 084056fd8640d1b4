// The small "请稍候..." window shown while the update imports: screen-centred,
// always on top, a thin frame and no title bar, an icon, two lines of text and
// a progress bar that appears once the tables are counted. The run has no
// event loop, so the window repaints itself after every change. The same
// lines also go to the console, for logs of unattended installs.
#pragma once

#include "upgrade/Progress.h"

#include <QFrame>

class QLabel;
class QProgressBar;

namespace qv::upgrade {

class ProgressWindow : public ProgressView {
public:
    ProgressWindow();
    ~ProgressWindow() override;

    void open(const QString &firstLine) override;
    void setStatus(const QString &line) override;
    void showBar(int maximum) override;
    void step() override;
    void resetBar() override;
    void close() override;
    void showError(const QString &text) override;

private:
    void repaint();

    ConsoleProgress m_console;
    std::unique_ptr<QFrame> m_window;
    QLabel *m_firstLine = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
};

// True when a window can be shown: a display, or a Qt platform chosen that
// needs none (offscreen).
bool displayAvailable();

} // namespace qv::upgrade
