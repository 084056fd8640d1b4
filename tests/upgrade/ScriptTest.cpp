// scripts/upgrade-account-set on the demo account set with documents and
// ledger rows, made as an earlier build made it (a column and the covering
// ledger index missing): every row comes through, the tables and indexes are
// the template's, and the server opens the result. While a server of the
// folder runs, the script refuses and changes nothing.
#include "UpgradeTestSupport.h"

#include "../server/ServerHarness.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::upgradetest;

namespace {

// Columns the fix-ups change on purpose.
bool changedByFixUps(const QString &table, const QString &column)
{
    // Matched as "Table.Column" without regard to case, so the comparison of rows before and after
    // leaves these columns out.
    static const QStringList changed{
        QStringLiteral("CGSHZB.YGID"), QStringLiteral("LLZB.YGID"),  QStringLiteral("Inv_ItemList.YGID"),
        QStringLiteral("HP.ZT"),       QStringLiteral("CGSHZB.NZK"), QStringLiteral("CGSH.NZK"),
        QStringLiteral("XSKDZB.NZK"),  QStringLiteral("XSKD.NZK"),
    };
    return changed.contains(table + QLatin1Char('.') + column, Qt::CaseInsensitive);
}

// A table's rows over the given columns, in a fixed order.
QList<QStringList> tableRows(const QString &path, const QString &table, const QStringList &columns)
{
    // Each column name is double-quoted, and the rows are ordered by the same column list, so both
    // files give their rows in the same order whatever their rowids. For example, columns {ID, BH}
    // of YG become: SELECT "ID","BH" FROM "YG" ORDER BY "ID","BH". An empty list makes the query
    // fail, and rows then returns its single error row.
    QStringList quoted;
    for (const QString &c : columns)
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
    const QString list = quoted.join(QLatin1Char(','));
    return rows(path, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %1").arg(list, table));
}

QStringList indexDefinitions(const QString &path)
{
    QStringList definitions;
    // Automatic indexes of UNIQUE or PRIMARY KEY constraints have NULL sql in sqlite_schema, so
    // only declared indexes are compared, sorted by name.
    for (const QStringList &row : rows(path, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'index' "
                                                            "AND sql IS NOT NULL ORDER BY name")))
        definitions << row.value(0);
    return definitions;
}

// The seeded data: employee 901; a purchase document whose YGID is 0 and whose YWY is that
// employee, plus one naming nobody with YGID 4 and NZK 0.9; a requisition with one line; two
// ledger rows with Flag +1 and -1; and HP row 3 with ZT set to 1.
const QStringList kDocuments{
    QStringLiteral("INSERT INTO YG (ID, BH, XM) VALUES (901, '0901', '赵六')"),
    QStringLiteral("INSERT INTO CGSHZB (ID, DJBH, RQ, YWY, YGID, NZK, uFlag) VALUES "
                   "(1, 'CS2024010001', '2024-01-03', '赵六', 0, 0, 1), (2, 'CS2024010002', '2024-01-04', '无此人', 4, 0.9, 0)"),
    QStringLiteral("INSERT INTO CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK) VALUES "
                   "('20240103080000001', 1, 1, 1, 10, 2.5, 0), ('20240104080000001', 2, 1, 2, 3, 7, 0.9)"),
    QStringLiteral("INSERT INTO LLZB (ID, DJBH, RQ, JSR, YGID, uFlag) VALUES (1, 'LL2024010001', '2024-01-05', '赵六', 0, 1)"),
    QStringLiteral("INSERT INTO LL (ZBID, HH, HPID, SL, DJ) VALUES (1, 1, 1, 4, 2.5)"),
    QStringLiteral("INSERT INTO Inv_ItemList (RQ, DJBH, BillType, Flag, HPID, CKID, SL, DJ, CBDJ, JE, Employee) VALUES "
                   "('2024-01-03', 'CS2024010001', 'CS', 1, 1, 1, 10, 2.5, 2.5, 25, '赵六'), "
                   "('2024-01-05', 'LL2024010001', 'LL', -1, 1, 1, 4, 2.5, 2.5, 10, '赵六')"),
    QStringLiteral("UPDATE HP SET ZT = 1 WHERE ID = 3"),
};

class UpgradeScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.addDemo());
        account = folder.file(QStringLiteral("data/001/QvData.mdb"));
        ASSERT_EQ(exec(account, kDocuments), QString());
    }
    ProgramRun script()
    {
        // Runs the script from the source tree as an executable, with the account code and the
        // folder path.
        return run(sourceFile(QStringLiteral("scripts/upgrade-account-set")), {QStringLiteral("001"), folder.path()});
    }

    ProgramFolder folder;
    QString account;
};

} // namespace

