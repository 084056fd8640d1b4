/*
 * Builds the list window of one document kind from its spec: the constructor adds a date bar and
 * extra actions to the register list, load() applies rights and the default range before the base
 * load, and every later reading goes through reload(). The header query is the spec's statement
 * with the warehouse source put in for "%W", then the date, audit status, change-type and sub-type
 * conditions from filterText(), then the order clause. m_loaded keeps widget signals from
 * reloading until the first load succeeds. m_lastQuery holds the last command text, so focus loss
 * and window activation re-read only when it differs.
 */
#include "client/documents/DocumentList.h"

#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/util/DateRanges.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/MasterData.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>

namespace qv::client {

namespace {

// Index 0 is a prompt that periodChosen ignores; the other names go to presetRange, and a name it
// does not know leaves the dates unchanged.
const char *const kPeriods[] = {"请选择", "今天", "昨天", "前天", "本周", "上周", "本月", "上月", "本年", "上年"};

// Only a bare Enter counts, so Shift+Enter and other combinations fall through to the base filter.
bool isEnter(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
}

// Dates enter the SQL as the yyyy-MM-dd text wrapped in '#' on both sides.
QString dateLiteral(QDate date)
{
    return QStringLiteral("#") + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("#");
}

} // namespace

// The spec is moved into m_spec before the body runs, so the body must read m_spec, not the
// moved-from parameter.
DocumentList::DocumentList(ClientSession &session, DocumentListSpec spec, QWidget *parent)
    : RegisterList(spec.kind, session, parent)
    , m_spec(std::move(spec))
{
    setWindowTitle(m_spec.caption);
    setDataSet(session.data().dataSet(m_spec.dataSet));
    setColumns(m_spec.columns);
    setTableName(m_spec.headerTable);
    setRightsObject(m_spec.rightsObject);
    setSearchVisible(false);
    if (!m_spec.typeCaptions.isEmpty())
        setBillTypeCaptions(m_spec.typeCaptions);
    buildDateBar();
    buildListActions();
    // StrongFocus lets the grid take focus by click or Tab; the date controls hand focus back to
    // it after each reload.
    grid()->view()->setFocusPolicy(Qt::StrongFocus);
}

DocumentList::~DocumentList() = default;

// --- building ----------------------------------------------------------------------

void DocumentList::buildDateBar()
{
    // The bar is parented to the window and every control to the bar, so Qt deletes them all with
    // the window.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlDate"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 4, 0);

    m_dateBox = new QCheckBox(QStringLiteral("日期："), bar);
    m_dateBox->setObjectName(QStringLiteral("chkDate"));
    m_dateBox->setToolTip(QStringLiteral("是否按选定的日期查看资料 (F2)"));
    // Only the start state; applyDefaultRange sets the real state on the first load.
    m_dateBox->setChecked(true);
    row->addWidget(m_dateBox);

    // The calendar popup is required: the calendarWidget() click connections below depend on it.
    const auto picker = [bar](const QString &name) {
        auto *edit = new QDateEdit(bar);
        edit->setObjectName(name);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        return edit;
    };
    m_start = picker(QStringLiteral("dtpStart"));
    row->addWidget(m_start);
    m_to = new QLabel(QStringLiteral("至"), bar);
    row->addWidget(m_to);
    m_end = picker(QStringLiteral("dtpEnd"));
    row->addWidget(m_end);

    row->addWidget(new QLabel(QStringLiteral("时段"), bar));
    m_period = new QComboBox(bar);
    m_period->setObjectName(QStringLiteral("cbPeriod"));
    for (const char *name : kPeriods)
        m_period->addItem(QString::fromUtf8(name));
    row->addWidget(m_period);

    // The change-type combo exists only for ChangeType lists; elsewhere m_changeType stays null,
    // and load() and filterText() check it before use. It starts with only 全部 and fillChangeTypes
    // refills it on each load.
    if (m_spec.typeFilter == ListTypeFilter::ChangeType) {
        row->addWidget(new QLabel(QStringLiteral("变动类型"), bar));
        m_changeType = new QComboBox(bar);
        m_changeType->setObjectName(QStringLiteral("cbChangeType"));
        m_changeType->addItem(QStringLiteral("全部"));
        row->addWidget(m_changeType);
        connect(m_changeType, &QComboBox::activated, this, [this] { reload(); });
    }

    m_statusTabs = new QTabBar(bar);
    m_statusTabs->setObjectName(QStringLiteral("tabStatus"));
    m_statusTabs->addTab(QStringLiteral("全部"));
    m_statusTabs->addTab(QStringLiteral("未审核"));
    m_statusTabs->addTab(QStringLiteral("已审核"));
    m_statusTabs->setFocusPolicy(Qt::NoFocus);
    row->addSpacing(12);
    row->addWidget(m_statusTabs);
    row->addStretch();
    // Before the first load, switching tabs only changes the selection and reads nothing.
    connect(m_statusTabs, &QTabBar::currentChanged, this, [this] {
        if (m_loaded)
            reload();
    });

    connect(m_dateBox, &QCheckBox::clicked, this, [this](bool on) { dateBoxToggled(on); });
    connect(m_period, &QComboBox::activated, this, [this](int index) { periodChosen(index); });
    // The filter catches Enter and focus loss on both pickers (see eventFilter).
    for (QDateEdit *edit : {m_start, m_end}) {
        edit->installEventFilter(this);
        // Choosing a day in the calendar reloads, as leaving the picker does.
        connect(edit->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
            reload();
            grid()->view()->setFocus();
        });
    }

