// The registers of the master-data menu against the real server on the demo
// account set: each list register adds a record with its defaults, names its
// missing required fields one by one, refuses a duplicate, saves a change,
// deletes a free record and refuses to delete a record that is in use.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"

#include <QDir>

// Texts in failures read as text.
namespace qv::client::test {
namespace {

using Factory = QWidget *(*)(ClientSession &, const QString &);

// One field value for a case: the field name, the value to set and the label that the
// missing-field message names; entries in rest leave the label empty.
struct Required {
    const char *field;
    QVariant value;
    const char *label;
};

// All the data one register needs for the parameterized test; a nullptr in duplicateName or
// reference skips that step.
struct ListCase {
    const char *name;
    Factory factory;
    const char *table;
    bool hasCode;               // BH follows the new ID
    QList<Required> required;   // in the order the dialog checks them
    const char *nameField;      // the field the duplicate rule and the edit use
    const char *duplicateName;  // an existing record's name; nullptr: no rule
    const char *duplicateLabel;
    QList<Required> rest;       // further values a valid record needs
    const char *reference;      // a statement that makes record 1 (or 2) used
    // A record ID kept as text; it is converted to a number to find the row and used as it stands
    // in the count query.
    const char *usedId;
    const char *refusedMessage;
};

// Builds the text the dialog shows for an empty required field, for example label 名称 gives
// '名称'未录入, 请继续录入!.
QString missing(const char *label)
{
    return QStringLiteral("'%1'未录入, 请继续录入!").arg(QString::fromUtf8(label));
}

// Built once on first use; the test parameter is an index into it, and the range given to
// INSTANTIATE_TEST_SUITE_P covers every entry.
const QList<ListCase> &cases()
{
    static const QList<ListCase> table{
        {"warehouses", createStockCodeWindow, "CK", false,
         {{"MC", QStringLiteral("测试仓库"), "名称"}, {"BMID", 3, "所属部门"}},
         "MC", "办公用品仓库", "【仓库名称】", {},
         "insert into KCPDZB (ID, DJBH, CKID) values (9101, 'PD2026010001', 2)", "2",
         "仓库可能被单据引用,不能删除！"},
        {"vendors", createVendorWindow, "GYS", true,
         {{"MC", QStringLiteral("测试文具店"), "简称"}, {"DQID", 3, "所属地区"}},
         "MC", "佳美文具", "【供应商简称】", {},
         "insert into CGSHZB (ID, DJBH, GYSID) values (9102, 'CS2026010001', 2)", "2",
         "该数据已被引用,不能删除！"},
        {"customers", createCustomerWindow, "KH", true,
         {{"MC", QStringLiteral("测试客户"), "简称"}, {"DQID", 4, "所属地区"}},
         "MC", nullptr, nullptr, {},
         "insert into XSKDZB (ID, DJBH, KHID) values (9103, 'XS2026010001', 3)", "3",
         "该数据已被引用,不能删除！"},
        {"items", createItemWindow, "HP", true,
         {{"PM", QStringLiteral("测试货品"), "货品名称"}, {"DW", QStringLiteral("个"), "计量单位"}},
         "PM", nullptr, nullptr, {{"HPLBID", 2, ""}, {"aHPLBMC", QStringLiteral("书写工具"), ""}},
         "insert into CGSH (ZBID, HH, HPID) values (9104, 1, 5)", "5", "该数据已被引用,不能删除！"},
        {"stock change types", createStockChangeTypeWindow, "QTKCBDLX", false,
         {{"MC", QStringLiteral("测试变动"), "名称"}}, "MC", nullptr, nullptr, {},
         "insert into QTKCBDZB (ID, DJBH, QTKCBDLXID) values (9105, 'QB2026010001', 3)", "3",
         "其它库存变动类型资料被【其它库存变动】引用,不能删除！"},
        {"accounts", createAccountWindow, "ZH", false, {{"MC", QStringLiteral("测试帐户"), "帐户名称"}}, "MC",
         nullptr, nullptr, {}, nullptr, nullptr, nullptr},
        {"payment methods", createPaymentMethodWindow, "SFKFS", false, {{"MC", QStringLiteral("测试方式"), "名称"}},
         "MC", nullptr, nullptr, {}, nullptr, nullptr, nullptr},
        {"income categories", createIncomeCategoryWindow, "SRZCLB", true, {{"MC", QStringLiteral("测试类别"), "名称"}},
         "MC", nullptr, nullptr, {}, nullptr, nullptr, nullptr},
    };
    return table;
}

class ListRegisterTest : public ShellServerTest, public ::testing::WithParamInterface<int> {
protected:
    // Returns one integer from the session; a failed query adds a non-fatal failure with the
    // statement and the error, and the value is still converted.
    qint64 number(ClientSession &session, const QString &sql)
    {
        const auto v = session.data().queryValue(sql);
        EXPECT_TRUE(v.ok()) << sql.toStdString() << ": " << v.error.toStdString();
        return v.value.toLongLong();
    }
};

TEST_P(ListRegisterTest, AddEditDeleteWithTheRegistersRules)
{
    // SCOPED_TRACE adds the register's name to every failure message in this case.
    const ListCase &c = cases().at(GetParam());
    SCOPED_TRACE(c.name);
    // A fresh login for each register.
    auto session = loggedInSession();
    MessageBoxWatcher boxes;
    const QString table = QString::fromLatin1(c.table);
    std::unique_ptr<QWidget> window(c.factory(*session, QString()));
    // The cast gives null when the factory returns a window that is not a RegisterList, so the
    // assert stops the case there.
    auto *list = qobject_cast<RegisterList *>(window.get());
    ASSERT_TRUE(list);
    const LoadResult loaded = list->load();
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    DataSet &ds = *list->dataSet();
    // The list loads every row of the table, not a filtered part of it.
    EXPECT_EQ(ds.recordCount(), number(*session, QStringLiteral("select count(*) from ") + table));

    // A new record takes the largest key + 1 and, where it has one, that
    // number as its four-digit code.
    const qint64 next = number(*session, QStringLiteral("select max(ID) from ") + table) + 1;
    {
        std::unique_ptr<RegisterEditor> editor = list->openEditor(u'A');
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("基础资料增加"));
        // With max(ID) = 12 the new record must get ID 13.
        EXPECT_EQ(ds.fieldByName(u"ID")->asInteger(), next);
        if (c.hasCode) {
            EXPECT_EQ(fieldText(ds, QStringLiteral("BH")), codeOfNumber(next));
        }
        // Optional values are set first, so each failed save below can only be caused by a
        // required field.
        for (const Required &r : c.rest)
            ASSERT_TRUE(setFieldValue(ds, QString::fromLatin1(r.field), r.value)) << r.field;
        // Each save must fail and name the next empty field in the order the dialog checks them;
        // the field is then filled. For vendors the first save names 简称, and after MC is set the
        // second names 所属地区.
        for (const Required &r : c.required) {
            boxes.expect();
            EXPECT_FALSE(editor->save(false)) << r.field;
            ASSERT_FALSE(boxes.seen().isEmpty());
            EXPECT_EQ(boxes.seen().last().text, missing(r.label));
            EXPECT_EQ(boxes.seen().last().title, QStringLiteral("录入错误"));
            // A refused save leaves the record in edit mode, so filling the field and saving again
            // goes on with the same row.
            EXPECT_TRUE(ds.isEditing());
            ASSERT_TRUE(setFieldValue(ds, QString::fromLatin1(r.field), r.value)) << r.field;
        }
        if (c.duplicateName) {
            // The record's own name is kept so it can be put back once the duplicate is refused.
            const QString mine = fieldText(ds, QString::fromLatin1(c.nameField));
            setFieldValue(ds, QString::fromLatin1(c.nameField), QString::fromUtf8(c.duplicateName));
            boxes.expect();
            EXPECT_FALSE(editor->save(false));
            EXPECT_EQ(boxes.seen().last().text, QString::fromUtf8(c.duplicateLabel) + QStringLiteral("不能重复，请重新输入！"));
            EXPECT_TRUE(ds.isEditing());
            setFieldValue(ds, QString::fromLatin1(c.nameField), mine);
        }
        ASSERT_TRUE(editor->save(false)) << ds.lastError().message.toStdString();
        EXPECT_TRUE(editor->isSaved());
        // savedId() returns the new key as text.
        EXPECT_EQ(editor->savedId(), QString::number(next));
    }
    EXPECT_EQ(number(*session, QStringLiteral("select count(*) from %1 where ID = %2").arg(table).arg(next)), 1);

