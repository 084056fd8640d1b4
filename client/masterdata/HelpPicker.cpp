/*
 * A search-and-pick dialog driven entirely by a HelpSpec. The spec's head, the search boxes'
 * conditions and its order form one SQL statement, which is run into the picker's own data set and
 * shown in a read-only grid. The constructor builds one line edit per spec box. load runs the
 * first search and only then binds the grid and its columns. choose either copies ID, BH and MC
 * into the result strings (result mode) or copies mapped fields into the data set given to
 * setTarget. The optional add, modify and delete buttons run the spec's editor and guard on the
 * same list.
 */
#include "client/masterdata/HelpPicker.h"

#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

namespace qv::client {

// Each head ends in a condition without a trailing "and", because filterText starts every box
// condition with " and ". The supplier head hides rows with ZT set and computes aSJJE as QMJE
// minus YXJE.
HelpSpec supplierHelp()
{
    // The quick-code box searches ZJM, the column vendors keep it in.
    HelpSpec spec{QStringLiteral("选择供应商"), QStringLiteral("pGys"),
            QStringLiteral(" select *,QMJE-YXJE as aSJJE  from GYS  where not ZT "), QStringLiteral(" order by BH"),
            {{QStringLiteral("编号"), QStringLiteral("%BH")}, {QStringLiteral("简称"), QStringLiteral("%MC")},
             {QStringLiteral("联系人"), QStringLiteral("%LXR")}, {QStringLiteral("助记码"), QStringLiteral("%ZJM")}},
            {{QStringLiteral("BH"), QStringLiteral("编号")}, {QStringLiteral("ZJM"), QStringLiteral("助记码")},
             {QStringLiteral("MC"), QStringLiteral("简称")}, {QStringLiteral("LXR"), QStringLiteral("联系人")},
             {QStringLiteral("DH"), QStringLiteral("电话")}},
        createVendorEditor,
        // Orders and receipts name their vendor, as do the returns the
        // register itself guards.
        {QStringLiteral("PUR"),
         {{QStringLiteral("CGDDZB"), QStringLiteral("GYSID")}, {QStringLiteral("CGSHZB"), QStringLiteral("GYSID")}}}};
    return spec;
}

// The search columns carry the alias K., because the statement joins DQ for aDQMC. The guard kind
// Cust lists no tables, and deleteRecord additionally refuses ID 1 for it.
HelpSpec customerHelp()
{
    HelpSpec spec{QStringLiteral("选择客户"), QStringLiteral("pKh"),
            QStringLiteral(" select K.*,D.MC as aDQMC,K.QMJE-K.YXJE as aSJJE  from KH K inner join DQ D on K.DQID=D.ID  "
                           "where 1=1 and not K.ZT  "),
            QStringLiteral(" order by K.BH"),
            {{QStringLiteral("编号"), QStringLiteral("%K.BH")}, {QStringLiteral("简称"), QStringLiteral("%K.MC")},
             {QStringLiteral("助记码"), QStringLiteral("%K.ZJM")}, {QStringLiteral("联系人"), QStringLiteral("%K.LXR")}},
            {{QStringLiteral("BH"), QStringLiteral("编号")}, {QStringLiteral("ZJM"), QStringLiteral("助记码")},
             {QStringLiteral("MC"), QStringLiteral("简称")}, {QStringLiteral("LXR"), QStringLiteral("联系人")},
             {QStringLiteral("DH"), QStringLiteral("电话")}},
        createCustomerEditor,
        {QStringLiteral("Cust"), {}}};
    return spec;
}

// m_list reads m_spec.provider, which works because m_spec is declared before m_list and so is
// initialized first; reordering those members would read a moved or unconstructed spec.
HelpPicker::HelpPicker(ClientSession &session, HelpSpec spec, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_spec(std::move(spec))
    , m_list(session.data().createDataSet(QStringLiteral("ComHelp"), m_spec.provider))
    , m_grid(new DbGrid(this))
{
    setObjectName(QStringLiteral("frmComHelp"));
    setWindowTitle(m_spec.caption);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    for (const HelpSearchBox &box : std::as_const(m_spec.boxes)) {
        bar->addWidget(new QLabel(box.label, this));
        auto *edit = new QLineEdit(this);
        // The tooltip shows the column as written, "%" included.
        edit->setToolTip(box.column);
        // Enter in any box reruns the search with the conditions of all the boxes.
        connect(edit, &QLineEdit::returnPressed, this, [this] { search(); });
        bar->addWidget(edit);
        m_boxes << edit;
    }
    auto *find = new QPushButton(QStringLiteral("查找"), this);
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    bar->addWidget(find);
    layout->addLayout(bar);
    m_grid->setReadOnly(true);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    // The edit buttons exist only when the spec has an editor; updateButtons tests modify before
    // touching them.
    if (m_spec.editor) {
        m_editButtons = addPickerEditButtons(buttons, this);
        connect(m_editButtons.add, &QPushButton::clicked, this, [this] {
            // Adding can turn an empty list into one with rows, so the buttons are refreshed;
            // modifying keeps the row count and skips this.
            runPickerEditor(m_spec.editor, m_session, *m_list, u'A', this);
            updateButtons();
            focusFirstBox();
        });
        connect(m_editButtons.modify, &QPushButton::clicked, this, [this] {
            runPickerEditor(m_spec.editor, m_session, *m_list, u'M', this);
            focusFirstBox();
        });
        connect(m_editButtons.remove, &QPushButton::clicked, this, [this] {
            // Deleting can empty the list, which must disable choosing, modifying and deleting.
            deleteRecord();
            updateButtons();
        });
    }
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("选中退出"), this);
    m_choose = ok;
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click chooses the current row, exactly like the choose button.
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] { choose(); });
}