    // Below the tool bar, above the grid.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(1, bar);
}

void DocumentList::buildListActions()
{
    ActionTable &table = actions();
    // Shared enable rule: an opener must exist and a required sub-type must be set; needsRow also
    // requires a non-empty list. With an opener and an empty list, aNew is enabled while aOpen and
    // aView are not.
    const auto withOpener = [this](const ActionState &s, bool needsRow) {
        return hasOpener() && !typeMissing() && !(needsRow && s.empty);
    };
    table.action(u"aNew")->setText(QStringLiteral("增加(&A)"));
    table.action(u"aOpen")->setText(QStringLiteral("打开(&M)"));
    // Each action passes its edit mode to openDocument: A to add, M to open and V to view.
    table.setHandler(u"aNew", [this] { openDocument(QStringLiteral("A")); });
    table.setHandler(u"aOpen", [this] { openDocument(QStringLiteral("M")); });
    table.setRule(u"aNew", [withOpener](const ActionState &s, const ObjectRights &, WindowMode) {
        return withOpener(s, false);
    });
    table.setRule(u"aOpen", [withOpener](const ActionState &s, const ObjectRights &, WindowMode) {
        return withOpener(s, true);
    });
    table.setHandler(u"aDelete", [this] { deleteDocument(); });
    table.setHandler(u"aRefresh", [this] { reload(); });

    QAction *view = table.add({QStringLiteral("aView"), QStringLiteral("查看(&V)"), {}, Right::None,
                               [withOpener](const ActionState &s, const ObjectRights &, WindowMode) {
                                   return withOpener(s, true);
                               },
                               [this] { openDocument(QStringLiteral("V")); }});
    QAction *detail = table.add({QStringLiteral("aDetail"), QStringLiteral("明细资料(&I)"),
                                 QKeySequence(QStringLiteral("Ctrl+I")), Right::None, {}, {}});
    detail->setCheckable(true);
    // Only the check mark changes; the lists show no detail panel.
    table.setHandler(u"aDetail", [this, detail] {
        if (!detail->isChecked())
            grid()->view()->setFocus();
    });
    // F2 flips the box as a click would, then runs the same toggle path; it does nothing while
    // setAwaitingAudit has the box disabled.
    table.add({QStringLiteral("aDateFilter"), QStringLiteral("按日期查看(&C)"), QKeySequence(QStringLiteral("F2")),
               Right::None, {}, [this] {
                   if (!m_dateBox->isEnabled())
                       return;
                   m_dateBox->setChecked(!m_dateBox->isChecked());
                   dateBoxToggled(m_dateBox->isChecked());
               }});
    table.add({QStringLiteral("aDateSet"), QStringLiteral("日期设置(&S)"), QKeySequence(QStringLiteral("F4")),
               Right::None, {}, [this] { switchDatePicker(); }});
    table.add({QStringLiteral("aDefaultRange"), QStringLiteral("默认日期范围"), {}, Right::None, {}, {}});

    // 查看 goes beside 打开 on the tool bar.
    QToolBar *bar = toolBar();
    bar->insertAction(table.action(u"aDelete"), view);
}

// --- loading -----------------------------------------------------------------------

LoadResult DocumentList::load()
{
    // Order matters: the type check comes first, then rights for the sub-type, change types, and
    // the default range on the first load only. Footers, m_loaded and m_lastQuery change only
    // after the base load succeeds, so a failed load keeps widget reloads off.
    if (typeMissing())
        return LoadResult::failure(QStringLiteral("没有设置单据类型！"));
    // typeRights overrides the spec's rights object only for the sub-types it lists.
    if (const auto rights = m_spec.typeRights.constFind(billType()); rights != m_spec.typeRights.constEnd())
        setRightsObject(*rights);
    if (m_changeType)
        fillChangeTypes();
    if (!m_loaded)
        applyDefaultRange();
    const LoadResult result = RegisterList::load();
    if (!result)
        return result;
    for (const QString &field : m_spec.sumFields)
        grid()->setFooter(field, FooterKind::Sum);
    m_loaded = true;
    m_lastQuery = dataSet()->commandText();
    updateActions();
    return result;
}

