// The small registers on the list window and the edit dialog: 其它库存变动类型
// (TfrmQtkcbdlx), 帐户资料 (TfrmArapZh), 收付款方式 (TfrmArapType) and
// 收入支出类别 (TfrmArapZcLb). Each is a table of settings.
#include "client/core/shell/ClientSession.h"
#include "client/core/util/SqlScript.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"

namespace qv::client {

namespace {

// The name is read as Latin-1 and the caption as UTF-8, so the Chinese literal captions below come
// through intact.
FieldSpec field(const char *name, const char *caption, FieldEditor editor = FieldEditor::Text)
{
    return FieldSpec(QString::fromLatin1(name), QString::fromUtf8(caption), editor);
}

// The yes text is paired with true and listed first, the no text with false.
QList<LookupItem> yesNo(const char *yes, const char *no)
{
    return {{true, QString::fromUtf8(yes)}, {false, QString::fromUtf8(no)}};
}

// The settings of one register, filled by position in the brace initialisers below, so the member
// order decides where each value goes: rights object, window kind, caption, data set name, table,
// delete-guard kind, list columns, list query, editor kind, editor fields, required fields,
// new-record defaults and field-change hook. The last two may be left empty.
struct SmallRegister {
    QString rightsObject;
    QString kind;
    QString caption;
    QString dataSet;
    QString table;
    QString guardKind;
    QList<ListColumn> columns;
    std::function<QString(ClientSession &)> query; // empty text: the provider's statement
    QString editKind;
    std::function<QList<FieldSpec>(ClientSession &)> fields;
    QString required;
    std::function<void(DataSet &)> defaults;
    std::function<void(RegisterEditor &, DataSet &, Field &)> changed;
};

class SmallEdit : public RegisterEditor {
public:
    // The spec is held by reference; every spec passed in is a function-local static, so it
    // outlives each list and editor.
    SmallEdit(const SmallRegister &spec, ClientSession &session, DataSet &dataSet, QWidget *parent)
        : RegisterEditor(spec.editKind, session, dataSet, parent)
        , m_spec(spec)
    {
        // The fields are built per session, so a spec can open a data set it offers as a lookup
        // list.
        setFields(spec.fields(session));
        setRequiredFields(spec.required);
        setIdTable(spec.table);
    }

protected:
    // Both hooks are optional; an empty defaults or changed member does nothing.
    void onNewRecord(DataSet &ds) override
    {
        if (m_spec.defaults)
            m_spec.defaults(ds);
    }
    void onFieldChanged(DataSet &ds, Field &f) override
    {
        if (m_spec.changed)
            m_spec.changed(*this, ds, f);
    }

private:
    const SmallRegister &m_spec;
};

class SmallList : public RegisterList {
public:
    SmallList(const SmallRegister &spec, ClientSession &session)
        : RegisterList(spec.kind, session)
        , m_spec(spec)
    {
        setWindowTitle(spec.caption);
        setDataSet(session.data().dataSet(spec.dataSet));
        setTableName(spec.table);
        setDeleteGuardKind(spec.guardKind);
        setRightsObject(spec.rightsObject);
        // The search box is hidden, and searchQuery ignores the text it gets, so the list always
        // shows the spec's query.
        setSearchVisible(false);
        setColumns(spec.columns);
    }

protected:
    QString searchQuery(const QString &) const override { return m_spec.query(session()); }
    // The editor works on the list's own data set, so its edits show up in the list.
    RegisterEditor *createEditor() override { return new SmallEdit(m_spec, session(), *dataSet(), this); }

private:
    const SmallRegister &m_spec;
};

// The name beside a key that points into another register follows the key.
void lookUpName(ClientSession &session, DataSet &ds, const QString &sql, const QString &nameField)
{
    // A query with no result sets a null value, clearing the name.
    const auto name = session.data().queryValue(sql);
    setFieldValue(ds, nameField, name ? name.value : QVariant());
}

const SmallRegister &stockChangeTypes()
{
    // Built once on the first call and shared by every window of this register; it is the only
    // spec here with a delete-guard kind.
    static const SmallRegister spec{
        QStringLiteral("mnuQtkcbdlx"), QStringLiteral("TfrmQtkcbdlx"), QStringLiteral("其它库存变动类型"), QStringLiteral("Qtkcbdlx"),
        QStringLiteral("QTKCBDLX"), QStringLiteral("QTKCBDLX"),
        {{QStringLiteral("MC"), QStringLiteral("名称")}, {QStringLiteral("RKL"), QStringLiteral("出入库类别")},
         {QStringLiteral("THBZ"), QStringLiteral("退货标志")}},
        [](ClientSession &) { return QStringLiteral("select * from QTKCBDLX order by ID"); },
        QStringLiteral("TfrmQtkcbdlxEdit"),
        [](ClientSession &) {
            // RKL is offered as two choices, true for 入库类(库存增加) and false for 出库类(库存减少); new
            // records start at true.
            return QList<FieldSpec>{field("MC", "名称").named(QStringLiteral("RzDBEdit_Name")),
                                    field("RKL", "出入库类别", FieldEditor::Choice)
                                        .choosing(yesNo("入库类(库存增加)", "出库类(库存减少)"))};
        },
        QStringLiteral("MC"),
        [](DataSet &ds) { setFieldValue(ds, QStringLiteral("RKL"), true); },
        {}};
    return spec;
}

const SmallRegister &accounts()
{
    // Leaves the delete-guard kind empty. Its list query adds a constant aYHL column reading 现金类
    // on every row, and new records default YHL to false, the 现金类 choice.
    static const SmallRegister spec{
        QStringLiteral("mnuZh"), QStringLiteral("TfrmArapZh"), QStringLiteral("帐户资料"), QStringLiteral("Zh"), QStringLiteral("ZH"), QString(),
        {{QStringLiteral("MC"), QStringLiteral("帐户名称")}, {QStringLiteral("YHL"), QStringLiteral("类别")},
         {QStringLiteral("KHYH"), QStringLiteral("开户银行")}, {QStringLiteral("YHZH"), QStringLiteral("银行帐号")},
         {QStringLiteral("QCJE"), QStringLiteral("期初余额")}},
        [](ClientSession &) { return QStringLiteral("select  *, '现金类'  as aYHL  from ZH order by MC"); },
        QStringLiteral("TfrmZhEdit"),
        [](ClientSession &) {
            return QList<FieldSpec>{field("MC", "帐户名称").named(QStringLiteral("RzDBEdit_Name")),
                                    field("YHL", "类别", FieldEditor::Choice).choosing(yesNo("银行存款类", "现金类")),
                                    field("KHYH", "开户银行"), field("YHZH", "银行帐号"),
                                    field("QCJE", "期初余额", FieldEditor::Number)};
        },
        QStringLiteral("MC"),
        [](DataSet &ds) { setFieldValue(ds, QStringLiteral("YHL"), false); },
        // Bank fields only for a bank account; their values stay stored.
        [](RegisterEditor &editor, DataSet &, Field &f) {
            // Reacts only to YHL: true (银行存款类) enables the KHYH and YHZH controls and false
            // disables them; a control that control() does not find is skipped.
            if (f.name().compare(u"YHL", Qt::CaseInsensitive) != 0)
                return;
            for (const char *name : {"KHYH", "YHZH"}) {
                if (QWidget *c = editor.control(QString::fromLatin1(name)))
                    c->setEnabled(f.asBool());
            }
        }};
    return spec;
}

const SmallRegister &paymentMethods()
{
    // Its query returns an empty string, so the list uses the provider's own statement, as the
    // query member's comment states.
    static const SmallRegister spec{
        QStringLiteral("mnuSfkfs"), QStringLiteral("TfrmArapType"), QStringLiteral("收付款方式"), QStringLiteral("Sfkfs"), QStringLiteral("SFKFS"),
        QString(),
        {{QStringLiteral("MC"), QStringLiteral("名称")}, {QStringLiteral("aZHMC"), QStringLiteral("缺省帐户")}},
        [](ClientSession &) { return QString(); },
        QStringLiteral("TfrmSfkfsEdit"),
        [](ClientSession &session) {
            // Opens the ZH data set when it is closed, so the ZHID lookup has rows to list.
            DataSet *zh = session.data().zh();
            if (zh && !zh->isActive())
                zh->open();
            return QList<FieldSpec>{field("MC", "名称").named(QStringLiteral("RzDBEdit_Name")),
                                    field("ZHID", "缺省帐户", FieldEditor::Lookup).listing(zh)};
        },
        QStringLiteral("MC"),
        {},
        [](RegisterEditor &editor, DataSet &ds, Field &f) {
            // Only a ZHID change matters: 0 clears aZHMC, and any other id fills it with the MC of
            // that ZH row, e.g. ZHID 5 runs "select MC from ZH where ID = 5".
            if (f.name().compare(u"ZHID", Qt::CaseInsensitive) != 0)
                return;
            if (f.asInteger() == 0)
                setFieldValue(ds, QStringLiteral("aZHMC"), QVariant());
            else
                lookUpName(editor.session(), ds, QStringLiteral("select MC from ZH where ID = ") + f.asString(),
                           QStringLiteral("aZHMC"));
        }};
    return spec;
}

const SmallRegister &incomeCategories()
{
    // No defaults or change hook; the required fields are given as the two names BH and MC in one
    // semicolon-separated string.
    static const SmallRegister spec{
        QStringLiteral("mnuSrzclb"), QStringLiteral("TfrmArapZcLb"), QStringLiteral("收入支出类别"), QStringLiteral("Srzclb"), QStringLiteral("SRZCLB"),
        QString(),
        {{QStringLiteral("MC"), QStringLiteral("名称")}, {QStringLiteral("aSRL"), QStringLiteral("类别")},
         {QStringLiteral("BZ"), QStringLiteral("说明")}},
        [](ClientSession &session) {
            // iifColumn, given the session's database kind, builds aSRL from SRL so the list reads
            // 收入类 or 支出类; rows are ordered by BH.
            return QStringLiteral(" select *,")
                   + iifColumn(session.card().databaseKind, QStringLiteral("SRL"), QStringLiteral("收入类"),
                               QStringLiteral("aSRL"), QStringLiteral("支出类"))
                   + QStringLiteral(" from Srzclb  order by BH");
        },
        QStringLiteral("TfrmSrzclbEdit"),
        [](ClientSession &) {
            return QList<FieldSpec>{field("MC", "名称").named(QStringLiteral("RzDBEdit_Name")),
                                    field("SRL", "类别", FieldEditor::Choice).choosing(yesNo("收入类", "支出类")),
                                    field("BZ", "说明")};
        },
        QStringLiteral("BH;MC"),
        {},
        {}};
    return spec;
}

} // namespace

// Each factory ignores its string argument and opens a list over the register's shared static
// spec.
QWidget *createStockChangeTypeWindow(ClientSession &session, const QString &)
{
    return new SmallList(stockChangeTypes(), session);
}

QWidget *createAccountWindow(ClientSession &session, const QString &)
{
    return new SmallList(accounts(), session);
}

QWidget *createPaymentMethodWindow(ClientSession &session, const QString &)
{
    return new SmallList(paymentMethods(), session);
}

QWidget *createIncomeCategoryWindow(ClientSession &session, const QString &)
{
    return new SmallList(incomeCategories(), session);
}

} // namespace qv::client
