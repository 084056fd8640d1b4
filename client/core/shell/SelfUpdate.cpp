/*
 * Implements the client self-update in both directions: comparing version texts by their embedded
 * numbers, finding a newer stored version for the product, downloading the stored program and
 * putting it in place of the running file, and uploading a chosen client file. On the start-up
 * path, check calls newerVersionOnServer, then asks the user, then calls install, which reads the
 * blob and hands it to replaceAndStart. The upload path deletes the product's stored row and
 * appends a new one. The version query and the delete run on the "AccountTemp" data set, while the
 * program bytes move through the "VersionInfor" data set; every query filters by productKey().
 */
#include "client/core/shell/SelfUpdate.h"

#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/Product.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstdio>

namespace qv::client {

namespace {

// Collects each run of decimal digits in order, so "V9.10" gives [9, 10] and a text without digits
// gives an empty list.
QList<qint64> numbersOf(const QString &text)
{
    QList<qint64> numbers;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto match = digits.globalMatch(text);
    while (match.hasNext())
        numbers << match.next().captured().toLongLong();
    return numbers;
}

// Can be null; every caller checks it before use.
DataSet *registryChannel(ClientSession &session)
{
    return session.data().dataSet(u"AccountTemp");
}

} // namespace

// Compares number by number and pads the shorter list with 0. "V9.9" against "V9.10" gives 9 = 9,
// then 9 < 10, so -1. "V1.2" against "V1.2.0" gives 0.
int SelfUpdate::compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> left = numbersOf(a);
    const QList<qint64> right = numbersOf(b);
    // When either text has no digits, the answer is QString::compare, so callers should test only
    // its sign.
    if (left.isEmpty() || right.isEmpty())
        return a.compare(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left.at(i) : 0;
        const qint64 y = i < right.size() ? right.at(i) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Keeps the highest version among the product's rows that is above the running client's
// versionText. When no row qualifies, the result stays empty.
QString SelfUpdate::newerVersionOnServer(ClientSession &session)
{
    DataSet *query = registryChannel(session);
    if (!query)
        return {};
    const QString sql = QStringLiteral("select sName, sVersion from VersionInfor where sName=") + quoted(productKey());
    if (!session.data().runSql(query, sql, true))
        return {};
    // Rows are fetched before the loop reads recordCount.
    query->fetchAll();
    QString newest;
    for (int row = 0; row < query->recordCount(); ++row) {
        const QString version = query->textAt(row, *query->fieldByName(u"sVersion"));
        if (compareVersions(version, session.card().versionText) > 0
            && (newest.isEmpty() || compareVersions(version, newest) > 0))
            newest = version;
    }
    query->close();
    return newest;
}

// Returns true only after install has replaced the program file and started the new program.
bool SelfUpdate::check(ClientSession &session, QWidget *parent)
{
    if (newerVersionOnServer(session).isEmpty())
        return false;
    QMessageBox ask(QMessageBox::Question, QStringLiteral("版本升级"),
                    QStringLiteral("服务器上有新版本，您需要升级版本吗？"), QMessageBox::NoButton, parent);
    QPushButton *take = ask.addButton(QStringLiteral("升级"), QMessageBox::AcceptRole);
    ask.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    ask.exec();
    // Closing the box any other way than the "升级" button leaves clickedButton different from take,
    // so nothing is installed.
    if (ask.clickedButton() != take)
        return false;
    QString error;
    // The new program is started from the same path with this run's own arguments.
    if (!install(session, QCoreApplication::applicationFilePath(), restartArguments(), parent, &error)) {
        QMessageBox::critical(parent, QStringLiteral("版本升级"), error);
        return false;
    }
    return true;
}

QStringList SelfUpdate::restartArguments()
{
    return QCoreApplication::arguments().mid(1);
}

// Reads the row whose sFileName is storedClientFileName() and whose sName is productKey(), and
// takes the first row's pict field as the program bytes.
bool SelfUpdate::install(ClientSession &session, const QString &programFile, const QStringList &arguments,
                         QWidget *parent, QString *error)
{
    DataSet *stored = session.data().dataSet(u"VersionInfor");
    const QString sql = QStringLiteral("select * from VersionInfor where sFileName = ") + quoted(storedClientFileName())
                        + QStringLiteral(" and sName = ") + quoted(productKey());
    if (!stored || !session.data().runSql(stored, sql, true) || stored->isEmpty()) {
        *error = session.data().lastError();
        return false;
    }
    stored->first();
    // The blob is fetched before pict is read.
    stored->fetchBlobs();
    const QByteArray program = stored->fieldByName(u"pict")->asBytes();
    stored->close();
    // An empty blob is refused before anything on disk changes.
    if (program.isEmpty()) {
        *error = QStringLiteral("服务器上的客户端程序是空的");
        return false;
    }
    return replaceAndStart(program, programFile, arguments, parent, error);
}

bool SelfUpdate::replaceAndStart(const QByteArray &program, const QString &programFile,
                                 const QStringList &arguments, QWidget *parent, QString *error)
{
    // The new program is written beside the running one and then renamed over
    // it in one step: the running process keeps its old file until it ends.
    const QString fresh = programFile + QStringLiteral(".new");
    // QSaveFile writes to a temporary file and creates the ".new" file only at commit, so a failed
    // write leaves no partial ".new" file.
    QSaveFile file(fresh);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    // The empty cancel text gives a bar without a cancel button. The maximum counts whole blocks:
    // 150000 bytes give 150000 / 61440 = 2.
    QProgressDialog progress(QStringLiteral("正在下载新版本..."), QString(), 0,
                             int(program.size() / kUpdateBlockSize), parent);
    progress.setWindowModality(Qt::WindowModal);
    for (qsizetype offset = 0; offset < program.size(); offset += kUpdateBlockSize) {
        // The last chunk is shortened to what remains: 150000 bytes are written as 61440, 61440
        // and 27120.
        file.write(program.constData() + offset, std::min<qsizetype>(kUpdateBlockSize, program.size() - offset));
        progress.setValue(int(offset / kUpdateBlockSize) + 1);
        // Repaints the progress bar without letting the user act while the loop runs.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    // The new file gets the old file's permissions plus owner read and execute, so it can be
    // started once it is renamed.
    QFile::setPermissions(fresh, QFile::permissions(programFile) | QFile::ExeOwner | QFile::ReadOwner);
    // On failure, the ".new" file is removed and the program file keeps its old bytes.
    if (std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(programFile).constData()) != 0) {
        *error = QStringLiteral("不能替换 %1").arg(programFile);
        QFile::remove(fresh);
        return false;
    }
    // At this point the program file already holds the new bytes. startDetached lets the new
    // process outlive this one.
    if (!QProcess::startDetached(programFile, arguments)) {
        *error = QStringLiteral("不能启动 %1").arg(programFile);
        return false;
    }
    return true;
}

// Only the file name counts, not the folder. It is compared without case against "QvClient" and
// storedClientFileName().
bool SelfUpdate::isClientProgram(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.compare(QStringLiteral("QvClient"), Qt::CaseInsensitive) == 0
           || name.compare(storedClientFileName(), Qt::CaseInsensitive) == 0;
}

bool SelfUpdate::upload(ClientSession &session, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray program = file.readAll();
    TData &data = session.data();
    if (DataSet *channel = registryChannel(session))
        data.runSql(channel, QStringLiteral("delete from VersionInfor where sName=") + quoted(productKey()), false);

    DataSet *stored = data.dataSet(u"VersionInfor");
    // The select on sName '111' opens the table's columns for the append; the rows it returns are
    // not used.
    if (!stored || !data.runSql(stored, QStringLiteral("select * from VersionInfor  where sName = '111' "), true)) {
        *error = data.lastError();
        return false;
    }
    // The && chain stops at the first failing step, and that step's lastError becomes *error.
    // applyUpdates must answer 0 for success.
    const bool ok = stored->append() && stored->fieldByName(u"sName")->setValue(productKey())
                    && stored->fieldByName(u"sVersion")->setValue(session.card().versionText)
                    && stored->fieldByName(u"sFileName")->setValue(storedClientFileName())
                    && stored->fieldByName(u"pict")->setValue(program) && stored->post()
                    && stored->applyUpdates(0) == 0;
    if (!ok)
        *error = stored->lastError().toString();
    stored->close();
    return ok;
}

void SelfUpdate::uploadWithDialog(ClientSession &session, QWidget *parent)
{
    // The file dialog starts in the parent of the program folder.
    QDir start(session.programFolder());
    start.cdUp();
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("上传版本"), start.path(),
                                                      QStringLiteral("QvClient (QvClient QvClient.exe);;* (*)"));
    if (path.isEmpty())
        return;
    // Any file not named like the client is refused with kUploadOnlyClientMessage before it is
    // read.
    if (!isClientProgram(path)) {
        QMessageBox::information(parent, QString(), QString::fromUtf8(kUploadOnlyClientMessage));
        return;
    }
    QString error;
    if (upload(session, path, &error)) {
        QMessageBox::information(parent, QString(), QStringLiteral("上传版本成功！"));
    } else {
        // On failure, the error text goes into the box's detailed text.
        QMessageBox box(QMessageBox::Critical, QString(), QStringLiteral("上传版本失败！"), QMessageBox::Ok, parent);
        box.setDetailedText(error);
        box.exec();
    }
}

} // namespace qv::client