HelpPicker::~HelpPicker() = default;

// The lists are split without trimming, and choose trims each name. An empty source splits into
// one empty entry, so the first target falls back to its own name.
void HelpPicker::setTarget(DataSet *target, const QString &targetFields, const QString &sourceFields)
{
    m_target = target;
    m_targetFields = targetFields.split(u';');
    m_sourceFields = sourceFields.split(u';');
}

// If the first search fails, load returns false and the grid is never bound. The columns are set
// only after binding.
bool HelpPicker::load()
{
    if (!search())
        return false;
    m_grid->setDataSet(m_list.get());
    QStringList fields;
    for (const HelpColumn &c : std::as_const(m_spec.columns))
        fields << c.field;
    m_grid->setColumns(fields);
    for (const HelpColumn &c : std::as_const(m_spec.columns))
        m_grid->setColumnTitle(c.field, c.title);
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
    return true;
}

// An index outside the boxes is ignored.
void HelpPicker::setSearchText(int box, const QString &text)
{
    if (box >= 0 && box < m_boxes.size())
        m_boxes[box]->setText(text);
}

// m_boxes and m_spec.boxes share length and order from the constructor. For box "%BH" holding "01"
// and box "MC" holding "ab", the result is " and BH like " + quoted("%01%") + " and MC like " +
// quoted("ab%"). Blank boxes add nothing, so all-blank lists every row the head allows.
QString HelpPicker::filterText() const
{
    QString filter;
    for (int i = 0; i < m_boxes.size(); ++i) {
        const QString text = m_boxes[i]->text().trimmed();
        if (text.isEmpty())
            continue;
        QString column = m_spec.boxes[i].column;
        const bool anywhere = column.startsWith(u'%');
        if (anywhere)
            column.remove(0, 1);
        filter += QStringLiteral(" and ") + column + QStringLiteral(" like ")
                  + quoted((anywhere ? QStringLiteral("%") : QString()) + text + u'%');
    }
    return filter;
}

bool HelpPicker::search()
{
    // The buttons are refreshed even when the statement fails.
    const bool ok = m_session.data().runSql(m_list.get(), m_spec.head + filterText() + m_spec.order, true);
    updateButtons();
    return ok;
}

void HelpPicker::updateButtons()
{
    // Choosing, modifying and deleting need at least one row.
    const bool rows = m_list->isActive() && !m_list->isEmpty();
    m_choose->setEnabled(rows);
    if (m_editButtons.modify) {
        m_editButtons.modify->setEnabled(rows);
        m_editButtons.remove->setEnabled(rows);
    }
}

void HelpPicker::focusFirstBox()
{
    if (!m_boxes.isEmpty())
        m_boxes.first()->setFocus();
}

std::unique_ptr<RegisterEditor> HelpPicker::openEditor(QChar mode)
{
    return openPickerEditor(m_spec.editor, m_session, *m_list, mode, this);
}

// The kind is compared case-insensitively and the ID as text of the current row, before any other
// guard is consulted.
bool HelpPicker::deleteRecord()
{
    // The walk-in customer stands for every sale without a named customer.
    if (m_spec.guard.kind.compare(u"Cust", Qt::CaseInsensitive) == 0 && !m_list->isEmpty()
        && fieldText(*m_list, QStringLiteral("ID")) == u"1") {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("散客不能删除！"));
        return false;
    }
    return deletePickerRecord(m_session, *m_list, m_spec.guard, this);
}

// On an empty list this returns false and the dialog stays open. Result mode wins over a target. A
// target that is not editing is appended to when empty and edited otherwise; if that fails,
// nothing is written and the dialog stays open. A field missing on either side is skipped, and
// equal values are not rewritten. With neither a target nor result mode, the dialog still closes
// as chosen.
bool HelpPicker::choose()
{
    if (m_list->isEmpty())
        return false;
    if (m_resultMode) {
        m_chosenId = fieldText(*m_list, QStringLiteral("ID"));
        m_chosenCode = fieldText(*m_list, QStringLiteral("BH"));
        m_chosenName = fieldText(*m_list, QStringLiteral("MC"));
    } else if (m_target) {
        if (!m_target->isEditing() && !(m_target->isEmpty() ? m_target->append() : m_target->edit()))
            return false;
        for (int i = 0; i < m_targetFields.size(); ++i) {
            const QString target = m_targetFields[i].trimmed();
            QString source = m_sourceFields.value(i).trimmed();
            if (source.isEmpty())
                source = target;
            const Field *from = m_list->fieldByName(source);
            Field *to = m_target->fieldByName(target);
            if (from && to && to->value() != from->value())
                to->setValue(from->value());
        }
    }
    m_chosen = true;
    accept();
    return true;
}

} // namespace qv::client
