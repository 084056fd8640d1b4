// [Server] Tls=1: the server speaks TLS only. Without a certificate of its
// own it makes a self-signed one at the first start, with a key file only its
// user can read, and logs the fingerprint; a plain-text peer gets nothing; a
// client reaches it, pins the fingerprint, logs in and saves; a pinned client
// refuses a server whose certificate is not the one it knows.
#include "ServerHarness.h"

#include "protocol/Tls.h"
#include "server/TlsSetup.h"

#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

using namespace qv;
using namespace qv::servertest;

namespace {

// Gives the fingerprint of the first PEM certificate in a file, as certificateFingerprint formats
// it. It gives an empty string when the file cannot be read or holds no certificate.
QString fingerprintOfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    return certificates.isEmpty() ? QString() : protocol::certificateFingerprint(certificates.first());
}

// One TLS server is shared by every test in the suite, so the self-signed certificate is made only
// once. The server runs with --require-login 1, and the save test logs in before it saves.
class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_folder = new ProgramFolder();
        ASSERT_TRUE(s_folder->isValid());
        // Written before the start, so the server starts with Tls=1 in its ini.
        s_folder->writeIni(QStringLiteral("[Server]\nTls=1\n"));
        s_server = new ServerProcess();
        ASSERT_TRUE(s_server->start(s_folder->path(), {QStringLiteral("--require-login"), QStringLiteral("1")}));
    }
    static void TearDownTestSuite()
    {
        delete s_server;
        delete s_folder;
    }

    // Reads the certificate the server wrote into the program folder at its first start.
    static QString fingerprint() { return fingerprintOfFile(s_folder->file(QStringLiteral("QvServer.crt"))); }

    static ProgramFolder *s_folder;
    static ServerProcess *s_server;
};

ProgramFolder *Tls::s_folder = nullptr;
ServerProcess *Tls::s_server = nullptr;

TEST_F(Tls, FirstStartMakesAPrivateKeyAndLogsTheFingerprint)
{
    const QFileInfo key(s_folder->file(QStringLiteral("QvServer.key")));
    ASSERT_TRUE(key.exists());
    // Masking out the read and write bits of the owner must leave no permission at all for group
    // or others.
    EXPECT_EQ(key.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions()) << "the key is readable by its owner alone";
    const QString print = fingerprint();
    // A 32-byte digest written as two hex digits per byte with 31 colons between them: 32 * 2 + 31
    // = 95 characters.
    ASSERT_EQ(print.size(), 32 * 3 - 1) << print.toStdString();
    EXPECT_TRUE(s_server->messages().contains(print)) << s_server->messages().toStdString();
}

TEST_F(Tls, APlainTextPeerGetsNothing)
{
    RawClient plain(s_server->port());
    // A hello sent without TLS is not a TLS handshake, so no message comes back before the server
    // closes the connection.
    plain.sendMessage(protocol::Hello{protocol::kProtocolVersion, {QStringLiteral("ZurI.datas")}, QStringLiteral("plain")});
    EXPECT_FALSE(plain.next(5000).has_value());
    EXPECT_TRUE(plain.closedByServer());

    protocol::Channel plainOnly;
    // A channel limited to plain text cannot reach a server that speaks TLS only.
    plainOnly.setSecurity({protocol::Transport::Plain, {}});
    EXPECT_FALSE(plainOnly.connectTo(QStringLiteral("127.0.0.1"), s_server->port(), {QStringLiteral("ZurI.datas")}, 5000));
}

TEST_F(Tls, AClientConnectsLogsInAndSavesOverTls)
{
    Client client;
    // TlsOrPlain tries TLS first, and against this server the link must end up encrypted.
    client.channel().setSecurity({protocol::Transport::TlsOrPlain, {}});
    ASSERT_TRUE(client.connect(s_server->port()));
    EXPECT_TRUE(client.channel().isEncrypted());
    EXPECT_EQ(client.channel().serverFingerprint(), fingerprint());
    ASSERT_EQ(client.connectAct(QStringLiteral("001")), 0);
    // Logs in as SYS with an empty password, because the server was started with a login required.
    const auto login = client.call(protocol::LoginArgs{QStringLiteral("SYS"), QString()});
    ASSERT_TRUE(login.ok() && login->loggedIn());

    protocol::ApplyUpdatesArgs save;
    save.dataset = QStringLiteral("pCk");
    save.packet.fields = {QStringLiteral("ID"), QStringLiteral("MC")};
    save.packet.inserted = {{qint64(9701), QStringLiteral("加密仓库")}};
    save.packet.maxErrors = 0;
    // The dataset is opened before changes are applied to it.
    ASSERT_TRUE(client.openAll(QStringLiteral("pCk")).ok());
    const auto saved = client.call(save);
    ASSERT_TRUE(saved.ok()) << saved.error.text.toStdString();
    ASSERT_TRUE(saved->committed) << (saved->failed.isEmpty() ? "" : saved->failed[0].error.toStdString());
    // Reading the row back over the same encrypted link shows the save was committed with its
    // Chinese text intact.
    EXPECT_EQ(client.scalar(QStringLiteral("select MC from CK where ID = 9701")).toString(), QStringLiteral("加密仓库"));

    // Pinned to the right fingerprint: TLS whatever the transport says.
    protocol::Channel pinned;
    // The lower-case pin still matches the server's fingerprint. Having a pin makes the channel
    // use TLS even though the transport says Plain.
    pinned.setSecurity({protocol::Transport::Plain, fingerprint().toLower()});
    EXPECT_TRUE(pinned.connectTo(QStringLiteral("127.0.0.1"), s_server->port(), {QStringLiteral("ZurI.datas")}, 5000))
        << pinned.lastError().text.toStdString();
}

