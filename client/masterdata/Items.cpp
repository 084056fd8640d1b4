// 货品资料: the item list (TfrmHp) with the category tree, and the item
// dialog (TfrmItemEdit).
#include "client/core/data/SqlText.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/WaitMessage.h"
#include "client/core/util/DeleteGuard.h"
#include "client/core/util/DictionaryList.h"
#include "client/core/views/DbComboBox.h"
#include "client/masterdata/ItemPictureWindow.h"
#include "client/masterdata/ItemPictures.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/ParentPicker.h"
#include "client/masterdata/QuickCode.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"
#include "client/masterdata/SearchDialogs.h"

#include <QAction>
#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QStandardItem>
#include <QTreeView>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMessageBox>
#include <QToolBar>

namespace qv::client {

namespace {

// Turns a Latin-1 field name and a UTF-8 caption into a FieldSpec, so the table below can use
// plain literals.
FieldSpec field(const char *name, const char *caption, FieldEditor editor = FieldEditor::Text)
{
    return FieldSpec(QString::fromLatin1(name), QString::fromUtf8(caption), editor);
}

// Opens the session's named data set if it is not yet active, so a lookup list has rows. A null
// set passes through unchanged.
DataSet *opened(ClientSession &session, QStringView name)
{
    DataSet *ds = session.data().dataSet(name);
    if (ds && !ds->isActive())
        ds->open();
    return ds;
}

QStringList unitNames(ClientSession &session)
{
    QStringList names;
    // The first column of each row of the 计量单位 dictionary. If the query fails, the list is empty.
    const auto rows = session.data().selectRows(dictionaryQuery(QStringLiteral("计量单位")));
    if (rows) {
        for (const RowValues &row : rows.value)
            names << row.value(0).toString();
    }
    return names;
}

// The item dialog: the register's fields plus a 图片 tab. A picture is read for each current row
// and, for a new item, is stored only after the save.
class ItemEdit : public RegisterEditor {
public:
    ItemEdit(ClientSession &session, DataSet &dataSet, QWidget *parent)
        : RegisterEditor(QStringLiteral("TfrmItemEdit"), session, dataSet, parent)
    {
        setFields({
            field("BH", "货品编号"),
            field("aHPLBMC", "货品类别", FieldEditor::Button)
                .picking([this](DbButtonEdit &) -> std::optional<QString> {
                    // The picker writes HPLBID and aHPLBMC itself through setCategory, so nothing
                    // is returned for the button edit to write.
                    pickCategory();
                    return std::nullopt;
                })
                .withButton([this] { runModal(createItemTypeWindow(this->session(), QString())); }),
            field("PM", "货品名称").named(QStringLiteral("RzDBEdit_Name")),
            field("GG", "货品规格"),
            field("DW", "计量单位", FieldEditor::List).offering(unitNames(session)).withButton([this] { maintainUnits(); }),
            field("BARCODE", "条行码"),
            field("ZJM", "助 记 码"),
            field("JJ", "采购价格", FieldEditor::Number),
            field("JJJ", "批发价格", FieldEditor::Number),
            field("JQJ", "零售价格", FieldEditor::Number),
            field("JHY", "会员价格", FieldEditor::Number),
            field("JVIP", "VIP价格", FieldEditor::Number),
            field("HPHSFFID", "存货类型", FieldEditor::Lookup).listing(opened(session, u"Hphsff")),
            field("HPHSFSID", "成本核算", FieldEditor::Lookup).listing(opened(session, u"HPHSFS")),
            field("SX", "最低库存", FieldEditor::Number),
            field("XX", "最高库存", FieldEditor::Number),
            field("ZT", "停用标志", FieldEditor::Check),
            field("IsMaterial", "物料", FieldEditor::Check),
            field("IsProduct", "成品", FieldEditor::Check),
            field("BZ", "备    注"),
        });
        buildPicturePanel();
        // The category is required by its shown name, aHPLBMC; HPLBID is filled together with it
        // by setCategory.
        setRequiredFields(QStringLiteral("BH;PM;aHPLBMC;DW"));
        setIdTable(QStringLiteral("HP"));
        setDuplicateRule([](DataSet &ds) {
            // The text before '|' names the fields in the duplicate message. The query finds
            // another item with the same name and spec, and "id <>" keeps the record from matching
            // itself.
            return QStringLiteral("【货品名称,货品规格】|select PM from HP where  PM= ") + quoted(fieldText(ds, QStringLiteral("PM")))
                   + QStringLiteral(" and GG=") + quoted(fieldText(ds, QStringLiteral("GG"))) + QStringLiteral(" and id <> ")
                   + QString::number(ds.fieldByName(u"ID")->asInteger());
        });
    }

