// What TLS costs a small look-up on loopback: the same QvServer program on the
// demo account set, once in plain text and once with [Server] Tls=1, each
// asked the same one-row look-up many times over one connection (the client
// keeps its connection for the whole run), the two in turns of 100 calls. A
// plain program, run by hand:
//   build/bench/qv_tls_bench [--calls N]
// It prints the median and mean time per call on both and their ratio.
#include "protocol/Channel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace qv;

namespace {

QString binFile(const QString &relative)
{
    return QDir(QStringLiteral(QV_BIN_DIR)).filePath(relative);
}

bool prepareFolder(const QString &folder, bool tls)
{
    const QDir dir(folder);
    dir.mkpath(QStringLiteral("data/Sample"));
    for (const QString &file : {QStringLiteral("data/Sample/QvData.mdb"), QStringLiteral("data/QvSys.mdb")}) {
        if (!QFile::copy(binFile(file), dir.filePath(file)))
            return false;
        QFile::setPermissions(dir.filePath(file), QFile::ReadOwner | QFile::WriteOwner);
    }
    QProcess demo;
    demo.start(binFile(QStringLiteral("qvdemo")), {folder});
    if (!demo.waitForFinished(120000) || demo.exitCode() != 0)
        return false;
    QFile ini(dir.filePath(QStringLiteral("QvServer.ini")));
    return ini.open(QIODevice::WriteOnly)
           && ini.write(tls ? "[Server]\nTls=1\nRequireLogin=1\n" : "[Server]\nTls=0\nRequireLogin=1\n") > 0;
}

// Starts the server and answers its port, 0 when it did not start.
quint16 startServer(QProcess &server, const QString &folder)
{
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(binFile(QStringLiteral("QvServer")),
                 {QStringLiteral("--headless"), QStringLiteral("--program-folder"), folder, QStringLiteral("--address"),
                  QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
    static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && server.state() != QProcess::NotRunning) {
        server.waitForReadyRead(200);
        out += server.readAll();
        const auto match = listening.match(QString::fromLocal8Bit(out));
        if (match.hasMatch())
            return quint16(match.captured(1).toUInt());
    }
    std::fprintf(stderr, "QvServer did not start: %s\n", out.constData());
    return 0;
}

// Processor time a process has used so far (user and system), in ms.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct Figures {
    double medianUs = 0;
    double meanUs = 0;
};

Figures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return Figures{times[times.size() / 2], std::accumulate(times.begin(), times.end(), 0.0) / double(times.size())};
}

// One client connection, logged in on account set 001, asking the look-up.
class LookUpClient {
public:
    bool open(quint16 port, bool tls)
    {
        m_channel.setSecurity({tls ? protocol::Transport::Tls : protocol::Transport::Plain, {}});
        if (!m_channel.connectTo(QStringLiteral("127.0.0.1"), port, {QStringLiteral("ZurI.datas")}, 10000,
                                 QStringLiteral("bench"))) {
            std::fprintf(stderr, "connect: %s\n", qPrintable(m_channel.lastError().text));
            return false;
        }
        if (!call(protocol::ConnectActArgs{0, {}, QStringLiteral("001"), {}, {}}).ok()
            || !call(protocol::LoginArgs{QStringLiteral("SYS"), QString()}).ok())
            return false;
        m_lookup.dataset = QStringLiteral("pTmp");
        m_lookup.statement = QStringLiteral("select ID, MC from CK where ID = 1");
        m_lookup.packetSize = protocol::kAllRows;
        for (int i = 0; i < 200; ++i) // warm the translation cache and the connection
            call(m_lookup);
        return true;
    }

    // Times `calls` look-ups into times (microseconds); false on a failure.
    bool run(int calls, std::vector<double> &times)
    {
        QElapsedTimer clock;
        for (int i = 0; i < calls; ++i) {
            clock.start();
            const auto reply = call(m_lookup);
            times.push_back(double(clock.nsecsElapsed()) / 1000.0);
            if (!reply.ok()) {
                std::fprintf(stderr, "look-up: %s\n", qPrintable(reply.error.text));
                return false;
            }
        }
        return true;
    }

private:
    template <typename Args>
    protocol::Outcome<typename Args::Reply> call(const Args &args)
    {
        return m_channel.request(protocol::RemoteObject::Business, args, 30000);
    }

    protocol::Channel m_channel;
    protocol::OpenArgs m_lookup;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int calls = 20000;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--calls"));
    if (at > 0 && at + 1 < args.size())
        calls = std::max(1, args[at + 1].toInt());

    QTemporaryDir plainFolder;
    QTemporaryDir tlsFolder;
    if (!prepareFolder(plainFolder.path(), false) || !prepareFolder(tlsFolder.path(), true)) {
        std::fprintf(stderr, "cannot prepare the program folders (build the templates and qvdemo first)\n");
        return 1;
    }
    QProcess plainServer;
    QProcess tlsServer;
    const quint16 plainPort = startServer(plainServer, plainFolder.path());
    const quint16 tlsPort = startServer(tlsServer, tlsFolder.path());
    if (!plainPort || !tlsPort)
        return 1;

    // The two take turns in short blocks, so that whatever else the machine
    // does meanwhile falls on both alike.
    LookUpClient plainClient;
    LookUpClient tlsClient;
    if (!plainClient.open(plainPort, false) || !tlsClient.open(tlsPort, true))
        return 1;
    constexpr int kBlock = 100;
    std::vector<double> plainTimes;
    std::vector<double> tlsTimes;
    // The servers' processor time per call, which another program's load
    // disturbs far less than the time a call takes.
    const double plainCpuBefore = cpuMs(plainServer.processId());
    const double tlsCpuBefore = cpuMs(tlsServer.processId());
    for (int done = 0; done < calls; done += kBlock) {
        const int block = std::min(kBlock, calls - done);
        if (!plainClient.run(block, plainTimes) || !tlsClient.run(block, tlsTimes))
            return 1;
    }
    const double plainCpuUs = (cpuMs(plainServer.processId()) - plainCpuBefore) * 1000.0 / calls;
    const double tlsCpuUs = (cpuMs(tlsServer.processId()) - tlsCpuBefore) * 1000.0 / calls;
    const Figures p = figuresOf(plainTimes);
    const Figures t = figuresOf(tlsTimes);
    std::printf("one-row look-up over one connection each, %d calls each, in turns of %d\n", calls, kBlock);
    std::printf("  plain text: median %.1f us, mean %.1f us\n", p.medianUs, p.meanUs);
    std::printf("  TLS:        median %.1f us, mean %.1f us\n", t.medianUs, t.meanUs);
    std::printf("  TLS / plain: %.2fx (median), %.2fx (mean)\n", t.medianUs / p.medianUs, t.meanUs / p.meanUs);
    std::printf("  server processor time per call: plain %.1f us, TLS %.1f us (%.2fx)\n", plainCpuUs, tlsCpuUs,
                plainCpuUs > 0 ? tlsCpuUs / plainCpuUs : 0.0);
    plainServer.terminate();
    tlsServer.terminate();
    plainServer.waitForFinished(5000);
    tlsServer.waitForFinished(5000);
    return 0;
}