TEST_F(Tls, APinnedClientRefusesAnotherCertificate)
{
    // A fingerprint in the right format that does not belong to this server.
    const QString other = QStringLiteral("00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:"
                                         "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF");
    protocol::Channel channel;
    channel.setSecurity({protocol::Transport::TlsOrPlain, other});
    ASSERT_FALSE(channel.connectTo(QStringLiteral("127.0.0.1"), s_server->port(), {QStringLiteral("ZurI.datas")}, 5000));
    // The failure is reported in the tls phase, and its text names both the pinned fingerprint and
    // the one the server presented.
    EXPECT_EQ(channel.lastError().phase, QStringLiteral("tls"));
    EXPECT_TRUE(channel.lastError().text.contains(other)) << channel.lastError().text.toStdString();
    EXPECT_TRUE(channel.lastError().text.contains(fingerprint())) << channel.lastError().text.toStdString();
    EXPECT_FALSE(channel.isConnected());
}

// A certificate and key of the administrator's own, named in QvServer.ini.
TEST(TlsOwnCertificate, TheNamedPairIsServedAndNothingIsMade)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    // Makes a certificate and key under file names the server does not use on its own.
    ASSERT_TRUE(server::createSelfSignedPair(folder.file(QStringLiteral("own.pem")), folder.file(QStringLiteral("own.key")),
                                             &error))
        << error.toStdString();
    // Certificate and Key are given relative to the program folder.
    folder.writeIni(QStringLiteral("[Server]\nTls=1\nCertificate=own.pem\nKey=own.key\n"));
    ServerProcess server;
    ASSERT_TRUE(server.start(folder.path()));
    Client client;
    client.channel().setSecurity({protocol::Transport::Tls, {}});
    ASSERT_TRUE(client.connect(server.port()));
    EXPECT_EQ(client.channel().serverFingerprint(), fingerprintOfFile(folder.file(QStringLiteral("own.pem"))));
    // No QvServer.crt appears, so nothing is generated when a pair is named.
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("QvServer.crt"))));

    // Against a plain-text server TLS alone does not connect; the default falls back.
    ProgramFolder plainFolder;
    ASSERT_TRUE(plainFolder.isValid());
    ServerProcess plainServer;
    ASSERT_TRUE(plainServer.start(plainFolder.path()));
    protocol::Channel tlsOnly;
    tlsOnly.setSecurity({protocol::Transport::Tls, {}});
    // Transport Tls alone refuses a plain-text server.
    EXPECT_FALSE(tlsOnly.connectTo(QStringLiteral("127.0.0.1"), plainServer.port(), {QStringLiteral("ZurI.datas")}, 5000));
    Client plainClient;
    plainClient.channel().setSecurity({protocol::Transport::TlsOrPlain, {}});
    ASSERT_TRUE(plainClient.connect(plainServer.port()));
    // TlsOrPlain falls back to plain text, and the server logs that TLS is not enabled.
    EXPECT_FALSE(plainClient.channel().isEncrypted());
    EXPECT_TRUE(plainServer.messages().contains(QStringLiteral("没有启用 TLS"))) << plainServer.messages().toStdString();
}

TEST(TlsOwnCertificate, AKeyWithoutItsCertificateStopsTheStart)
{
    ProgramFolder folder;
    ASSERT_TRUE(folder.isValid());
    folder.writeIni(QStringLiteral("[Server]\nTls=1\n"));
    // A key file with no certificate beside it, which must keep the server from starting.
    QFile key(folder.file(QStringLiteral("QvServer.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write("not a key");
    key.close();
    // Started directly and not through ServerProcess, whose start waits for the server to listen.
    // Port 0 asks the system for any free port.
    QProcess server;
    // Merged channels let readAll return both stdout and stderr.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(binPath(QStringLiteral("QvServer")),
                 {QStringLiteral("--headless"), QStringLiteral("--program-folder"), folder.path(),
                  QStringLiteral("--address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(server.waitForFinished(20000));
    // The exit code is not zero, and the output names the missing certificate file.
    EXPECT_NE(server.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(server.readAll()).contains(QStringLiteral("QvServer.crt")));
}

} // namespace