    // "上传": a picture for the item; stored at once for a saved item, after
    // the save for a new one. False (with the message) for a file that is no
    // picture.
    bool uploadPicture(const QString &path)
    {
        ItemPicture picture = pictureFromFile(path);
        if (picture.bytes.isEmpty()) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("不支持图片格式！"));
            return false;
        }
        m_picture = picture;
        showPicture();
        // A new item has no saved ID yet, so the picture waits for afterApply. The assignment
        // returns true.
        if (dataSet().state() == DataSetState::Insert)
            return m_pending = true;
        return storePicture();
    }

    // "清空": the item's picture goes, after the question.
    bool clearPicture()
    {
        const qint64 id = dataSet().fieldByName(u"ID")->asInteger();
        // An unsaved item (ID 0 or less) has no stored picture to remove.
        if (id <= 0 || QMessageBox::question(this, QStringLiteral("询问"), QStringLiteral("确实要删除图片吗？"),
                                             QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
        m_picture = {};
        // Cleared so that afterApply does not store the dropped picture.
        m_pending = false;
        showPicture();
        return removeItemPicture(session(), id);
    }

    // The category picker's choice: the top node is no category.
    bool setCategory(const QString &key, const QString &name)
    {
        DataSet &ds = dataSet();
        // An empty key is the tree's top node, which is no category. A record not yet in edit mode
        // is put into it first.
        if (key.isEmpty() || (!ds.isEditing() && !ds.edit()))
            return false;
        return setFieldValue(ds, QStringLiteral("HPLBID"), key.toLongLong())
               && setFieldValue(ds, QStringLiteral("aHPLBMC"), name);
    }

protected:
    void onNewRecord(DataSet &ds) override
    {
        // BARCODE starts as BH, which may still be empty at this point. onFieldChanged fills it
        // later only while it stays empty.
        setFieldValue(ds, QStringLiteral("BARCODE"), fieldText(ds, QStringLiteral("BH")));
        // Both lookups start at the row with ID 1.
        setFieldValue(ds, QStringLiteral("HPHSFFID"), 1);
        setFieldValue(ds, QStringLiteral("HPHSFSID"), 1);
        setFieldValue(ds, QStringLiteral("IsMaterial"), true);
        setFieldValue(ds, QStringLiteral("IsProduct"), true);
    }

    void onFieldChanged(DataSet &ds, Field &f) override
    {
        const QString value = f.asString();
        // Clearing a field never refills another one.
        if (value.isEmpty())
            return;
        // ZJM and BARCODE are derived only while they are empty, so values typed by hand are kept
        // when PM or BH changes.
        if (f.name().compare(u"PM", Qt::CaseInsensitive) == 0 && fieldText(ds, QStringLiteral("ZJM")).isEmpty())
            setFieldValue(ds, QStringLiteral("ZJM"), getQuickCode(value));
        else if (f.name().compare(u"BH", Qt::CaseInsensitive) == 0 && fieldText(ds, QStringLiteral("BARCODE")).isEmpty())
            setFieldValue(ds, QStringLiteral("BARCODE"), getQuickCode(value));
    }

    // A picture chosen for a new item is stored once the item is saved.
    void afterApply() override
    {
        // Runs after the save, when the new item's ID exists.
        if (m_pending)
            storePicture();
        m_pending = false;
    }

    bool beforeSave(bool andNew) override
    {
        DataSet &ds = dataSet();
        const Field *low = ds.fieldByName(u"SX");
        const Field *high = ds.fieldByName(u"XX");
        // Save-and-new skips this check. So does a record without SX or XX. Equal values pass; SX
        // 10 with XX 5 gives the message and moves focus to SX.
        if (!andNew && low && high && low->asDouble() > high->asDouble()) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("最低库存应该小于最高库存，请重新输入！"));
            if (QWidget *c = control(QStringLiteral("SX")))
                c->setFocus();
            return false;
        }
        return true;
    }

private:
    void buildPicturePanel()
    {
        auto *page = new QWidget(this);
        auto *layout = new QVBoxLayout(page);
        m_pictureBox = new QLabel(page);
        m_pictureBox->setMinimumSize(160, 160);
        m_pictureBox->setFrameShape(QFrame::Box);
        m_pictureBox->setScaledContents(true);
        layout->addWidget(m_pictureBox, 1);
        auto *row = new QHBoxLayout;
        const struct {
            const char *caption;
            std::function<void()> run;
        } buttons[] = {
            {"上传", [this] {
                 const QString path = QFileDialog::getOpenFileName(
                     this, QString(), QString(), QStringLiteral("all(*.jpg *.jpeg *.bmp);;*.jpg *.jpeg;;*.bmp"));
                 if (!path.isEmpty())
                     uploadPicture(path);
             }},
            {"清空", [this] { clearPicture(); }},
            {"放大", [this] { enlargePicture(); }},
        };
        for (const auto &b : buttons) {
            auto *button = new QPushButton(QString::fromUtf8(b.caption), page);
            // Without this, Enter in the dialog would press a picture button.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, b.run);
            row->addWidget(button);
        }
        layout->addLayout(row);
        pages()->addTab(page, QStringLiteral("图片"));
        // Each move to another record reloads the picture and drops one still waiting.
        connect(&dataSet(), &DataSet::currentRowChanged, this, [this] { readPicture(); });
    }

