/*
 * Shows a frameless, always-on-top frame with an icon, two text lines and a progress bar, and
 * passes every call on to a ConsoleProgress as well. open must run first because it builds the
 * frame; the later calls check m_window and, once close has reset it, update only the console.
 * Each visible change is followed by repaint, which paints the frame and handles pending non-input
 * events, since the import runs without an event loop. displayAvailable decides from environment
 * variables whether a window can be shown at all.
 */
#include "upgrade/ProgressWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

#include <cstdlib>

namespace qv::upgrade {

namespace {

bool hasEnv(const char *name)
{
    const char *value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value;
}

} // namespace

bool displayAvailable()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // When xcb or wayland is chosen explicitly, its matching display variable must be set; any
    // other named platform needs none; when no platform is named, either display variable will do.
    if (platform.startsWith("xcb"))
        return hasEnv("DISPLAY");
    if (platform.startsWith("wayland"))
        return hasEnv("WAYLAND_DISPLAY");
    if (!platform.isEmpty())
        return true;
    return hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY");
}

ProgressWindow::ProgressWindow() = default;

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::open(const QString &firstLine)
{
    m_console.open(firstLine);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("升级数据库"));
    // The frame has no parent, so the unique_ptr is its only owner; the labels and the bar created
    // below are its children and are destroyed with it on reset.
    m_window = std::make_unique<QFrame>(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    m_window->setWindowTitle(QStringLiteral("请稍候..."));
    m_window->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_window->setLineWidth(1);
    m_window->setFixedSize(374, 84);

    auto *icon = new QLabel(m_window.get());
    icon->setPixmap(m_window->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_firstLine = new QLabel(firstLine, m_window.get());
    m_status = new QLabel(m_window.get());
    m_bar = new QProgressBar(m_window.get());
    m_bar->setTextVisible(false);
    // The bar stays hidden until showBar is told how many steps there are.
    m_bar->setVisible(false);

    auto *layout = new QGridLayout(m_window.get());
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_firstLine, 0, 1);
    layout->addWidget(m_status, 1, 1);
    layout->addWidget(m_bar, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        m_window->move(screen->geometry().center() - m_window->rect().center());
    m_window->show();
    repaint();
}

void ProgressWindow::setStatus(const QString &line)
{
    m_console.setStatus(line);
    if (!m_window)
        return;
    m_status->setText(line);
    repaint();
}

void ProgressWindow::showBar(int maximum)
{
    m_console.showBar(maximum);
    if (!m_window)
        return;
    m_bar->setRange(0, maximum);
    m_bar->setValue(0);
    m_bar->setVisible(true);
    repaint();
}

void ProgressWindow::step()
{
    m_console.step();
    if (!m_window)
        return;
    // Advances one step from the bar's current value, inside the range showBar set.
    m_bar->setValue(m_bar->value() + 1);
    repaint();
}

void ProgressWindow::resetBar()
{
    m_console.resetBar();
    if (!m_window)
        return;
    m_bar->setValue(0);
    repaint();
}

void ProgressWindow::close()
{
    m_console.close();
    // Destroying the frame destroys the labels and the bar too, so the pointer members are used
    // only while m_window is set.
    m_window.reset();
}

void ProgressWindow::showError(const QString &text)
{
    m_console.showError(text);
    // The box is parented to the frame while one is open, and stands alone otherwise.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok, m_window.get());
    // On a platform nobody looks at (offscreen) a modal box would wait for
    // ever; the console line carries the message there.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
        box.show();
        // Handling events once lets the box appear without waiting for a button press; the local
        // box is destroyed on return.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
    box.exec();
}

void ProgressWindow::repaint()
{
    // Callers check m_window first; open calls this right after creating the frame.
    m_window->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qv::upgrade
