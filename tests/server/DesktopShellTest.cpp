// The desktop shell on Qt's offscreen platform: it shows the log and the
// server's messages and clears the log on "删除", also while a log file follows
// the log; without a tray it shows the window so the server can be ended.
#include "server/desktop/DesktopShell.h"
#include "server/desktop/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qv::server;

namespace {

// One application per test, as the program has one.
std::unique_ptr<QApplication> application()
{
    static int argc = 1;
    static char name[] = "QvServer";
    static char *argv[] = {name, nullptr};
    return createDesktopApplication(argc, argv);
}

MainWindow *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<MainWindow *>(w))
            return main;
    }
    return nullptr;
}

} // namespace

TEST(DesktopShell, ShowsTheLogAndClearsIt)
{
    const auto app = application();
    QTemporaryDir dir;
    ServerConfig config;
    config.programFolder = dir.path();
    ServerContext context(config);
    {
        DesktopShell shell(context);
        EXPECT_EQ(context.linkPrompt, &shell);
        context.statementLog.admit(QStringLiteral("select 1"));
        context.events.add(QStringLiteral("a client came"));

        MainWindow *window = mainWindow();
        ASSERT_TRUE(window);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Main"));
        const auto areas = window->findChildren<QPlainTextEdit *>();
        ASSERT_EQ(areas.size(), 2);
        QTRY_COMPARE(areas[0]->toPlainText(), QStringLiteral("select 1\n\n"));
        EXPECT_TRUE(areas[1]->toPlainText().contains(QStringLiteral("a client came")));
        EXPECT_FALSE(areas[1]->isVisible()) << "other messages start hidden";

        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (button->text() == QStringLiteral("删除"))
                button->click();
        }
        EXPECT_TRUE(context.statementLog.text().isEmpty());
        QTRY_COMPARE(areas[0]->toPlainText(), QString());
    }
    EXPECT_EQ(context.linkPrompt, nullptr);
}

// With --log-file the window's log still follows every statement, and the file
// gets each one appended.
TEST(DesktopShell, TheWindowKeepsItsLogWhenALogFileFollowsToo)
{
    const auto app = application();
    QTemporaryDir dir;
    ServerConfig config;
    config.programFolder = dir.path();
    ServerContext context(config);
    DesktopShell shell(context);
    StatementLogFile file(context.statementLog);
    QString error;
    ASSERT_TRUE(file.open(dir.filePath(QStringLiteral("statement.log")), &error)) << qPrintable(error);

    MainWindow *window = mainWindow();
    ASSERT_TRUE(window);
    auto *log = window->findChildren<QPlainTextEdit *>().value(0);
    ASSERT_TRUE(log);
    context.statementLog.admit(QStringLiteral("select 1"));
    QTRY_COMPARE(log->toPlainText(), QStringLiteral("select 1\n\n"));
    context.statementLog.admit(QStringLiteral("select 2"));
    QTRY_COMPARE(log->toPlainText(), QStringLiteral("select 2\n\nselect 1\n\n"));

    QFile written(dir.filePath(QStringLiteral("statement.log")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("select 1\n\nselect 2\n\n"));
}