    void readPicture()
    {
        m_pending = false;
        m_picture = {};
        // A record being inserted has nothing stored, so the box shows empty.
        if (dataSet().state() != DataSetState::Insert)
            loadItemPicture(session(), dataSet().fieldByName(u"ID")->asInteger(), m_picture);
        showPicture();
    }

    void showPicture()
    {
        const QImage image = shownImage(m_picture);
        m_pictureBox->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }

    bool storePicture()
    {
        // The stored row takes the current record's ID as ygid.
        if (storeItemPicture(session(), dataSet().fieldByName(u"ID")->asInteger(), m_picture))
            return true;
        QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("保存图片失败！"));
        return false;
    }

    // "放大": the picture opened by the desktop's viewer from a file of its own.
    void enlargePicture() { openPictureWithDesktop(m_picture); }

    ItemPicture m_picture;
    bool m_pending = false;
    QLabel *m_pictureBox = nullptr;

    void runModal(QWidget *created)
    {
        // Takes ownership, so the window is deleted when this returns. The cast requires every
        // created window to be a FormWindow.
        std::unique_ptr<QWidget> window(created);
        auto *form = static_cast<FormWindow *>(window.get());
        form->setParent(this, Qt::Dialog);
        // If openWindowKeep refuses, the window is not shown and is only deleted.
        if (openWindowKeep(*form, this))
            form->exec();
    }

    // The button beside 计量单位: the code lists, then the units again.
    void maintainUnits()
    {
        runModal(createCodeListWindow(session(), QStringLiteral("office")));
        if (auto *units = qobject_cast<DbComboBox *>(control(QStringLiteral("DW"))))
            units->setItems(unitNames(session()));
    }

    void pickCategory()
    {
        ParentPicker picker(session(), QStringLiteral("ItemType"), QString(), this);
        // Choosing the top node gives an empty key, which setCategory rejects, so the item keeps
        // its category.
        if (picker.load() && picker.exec() == QDialog::Accepted)
            setCategory(picker.chosenKey(), picker.chosenText());
    }
};

