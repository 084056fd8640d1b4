/*
 * An item selection dialog. A category tree filters a list of active items, a box searches code,
 * name and quick code, and a second grid shows the current item's stock per warehouse through the
 * end of the server's day. load must run first: it fixes that day bound, fills the tree, opens all
 * categories and binds both grids, and showStock does nothing without the bound. Chosen items
 * either go into the target data set as a code in aBH (one item, all items, or the current one and
 * close) or, in result mode, are kept as ID, code and a "|"-joined text.
 */
#include "client/masterdata/ItemPicker.h"

#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTreeView>

namespace qv::client {

ItemPicker::ItemPicker(ClientSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_items(session.data().createDataSet(QStringLiteral("SelectItem"), QStringLiteral("pHp")))
    , m_stock(session.data().createDataSet(QStringLiteral("SelectItemStock"), QStringLiteral("pTmp")))
    , m_categories(session.data().createDataSet(QStringLiteral("SelectItemType"), QStringLiteral("pItemType")))
{
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(QStringLiteral("选择货品"));
    buildLayout();
}

ItemPicker::~ItemPicker() = default;

void ItemPicker::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("货品编号/货品名称/助记码："), this));
    m_search = new QLineEdit(this);
    bar->addWidget(m_search, 1);
    auto *find = new QPushButton(QStringLiteral("查找货品(&Q)"), this);
    find->setAutoDefault(false);
    bar->addWidget(find);
    m_material = new QCheckBox(QStringLiteral("物料"), this);
    m_product = new QCheckBox(QStringLiteral("成品"), this);
    m_all = new QCheckBox(QStringLiteral("显示全部货品"), this);
    bar->addWidget(m_material);
    bar->addWidget(m_product);
    bar->addWidget(m_all);
    layout->addLayout(bar);

    auto *splitter = new QSplitter(this);
    m_tree = new QTreeView(splitter);
    m_tree->setHeaderHidden(true);
    m_tree->setModel(&m_treeModel);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_grid = new DbGrid(right);
    m_grid->setReadOnly(true);
    rightLayout->addWidget(m_grid, 3);
    auto *stockBar = new QHBoxLayout;
    stockBar->addWidget(new QLabel(QStringLiteral("库存列表："), right));
    stockBar->addStretch();
    auto *stockButton = new QPushButton(QStringLiteral("查看库存"), right);
    stockButton->setAutoDefault(false);
    stockBar->addWidget(stockButton);
    rightLayout->addLayout(stockBar);
    m_stockGrid = new DbGrid(right);
    m_stockGrid->setReadOnly(true);
    rightLayout->addWidget(m_stockGrid, 1);
    splitter->setSizes({200, 700});
    layout->addWidget(splitter, 1);

    auto *buttons = new QHBoxLayout;
    // Unlike HelpPicker, the edit buttons always exist; updateEditButtons disables them by the
    // user's right.
    m_editButtons = addPickerEditButtons(buttons, this);
    connect(m_editButtons.add, &QPushButton::clicked, this, [this] {
        runPickerEditor(createItemEditor, m_session, *m_items, u'A', this);
        updateEditButtons();
        m_search->setFocus();
    });
    connect(m_editButtons.modify, &QPushButton::clicked, this, [this] {
        runPickerEditor(createItemEditor, m_session, *m_items, u'M', this);
        m_search->setFocus();
    });
    connect(m_editButtons.remove, &QPushButton::clicked, this, [this] {
        deleteRecord();
        updateEditButtons();
    });
    buttons->addStretch();
    // Captions are UTF-8 literals converted per button; autoDefault is off on all four, so none of
    // them is a default button.
    const struct {
        const char *caption;
        std::function<void()> run;
    } actions[] = {
        {"添加到单据", [this] { addToDocument(); }},
        {"全添到单据", [this] { addAllToDocument(); }},
        {"选中退出", [this] { choose(); }},
        {"取消", [this] { reject(); }},
    };
    for (const auto &a : actions) {
        auto *button = new QPushButton(QString::fromUtf8(a.caption), this);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, a.run);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);

    connect(find, &QPushButton::clicked, this, [this] { search(m_search->text()); });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    connect(stockButton, &QPushButton::clicked, this, [this] { showStock(); });
    // A tree click swaps only the category filter; the kind boxes stay applied.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex &index) { openCategory(nodeKey(index)); });
    connect(m_grid->view(), &QTableView::doubleClicked, this, [this] { choose(); });
    // Ticking a kind clears "all", and ticking or unticking reruns the list with the stored
    // category filter. With both kinds ticked, an item must be both.
    for (QCheckBox *kind : {m_material, m_product}) {
        connect(kind, &QCheckBox::clicked, this, [this](bool on) {
            if (on)
                m_all->setChecked(false);
            reload(listHead() + m_categoryFilter + kindFilter() + QStringLiteral(" and H.ZT = False  order by H.BH "));
        });
    }
    // Unticking "all" does nothing. Ticking it clears the search text and both kinds, and reopens
    // the list with no category filter.
    connect(m_all, &QCheckBox::clicked, this, [this](bool on) {
        if (!on)
            return;
        m_search->clear();
        m_material->setChecked(false);
        m_product->setChecked(false);
        openCategory(QString());
    });
}

