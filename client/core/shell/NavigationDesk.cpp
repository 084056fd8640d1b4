/*
 * Builds the navigation desk: a banner on top, a left column of page buttons driving a stack of
 * picture sheets, and a right panel listing recent reports. The constructor builds the three
 * parts, then loads the recent list from the program folder, fills the tree, shows page 0 and
 * applies the session's rights to the pictures; the destructor writes the list back. Picture
 * clicks and tree double-clicks both hand a menu item name to host()->runMenuItem, so the desk
 * itself opens nothing. Every page change restyles all page buttons, so only the current one looks
 * like a tab joined to its sheet.
 */
#include "client/core/shell/NavigationDesk.h"

#include "client/core/data/SqlText.h"
#include "client/core/rights/ApplyRights.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/DeskTable.h"
#include "client/core/shell/FlowLayout.h"
#include "client/core/shell/Icons.h"
#include "client/core/shell/WindowHost.h"
#include "common/Paths.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qv::client {

namespace {

// The same colour as the column's and the recent panel's style sheets, rgb(239,244,255), given to
// the buttons that are not current so they blend into the column.
const QColor kPaleBlue(239, 244, 255);
// The column is 113 px wide (107 + 6) with a 4 px left margin, so the current button's 107 px
// nearly fill it while the others' 83 px stop well short, which sets the current one apart.
constexpr int kCurrentWidth = 107;
constexpr int kOtherWidth = 83;
// The data role under which each recent tree item carries its entry's menu item name.
constexpr int kMenuItemRole = Qt::UserRole + 1;

// The banner across the top: "top.jpg" when present, else a drawn one.
class Banner : public QWidget {
public:
    Banner(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        // The drawn banner is laid out against this height: the 44 px icon at y 10 leaves 10 px
        // below it.
        setFixedHeight(64);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!m_picture.isNull()) {
            // A loaded top.jpg is stretched over the whole banner and nothing else is drawn.
            p.drawPixmap(rect(), m_picture);
            return;
        }
        p.setRenderHint(QPainter::Antialiasing);
        // The gradient runs left to right, dark blue to light blue. The title starts at x 70, 12
        // px past the icon (14 + 44), and width() - 80 keeps 10 px clear at the right.
        QLinearGradient fill(0, 0, width(), 0);
        fill.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
        fill.setColorAt(1, QColor(0x7f, 0xa8, 0xdc));
        p.fillRect(rect(), fill);
        p.drawPixmap(14, 10, iconPixmap(QStringLiteral("app"), 44));
        QFont title = font();
        title.setPixelSize(24);
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRect(70, 0, width() - 80, height()), Qt::AlignLeft | Qt::AlignVCenter, NavigationDesk::caption());
    }

private:
    QPixmap m_picture;
};

} // namespace

NavigationDesk::NavigationDesk(ClientSession &session, QWidget *parent) : TFrmQvBase(&session, parent)
{
    setObjectName(QStringLiteral("frmDesk"));
    setWindowTitle(caption());
    // top.jpg is loaded only when present; otherwise m_topPicture stays null and the banner draws
    // its own. This must happen before buildTop() below, because the Banner keeps its own copy of
    // the pixmap when it is made.
    const QString top = common::joinPath(session.programFolder(), u"top.jpg");
    if (QFileInfo::exists(top))
        m_topPicture.load(top);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTop());
    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // Stretch factor 1 gives all spare width to the pages; the recent panel keeps its fixed 210
    // px.
    body->addWidget(buildPages(), 1);
    body->addWidget(buildRecent());
    layout->addLayout(body, 1);

    // The order matters: refreshTree needs m_tree from buildRecent, showPage needs m_stackIndex
    // from buildPages, and applyRights needs every picture in m_pictures. If no page carries
    // number 0, showPage(0) does nothing and m_page stays -1.
    m_recent.load(recentFile());
    refreshTree();
    showPage(0);
    applyRights();
}

NavigationDesk::~NavigationDesk()
{
    // Writes the recent list to Tree_Function.txt whenever the desk is destroyed, so additions and
    // removals made in the session reach the next start.
    saveRecent();
}

QWidget *NavigationDesk::buildTop()
{
    return new Banner(m_topPicture, this);
}