// The 货品资料 list: the category tree, a condition box beside the search, category maintenance from
// the tree's pop-up, label printing, and a picture window that exists only while this list is the
// active window.
class ItemList : public RegisterList {
public:
    explicit ItemList(ClientSession &session)
        : RegisterList(QStringLiteral("TfrmHp"), session)
    {
        setWindowTitle(QStringLiteral("货品资料"));
        setDataSet(session.data().hp());
        setTableName(QStringLiteral("HP"));
        setDeleteGuardKind(QStringLiteral("HP"));
        setRightsObject(QStringLiteral("mnuHp"));
        // Key, parent and text columns of the category source, with "全部" as the caption of the top
        // node.
        setTree(QStringLiteral("pItemType"), session.rights().categoryQuery,
                {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"), QStringLiteral("全部")});
        setColumns({{QStringLiteral("BH"), QStringLiteral("货品编号")},
                    {QStringLiteral("BARCODE"), QStringLiteral("条形码")},
                    {QStringLiteral("PM"), QStringLiteral("货品名称")},
                    {QStringLiteral("GG"), QStringLiteral("货品规格")},
                    {QStringLiteral("aHPLBMC"), QStringLiteral("货品类别")},
                    {QStringLiteral("DW"), QStringLiteral("单位")},
                    {QStringLiteral("JJ"), QStringLiteral("采购价")},
                    {QStringLiteral("JJJ"), QStringLiteral("批发价")},
                    {QStringLiteral("JHY"), QStringLiteral("会员价")},
                    {QStringLiteral("JVIP"), QStringLiteral("VIP价")},
                    {QStringLiteral("JQJ"), QStringLiteral("零售价")},
                    {QStringLiteral("SX"), QStringLiteral("最低库存")},
                    {QStringLiteral("XX"), QStringLiteral("最高库存")},
                    {QStringLiteral("ZJM"), QStringLiteral("助记码")},
                    {QStringLiteral("ZT"), QStringLiteral("停用标志")}});
        // "货品信息：": a condition on code, name and quick code from the
        // condition dialog, which keeps what was entered while the list is open.
        auto *row = static_cast<QHBoxLayout *>(searchBox()->parentWidget()->layout());
        row->addWidget(new QLabel(QStringLiteral("货品信息："), searchBox()->parentWidget()));
        m_condition = new QLineEdit(QStringLiteral("所有"), searchBox()->parentWidget());
        m_condition->setReadOnly(true);
        row->addWidget(m_condition, 1);
        auto *choose = new QPushButton(QStringLiteral("..."), searchBox()->parentWidget());
        choose->setAutoDefault(false);
        row->addWidget(choose);
        connect(choose, &QPushButton::clicked, this, [this] {
            // Created once as the list's child, so what was entered is kept for the next time the
            // dialog opens.
            if (!m_conditions)
                m_conditions = new ItemConditionDialog(this);
            if (m_conditions->exec() == QDialog::Accepted) {
                const QString text = m_conditions->conditionText();
                // An empty condition shows "所有", which searchQuery treats as no condition.
                m_condition->setText(text.isEmpty() ? QStringLiteral("所有") : text);
            }
        });
        treeView()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(treeView(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { categoryMenu(at); });
        addOtherAction(QStringLiteral("更新助记码"), [this] { updateQuickCodes(); });
        // "打印条码" takes the place of the totals: labels of the listed items.
        actions().action(u"aTotal")->setText(QStringLiteral("打印条码"));
        // The handler replaces the totals action under the same name, so its shortcut and place
        // stay.
        actions().setHandler(u"aTotal", [this] { printLabels(); });
        // The picture window follows the current item, by mouse or by key.
        connect(dataSet(), &DataSet::currentRowChanged, this, [this] {
            if (m_pictureWindow)
                m_pictureWindow->showItem(currentItemId());
        });
    }

    void printLabels()
    {
        const auto &printer = session().itemLabelPrinter();
        if (!printer) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("该功能尚未提供"));
            return;
        }
        DataSet *items = dataSet();
        const Field *id = items ? items->fieldByName(u"ID") : nullptr;
        QList<qint64> ids;
        // One ID per row of the data set, in row order. Without an ID field the printer gets an
        // empty list.
        for (int row = 0; id && row < items->recordCount(); ++row)
            ids.append(items->valueAt(row, *id).toLongLong());
        printer(ids, this);
    }

    // The tree's pop-up: "新增类别" at the top level, "修改类别" renames,
    // "删除类别" removes a category without sub-categories or items.
    bool addCategory(const QString &name)
    {
        const auto next = session().data().nextTableId(QStringLiteral("Pub_ItemType"));
        // Only ItemType and TypeName are written, so the new category has no parent. The tree is
        // reloaded whether or not the insert worked.
        const bool ok = next && session().data().tryExecSql(QStringLiteral("insert into Pub_ItemType(ItemType,TypeName) values(")
                                                             + QString::number(next.value) + u',' + quoted(name) + u')');
        loadTree();
        return ok;
    }

    bool renameCategory(const QString &key, const QString &name)
    {
        // The key goes into the SQL as it is, so it must be the numeric ItemType.
        const bool ok = session().data().tryExecSql(QStringLiteral("update Pub_ItemType set TypeName=") + quoted(name)
                                                    + QStringLiteral(" where ItemType=") + key);
        loadTree();
        return ok;
    }

    bool deleteCategory(const QString &key)
    {
        const QStandardItem *node = findNode(treeModel(), key);
        if (!node)
            return false;
        // Only a leaf can go; sub-categories must be deleted first.
        if (node->hasChildren()) {
            QMessageBox::information(this, QStringLiteral("提示"), QStringLiteral("有子节点，不能删除！"));
            return false;
        }
        // A true result means the category is still in use, and nothing is deleted.
        if (deleteGuard(session().queries(), QStringLiteral("ItemType"), key, this))
            return false;
        const bool ok = session().data().tryExecSql(QStringLiteral("delete from  Pub_ItemType  where ItemType=") + key);
        loadTree();
        return ok;
    }

    // "更新助记码": every item's quick code again from its name.
    bool updateQuickCodes()
    {
        WaitMessage wait(this);
        wait.showWait(QStringLiteral("正在更新，请稍候..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto rows = session().data().selectRows(QStringLiteral("select id,PM from hp"));
        bool ok = bool(rows);
        for (const RowValues &row : rows.value) {
            // The update is placed before "&& ok", so it still runs for every row after an earlier
            // failure. The result is false if the select or any update failed.
            ok = session().data().tryExecSql(QStringLiteral("update hp set ZJM=") + quoted(getQuickCode(row.value(1).toString()))
                                             + QStringLiteral(" where id=") + row.value(0).toString())
                 && ok;
        }
        QApplication::restoreOverrideCursor();
        wait.hideWait();
        // Reopened so the list shows the new quick codes.
        openDataSet();
        return ok;
    }

protected:
    // The picture window lives while the list is the active window, and
    // stays while the user works in the picture window itself.
    bool event(QEvent *e) override
    {
        // Deactivation hands the decision to dropPictureWindow, which keeps the window when the
        // picture window itself became active.
        if (e->type() == QEvent::WindowActivate)
            showPictureWindow();
        else if (e->type() == QEvent::WindowDeactivate)
            dropPictureWindow();
        return RegisterList::event(e);
    }

    void showEvent(QShowEvent *e) override
    {
        RegisterList::showEvent(e);
        // Inside the main window the list is active with its sub-window.
        auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget());
        // The flag ties the sub-window signal to the list only once, however often it is shown.
        if (frame && frame->mdiArea() && !m_followsArea) {
            m_followsArea = true;
            connect(frame->mdiArea(), &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow *active) {
                // Another sub-window always removes the picture window. A null result (the main
                // area lost focus) keeps it when the picture window took the focus.
                if (active == frame)
                    showPictureWindow();
                else if (active)
                    delete m_pictureWindow; // the user went on to another window of the main area
                else
                    dropPictureWindow();
            });
        }
    }

    void hideEvent(QHideEvent *e) override
    {
        // A hidden list never leaves the picture window behind. The QPointer makes a second delete
        // a no-op.
        delete m_pictureWindow;
        RegisterList::hideEvent(e);
    }

    QString searchQuery(const QString &text) const override
    {
        // The left join keeps items whose category is missing. The text is matched as a prefix,
        // and on the quick code in upper case.
        QString sql = QStringLiteral(" select H.*, C.TypeName as aHPLBMC from HP H left join ") + session().rights().categorySource
                      + QStringLiteral(" on H.HPLBID=C.ItemType WHERE 1= 1 ");
        if (!text.isEmpty()) {
            sql += QStringLiteral(" and bh like ") + quoted(text + u'%') + QStringLiteral(" or pm like ") + quoted(text + u'%')
                   + QStringLiteral(" or zjm like ") + quoted(text.toUpper() + u'%');
        }
        const QString condition = m_condition ? m_condition->text().trimmed() : QString();
        if (!condition.isEmpty() && condition != u"所有")
            sql += QStringLiteral(" and ") + condition;
        return sql + QStringLiteral(" order by H.PM");
    }

    // A category lists its own items and those of its direct sub-categories;
    // the top node every item whose category exists.
    QString treeNodeQuery(const QStringList &keys) const override
    {
        // The inner join leaves out items whose category is missing. Only the first key is used,
        // and only one level below it: for key 5, items in 5 and in categories whose ParentCode is
        // 5, but none in their sub-categories.
        QString sql = QStringLiteral(" select H.*, C.TypeName as aHPLBMC  from HP H Inner join ") + session().rights().categorySource
                      + QStringLiteral("  on H.HPLBID=C.ItemType ");
        if (keys.isEmpty()) {
            sql += QStringLiteral(" where 1=1 ");
        } else {
            const QString k = keys.first();
            sql += QStringLiteral(" Where (C.ItemType= ") + k
                   + QStringLiteral(" or C.ItemType In( select ItemType from Pub_ItemType where ParentCode=") + k + QStringLiteral("))");
        }
        return sql + QStringLiteral(" order by H.BH");
    }

    RegisterEditor *createEditor() override { return new ItemEdit(session(), *dataSet(), this); }

private:
    qint64 currentItemId() const
    {
        // No data set, or an empty or non-numeric ID, gives 0, for which the picture window shows
        // nothing.
        return dataSet() ? fieldText(*dataSet(), QStringLiteral("ID")).toLongLong() : 0;
    }

    void showPictureWindow()
    {
        // Created and placed only once. Later calls only change the item shown.
        if (!m_pictureWindow) {
            m_pictureWindow = new ItemPictureWindow(session(), this);
            // Falls back to the primary screen when the list has no screen yet.
            const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
            if (screen)
                m_pictureWindow->setGeometry(ItemPictureWindow::placement(screen->availableGeometry(), m_pictureWindow->size()));
            m_pictureWindow->show();
        }
        m_pictureWindow->showItem(currentItemId());
    }

    void dropPictureWindow()
    {
        // The window is kept while the user works in it, so a double-click can still reach it.
        if (m_pictureWindow && QApplication::activeWindow() != m_pictureWindow)
            delete m_pictureWindow;
    }

    void categoryMenu(const QPoint &at)
    {
        const QModelIndex index = treeView()->indexAt(at);
        // With no key under the cursor, only "新增类别" stays enabled.
        const QString key = nodeKey(index);
        QMenu menu(this);
        menu.addAction(QStringLiteral("新增类别"), this, [this] {
            if (const QString name = askCategoryName(QString()); !name.isEmpty())
                addCategory(name);
        });
        // The index is captured so the dialog can start from the clicked node's text.
        QAction *rename = menu.addAction(QStringLiteral("修改类别"), this, [this, key, index] {
            if (const QString name = askCategoryName(index.data().toString()); !name.isEmpty())
                renameCategory(key, name);
        });
        QAction *remove = menu.addAction(QStringLiteral("删除类别"), this, [this, key] { deleteCategory(key); });
        rename->setEnabled(!key.isEmpty());
        remove->setEnabled(!key.isEmpty());
        menu.exec(treeView()->viewport()->mapToGlobal(at));
    }

    // The quick dialog "编辑商品类型".
    QString askCategoryName(const QString &current)
    {
        QInputDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("编辑商品类型"));
        dialog.setLabelText(QStringLiteral("类型名称"));
        dialog.setTextValue(current);
        dialog.setOkButtonText(QStringLiteral("确定(&O)"));
        dialog.setCancelButtonText(QStringLiteral("取消(&C)"));
        // Cancel and blank input both give an empty name, which the menu actions treat as nothing
        // to do.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue().trimmed() : QString();
    }