void DocumentList::applyDefaultRange()
{
    // Settings are read from the program folder each time, and the range is computed from today's
    // date.
    const ListRangeSettings settings = ListRangeSettings::load(session().programFolder());
    const DateRange range = defaultListRange(settings, QDate::currentDate());
    m_start->setDate(range.start);
    m_end->setDate(range.end);
    // Everything: the pickers rest and no date condition applies.
    const bool everything = settings.itemIndex == 4;
    // Awaiting-audit mode also keeps the date condition off, whatever the settings say.
    m_dateBox->setChecked(!everything && !m_awaitingAudit);
    m_start->setEnabled(!everything);
    m_end->setEnabled(!everything);
    m_to->setEnabled(!everything);
}

void DocumentList::setBillType(const QString &argument)
{
    // Before the first load only the base records the type; load() then picks the rights.
    RegisterList::setBillType(argument);
    if (!m_loaded)
        return;
    // 库存调整 and 库存盘点 share the window but not their rights.
    const QString object = m_spec.typeRights.value(billType(), m_spec.rightsObject);
    if (!object.isEmpty()) {
        setRightsObject(object);
        checkRights(session().data(), session().rights(), object);
    }
    reload();
}

void DocumentList::setAwaitingAudit(bool on)
{
    m_awaitingAudit = on;
    // Leaving the mode restores the date condition only if the pickers are enabled, so an
    // 'everything' default range stays unfiltered.
    m_dateBox->setChecked(!on && m_start->isEnabled());
    for (QWidget *w : {static_cast<QWidget *>(m_dateBox), static_cast<QWidget *>(m_period),
                       static_cast<QWidget *>(m_statusTabs)})
        w->setEnabled(!on);
    if (m_loaded)
        reload();
}

bool DocumentList::typeMissing() const
{
    // Only SubType and TransferType lists need a type; None and ChangeType lists are never missing
    // one.
    const bool needsType =
        m_spec.typeFilter == ListTypeFilter::SubType || m_spec.typeFilter == ListTypeFilter::TransferType;
    return needsType && billType().isEmpty();
}

void DocumentList::fillChangeTypes()
{
    // The selection is kept by its text across refills; a type that vanished gives findText -1,
    // which qMax turns into index 0 (全部).
    const QString current = m_changeType->currentText();
    const auto names = session().data().selectRows(QStringLiteral(" select mc from QTKCBDLX"));
    m_changeType->clear();
    m_changeType->addItem(QStringLiteral("全部"));
    // A failed query leaves only 全部 in the list.
    if (names) {
        for (const RowValues &row : names.value)
            m_changeType->addItem(row.value(0).toString());
    }
    m_changeType->setCurrentIndex(qMax(0, m_changeType->findText(current)));
}

QString DocumentList::statusText() const
{
    // Status compares uFlag with the company's number of audit levels: tab 1 keeps rows below it
    // and tab 2 rows at or above it. With 2 levels, tab 1 adds " and Z.uFlag <2".
    const int levels = session().rights().company.auditLevels;
    if (m_awaitingAudit)
        return QStringLiteral(" and uFlag <>") + QString::number(levels);
    switch (m_statusTabs->currentIndex()) {
    case 1:
        return QStringLiteral(" and Z.uFlag <") + QString::number(levels);
    case 2:
        return QStringLiteral(" and Z.uFlag >=") + QString::number(levels);
    default:
        return QString();
    }
}

QString DocumentList::filterText() const
{
    QString text;
    // Both ends of the range are inclusive through between; awaiting-audit mode drops the date
    // condition even when the box is checked.
    if (!m_awaitingAudit && m_dateBox->isChecked()) {
        text += QStringLiteral(" and Z.RQ between ") + dateLiteral(m_start->date()) + QStringLiteral(" and ")
                + dateLiteral(m_end->date());
    }
    text += statusText();
    // Index 0 is 全部 and adds no condition.
    if (m_changeType && m_changeType->currentIndex() > 0)
        text += QStringLiteral(" and L.MC=") + quoted(m_changeType->currentText());
    switch (m_spec.typeFilter) {
    case ListTypeFilter::SubType:
        text += QStringLiteral("  and Z.BillType = ") + quoted(billType());
        break;
    case ListTypeFilter::TransferType:
        text += QStringLiteral(" and DBtype=") + quoted(billType());
        break;
    default:
        break;
    }
    return text;
}

