/*
 * Edits the item application, with headers in CGDDZB and lines in CGDD. The constructor builds the
 * header panel from the designer form and adds a bold, hidden state label. Then declare() fills
 * the editor settings and wraps the base hooks, so header edits resolve typed codes and every line
 * reload refreshes that label. load() sets the grid columns after the base load. stateText() reads
 * ZT and the lines' received quantities to choose between stopped, fully received or nothing
 * shown.
 */
#include "client/documents/ItemApplication.h"

#include "ui_ItemApplication.h"

#include "client/core/data/SqlText.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"

#include <QLabel>
#include <QLayout>

namespace qv::client {

using purchasing::setIfPresent;

ItemApplication::ItemApplication(ClientSession &session, QWidget *parent)
    : DocumentEditor(session, QStringLiteral("TfrmCgdd"), parent), m_ui(std::make_unique<Ui::ItemApplicationHeader>())
{
    auto *panel = new QWidget(this);
    m_ui->setupUi(panel);
    m_state = new QLabel(panel);
    m_state->setObjectName(QStringLiteral("statePanel"));
    m_state->setVisible(false);
    QFont font = m_state->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 4);
    m_state->setFont(font);
    // The label spans rows 0–1 at column 8 only when the form's layout is a grid; otherwise it
    // stays on the panel without a layout cell.
    if (auto *grid = qobject_cast<QGridLayout *>(panel->layout()))
        grid->addWidget(m_state, 0, 8, 2, 1);
    setHeaderPanel(panel);
    declare();
}

ItemApplication::~ItemApplication() = default;

QString ItemApplication::headerQuery(const QString &condition)
{
    // aZT shows ZT as 是/否. The left join keeps headers without a supplier. The condition is
    // inserted verbatim between the join and the order by, so it carries its own where or is
    // empty.
    return QStringLiteral("select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC from CGDDZB Z left join "
                          "GYS K on Z.GYSID = K.ID ")
           + condition + QStringLiteral(" order by Z.DJBH");
}

QString ItemApplication::lineQuery(qint64 headerId)
{
    // aSHSL: what purchase receipt lines referencing the line have received.
    return QStringLiteral(" select M.*, (select sum(SL) from CGSH where SRCNO=M.DJBH and SRCSEQ=M.HH) as aSHSL, "
                          "H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  from CGDD M left join HP H on M.HPID=H.ID "
                          " where ZBID = ")
           + QString::number(headerId) + QStringLiteral(" order by M.HH");
}

void ItemApplication::declare()
{
    DocumentSettings &s = settings();
    s.headerTable = QStringLiteral("CGDDZB");
    s.lineTable = QStringLiteral("CGDD");
    s.objectName = QStringLiteral("mnuSq");
    // Each line takes the header's ID as ZBID, and its date and number, before the lines are sent.
    s.linkFields = QStringLiteral("ID,ZBID;RQ,RQ;DJBH,DJBH");
    s.headerMustFields = QStringLiteral("DJBH;RQ;YWY");
    s.lineMustFields = QStringLiteral("ABH");
    s.headerLookupFields = QStringLiteral("AGYSBH");
    s.lineNoField = QStringLiteral("HH");
    s.formCaption = QStringLiteral("物品申请单");
    s.refer = true;
    s.gridColumns = QStringList{"HH", "aBH", "aPM", "aGG", "aDW", "SL", "DJ", "cJE"};
    s.lineQuery = &ItemApplication::lineQuery;

    // Hooks are wrapped, not replaced: the previous handler runs first, so the base's change
    // handling stays in effect before the code lookups here.
    auto baseHeaderChange = hooks().zbDataChange;
    hooks().zbDataChange = [this, baseHeaderChange](DataSet &header, Field *field) {
        baseHeaderChange(header, field);
        headerDataChange(header, field);
    };
    auto baseLoadLines = hooks().iniRecord;
    // The panel is refreshed after every line load, whether or not it loaded, and the base's
    // result is passed on.
    hooks().iniRecord = [this, baseLoadLines] {
        const bool loaded = baseLoadLines();
        showState();
        return loaded;
    };
    purchasing::addReferActions(*this, QStringLiteral("TfrmCgdd"));
    actions().setHandler(u"aSave", [this] {
        // The panel is refreshed after every save attempt, since a save can change ZT or the
        // lines.
        save();
        showState();
    });

    // 员工: the picker by code or name stores the employee's name.
    m_ui->edtYWY->setPicker([this](DbButtonEdit &edit) -> std::optional<QString> {
        const auto picked = purchasing::pickEmployee(session(), edit.text(), this);
        if (!picked)
            return std::nullopt;
        // YGID is written only when the header is in edit mode or can be put into it; the picked
        // name is returned to the edit box either way.
        if (header() && (header()->isEditing() || header()->edit()))
            setIfPresent(*header(), u"YGID", picked->id);
        return picked->name;
    });
}

