/*
 * Builds a modal tree dialog for choosing a parent node. The constructor lays out the tree view
 * and its two buttons. From the lowercased kind it also picks the data provider, an optional
 * rights query and the tree's field names. load() opens a dataset through the session, fills the
 * model with fillTree and selects the top node. choose() is reached from the OK button or a double
 * click; it checks the current node against the record key before accepting. load() has to run
 * before the dialog is shown, and chosenKey() and chosenText() hold a value only after choose()
 * has accepted.
 */
#include "client/masterdata/ParentPicker.h"

#include "client/core/shell/ClientSession.h"

#include <QBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace qv::client {

ParentPicker::ParentPicker(ClientSession &session, const QString &kind, const QString &recordKey, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_kind(kind.toLower())
    , m_recordKey(recordKey)
    , m_view(new QTreeView(this))
{
    setObjectName(QStringLiteral("SearchModalFrm"));
    setWindowTitle(QStringLiteral("查找模板"));
    auto *layout = new QVBoxLayout(this);
    m_view->setHeaderHidden(true);
    m_view->setModel(&m_model);
    layout->addWidget(m_view);
    auto *row = new QHBoxLayout;
    row->addStretch();
    auto *ok = new QPushButton(QStringLiteral("选中退出"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_view, &QTreeView::doubleClicked, this, [this] { choose(); });

    // The kind was lowercased in the initializer, so "ItemType" and "itemtype" both match. Only
    // item types replace the TreeSource field names; areas and departments keep the defaults ID,
    // ParentCode and MC. An unknown kind leaves m_provider empty.
    if (m_kind == u"itemtype") {
        setWindowTitle(QStringLiteral("选择上级货品类别"));
        m_provider = QStringLiteral("pItemType");
        // When this rights query is not empty, load() runs it into the dataset instead of opening
        // the provider's own command.
        m_sql = session.rights().categoryQuery;
        m_source = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                    QStringLiteral("全部")};
    } else if (m_kind == u"dq") {
        setWindowTitle(QStringLiteral("选择上级地区"));
        m_provider = QStringLiteral("pDq");
    } else if (m_kind == u"depart") {
        setWindowTitle(QStringLiteral("选择上级部门"));
        m_provider = QStringLiteral("pBm");
        m_sql = session.rights().departmentQuery;
    }
}

ParentPicker::~ParentPicker() = default;

bool ParentPicker::load()
{
    // The provider is empty only for a kind the constructor did not recognise.
    if (m_provider.isEmpty())
        return false;
    m_dataSet = m_session.data().createDataSet(QStringLiteral("SearchModal"), m_provider);
    m_dataSet->setPacketSize(50);
    // Areas have no rights query, so their dataset opens directly. For item types and departments
    // the session runs m_sql into the new dataset.
    const bool opened = m_sql.isEmpty() ? m_dataSet->open() : m_session.data().runSql(m_dataSet.get(), m_sql, true);
    if (!opened)
        return false;
    fillTree(m_model, *m_dataSet, m_source);
    // Every branch is expanded, so a deep node is visible without clicking.
    m_view->expandAll();
    // Row 0 of the filled model is the single top node that fillTree creates.
    selectTop();
    m_view->setFocus();
    return true;
}

void ParentPicker::selectTop()
{
    m_view->setCurrentIndex(m_model.index(0, 0));
}

bool ParentPicker::selectKey(const QString &key)
{
    // findNode returns nullptr for a key no node holds; the current selection is then left as it
    // was.
    QStandardItem *node = findNode(m_model, key);
    if (!node)
        return false;
    m_view->setCurrentIndex(node->index());
    return true;
}

bool ParentPicker::choose()
{
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return false;
    const QString key = nodeKey(current);
    // Without a record key (plain category choice), the top node's empty key is refused. With a
    // record key, the top node means "no parent" and passes on to the next check.
    if (m_recordKey.isEmpty() && key.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("不能选择【全部】节点！"));
        return false;
    }
    // This refuses the record and its whole subtree: for record 5 with child 7, both 5 and 7 are
    // refused.
    if (isSelfOrBelow(m_model, m_recordKey, key)) {
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("不能选择自己作为上级节点！"));
        return false;
    }
    m_key = key;
    // Choosing the top node yields an empty text rather than its caption "全部".
    m_text = key.isEmpty() ? QString() : current.data().toString();
    accept();
    return true;
}

} // namespace qv::client
