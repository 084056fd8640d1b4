/*
 * Checks the text schema parser and the built-in schema made from it. A column set declared with
 * columns is copied into a table by use, minus the names listed after except, and a column the
 * table declares again replaces the copied one in place. Table, column and dataset flags set keys,
 * roles, connection, module and update rule, and parse errors name their line, counted from 1.
 * Lookups of tables, columns and datasets by name ignore case. RowsFile reads tab-separated
 * initial rows and checks them against a parsed schema.
 */
#include "schema/Schema.h"
#include "schema/RowsFile.h"

#include <gtest/gtest.h>

using namespace qv::schema;

namespace {

// Parses the text and expects success. A failure is recorded with the parser's message but does
// not stop the test, and whatever the schema holds is returned, so later assertions report what is
// missing.
Schema parseOk(const char *text)
{
    Schema s;
    QString error;
    EXPECT_TRUE(Schema::parse(QString::fromUtf8(text), s, &error)) << qPrintable(error);
    return s;
}

} // namespace

TEST(SchemaParser, ColumnSetsAreExpandedNarrowedAndOverridden)
{
    const Schema s = parseOk(R"(
columns Head
  ID integer
  DJBH text(12)
  AuditName text(50)
  JSR text(20) fixed
  index DJBH unique
  index AuditName

table TLZB key ID
  use Head except AuditName
  JSR text(8)
  uFlag integer locate
)");
    const Table *t = s.table(u"tlzb");
    ASSERT_NE(t, nullptr);
    QStringList names;
    for (const Column &c : t->columns)
        names << c.name;
    // The replaced column keeps its place; the excluded one and its index are gone.
    EXPECT_EQ(names, (QStringList{"ID", "DJBH", "JSR", "uFlag"}));
    // The table's own JSR text(8) replaced the set's JSR text(20) fixed, so both the size and the
    // flag changed.
    EXPECT_EQ(t->column(u"jsr")->size, 8);
    EXPECT_FALSE(t->column(u"JSR")->fixedLength);
    ASSERT_EQ(t->indexes.size(), 1);
    EXPECT_TRUE(t->indexes[0].unique);
    // ID takes its role from key ID and uFlag from locate; DJBH, declared with no flag, is
    // expected to be UpdateOnly.
    EXPECT_EQ(t->column(u"ID")->role, ColumnRole::RowKey);
    EXPECT_EQ(t->column(u"uFlag")->role, ColumnRole::Locating);
    EXPECT_EQ(t->column(u"DJBH")->role, ColumnRole::UpdateOnly);
    // key was given and nopk was not, so the table has a primary key.
    EXPECT_TRUE(t->primaryKey);
}

TEST(SchemaParser, DatasetOptionsAndMultiLineStatements)
{
    const Schema s = parseOk(R"(
table AppLog nopk
  uName text(20) locate
table Act_QVSys registry key AccountNo nopk
  AccountNo text(50)
dataset pAppLog base applog rule keyonly
  select * from AppLog
  order by uName
dataset dspAccounts base Act_QVSys registry component Accounts
  select * from Act_QVSys
dataset pKhXsHz report
)");
    const Dataset *log = s.dataset(u"PAPPLOG");
    ASSERT_NE(log, nullptr);
    // The two indented lines under the dataset are joined with one space into its statement.
    EXPECT_EQ(log->statement, "select * from AppLog order by uName");
    EXPECT_EQ(log->baseTable, "AppLog"); // canonical spelling
    EXPECT_EQ(log->rule, UpdateRule::KeyOnly);
    // No component was given, so it takes the base table's name.
    EXPECT_EQ(log->component, "AppLog");
    EXPECT_EQ(s.dataset(u"dspAccounts")->connection, Connection::Registry);
    EXPECT_EQ(s.dataset(u"dspAccounts")->component, "Accounts");
    EXPECT_EQ(s.dataset(u"pKhXsHz")->module, Module::Report);
    EXPECT_TRUE(s.dataset(u"pKhXsHz")->statement.isEmpty());
    // nopk leaves the table without a primary key even though key was given.
    EXPECT_FALSE(s.table(u"Act_QVSys")->primaryKey);
    // Only Act_QVSys was declared registry.
    EXPECT_EQ(s.tables(Database::Registry).size(), 1);
}

// Each case pairs a faulty text with its exact message. Table names are compared ignoring case, so
// T and t clash.
TEST(SchemaParser, ErrorsNameTheLine)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"table T key ID\n  ID integr\n", "line 2: unknown type \"integr\""},
        {"table T key ID\n  ID integer\n  BH text\n", "line 3: text column BH needs a size"},
        {"table T key XX\n  ID integer\n", "line 1: table T: key column XX does not exist"},
        {"table T\n  use Nope\n", "line 2: unknown column set \"Nope\""},
        {"columns S\n  A integer\ntable T\n  use S except B\n", "line 4: column set S has no column B"},
        {"table T\n  ID integer shiny\n", "line 2: unknown column flag \"shiny\""},
        {"table T\n  ID integer fixed\n", "line 2: only text columns have a fixed length"},
        {"table T\n  ID integer\ntable t\n  ID integer\n", "line 3: table t defined twice"},
        {"dataset pX base Missing\n  select 1\n", "line 1: dataset pX: base table Missing does not exist"},
        {"  ID integer\n", "line 1: indented line outside a table"},
        {"view V\n", "line 1: unknown keyword \"view\""},
        {"table T\n  BH text(5) default 1\n", "line 2: column BH: a default is a number for a number column"},
        {"table T\n  SL double default one\n", "line 2: column SL: a default is a number for a number column"},
    };
    // EXPECT rather than ASSERT, so every case is reported in one run.
    for (const Case &c : cases) {
        Schema s;
        QString error;
        EXPECT_FALSE(Schema::parse(QString::fromUtf8(c.text), s, &error)) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.message)) << c.text;
    }
}