// The search text is ignored, and every "%W" is replaced by the user's warehouse source.
QString DocumentList::searchQuery(const QString &) const
{
    QString sql = m_spec.query;
    sql.replace(QStringLiteral("%W"), session().rights().warehouseSource);
    // Every filter begins with " and", so the statement must already end inside a where clause;
    // this supplies one when the spec's query has none.
    if (m_spec.ownDateCondition)
        sql += QStringLiteral(" where 1=1 ");
    return sql + filterText() + m_spec.order;
}

bool DocumentList::reload()
{
    // With the type missing or no dataset, nothing is read and the actions are not updated.
    if (typeMissing() || !dataSet())
        return false;
    const bool ok = openDataSet();
    // m_lastQuery moves only on success.
    if (ok)
        m_lastQuery = dataSet()->commandText();
    else
        showError(this, session().data().lastError());
    updateActions();
    return ok;
}

// --- date controls -----------------------------------------------------------------

void DocumentList::dateBoxToggled(bool on)
{
    // Toggling re-reads at once with or without the date condition and returns focus to the grid.
    m_start->setEnabled(on);
    m_end->setEnabled(on);
    m_to->setEnabled(on);
    reload();
    grid()->view()->setFocus();
}

void DocumentList::periodChosen(int index)
{
    // The prompt at index 0 (and -1) is ignored; the combo keeps showing the chosen name
    // afterwards.
    if (index <= 0)
        return;
    const auto range = presetRange(m_period->itemText(index));
    if (!range)
        return;
    // presetRange gives date-times; only their date parts reach the pickers.
    m_start->setDate(range->start.date());
    m_end->setDate(range->end.date());
    reload();
}

void DocumentList::switchDatePicker()
{
    // F4 does nothing while the pickers are disabled; otherwise focus moves to the end picker from
    // the start one, and to the start picker from anywhere else.
    if (!m_start->isEnabled())
        return;
    if (m_start->hasFocus())
        m_end->setFocus();
    else
        m_start->setFocus();
}

// --- opening and deleting ----------------------------------------------------------

bool DocumentList::openDocument(const QString &mode)
{
    if (!hasOpener() || typeMissing() || !dataSet())
        return false;
    // Mode A opens even on an empty list; M and V need an active, non-empty header dataset.
    if (mode != QStringLiteral("A") && (!dataSet()->isActive() || dataSet()->isEmpty()))
        return false;
    DocumentOpenRequest request;
    request.editMode = mode;
    // The editor receives the shared header dataset, so its saves and deletes show in this list;
    // navigation lets it move between these headers.
    request.headers = dataSet();
    request.navigation = true;
    if (m_spec.typeFilter == ListTypeFilter::SubType || m_spec.typeFilter == ListTypeFilter::TransferType)
        request.billType = billType();
    m_spec.opener(session(), request, this);
    updateActions();
    return true;
}

void DocumentList::deleteDocument()
{
    DataSet *headers = dataSet();
    if (!headers || headers->isEmpty())
        return;
    // An audited header (uFlag 1) gets the audit message; any other header gets the table-name
    // message, so nothing is deleted from the list.
    if (const Field *flag = headers->fieldByName(u"uFlag"); flag && flag->asInteger() == 1) {
        showError(this, QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"));
        return;
    }
    // The lists name neither table: documents are deleted in their editor,
    // which removes lines, header and ledger rows together.
    showError(this, QStringLiteral("没有设置主表表名，不能删除！"));
}

// --- keys and activation -----------------------------------------------------------

bool DocumentList::eventFilter(QObject *watched, QEvent *event)
{
    const bool picker = watched == m_start || watched == m_end;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in a picker reloads and is consumed, so the picker never sees it.
        if (isEnter(key) && picker) {
            reload();
            grid()->view()->setFocus();
            return true;
        }
        if (isEnter(key) && watched == grid()->view()) {
            // Enter on the grid tries aOpen first; when that trigger returns false, it falls back
            // to aView.
            if (!actions().trigger(u"aOpen"))
                actions().trigger(u"aView");
            return true;
        }
    }
    // Focus loss is watched only after the first load and is not consumed: it still reaches the
    // base filter.
    if (picker && event->type() == QEvent::FocusOut && m_loaded) {
        const auto *focus = static_cast<QFocusEvent *>(event);
        // The calendar popup takes the focus while a day is chosen; an
        // unchanged range needs no second reading.
        if (focus->reason() != Qt::PopupFocusReason && headerQuery() != m_lastQuery)
            reload();
    }
    return RegisterList::eventFilter(watched, event);
}

void DocumentList::changeEvent(QEvent *event)
{
    // The base handles the event first; the reload below follows only on activation.
    RegisterList::changeEvent(event);
    // Another window on the same header dataset (the alert's list, a
    // drill-down) may have read other headers meanwhile: show ours again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_loaded && dataSet()
        && (!dataSet()->isActive() || dataSet()->commandText() != m_lastQuery)) {
        reload();
    }
}

} // namespace qv::client