TEST_F(UpgradeScript, AnAccountSetOfAnEarlierBuildComesOutCurrentWithEveryRow)
{
    // As an earlier build made it: no covering ledger index, one column fewer.
    const QString covering = rows(account, QStringLiteral(
        "SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'Inv_ItemList' "
        "AND sql LIKE '%HPID%CKID%RQ%'")).value(0).value(0);
    ASSERT_FALSE(covering.isEmpty());
    ASSERT_EQ(exec(account, {QStringLiteral("DROP INDEX \"%1\"").arg(covering),
                             QStringLiteral("ALTER TABLE HP DROP COLUMN BZ")}),
              QString());
    // A copy taken before the script runs is the reference for every row comparison.
    const QString before = folder.file(QStringLiteral("before.mdb"));
    ASSERT_TRUE(QFile::copy(account, before));

    const ProgramRun result = script();
    ASSERT_EQ(result.exitCode, 0) << qPrintable(result.out + result.err);

    EXPECT_EQ(scalar(account, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(indexDefinitions(account), indexDefinitions(folder.templateDatabase()));
    EXPECT_EQ(columnNames(account, QStringLiteral("HP")), columnNames(folder.templateDatabase(), QStringLiteral("HP")));
    int comparedTables = 0;
    qsizetype comparedRows = 0;
    // Walks the tables of the copy taken before the script ran, so HP.BZ, which that copy lacks,
    // is never compared.
    for (const QString &table : tables(before)) {
        QStringList compared;
        for (const QString &column : columnNames(before, table)) {
            if (!changedByFixUps(table, column))
                compared << column;
        }
        const auto upgraded = tableRows(account, table, compared);
        // A failed query returns a single "<error>" row. Asserting against it keeps a query that
        // failed on both files from passing as equal rows.
        ASSERT_FALSE(upgraded.value(0).value(0).startsWith(QStringLiteral("<error>")))
            << qPrintable(upgraded.value(0).value(0));
        EXPECT_EQ(upgraded, tableRows(before, table, compared)) << qPrintable(table);
        ++comparedTables;
        comparedRows += upgraded.size();
    }
    // Lower bounds on how many tables and rows were compared, so an empty table list or empty
    // tables cannot pass unnoticed.
    EXPECT_GT(comparedTables, 100);
    EXPECT_GT(comparedRows, 500);
    // The first document had YGID 0 and its YWY named employee 901, so it gets 901, and its NZK of
    // 0 comes out as 1. The second names nobody, so it keeps YGID 4 and NZK 0.9.
    EXPECT_EQ(rows(account, QStringLiteral("SELECT DJBH, YGID, NZK FROM CGSHZB ORDER BY ID")),
              (QList<QStringList>{{"CS2024010001", "901", "1"}, {"CS2024010002", "4", "0.9"}}));
    EXPECT_EQ(rows(account, QStringLiteral("SELECT count(*) FROM HP WHERE ZT <> 0")), (QList<QStringList>{{"0"}}));

    // The template is the shipped one again, and the original is kept.
    EXPECT_EQ(scalar(folder.templateDatabase(), QStringLiteral("SELECT count(*) FROM Inv_ItemList")).toInt(), 0);
    const auto kept = QDir(folder.file(QStringLiteral("Setupbackup/001"))).entryList({QStringLiteral("*_QvData.mdb")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(scalar(folder.file(QStringLiteral("Setupbackup/001/")) + kept.first(),
                     QStringLiteral("SELECT count(*) FROM Inv_ItemList")).toInt(), 2);

    servertest::ServerProcess server;
    ASSERT_TRUE(server.start(folder.path())) << qPrintable(server.messages());
    servertest::Client client;
    ASSERT_TRUE(client.connect(server.port()));
    // connectAct returns 0 when the server opens account set 001. The join must find the one LL
    // line.
    ASSERT_EQ(client.connectAct(QStringLiteral("001")), 0);
    EXPECT_EQ(client.scalar(QStringLiteral("select count(*) from LLZB a, LL b where a.ID=b.ZBID")).toInt(), 1);
    // Flag times SL over HPID 1 is 1*10 + (-1)*4 = 6.
    EXPECT_EQ(client.scalar(QStringLiteral("select sum(Flag*SL) from Inv_ItemList where HPID=1")).toDouble(), 6.0);
}

TEST_F(UpgradeScript, RefusesWhileAServerOfTheFolderRuns)
{
    servertest::ServerProcess server;
    ASSERT_TRUE(server.start(folder.path())) << qPrintable(server.messages());
    // Snapshot of the account database's bytes while the server runs, to prove the refused script
    // changed nothing.
    const QByteArray before = [&] {
        QFile f(account);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    const ProgramRun result = script();
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("QvServer"))) << qPrintable(result.err);
    EXPECT_FALSE(QFile::exists(folder.file(QStringLiteral("Setupbackup"))));
    QFile after(account);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(UpgradeScript, RejectsCodesThatAreNoFolderName)
{
    // A path that climbs out of the data folder, a bare "..", and an empty code must each end with
    // exit code 1.
    for (const QString &code : {QStringLiteral("../001"), QStringLiteral(".."), QString()}) {
        const ProgramRun result = run(sourceFile(QStringLiteral("scripts/upgrade-account-set")), {code, folder.path()});
        EXPECT_EQ(result.exitCode, 1) << qPrintable(code);
    }
}
