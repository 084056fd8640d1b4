// The client against a server with [Server] Tls=1: it reaches it over TLS,
// pins the fingerprint in SysConfig.ini under [ServerFingerprints] (never under
// a HostName key, which the host look-up reads from any section), logs in and
// saves a document; a server showing another certificate is refused with a
// message that names both fingerprints. A plain-text server is still reached.
#include "ServerFixture.h"

#include "client/core/net/FingerprintFile.h"
#include "client/core/net/SaveBatch.h"
#include "client/core/net/UserLogin.h"
#include "common/IniFile.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qv::client;
using namespace qv::client::test;

namespace {

class TlsConnectionTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<ServerProcess>();
        s_server->setRequireLogin(true);
        s_server->setServerIni(QStringLiteral("[Server]\nTls=1\n"));
        s_started = s_server->start();
    }
    static void TearDownTestSuite() { s_server.reset(); }

protected:
    void SetUp() override
    {
        if (!s_started) {
            if (!s_server->skipReason().isEmpty())
                GTEST_SKIP() << qPrintable(s_server->skipReason());
            FAIL() << qPrintable(s_server->error());
        }
        ASSERT_TRUE(m_folder.isValid());
        m_ini = m_folder.filePath(QStringLiteral("SysConfig.ini"));
        qv::common::IniFile(m_ini).writeString(u"login", u"hostname", s_server->address().toString());
    }

    // A TData that keeps its fingerprints in this test's SysConfig.ini.
    std::unique_ptr<TData> connect()
    {
        auto data = std::make_unique<TData>();
        data->cn().setFingerprintStore(fingerprintFile(m_ini));
        if (!data->connectToServer(s_server->address()))
            return nullptr;
        return data;
    }
    QString key() const { return s_server->address().toString(); }

    static inline std::unique_ptr<ServerProcess> s_server;
    static inline bool s_started = false;
    QTemporaryDir m_folder;
    QString m_ini;
};

TEST_F(TlsConnectionTest, FirstConnectionPinsAndALoginAndASaveWork)
{
    auto data = connect();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->cn().isEncrypted());
    const QString pinned = qv::common::IniFile(m_ini).readString(QString::fromLatin1(kFingerprintSection), key());
    EXPECT_EQ(pinned, data->cn().serverFingerprint());
    EXPECT_EQ(hostFromSysConfig(m_ini), key()) << "the pin does not disturb the host look-up";

    ASSERT_EQ(data->connectAct(QStringLiteral("001")).value, 0);
    const auto login = logIn(data->cn(), QStringLiteral("sys"), QString());
    ASSERT_TRUE(login.ok() && login->loggedIn());

    // A document: lines then header in one transaction.
    auto header = data->createDataSet(QStringLiteral("Llzb"), QStringLiteral("pLlzb"));
    header->setCommandText(QStringLiteral("select * from LLZB where ID = -1"));
    auto lines = data->createDataSet(QStringLiteral("Ll"), QStringLiteral("pLl"));
    lines->setCommandText(QStringLiteral("select * from LL where ZBID = -1"));
    ASSERT_TRUE(header->open() && lines->open());
    ASSERT_TRUE(header->append());
    header->fieldByName(u"ID")->setValue(2024019901);
    header->fieldByName(u"DJBH")->setValue(QStringLiteral("LL2024019901"));
    header->fieldByName(u"RQ")->setValue(QDateTime(QDate(2024, 1, 15), QTime(0, 0)));
    header->fieldByName(u"CKID")->setValue(1);
    header->fieldByName(u"uFlag")->setValue(0);
    ASSERT_TRUE(header->post());
    ASSERT_TRUE(lines->append());
    lines->fieldByName(u"RECID")->setValue(QStringLiteral("2024019901_1"));
    lines->fieldByName(u"ZBID")->setValue(2024019901);
    lines->fieldByName(u"HH")->setValue(1);
    lines->fieldByName(u"HPID")->setValue(1);
    lines->fieldByName(u"SL")->setValue(2.0);
    ASSERT_TRUE(lines->post());
    SaveBatch batch(data->cn());
    batch.addChanges(*lines);
    batch.addChanges(*header);
    const SaveBatch::Result saved = batch.commit();
    ASSERT_TRUE(saved.ok) << qPrintable(saved.error);
    EXPECT_EQ(data->queryValue(QStringLiteral("select count(*) from LL where ZBID=2024019901")).value.toInt(), 1);

    // The next start finds the pin and connects again.
    auto again = connect();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->cn().serverFingerprint(), pinned);
}

TEST_F(TlsConnectionTest, AChangedCertificateIsRefusedNamingBothFingerprints)
{
    const QString remembered = QStringLiteral("AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:"
                                              "AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99");
    qv::common::IniFile(m_ini).writeString(QString::fromLatin1(kFingerprintSection), key(), remembered);
    TData data;
    data.cn().setFingerprintStore(fingerprintFile(m_ini));
    ASSERT_FALSE(data.connectToServer(s_server->address()));
    const qv::protocol::ErrorInfo &error = data.cn().lastError();
    EXPECT_EQ(error.phase, QStringLiteral("tls"));
    EXPECT_TRUE(error.text.contains(remembered)) << qPrintable(error.text);
    // The server's real fingerprint is named too (the pin was not replaced).
    TData fresh;
    ASSERT_TRUE(fresh.connectToServer(s_server->address()));
    EXPECT_TRUE(error.text.contains(fresh.cn().serverFingerprint())) << qPrintable(error.text);
    EXPECT_EQ(qv::common::IniFile(m_ini).readString(QString::fromLatin1(kFingerprintSection), key()), remembered);
}

} // namespace