QWidget *NavigationDesk::buildPages()
{
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("deskPages"));
    area->setStyleSheet(QStringLiteral("#deskPages { background: white; }"));
    auto *layout = new QHBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *column = new QWidget(area);
    column->setObjectName(QStringLiteral("deskColumn"));
    column->setFixedWidth(kCurrentWidth + 6);
    column->setStyleSheet(QStringLiteral("#deskColumn { background: rgb(239,244,255); border-right: 1px solid #b8c8e6; }"));
    auto *buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(4, 10, 0, 10);
    buttons->setSpacing(6);
    m_stack = new QStackedWidget(area);
    // One button and one sheet per page. page.index is the page's own number and need not match
    // the sheet's position in the stack, hence m_stackIndex.
    for (const DeskPage &page : deskPages()) {
        auto *button = new QPushButton(QString::fromUtf8(page.title), column);
        button->setObjectName(QStringLiteral("btnPage%1").arg(page.index));
        button->setFixedHeight(30);
        button->setCursor(Qt::PointingHandCursor);
        // Copied into a local so that the lambda captures the number by value.
        const int index = page.index;
        connect(button, &QPushButton::clicked, this, [this, index] { showPage(index); });
        buttons->addWidget(button);
        m_pageButtons.insert(page.index, button);

        auto *sheet = new QWidget(m_stack);
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(24, 18, 24, 18);
        sheetLayout->setSpacing(14);
        auto *title = new QLabel(QString::fromUtf8(page.title), sheet);
        title->setObjectName(QStringLiteral("lblPage%1").arg(page.index));
        QFont big = title->font();
        big.setPixelSize(17);
        big.setBold(true);
        title->setFont(big);
        sheetLayout->addWidget(title);
        auto *flow = new FlowLayout(nullptr, 14);
        for (const DeskPicture &entry : page.pictures) {
            const QString name = QString::fromLatin1(entry.name);
            auto *picture = new QToolButton(sheet);
            picture->setObjectName(name);
            picture->setText(QString::fromUtf8(entry.caption));
            picture->setToolTip(QString::fromUtf8(entry.caption));
            // The icon comes from the menu item the picture runs, so a picture and its menu item
            // show the same icon.
            picture->setIcon(icon(iconForMenuItem(deskPictureTarget(name))));
            picture->setIconSize(QSize(48, 48));
            picture->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            picture->setAutoRaise(true);
            picture->setFixedSize(150, 84);
            picture->setCursor(Qt::PointingHandCursor);
            // The name is captured by value and its target is looked up at click time. While the
            // desk has no host window, a click does nothing.
            connect(picture, &QToolButton::clicked, this, [this, name] {
                if (WindowHost *main = host())
                    main->runMenuItem(deskPictureTarget(name));
            });
            flow->addWidget(picture);
            m_pictures.insert(name, picture);
        }
        sheetLayout->addLayout(flow);
        sheetLayout->addStretch(1);
        // addWidget answers the sheet's position in the stack, which is stored under the page
        // number.
        m_stackIndex.insert(page.index, m_stack->addWidget(sheet));
    }
    // The stretch keeps the page buttons packed at the top of the column.
    buttons->addStretch();
    layout->addWidget(column);
    layout->addWidget(m_stack, 1);
    return area;
}

QWidget *NavigationDesk::buildRecent()
{
    auto *panel = new QWidget(this);
    panel->setFixedWidth(210);
    panel->setObjectName(QStringLiteral("deskRecent"));
    panel->setStyleSheet(QStringLiteral("#deskRecent { background: rgb(239,244,255); border-left: 1px solid #b8c8e6; }"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 8, 6, 8);
    auto *title = new QLabel(QStringLiteral("常用报表"), panel);
    title->setObjectName(QStringLiteral("lblRecent"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    m_tree = new QTreeWidget(panel);
    m_tree->setObjectName(QStringLiteral("TreeFunction"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_tree, 1);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { runRecent(m_tree->indexOfTopLevelItem(item)); });
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        // The menu acts on the tree's current item, which refreshTree sets to the first entry;
        // with an empty tree this is -1 and the single-entry action is disabled.
        const int index = m_tree->indexOfTopLevelItem(m_tree->currentItem());
        menu.addAction(QStringLiteral("清除该常用报表"), this, [this, index] { removeRecent(index); })
            ->setEnabled(index >= 0);
        menu.addAction(QStringLiteral("清除全班常用报表"), this, &NavigationDesk::clearRecent);
        // exec blocks until the user chooses or dismisses the menu, so the stack-allocated menu
        // outlives its use.
        menu.exec(m_tree->viewport()->mapToGlobal(at));
    });
    return panel;
}

void NavigationDesk::styleButtons()
{
    for (auto it = m_pageButtons.cbegin(); it != m_pageButtons.cend(); ++it) {
        QPushButton *button = it.value();
        // Trimming strips the three spaces the current button was given, so every button starts
        // from its plain title and the spaces never pile up over repeated page changes.
        const QString title = button->text().trimmed();
        if (it.key() == m_page) {
            button->setText(title + QStringLiteral("   "));
            button->setFixedWidth(kCurrentWidth);
            // A white background and no right border make the current button look like a tab
            // opening onto the white sheet beside it.
            button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: black; font-weight: bold;"
                                                 " border: 1px solid #5a7fb8; border-right: none; text-align: left;"
                                                 " padding-left: 10px; }"));
        } else {
            button->setText(title);
            button->setFixedWidth(kOtherWidth);
            button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #1d3557; border: none;"
                                                 " text-align: left; padding-left: 10px; }"
                                                 "QPushButton:hover { color: #c0392b; }")
                                      .arg(kPaleBlue.name()));
        }
    }
}

