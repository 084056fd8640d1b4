/*
 * Unit checks, run without a server process, of the statement log, the connection settings and the
 * server configuration. The log's guard refuses updates that have no SET. The log keeps its text
 * newest first within StatementLog::kMaxCharacters and tells listeners of each entry, while a
 * StatementLogFile appends entries to a file for as long as it lives. LinkSettings are read from
 * and saved to QvServer.ini and turned into a PostgreSQL connection string, and ServerConfig::load
 * reads the connection cap and frame limit from the same file.
 */
#include "common/IniFile.h"
#include "server/LinkSettings.h"
#include "server/ServerConfig.h"
#include "server/StatementLog.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::server;

namespace {

// Returns a file's whole contents, or an empty array when it cannot be opened, so a missing log
// file reads as empty instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(StatementLog, GuardRefusesOnlyUpdatesWithoutSet)
{
    struct Case {
        const char *statement;
        bool refused;
    };
    // Each case pairs a statement with whether isRefused must reject it. A statement is refused
    // only when its first six characters spell update in any case and SET appears nowhere in it,
    // as the rows with ASSET, SETTLE, a leading space and the five-letter updat show.
    const Case cases[] = {
        {"update HP set PM='a' where ID=1", false},
        {"UPDATE HP SET PM='a'", false},
        {"uPdAtE HP where ID=1", true},
        {"update HP where ID=1", true},
        // A SET anywhere counts, even inside a value or a name.
        {"update HP where PM='SETTLE'", false},
        {"update ASSET where ID=1", false},
        {"insert into HP (PM) values ('update without set')", false},
        {"select * from HP", false},
        // Only the first six characters decide that it is an update.
        {" update HP where ID=1", false},
        {"updat", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatementLog::isRefused(QString::fromUtf8(c.statement)), c.refused) << c.statement;
}

TEST(StatementLog, NewestFirstKeepingTenThousandCharacters)
{
    StatementLog log;
    QStringList seen;
    log.addListener([&seen](const QString &entry) { seen << entry; });
    // A refused statement makes admit return false, yet it is still logged, with Not Execute in
    // front of it.
    EXPECT_TRUE(log.admit(QStringLiteral("select 1")));
    EXPECT_FALSE(log.admit(QStringLiteral("update T where 1=1")));
    // Each entry ends with a blank line and the text is newest first, while the listener hears the
    // entries in the order they were admitted.
    EXPECT_EQ(log.text(), QStringLiteral("Not Execute: update T where 1=1\n\nselect 1\n\n"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("select 1\n\n"), QStringLiteral("Not Execute: update T where 1=1\n\n")}));

    const QString big(6000, QLatin1Char('x'));
    log.admit(QStringLiteral("select 'old'"));
    // The two big entries alone come to 12004 characters with their blank lines, so the text is
    // cut to kMaxCharacters from its old end: the newest big entry leads and select 'old' is gone.
    log.admit(big);
    log.admit(big);
    EXPECT_EQ(log.text().size(), StatementLog::kMaxCharacters);
    EXPECT_TRUE(log.text().startsWith(big));
    EXPECT_FALSE(log.text().contains(QStringLiteral("'old'"))) << "the oldest text goes first";
    log.clear();
    EXPECT_TRUE(log.text().isEmpty());
}

// Statements given as pieces with values read as if given whole, whether the
// text is written at once (a listener wants it) or only when the log is read;
// the oldest go by the same measure.
TEST(StatementLog, PiecesWithValuesReadAsTheWholeStatement)
{
    // Pieces and values interleave, so four pieces take three values. Rendering quotes a string
    // and doubles its quote, writes a number as it is and puts a date between # signs, which gives
    // whole.
    const auto pieces = std::make_shared<const QStringList>(
        QStringList{QStringLiteral("insert into LL (PM, SL, RQ) values ("), QStringLiteral(", "),
                    QStringLiteral(", "), QStringLiteral(")")});
    const QList<QVariant> values{QStringLiteral("O'Neil"), 2.5, QDateTime(QDate(2024, 1, 15), QTime())};
    const QString whole = QStringLiteral("insert into LL (PM, SL, RQ) values ('O''Neil', 2.5, #2024-01-15#)\n\n");
    // Runs once without and once with a listener, because the text may be built when an entry is
    // admitted or only when the log is read, and both must give the same text.
    for (bool listening : {false, true}) {
        StatementLog log;
        QStringList heard;
        if (listening)
            log.addListener([&heard](const QString &entry) { heard << entry; });
        EXPECT_TRUE(log.admit(pieces, values));
        EXPECT_EQ(log.text(), whole) << listening;
        EXPECT_EQ(heard, listening ? QStringList{whole} : QStringList{});

        // The rendered statement contains 'SET', yet admit refuses it: the guard looks at the
        // pieces only, so a value can never satisfy it.
        const auto update = std::make_shared<const QStringList>(
            QStringList{QStringLiteral("update HP where PM = "), QString()});
        EXPECT_FALSE(log.admit(update, {QStringLiteral("SET")})) << "a value never passes the guard";
        EXPECT_TRUE(log.text().startsWith(QStringLiteral("Not Execute: update HP where PM = 'SET'\n\n")));

        // Each entry is 67 characters with its blank line, so 200 of them come to 13400 characters
        // and push the refused entry out of the kept text.
        for (int i = 0; i < 200; ++i)
            log.admit(pieces, values);
        EXPECT_EQ(log.text().size(), StatementLog::kMaxCharacters);
        EXPECT_FALSE(log.text().contains(QStringLiteral("Not Execute"))) << "the oldest text goes first";
    }
    // A listener that needs no text is told of each entry all the same.
    StatementLog log;
    int told = 0;
    // The false marks a listener that takes no text. It is still called once per entry, and the
    // text is built later when the log is read.
    log.addListener([&told](const QString &) { ++told; }, false);
    log.admit(pieces, values);
    log.admit(QStringLiteral("select 1"));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(log.text(), QStringLiteral("select 1\n\n") + whole);
}

// The log file gets each entry appended, oldest first, beside any other
// listener; what was in the file stays, and clearing the log leaves it alone.
TEST(StatementLog, TheLogFileIsAppendedToBesideOtherListeners)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("statement.log"));
    {
        QFile earlier(path);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("from an earlier run\n\n");
    }
    StatementLog log;
    int heard = 0;
    // The handle returned here is what removeListener takes further down.
    const int handle = log.addListener([&heard](const QString &) { ++heard; });
    {
        // The file is attached to the log only inside this block, and leaving the block detaches
        // it, so select 3 never reaches the file.
        StatementLogFile file(log);
        QString error;
        ASSERT_TRUE(file.open(path, &error)) << qPrintable(error);
        log.admit(QStringLiteral("select 1"));
        log.admit(QStringLiteral("update T where 1=1"));
        // Readable while the server runs, not only once it has ended.
        EXPECT_EQ(QString::fromUtf8(readAll(path)),
                  QStringLiteral("from an earlier run\n\nselect 1\n\nNot Execute: update T where 1=1\n\n"));
        // Clearing empties the log's text but leaves the file as it is, and listeners are told of
        // the clearing as well.
        log.clear();
        log.admit(QStringLiteral("select 2"));
    }
    log.admit(QStringLiteral("select 3")); // the file has gone
    EXPECT_EQ(QString::fromUtf8(readAll(path)),
              QStringLiteral("from an earlier run\n\nselect 1\n\nNot Execute: update T where 1=1\n\nselect 2\n\n"));
    EXPECT_EQ(heard, 5) << "four entries and the clearing";
    log.removeListener(handle);
    log.admit(QStringLiteral("select 4"));
    EXPECT_EQ(heard, 5);

    // Opening a path under a folder that does not exist fails and fills the error text.
    StatementLogFile unwritable(log);
    QString error;
    EXPECT_FALSE(unwritable.open(dir.filePath(QStringLiteral("no/such/folder/statement.log")), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LinkSettings, MissingFileMeansTheLocalServerWithIntegratedSecurity)
{
    QTemporaryDir dir;
    qv::common::IniFile ini(dir.filePath(QStringLiteral("QvServer.ini")));
    // With no QvServer.ini, the defaults name the local server and the database QvData. Integrated
    // security leaves user, password, host and port out of the connection string.
    const LinkSettings s = readLinkSettings(ini);
    EXPECT_TRUE(s.usesIntegratedSecurity());
    EXPECT_EQ(s.database, QStringLiteral("QvData"));
    EXPECT_EQ(s.conninfo(), QStringLiteral("dbname='QvData' client_encoding='UTF8' connect_timeout='10'"));
    // A second IniFile on the same path sees ServerName '.', so reading the settings leaves the
    // defaults in the file.
    qv::common::IniFile again(ini.path());
    EXPECT_EQ(again.readString(u"Connection", u"ServerName"), QStringLiteral("."));
}

TEST(LinkSettings, SavedSettingsReadBackWithTheirPassword)
{
    QTemporaryDir dir;
    qv::common::IniFile ini(dir.filePath(QStringLiteral("QvServer.ini")));
    LinkSettings s;
    // The server text splits at its colon into host /tmp/pg and port 5433 in the connection
    // string.
    s.server = QStringLiteral("/tmp/pg:5433");
    s.database = QStringLiteral("帐套A");
    s.user = QStringLiteral("sa");
    // A quote and a backslash, which the connection string has to escape as \' and \\.
    s.password = QStringLiteral("p'w\\d");
    ASSERT_TRUE(saveLinkSettings(ini, s));
    qv::common::IniFile file(ini.path());
    // Auto Translate is saved as 0 and is read back as false.
    EXPECT_EQ(file.readInt(u"Connection", u"Auto Translate", 1), 0);
    EXPECT_NE(file.readString(u"Connection", u"Password"), s.password) << "kept scrambled";
    const LinkSettings back = readLinkSettings(file);
    EXPECT_EQ(back.password, s.password);
    EXPECT_FALSE(back.autoTranslate);
    EXPECT_EQ(back.conninfo(), QStringLiteral("host='/tmp/pg' port='5433' user='sa' password='p\\'w\\\\d' "
                                              "dbname='帐套A' client_encoding='UTF8' connect_timeout='10'"));
    EXPECT_EQ(back.description(), QStringLiteral("Data Source=/tmp/pg:5433;User ID=sa;Initial Catalog=帐套A;Auto Translate=False"));
    // Saving without a database name fails.
    LinkSettings noName = s;
    noName.database.clear();
    EXPECT_FALSE(saveLinkSettings(file, noName));
}

TEST(ServerConfig, ConnectionCapAndFrameLimitComeFromTheIni)
{
    QTemporaryDir dir;
    QString error;
    // With no ini, the defaults are 200 connections and 64 MiB frames.
    auto defaults = ServerConfig::load({}, dir.path(), &error);
    ASSERT_TRUE(defaults) << qPrintable(error);
    EXPECT_EQ(defaults->maxConnections, 200);
    EXPECT_EQ(defaults->limits.maxFrameSize, qint64(64) * 1024 * 1024);

    qv::common::IniFile ini(dir.filePath(QStringLiteral("QvServer.ini")));
    ini.writeInt(u"Server", u"MaxConnections", 3);
    // MaxFrameMB counts mebibytes: 100 becomes 104857600 bytes.
    ini.writeInt(u"Server", u"MaxFrameMB", 100);
    auto set = ServerConfig::load({}, dir.path(), &error);
    ASSERT_TRUE(set) << qPrintable(error);
    EXPECT_EQ(set->maxConnections, 3);
    EXPECT_EQ(set->limits.maxFrameSize, qint64(100) * 1024 * 1024);

    // A cap of 0 is rejected, and the error text names the key.
    ini.writeInt(u"Server", u"MaxConnections", 0);
    EXPECT_FALSE(ServerConfig::load({}, dir.path(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MaxConnections"))) << qPrintable(error);
}