    // A change of the new record is saved; saving it unchanged passes its own
    // duplicate rule.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {next}));
    {
        // The modify dialog works on the row located just above.
        std::unique_ptr<RegisterEditor> editor = list->openEditor(u'M');
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("基础资料修改"));
        ASSERT_TRUE(ds.edit());
        // The new name must also pass the duplicate rule, because no other record uses it.
        setFieldValue(ds, QString::fromLatin1(c.nameField), QStringLiteral("改后名称"));
        ASSERT_TRUE(editor->save(false));
    }
    EXPECT_EQ(session->data()
                  .queryValue(QStringLiteral("select %1 from %2 where ID = %3").arg(QString::fromLatin1(c.nameField), table).arg(next))
                  .value.toString(),
              QStringLiteral("改后名称"));

    // The free record goes after the confirmation.
    ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {next}));
    // One box answered Yes: the confirmation question.
    boxes.expect(1, QMessageBox::Yes);
    EXPECT_TRUE(list->deleteRecord());
    EXPECT_EQ(boxes.seen().last().text, QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(number(*session, QStringLiteral("select count(*) from %1 where ID = %2").arg(table).arg(next)), 0);

    // A record in use stays, with the guard's message.
    if (c.reference) {
        // Makes usedId referenced by inserting a document header or line that points at it.
        exec(*session, QString::fromUtf8(c.reference));
        ASSERT_TRUE(ds.locate(QStringLiteral("ID"), {QString::fromLatin1(c.usedId).toLongLong()}));
        boxes.expect();
        EXPECT_FALSE(list->deleteRecord());
        EXPECT_EQ(boxes.seen().last().text, QString::fromUtf8(c.refusedMessage));
        // The refused record is still in the table.
        EXPECT_EQ(number(*session, QStringLiteral("select count(*) from %1 where ID = %2").arg(table, QString::fromLatin1(c.usedId))), 1);
    }
    // Across the whole case no box appeared beyond those the test expected.
    EXPECT_EQ(boxes.unexpectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Registers, ListRegisterTest, ::testing::Range(0, int(cases().size())),
                         [](const ::testing::TestParamInfo<int> &info) {
                             QString name = QString::fromLatin1(cases().at(info.param).name);
                             return name.replace(u' ', u'_').toStdString();
                         });

} // namespace
} // namespace qv::client::test

