/*
 * Shows a check list for picking a set of ids from one of four tables, chosen by kind. The
 * constructor picks the title and the query. load fills the list and ticks the previous ids.
 * itemChanged keeps "所有(0)" and single entries from being ticked together, and confirm turns the
 * ticked entries into an id list and a name list. m_updating stops itemChanged from reacting to
 * the dialog's own check changes.
 */
#include "client/masterdata/MultiSelect.h"

#include "client/core/shell/ClientSession.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>

namespace qv::client {

namespace {

const QString kAll = QStringLiteral("所有(0)");

// "name(id)" back into its two parts.
std::pair<QString, QString> splitEntry(const QString &text)
{
    // The last "(" is used, so "A(B)(3)" gives "A(B)" and "3". Text not ending in ")" becomes the
    // name with an empty id.
    const qsizetype open = text.lastIndexOf(u'(');
    if (open < 0 || !text.endsWith(u')'))
        return {text, QString()};
    return {text.left(open), text.mid(open + 1, text.size() - open - 2)};
}

} // namespace

MultiSelect::MultiSelect(ClientSession &session, const QString &kind, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_kind(kind.trimmed().toUpper())
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("MultiSelectFrm"));
    setWindowTitle(QStringLiteral("多选"));
    const struct {
        const char *kind;
        const char *name;
        const char *query;
    } kinds[] = {
        {"STOCK", "仓库", " select id,mc from ck order by id"},
        {"CUST", "客户", " select id,mc from kh order by id"},
        {"GYS", "供应商", " select id,mc from gys order by id"},
        {"GROUP", "用户组", " select id,gName as mc from AppUserGroup order by id"},
    };
    // An unknown kind leaves the query empty, so load returns false.
    for (const auto &k : kinds) {
        if (m_kind == QLatin1String(k.kind)) {
            setWindowTitle(QStringLiteral("请选择") + QString::fromUtf8(k.name));
            m_query = QString::fromUtf8(k.query);
        }
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    auto *quit = new QPushButton(QStringLiteral("退出(&C)"), this);
    row->addWidget(ok);
    row->addWidget(quit);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemChanged, this, &MultiSelect::itemChanged);
}

bool MultiSelect::load(const QString &previous)
{
    if (m_query.isEmpty())
        return false;
    const auto rows = m_session.data().selectRows(m_query);
    if (!rows)
        return false;
    QString inner = previous.trimmed();
    // The outer parentheses are optional: "(1, 3)" and "1,3" tick the same ids, and empty parts
    // are dropped.
    if (inner.startsWith(u'(') && inner.endsWith(u')'))
        inner = inner.mid(1, inner.size() - 2);
    QSet<QString> ticked;
    for (const QString &id : inner.split(u',', Qt::SkipEmptyParts))
        ticked.insert(id.trimmed());
    // Set while the list is filled, so each setCheckState below is ignored by itemChanged.
    m_updating = true;
    m_list->clear();
    const auto add = [this, &ticked](const QString &text, const QString &id) {
        auto *item = new QListWidgetItem(text, m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(id) ? Qt::Checked : Qt::Unchecked);
    };
    // Row 0 is always "所有(0)" with id 0. It is ticked when the previous choice contains 0.
    add(kAll, QStringLiteral("0"));
    for (const RowValues &row : rows.value)
        add(row.value(1).toString() + u'(' + row.value(0).toString() + u')', row.value(0).toString());
    m_updating = false;
    return true;
}

void MultiSelect::setTicked(int row, bool on)
{
    // A row outside the list is ignored. A tick made here still passes through itemChanged, so the
    // exclusion applies.
    if (QListWidgetItem *item = m_list->item(row))
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void MultiSelect::itemChanged(QListWidgetItem *item)
{
    // Only ticking acts; unticking an item leaves the others as they are.
    if (m_updating || item->checkState() != Qt::Checked)
        return;
    // "所有(0)" and single entries exclude each other.
    m_updating = true;
    // Ticking row 0 unticks every entry, and ticking any entry unticks row 0.
    const bool all = m_list->row(item) == 0;
    for (int r = 0; r < m_list->count(); ++r) {
        if ((all && r != 0) || (!all && r == 0))
            m_list->item(r)->setCheckState(Qt::Unchecked);
    }
    m_updating = false;
}

bool MultiSelect::confirm()
{
    QStringList ids;
    QStringList names;
    for (int r = 0; r < m_list->count(); ++r) {
        const QListWidgetItem *item = m_list->item(r);
        if (item->checkState() != Qt::Checked)
            continue;
        const auto [name, id] = splitEntry(item->text());
        ids << id;
        names << name;
    }
    // Checked before the empty case, so a group choice holding "所有(0)" is refused even alongside
    // other groups.
    if (m_kind == u"GROUP" && ids.contains(QStringLiteral("0"))) {
        QMessageBox::information(this, windowTitle(), QStringLiteral("不能选择【所有(0)】"));
        return false;
    }
    if (ids.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("信息"), windowTitle());
        return false;
    }
    // Ticked "A(3)" and "B(5)" give "(3,5)" and "A,B". Ticking "所有(0)" alone gives "(0)".
    m_ids = u'(' + ids.join(u',') + u')';
    m_names = names.join(u',');
    accept();
    return true;
}

} // namespace qv::client