LoadResult ItemApplication::load()
{
    const LoadResult opened = DocumentEditor::load();
    if (opened.ok) {
        purchasing::applyColumns(*grid(), {{"HH", "序号", 40}, {"aBH", "货品编号", 90}, {"aPM", "品名", 160},
                                           {"aGG", "规格", 100}, {"aDW", "单位", 50}, {"SL", "数量", 70},
                                           {"DJ", "单价", 70}, {"cJE", "金额", 90}});
        // Sequence number, description columns and amount are shown only, leaving aBH, SL and DJ
        // editable in the grid.
        for (const char *field : {"HH", "aPM", "aGG", "aDW", "cJE"})
            grid()->setColumnReadOnly(QString::fromLatin1(field), true);
        showState();
    }
    return opened;
}

void ItemApplication::headerDataChange(DataSet &header, Field *field)
{
    // Changes made while the header is not being edited, such as during loading, are ignored.
    if (!field || !header.isEditing())
        return;
    const QString name = field->name().toUpper();
    if (name == u"YWY") {
        // A typed employee code stands for the employee's name.
        const QString code = field->asString().trimmed();
        if (code.isEmpty())
            return;
        // The typed text is looked up as a YG code; a match with a non-empty name replaces YWY,
        // otherwise the text stays as typed.
        const auto found = session().data().queryValue(QStringLiteral("select XM from YG where BH = ") + quoted(code));
        if (found.ok() && found.value.isValid() && !found.value.toString().isEmpty())
            setIfPresent(header, u"YWY", found.value.toString());
    } else if (name == u"AGYSBH") {
        const QString code = field->asString().trimmed();
        // The first GYS row with that code supplies GYSID and the shown name; an unknown code
        // leaves both unchanged.
        const auto rows = session().data().selectRows(QStringLiteral("select ID, MC from GYS where BH = ") + quoted(code));
        if (rows.ok() && !rows.value.isEmpty()) {
            setIfPresent(header, u"GYSID", rows.value.first().value(0));
            setIfPresent(header, u"aGYSMC", rows.value.first().value(1));
        }
    }
}

QString ItemApplication::stateText() const
{
    const Field *stopped = headerField(u"ZT");
    // A stopped application shows "中止执行" whatever its lines say.
    if (stopped && stopped->asBool())
        return QStringLiteral("中止执行");
    DataSet *ls = lines();
    if (!ls || !ls->isActive() || ls->isEmpty())
        return {};
    const Field *item = ls->fieldByName(u"HPID");
    const Field *quantity = ls->fieldByName(u"SL");
    const Field *received = ls->fieldByName(u"aSHSL");
    if (!item || !quantity || !received)
        return {};
    // Blank lines of a new document ask for nothing and count for nothing.
    bool any = false;
    for (int row = 0; row < ls->recordCount(); ++row) {
        // Lines without an item (HPID null or 0) are skipped.
        if (ls->valueAt(row, *item).toLongLong() == 0)
            continue;
        // One line still short ends the search with "": SL 10 against aSHSL 6 shows nothing, while
        // 10 against 10 lets the loop go on. A null aSHSL counts as 0.
        if (ls->valueAt(row, *quantity).toDouble() > ls->valueAt(row, *received).toDouble())
            return {};
        any = true;
    }
    // When every line is blank, nothing is shown.
    return any ? QStringLiteral("执行完毕") : QString();
}

void ItemApplication::showState()
{
    const QString text = stateText();
    m_state->setText(text);
    // Red marks a stopped application and green a completed one; the label is hidden when the text
    // is empty.
    m_state->setStyleSheet(text == u"中止执行" ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    m_state->setVisible(!text.isEmpty());
}

void openItemApplication(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent)
{
    // The creator lambda builds a fresh ItemApplication for each opening.
    openDocumentEditor(session, request, parent, QStringLiteral("Cgddzb"), QStringLiteral("Cgdd"),
                           &ItemApplication::headerQuery,
                           [](ClientSession &s, QWidget *p) -> DocumentEditor * { return new ItemApplication(s, p); });
}

} // namespace qv::client