namespace qv::client::test {
namespace {

// Each register as a clerk sees it, left as a picture for people to look at.
class RegisterScreenshotTest : public ShellServerTest {};

// Grabs every master-data window, and for list registers also the add dialog, as PNG files; only
// the grab and the save of the main window are checked.
TEST_F(RegisterScreenshotTest, EveryRegisterOpensAndIsDrawn)
{
    const struct {
        const char *file;
        Factory factory;
    } windows[] = {
        {"warehouses", createStockCodeWindow},  {"departments", createDepartWindow},
        {"areas", createAreaWindow},            {"vendors", createVendorWindow},
        {"customers", createCustomerWindow},    {"item_categories", createItemTypeWindow},
        {"items", createItemWindow},            {"stock_change_types", createStockChangeTypeWindow},
        {"accounts", createAccountWindow},      {"payment_methods", createPaymentMethodWindow},
        {"income_categories", createIncomeCategoryWindow},
    };
    auto session = loggedInSession();
    // The folder comes from the build macro QV_SCREENSHOT_DIR; mkpath creates it when it is
    // missing.
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    for (const auto &w : windows) {
        std::unique_ptr<QWidget> window(w.factory(*session, QString()));
        // Every factory here must return a FormWindow, so that load() can be called on it.
        auto *form = qobject_cast<FormWindow *>(window.get());
        ASSERT_TRUE(form) << w.file;
        const LoadResult loaded = form->load();
        ASSERT_TRUE(loaded.ok) << w.file << ": " << loaded.message.toStdString();
        // A fixed size so that every picture is drawn at the same dimensions.
        window->resize(1000, 560);
        window->show();
        // Lets Qt process the show event before grab() runs.
        QApplication::processEvents();
        const QImage shot = window->grab().toImage();
        EXPECT_FALSE(shot.isNull()) << w.file;
        EXPECT_TRUE(shot.save(folder.filePath(QString::fromLatin1(w.file) + QStringLiteral(".png")))) << w.file;
        if (auto *list = qobject_cast<RegisterList *>(form)) {
            std::unique_ptr<RegisterEditor> editor = list->openEditor(u'A');
            ASSERT_TRUE(editor) << w.file;
            editor->show();
            QApplication::processEvents();
            editor->grab().save(folder.filePath(QString::fromLatin1(w.file) + QStringLiteral("_edit.png")));
            // Drops the new record so the screenshot adds nothing to the table.
            editor->cancelEdit();
        }
        window->hide();
    }
}

} // namespace
} // namespace qv::client::test