void NavigationDesk::showPage(int index)
{
    // An unknown page number is ignored, leaving the current page and button styling unchanged.
    if (!m_stackIndex.contains(index))
        return;
    m_page = index;
    m_stack->setCurrentIndex(m_stackIndex.value(index));
    styleButtons();
}

QList<QToolButton *> NavigationDesk::pictures() const
{
    // Read from a QHash, so the order follows the hash, not the page layout.
    return m_pictures.values();
}

QToolButton *NavigationDesk::picture(const QString &name) const
{
    return m_pictures.value(name);
}

void NavigationDesk::applyRights()
{
    QList<NamedAction> items;
    // Each picture is listed under its object name with its present enabled state; applyToDesk
    // then sets enabled and blackText according to the session's rights.
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        items << NamedAction{it.key(), ActionKind::DeskButton, it.value()->isEnabled(), true, false};
    applyToDesk(session()->rights(), items);
    for (const NamedAction &item : std::as_const(items)) {
        if (QToolButton *button = m_pictures.value(item.name)) {
            button->setEnabled(item.enabled);
            // Pictures that come back with blackText get black text, and a grey one while
            // disabled.
            if (item.blackText)
                button->setStyleSheet(QStringLiteral("QToolButton { color: black; } QToolButton:disabled { color: #9aa5b5; }"));
        }
    }
}

QString NavigationDesk::recentFile() const
{
    return common::joinPath(session()->programFolder(), u"Tree_Function.txt");
}

bool NavigationDesk::saveRecent() const
{
    return m_recent.save(recentFile());
}

void NavigationDesk::refreshTree()
{
    m_tree->clear();
    for (const RecentReport &entry : m_recent.entries()) {
        auto *item = new QTreeWidgetItem(m_tree, {entry.name});
        item->setData(0, kMenuItemRole, entry.menuItem);
        item->setIcon(0, icon(QStringLiteral("report")));
    }
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

void NavigationDesk::addRecentReport(const QString &reportName)
{
    // The name is first put into its listed form; a name that does not fit is dropped silently and
    // the list stays as it was.
    const QString name = RecentReports::listedName(reportName);
    if (!RecentReports::fits(name))
        return;
    // Removing first makes a report opened again move to the top instead of appearing twice: with
    // A, B, C listed, opening B gives B, A, C.
    m_recent.remove(name);
    // Looks up the menu item behind the report in Sys_FuncTree_office; quoted() turns the name
    // into the SQL literal.
    const QVariant object = session()->queries().queryValue(
        QStringLiteral("select ObjectName from Sys_FuncTree_office where  FuncNodeName=") + quoted(name));
    // A report with no function-tree row or an empty ObjectName is not listed, and since it was
    // removed above, any older entry for it disappears as well.
    if (!object.isValid() || object.toString().isEmpty()) {
        refreshTree();
        return;
    }
    m_recent.addOnTop({name, object.toString()});
    refreshTree();
}

void NavigationDesk::runRecent(int index)
{
    // Also guards against -1 for a double-click that maps to no top-level row.
    if (index < 0 || index >= m_recent.entries().size())
        return;
    if (WindowHost *main = host())
        main->runMenuItem(m_recent.entries().at(index).menuItem);
}

void NavigationDesk::removeRecent(int index)
{
    m_recent.removeAt(index);
    refreshTree();
}

void NavigationDesk::clearRecent()
{
    m_recent.clear();
    refreshTree();
}

void NavigationDesk::closeEvent(QCloseEvent *event)
{
    // Closing is refused until allowClose() has been called, so the user cannot close the desk
    // while the program runs.
    if (!m_closing) {
        event->ignore();
        return;
    }
    TFrmQvBase::closeEvent(event);
}

} // namespace qv::client
