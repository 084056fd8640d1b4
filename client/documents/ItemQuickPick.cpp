/*
 * A pop-up frame that lists items and narrows the list as the user types. load() reads the rows
 * once into m_items. setFilterText() rebuilds m_shown as indexes into m_items, and fill() redraws
 * the table from it. The search box keeps the focus, and the event filter routes Return, Escape
 * and the arrow keys to the list, which never takes focus. A choice hides the frame and emits
 * chosen with the item's code.
 */
#include "client/documents/ItemQuickPick.h"

#include "client/core/data/TData.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::client {

ItemQuickPick::ItemQuickPick(QWidget *parent)
    : QFrame(parent), m_search(new QLineEdit(this)), m_list(new QTableWidget(this))
{
    setObjectName(QStringLiteral("ItemQuickPick"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(m_search);
    layout->addWidget(m_list);
    m_list->setColumnCount(4);
    m_list->setHorizontalHeaderLabels(
        {QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("规格"), QStringLiteral("助记码")});
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The list never takes focus, so typed keys keep reaching the search box; the filter forwards
    // the arrow keys to the list.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_search->installEventFilter(this);
    // textEdited fires only on user edits, not on setText, so popup() applies its initial text
    // itself.
    connect(m_search, &QLineEdit::textEdited, this, &ItemQuickPick::setFilterText);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QString code = shownCode(row);
        hide();
        if (!code.isEmpty())
            emit chosen(code);
    });
    resize(420, 240);
    hide();
}

bool ItemQuickPick::load(TData &data, const QString &categorySource)
{
    // A later call answers true without querying again, even with a different categorySource.
    if (m_loaded)
        return true;
    // The default joins Pub_ItemType as C; a caller's source must also be aliased C for the join
    // condition H.HPLBID=C.ItemType.
    const QString source = categorySource.trimmed().isEmpty() ? QStringLiteral(" Pub_ItemType  C") : categorySource;
    const auto rows = data.selectRows(QStringLiteral(" select BH,PM,GG,ZJM  from HP H inner join ") + source
                                      + QStringLiteral(" on H.HPLBID=C.ItemType  where 1=1  and h.zt=false  order by H.BH"));
    // On a failed query, the previous list and m_loaded stay as they were, so a later call tries
    // again.
    if (!rows.ok())
        return false;
    m_items.clear();
    for (const auto &row : rows.value)
        m_items.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                        row.value(3).toString()});
    m_loaded = true;
    setFilterText(QString());
    return true;
}

void ItemQuickPick::setFilterText(const QString &text)
{
    m_shown.clear();
    const QString upper = text.toUpper();
    for (int i = 0; i < m_items.size(); ++i) {
        const Item &item = m_items.at(i);
        // Code and name are compared as typed, and only the mnemonic upper-cased: "ab" matches
        // mnemonic "ABC" but not code "AB01".
        if (text.isEmpty() || item.code.startsWith(text) || item.name.startsWith(text)
            || item.mnemonic.startsWith(upper))
            m_shown.append(i);
    }
    fill();
}

void ItemQuickPick::fill()
{
    // setRowCount drops surplus rows, and setItem replaces the items left from the previous fill.
    m_list->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const Item &item = m_items.at(m_shown.at(r));
        const QStringList cells{item.code, item.name, item.spec, item.mnemonic};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // The first row is selected so that Enter has something to take.
    if (!m_shown.isEmpty())
        m_list->selectRow(0);
}

int ItemQuickPick::shownCount() const
{
    return int(m_shown.size());
}

QString ItemQuickPick::shownCode(int row) const
{
    // An out-of-range row answers an empty code.
    return row >= 0 && row < m_shown.size() ? m_items.at(m_shown.at(row)).code : QString();
}

void ItemQuickPick::popup(const QPoint &at, const QString &text)
{
    m_search->setText(text);
    setFilterText(text);
    move(at);
    raise();
    show();
    m_search->setFocus();
}

bool ItemQuickPick::chooseFirst()
{
    // Takes the selected row, or row 0 when nothing is selected (currentRow is -1).
    const int row = std::max(0, m_list->currentRow());
    const QString code = shownCode(row);
    // The frame is hidden before chosen is emitted; with an empty list nothing is emitted and
    // false is returned.
    hide();
    if (code.isEmpty())
        return false;
    emit chosen(code);
    return true;
}

bool ItemQuickPick::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            chooseFirst();
            return true;
        case Qt::Key_Escape:
            hide();
            // Escape gives the focus back to the parent, the grid the pop-up sits over.
            if (parentWidget())
                parentWidget()->setFocus();
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // Clamped to the shown rows; with no rows it asks for row 0, which selects nothing.
            const int row = std::clamp(m_list->currentRow() + step, 0, std::max(0, m_list->rowCount() - 1));
            m_list->selectRow(row);
            return true;
        }
        default:
            break;
        }
    }
    if (watched == m_search && event->type() == QEvent::FocusOut) {
        // Losing focus hides the pop-up unless the focus moved to one of its own children.
        const QWidget *next = QApplication::focusWidget();
        if (!next || !isAncestorOf(next))
            hide();
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qv::client