// The built-in model: every dataset of both modules, and the roles the update
// rules depend on.
TEST(BuiltInSchema, PublishesEveryDatasetOnAnExistingBaseTable)
{
    const Schema &s = Schema::builtIn();
    // These counts are fixed, so adding or removing a built-in dataset must change them.
    EXPECT_EQ(s.datasets(Module::Business).size(), 166);
    EXPECT_EQ(s.datasets(Module::Report).size(), 54);
    for (const Dataset &d : s.datasets()) {
        if (!d.statement.isEmpty()) {
            EXPECT_FALSE(d.baseTable.isEmpty()) << qPrintable(d.name);
        }
        // Report datasets carry no statement of their own.
        if (d.module == Module::Report) {
            EXPECT_TRUE(d.statement.isEmpty()) << qPrintable(d.name);
        }
    }
    EXPECT_EQ(s.dataset(u"pAppUser")->rule, UpdateRule::Changed);
    EXPECT_EQ(s.dataset(u"pAppLog")->rule, UpdateRule::KeyOnly);
    EXPECT_EQ(s.dataset(u"pHp")->component, "Hp");
}

TEST(BuiltInSchema, RolesThatFindRowsAgain)
{
    const Schema &s = Schema::builtIn();
    struct Case {
        const char16_t *table;
        QStringList key;
        QStringList locating;
    };
    // Each table's row key in order, composite keys included, and its locating columns in column
    // order; an empty list means none.
    const QList<Case> cases = {
        {u"CGSH", {"RECID"}, {"F1", "F2"}},
        {u"LL", {"RECID"}, {}},
        {u"CGDD", {"ZBID", "HH"}, {}},
        {u"CGFKZB", {"ID"}, {"SYJY"}},
        {u"XSKDZB", {"ID"}, {"uFlag"}},
        {u"HPSJ", {"SJZLID", "HPID"}, {}},
        {u"Gz_Month", {"ZBID", "YGID"}, {}},
        {u"Rs_JC", {"ID"}, {"F_empID", "F_code", "F_name", "F_Xm", "F_Lx", "F_CXdate", "F_Memo1",
                             "F_PZemp", "F_Memo2", "F_Memo3"}},
    };
    for (const Case &c : cases) {
        const Table *t = s.table(c.table);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->rowKey, c.key) << qPrintable(t->name);
        QStringList locating;
        for (const Column &col : t->columns) {
            if (col.role == ColumnRole::Locating)
                locating << col.name;
        }
        EXPECT_EQ(locating, c.locating) << qPrintable(t->name);
    }
    // Balances are kept by statements, never through the datasets.
    for (const char16_t *name : {u"GYS", u"KH", u"ZH"})
        EXPECT_EQ(s.table(name)->column(u"QMJE")->role, ColumnRole::ReadOnly);
    EXPECT_EQ(s.table(u"Inv_ItemList")->column(u"ID")->type, ColumnType::AutoNumber);
    EXPECT_TRUE(s.table(u"TLZB")->column(u"AuditName") == nullptr);
    EXPECT_EQ(s.table(u"CGSQ")->column(u"refSL")->type, ColumnType::Text);
    // Ledger rows other than purchases and sales carry no discount and no tax.
    EXPECT_EQ(s.table(u"Inv_ItemList")->column(u"NZK")->defaultValue, "1");
    EXPECT_EQ(s.table(u"Inv_ItemList")->column(u"NSL")->defaultValue, "0");
}

// A change packet finds a row by its key or its locating columns; a dataset
// whose base table has neither could insert rows it can never change again.
TEST(BuiltInSchema, EveryDatasetCanFindItsRowsAgain)
{
    const Schema &s = Schema::builtIn();
    for (const Dataset &d : s.datasets()) {
        // Datasets with no base table are skipped.
        if (d.baseTable.isEmpty())
            continue;
        const Table *t = s.table(d.baseTable);
        ASSERT_NE(t, nullptr);
        // A locating column counts only when it is not a long value.
        const bool locates = std::any_of(t->columns.cbegin(), t->columns.cend(), [](const Column &c) {
            return c.role == ColumnRole::Locating && !c.isLongValue();
        });
        EXPECT_TRUE(!t->rowKey.isEmpty() || locates) << qPrintable(d.name) << " on " << qPrintable(t->name);
    }
}

// Initial rows never put Null into a yes/no.
TEST(RowsFile, AYesNoIsOneOrZero)
{
    const Schema s = parseOk("table HP key ID\n  ID integer\n  ZT yesno\n  PM text(10)\n");
    const struct {
        const char *row;
        const char *error;
    } cases[] = {
        {"1\t1\t\\N", ""},
        {"1\t\\N\tpen", "HP.rows:2: ZT is yes/no: 1 or 0, never \\N"},
        {"1\tyes\tpen", "HP.rows:2: \"yes\" is not a valid yesno for ZT"},
    };
    for (const auto &c : cases) {
        RowsFile rows;
        const bool ok = rows.parse(QStringLiteral("rows HP ID,ZT,PM\n") + QString::fromUtf8(c.row), s, QStringLiteral("HP.rows"));
        // A case succeeds exactly when it expects no error, and the error text must match, empty
        // included.
        EXPECT_EQ(ok, QByteArray(c.error).isEmpty()) << c.row;
        EXPECT_EQ(rows.error(), QString::fromUtf8(c.error)) << c.row;
    }
}
