// What TLS costs a small look-up on loopback: the same QvServer program on the
// demo account set, once in plain text and once with [Server] Tls=1, each
// asked the same one-row look-up many times over one connection (the client
// keeps its connection for the whole run). A plain program, run by hand:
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

struct Figures {
    double medianUs = 0;
    double meanUs = 0;
};

std::optional<Figures> measure(quint16 port, bool tls, int calls)
{
    protocol::Channel channel;
    channel.setSecurity({tls ? protocol::Transport::Tls : protocol::Transport::Plain, {}});
    if (!channel.connectTo(QStringLiteral("127.0.0.1"), port, {QStringLiteral("ZurI.datas")}, 10000, QStringLiteral("bench"))) {
        std::fprintf(stderr, "connect: %s\n", qPrintable(channel.lastError().text));
        return std::nullopt;
    }
    const auto call = [&](const auto &args) { return channel.request(protocol::RemoteObject::Business, args, 30000); };
    if (!call(protocol::ConnectActArgs{0, {}, QStringLiteral("001"), {}, {}}).ok()
        || !call(protocol::LoginArgs{QStringLiteral("SYS"), QString()}).ok())
        return std::nullopt;

    protocol::OpenArgs lookup;
    lookup.dataset = QStringLiteral("pTmp");
    lookup.statement = QStringLiteral("select ID, MC from CK where ID = 1");
    lookup.packetSize = protocol::kAllRows;
    for (int i = 0; i < 200; ++i) // warm the translation cache and the connection
        call(lookup);
    std::vector<double> times;
    times.reserve(size_t(calls));
    QElapsedTimer clock;
    for (int i = 0; i < calls; ++i) {
        clock.start();
        const auto reply = call(lookup);
        times.push_back(double(clock.nsecsElapsed()) / 1000.0);
        if (!reply.ok()) {
            std::fprintf(stderr, "look-up: %s\n", qPrintable(reply.error.text));
            return std::nullopt;
        }
    }
    std::sort(times.begin(), times.end());
    return Figures{times[times.size() / 2], std::accumulate(times.begin(), times.end(), 0.0) / double(times.size())};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int calls = 5000;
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

    // Alternate the two, so that neither has the machine to itself.
    std::vector<Figures> plain;
    std::vector<Figures> tls;
    for (int round = 0; round < 3; ++round) {
        const auto p = measure(plainPort, false, calls);
        const auto t = measure(tlsPort, true, calls);
        if (!p || !t)
            return 1;
        plain.push_back(*p);
        tls.push_back(*t);
    }
    const auto best = [](const std::vector<Figures> &all) {
        return *std::min_element(all.begin(), all.end(),
                                 [](const Figures &a, const Figures &b) { return a.medianUs < b.medianUs; });
    };
    const Figures p = best(plain);
    const Figures t = best(tls);
    std::printf("one-row look-up over one connection, %d calls, best of 3 rounds\n", calls);
    std::printf("  plain text: median %.1f us, mean %.1f us\n", p.medianUs, p.meanUs);
    std::printf("  TLS:        median %.1f us, mean %.1f us\n", t.medianUs, t.meanUs);
    std::printf("  TLS / plain: %.2fx (median), %.2fx (mean)\n", t.medianUs / p.medianUs, t.meanUs / p.meanUs);
    plainServer.terminate();
    tlsServer.terminate();
    plainServer.waitForFinished(5000);
    tlsServer.waitForFinished(5000);
    return 0;
}
