/*
 * Runs the built server program as a child process for the tests. prepareFolder builds a temporary
 * program folder: it copies two template databases and runs the demo tool over the folder. start
 * then writes the optional ini, launches the server headless on loopback with port 0, and reads
 * its standard output until it reports the port it listens on. The folder is made at most once per
 * object, so later starts reuse it. stop ends the process gently, and the destructor calls it.
 * ensureApplication creates a process-wide QCoreApplication if none exists yet.
 */
#include "ServerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace qv::client::test {

namespace {

QString binFile(const QString &relative)
{
    // Every helper program and template is looked up relative to the build's binary folder, which
    // is fixed at compile time.
    return QDir(QStringLiteral(QV_BIN_DIR)).filePath(relative);
}

} // namespace

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // lifetime; locals would dangle once the function returned.
    static int argc = 1;
    static char name[] = "qv_client_tests";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv); // lives as long as the test process
}

ServerProcess::ServerProcess()
{
    ensureApplication();
}

ServerProcess::~ServerProcess()
{
    stop();
}

QString ServerProcess::serverProgram()
{
    return binFile(QStringLiteral("QvServer"));
}

QString ServerProcess::accountDatabase() const
{
    // Before the folder exists, programFolder() is empty and the path resolves against the current
    // directory.
    return QDir(programFolder()).filePath(QStringLiteral("data/001/QvData.mdb"));
}

bool ServerProcess::prepareFolder()
{
    // QTemporaryDir replaces the XXXXXX with a unique name and, by default, removes the folder
    // when it is destroyed.
    m_folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("qvclient-XXXXXX")));
    if (!m_folder->isValid()) {
        m_error = QStringLiteral("no temporary folder: ") + m_folder->errorString();
        return false;
    }
    const QDir dir(m_folder->path());
    // mkpath also creates the data folder that QvSys.mdb is copied into.
    dir.mkpath(QStringLiteral("data/Sample"));
    for (const QString &file : {QStringLiteral("data/Sample/QvData.mdb"), QStringLiteral("data/QvSys.mdb")}) {
        if (!QFile::copy(binFile(file), dir.filePath(file))) {
            m_error = QStringLiteral("cannot copy %1 (build the templates first)").arg(binFile(file));
            return false;
        }
        // A copy keeps the source file's permissions, so owner read and write are set explicitly
        // so the server can change the databases.
        QFile::setPermissions(dir.filePath(file), QFile::ReadOwner | QFile::WriteOwner);
    }
    QProcess demo;
    demo.start(binFile(QStringLiteral("qvdemo")), {m_folder->path()});
    // The demo tool gets 60 seconds; a timeout or a nonzero exit code both fail the preparation
    // and report its stderr.
    if (!demo.waitForFinished(60'000) || demo.exitCode() != 0) {
        m_error = QStringLiteral("qvdemo failed: ") + QString::fromLocal8Bit(demo.readAllStandardError());
        return false;
    }
    return true;
}

bool ServerProcess::start()
{
    // A missing program is the only case that sets the skip reason; all later failures set m_error
    // instead.
    if (!QFile::exists(serverProgram())) {
        m_skip = QStringLiteral("%1 has not been built yet").arg(serverProgram());
        return false;
    }
    if (!m_folder && !prepareFolder())
        return false;
    // The ini is rewritten on every start when text is set, before the process reads it.
    if (!m_serverIni.isEmpty()) {
        QFile ini(QDir(m_folder->path()).filePath(QStringLiteral("QvServer.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(m_serverIni.toUtf8()) < 0) {
            m_error = QStringLiteral("cannot write QvServer.ini");
            return false;
        }
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // Port 0 lets the operating system choose a free port, which is why the real port must be read
    // back from the output.
    m_process->start(serverProgram(),
                     {QStringLiteral("--headless"), QStringLiteral("--program-folder"), m_folder->path(),
                      QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                      QStringLiteral("0"), QStringLiteral("--require-login"),
                      m_requireLogin ? QStringLiteral("1") : QStringLiteral("0")});
    if (!m_process->waitForStarted(10'000)) {
        m_error = QStringLiteral("QvServer did not start: ") + m_process->errorString();
        return false;
    }
    // The server prints "QvServer listening on 127.0.0.1:PORT (...)" once it listens.
    static const QRegularExpression listening(QStringLiteral("listening on ([^ ]+):(\\d+)"));
    QByteArray out;
    const QDeadlineTimer deadline(30'000);
    // The loop stops after 30 seconds or as soon as the process exits.
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        // Output is accumulated and the whole buffer is matched again each time, because the line
        // can arrive split across reads.
        out += m_process->readAllStandardOutput();
        const auto match = listening.match(QString::fromLocal8Bit(out));
        if (match.hasMatch()) {
            m_address.host = QStringLiteral("127.0.0.1");
            m_address.port = quint16(match.captured(2).toUInt());
            return true;
        }
    }
    m_error = QStringLiteral("QvServer did not start listening: ")
              + QString::fromLocal8Bit(out + m_process->readAllStandardError());
    // Stopping here keeps a server that never announced its port from outliving the failed start.
    stop();
    return false;
}

void ServerProcess::kill()
{
    if (!m_process)
        return;
    // Unlike stop, kill does not try terminate first, and it leaves m_process in place, so
    // isRunning() turns false while a later stop() still resets it.
    m_process->kill();
    m_process->waitForFinished(5'000);
}

void ServerProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // The process is asked to terminate first and is killed only if it has not exited within 5
        // seconds.
        m_process->terminate();
        if (!m_process->waitForFinished(5'000)) {
            m_process->kill();
            m_process->waitForFinished(5'000);
        }
    }
    m_process.reset();
}

bool ServerProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

} // namespace qv::client::test
