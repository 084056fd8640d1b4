// QvUpgrade: started by the installer around the installation of a new version.
//
//   QvUpgrade backup [--program-folder DIR]   copies every registered account
//                                             set to Setupbackup/<code>/QvData.mdb
//   QvUpgrade update [--program-folder DIR]   carries Setupbackup/QvData.mdb into
//                                             data/Sample/QvData.mdb
//
// The run word is compared without regard to case; any other word, or none,
// ends the program at once. DIR defaults to the program's own folder. The exit
// code is 0 after a run that did its work (or had nothing to do) and 1 when a
// run failed, so an installer can tell.
#include "upgrade/ProgressWindow.h"
#include "upgrade/Runs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace qv::upgrade;

namespace {

void say(std::FILE *stream, const QString &line)
{
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
    std::fflush(stream);
}

QString programFolder(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--program-folder"));
    if (at >= 0 && at + 1 < arguments.size())
        return QDir(arguments[at + 1]).absolutePath();
    return QCoreApplication::applicationDirPath();
}

int backup(const UpgradeFolders &folders)
{
    const BackupOutcome outcome = runBackup(folders);
    if (!outcome.ok) {
        say(stderr, QStringLiteral("QvUpgrade backup: %1").arg(outcome.error));
        return 1;
    }
    for (const QString &code : outcome.copied)
        say(stdout, QStringLiteral("已备份帐套 %1：%2").arg(code, folders.backupCopy(code)));
    for (const QString &code : outcome.skipped)
        say(stdout, QStringLiteral("帐套 %1 没有数据库文件，未备份").arg(code));
    return 0;
}

int update(const UpgradeFolders &folders, bool window)
{
    std::unique_ptr<ProgressView> view;
    if (window)
        view = std::make_unique<ProgressWindow>();
    else
        view = std::make_unique<ConsoleProgress>();
    const UpdateOutcome outcome = runUpdate(folders, *view);
    if (!outcome.ran) {
        say(stdout, QStringLiteral("%1 不存在，没有可升级的数据库").arg(folders.setupBackup()));
        return 0;
    }
    if (outcome.import.result == ImportResult::NothingToImport)
        say(stdout, QStringLiteral("%1 或 %2 不存在，没有导入").arg(folders.oldDatabase(), folders.templateDatabase()));
    if (!outcome.summary.isEmpty())
        say(stdout, outcome.summary);
    if (!outcome.ok()) {
        say(stderr, QStringLiteral("QvUpgrade update: %1").arg(outcome.error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray run = argc > 1 ? QByteArray(argv[1]).toLower() : QByteArray();
    if (run != "backup" && run != "update")
        return 0;
    const bool window = run == "update" && displayAvailable();
    std::unique_ptr<QCoreApplication> app;
    if (window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QvUpgrade"));
    const UpgradeFolders folders(programFolder(app->arguments()));
    return run == "backup" ? backup(folders) : update(folders, window);
}