    // Becomes null when the window is deleted, so every check above can test it directly.
    QPointer<ItemPictureWindow> m_pictureWindow;
    bool m_followsArea = false;
    QLineEdit *m_condition = nullptr;
    ItemConditionDialog *m_conditions = nullptr; // a child, kept while the list lives
};

} // namespace

// Gives other windows the item dialog for a data set they own.
RegisterEditor *createItemEditor(ClientSession &session, DataSet &dataSet, QWidget *parent)
{
    return new ItemEdit(session, dataSet, parent);
}

QWidget *createItemWindow(ClientSession &session, const QString &)
{
    return new ItemList(session);
}

bool addItemCategory(QWidget *itemWindow, const QString &name)
{
    // Any widget other than an item list gives false without touching the categories.
    auto *list = dynamic_cast<ItemList *>(itemWindow);
    return list && list->addCategory(name);
}

bool renameItemCategory(QWidget *itemWindow, const QString &key, const QString &name)
{
    auto *list = dynamic_cast<ItemList *>(itemWindow);
    return list && list->renameCategory(key, name);
}

bool deleteItemCategory(QWidget *itemWindow, const QString &key)
{
    auto *list = dynamic_cast<ItemList *>(itemWindow);
    return list && list->deleteCategory(key);
}

} // namespace qv::client
