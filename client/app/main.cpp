// QvClient: the desktop client.
//
//   QvClient [--program-folder DIR] [--splash-ms N]
//
// The program folder holds SysConfig.ini, System\SystemSet.ini, the Reports
// folder and the optional pictures; it is the folder of the program unless
// given.
#include "client/app/WindowTable.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/ClientStyle.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/shell/StartUp.h"
#include "common/Paths.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdlib>

using namespace qv::client;

int main(int argc, char **argv)
{
    // Sets TZ only when the environment leaves it unset, so local-time conversions follow the
    // system zone file; a TZ given by the user is never overridden.
    if (!std::getenv("TZ"))
        setenv("TZ", ":/etc/localtime", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QvClient"));
    QApplication::setStyle(new ClientStyle);

    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({QStringLiteral("program-folder"), QStringLiteral("The client's folder."), QStringLiteral("dir")});
    options.addOption({QStringLiteral("splash-ms"), QStringLiteral("How long the splash shows."), QStringLiteral("ms")});
    options.process(app);

    const QString folder = options.isSet(QStringLiteral("program-folder"))
                               ? options.value(QStringLiteral("program-folder"))
                               : qv::common::applicationFolder();
    StartUpOptions startUp;
    // A value that is not a number reads as 0 through toInt.
    if (options.isSet(QStringLiteral("splash-ms")))
        startUp.splashMs = options.value(QStringLiteral("splash-ms")).toInt();

    ClientSession session(folder);
    registerClientWindows(session);
    StartUp steps(session, menuWindows(), startUp);
    // When the start-up steps answer false the program ends with exit code 0 and the event loop
    // never starts.
    if (!steps.run())
        return 0;
    // Holding the main window here keeps it alive for the whole event loop; the unique_ptr
    // destroys it once exec returns.
    std::unique_ptr<MainWindow> main = steps.takeMainWindow();
    return app.exec();
}