// setChecked does not emit clicked, so this only presets the boxes; it must come before load,
// whose openCategory applies kindFilter.
void ItemPicker::presetKinds(bool material, bool product)
{
    m_material->setChecked(material);
    m_product->setChecked(product);
}

bool ItemPicker::load()
{
    // Stock is counted through the whole of the server's day: movements of
    // today carry their time, and a bound at midnight would leave them out.
    const DataResult<QString> today = m_session.data().serverDate();
    // If the server date or its end-of-day number is missing, load fails before touching the tree
    // or the lists.
    const std::optional<QString> bound = today ? endOfDayNumber(today.value) : std::nullopt;
    if (!bound)
        return false;
    m_stockBound = *bound;
    // A failed category query leaves the tree empty, but loading goes on.
    if (m_session.data().runSql(m_categories.get(), m_session.rights().categoryQuery, true)) {
        fillTree(m_treeModel, *m_categories,
                 {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"), QStringLiteral("全部")});
        m_tree->expandAll();
        m_tree->setCurrentIndex(m_treeModel.index(0, 0));
    }
    if (!openCategory(QString()))
        return false;
    m_grid->setDataSet(m_items.get());
    const QStringList fields{QStringLiteral("BH"), QStringLiteral("PM"), QStringLiteral("ZJM"), QStringLiteral("GG"),
                             QStringLiteral("DW"), QStringLiteral("aHPLBMC"), QStringLiteral("SX"), QStringLiteral("XX")};
    const QStringList titles{QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("助记码"),
                             QStringLiteral("规格"), QStringLiteral("单位"), QStringLiteral("货品类别"),
                             QStringLiteral("最低库存"), QStringLiteral("最高库存")};
    m_grid->setColumns(fields);
    for (int i = 0; i < fields.size(); ++i)
        m_grid->setColumnTitle(fields[i], titles[i]);
    // The connection comes after openCategory, so showStock is called by hand once for the first
    // current row.
    connect(m_items.get(), &DataSet::currentRowChanged, this, [this] { showStock(); });
    showStock();
    m_stockGrid->setDataSet(m_stock.get());
    m_stockGrid->setColumns({QStringLiteral("mc"), QStringLiteral("qty")});
    m_stockGrid->setColumnTitle(QStringLiteral("mc"), QStringLiteral("仓库名称"));
    m_stockGrid->setColumnTitle(QStringLiteral("qty"), QStringLiteral("数量"));
    // Editing items needs the super user or the mnuHp right; the same flag also gates openEditor
    // and deleteRecord.
    m_mayEditItems = TSystemFunctionRight::isSuperUser(m_session.rights().userCode)
                     || m_session.rights().isObjectAllowed(u"mnuHp");
    updateEditButtons();
    m_search->setFocus();
    return true;
}

void ItemPicker::updateEditButtons()
{
    const bool rows = m_items->isActive() && !m_items->isEmpty();
    m_editButtons.add->setEnabled(m_mayEditItems);
    m_editButtons.modify->setEnabled(m_mayEditItems && rows);
    m_editButtons.remove->setEnabled(m_mayEditItems && rows);
}

std::unique_ptr<RegisterEditor> ItemPicker::openEditor(QChar mode)
{
    if (!m_mayEditItems)
        return nullptr;
    return openPickerEditor(createItemEditor, m_session, *m_items, mode, this);
}

// The stock grid is refreshed after a deletion, since the current row may have changed.
bool ItemPicker::deleteRecord()
{
    if (!m_mayEditItems)
        return false;
    // Orders and receipts name their items, as do the documents the item
    // register itself guards.
    const PickerGuard guard{QStringLiteral("HP"), {{QStringLiteral("CGDD"), QStringLiteral("HPID")},
                                                   {QStringLiteral("CGSH"), QStringLiteral("HPID")}}};
    const bool deleted = deletePickerRecord(m_session, *m_items, guard, this);
    showStock();
    return deleted;
}

// The head ends after "where 1=1", so every filter added to it starts with " and ". categorySource
// must supply the alias C.
QString ItemPicker::listHead() const
{
    return QStringLiteral("select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX,  "
                          "C.TypeName as aHPLBMC  from HP H inner join ")
           + m_session.rights().categorySource + QStringLiteral(" on H.HPLBID=C.ItemType where 1=1  ");
}

QString ItemPicker::kindFilter() const
{
    QString filter;
    if (m_material->isChecked())
        filter += QStringLiteral(" and H.IsMaterial =true ");
    if (m_product->isChecked())
        filter += QStringLiteral(" and H.IsProduct =true ");
    return filter;
}

// Every change of the list passes through here, so the buttons and the stock follow it. The
// query's result is returned even though the stock refresh still runs.
bool ItemPicker::reload(const QString &sql)
{
    const bool ok = m_session.data().runSql(m_items.get(), sql, true);
    if (m_editButtons.add)
        updateEditButtons();
    showStock();
    return ok;
}

// The key is inserted unquoted. For "12" the filter keeps category 12 and the categories whose
// ParentCode is 12, one level down only. An empty key drops the filter, which is stored so that
// the kind boxes reuse it.
bool ItemPicker::openCategory(const QString &key)
{
    m_categoryFilter = key.isEmpty() ? QString()
                                     : QStringLiteral(" and  (C.ItemType= ") + key
                                           + QStringLiteral(" or C.ItemType In( select ItemType from Pub_ItemType where ParentCode=")
                                           + key + QStringLiteral("))");
    return reload(listHead() + m_categoryFilter + kindFilter() + QStringLiteral(" and H.ZT = False  order by H.BH "));
}

// Searching ignores the category and kind filters but leaves m_categoryFilter as is, so the next
// kind click returns to the category list. For "ab", the conditions are bh and pm like "ab%" and
// zjm like "AB%". An empty text lists every active item.
bool ItemPicker::search(const QString &text)
{
    const QString t = text.trimmed();
    return reload(QStringLiteral(" select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX, "
                                 "C.TypeName as aHPLBMC from HP H inner join ")
                  + m_session.rights().categorySource + QStringLiteral(" on H.HPLBID=C.ItemType ")
                  + QStringLiteral(" where H.ZT = False and (bh like ") + quoted(t + u'%') + QStringLiteral(" or pm like ")
                  + quoted(t + u'%') + QStringLiteral(" or zjm like ") + quoted(t.toUpper() + u'%')
                  + QStringLiteral(") order by H.BH "));
}

// Without a bound, this returns false. An empty or inactive list closes the stock set and counts
// as success. Otherwise flag*sl is summed per warehouse name for the current item's ID, inserted
// unquoted, with RQ up to the bound.
bool ItemPicker::showStock()
{
    if (m_stockBound.isEmpty())
        return false;
    if (m_items->isEmpty() || !m_items->isActive()) {
        m_stock->close();
        return true;
    }
    return m_session.data().runSql(
        m_stock.get(),
        QStringLiteral(" select mc,sum(flag*sl) as qty From Inv_ItemList a, ") + m_session.rights().warehouseSource
            + QStringLiteral(" where 1=1  and  a.CKID=C.ID  and hpid =") + fieldText(*m_items, QStringLiteral("ID"))
            + QStringLiteral(" and RQ <= ") + m_stockBound + QStringLiteral(" group by mc "),
        true);
}

// Each call posts one record: the target is appended to unless it is already inserting, aBH is set
// only when it differs, and then the record is posted. Without a target or with an empty list,
// this returns false.
bool ItemPicker::writeCurrent()
{
    if (!m_target || m_items->isEmpty())
        return false;
    if (m_target->state() != DataSetState::Insert && !m_target->append())
        return false;
    const QString code = fieldText(*m_items, QStringLiteral("BH"));
    if (fieldText(*m_target, QStringLiteral("aBH")) != code && !setFieldValue(*m_target, QStringLiteral("aBH"), code))
        return false;
    return m_target->post();
}

bool ItemPicker::addToDocument()
{
    return writeCurrent();
}

// Walks every row, writes each one, and restores the starting position; the count covers only the
// rows that were written and posted.
int ItemPicker::addAllToDocument()
{
    const int current = m_items->recNo();
    int added = 0;
    for (int row = 0; row < m_items->recordCount(); ++row) {
        if (m_items->moveTo(row) && writeCurrent())
            ++added;
    }
    m_items->moveTo(current);
    return added;
}

bool ItemPicker::choose()
{
    if (m_items->isEmpty())
        return false;
    // The text gains each of the eight fields followed by "|", so an item gives
    // "ID|BH|PM|GG|DW|JJ|JJJ|JQJ|" values. It is appended to any earlier text rather than reset.
    if (m_resultMode) {
        m_chosenId = fieldText(*m_items, QStringLiteral("ID"));
        m_chosenCode = fieldText(*m_items, QStringLiteral("BH"));
        for (const char *name : {"ID", "BH", "PM", "GG", "DW", "JJ", "JJJ", "JQJ"})
            m_chosenText += fieldText(*m_items, QString::fromLatin1(name)) + u'|';
    } else {
        // The current line takes the code; the editor's item lookup follows.
        if (m_target) {
            // A target that has records is edited, an empty one is appended to, and one already
            // editing is left as is; only aBH is written, and nothing is posted.
            if (!m_target->isEditing() && !m_target->isEmpty())
                m_target->edit();
            else if (!m_target->isEditing())
                m_target->append();
            setFieldValue(*m_target, QStringLiteral("aBH"), fieldText(*m_items, QStringLiteral("BH")));
        }
        m_search->clear();
    }
    m_chosen = true;
    accept();
    return true;
}

} // namespace qv::client
