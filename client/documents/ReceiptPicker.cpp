/*
 * Lets the clerk pick a purchase receipt and copies its lines into a purchase return. The dialog
 * reads receipt headers from CGSHZB, filtered by supplier name and a date range, into m_receipts.
 * Each change of the current row reloads that receipt's lines into m_lines for the lower grid.
 * Choosing reads the current receipt's lines again into a fresh dataset, appends each one to the
 * target through appendDrawnLine and records the receipt's supplier. referReceiptToReturn drives
 * the whole exchange and writes that supplier back into the return's header after the dialog
 * closes.
 */
#include "client/documents/ReceiptPicker.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/dataset/DataSet.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/shell/MainWindow.h"
#include "client/core/views/DbGrid.h"
#include "client/documents/ReferKeys.h"
#include "client/documents/SourceLines.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace qv::client {
namespace {

// Sets the visible columns in the given order and titles each one; field names are read as Latin-1
// and titles as UTF-8.
void showColumns(DbGrid *grid, std::initializer_list<std::pair<const char *, const char *>> columns)
{
    QStringList fields;
    for (const auto &c : columns)
        fields << QString::fromLatin1(c.first);
    grid->setColumns(fields);
    for (const auto &c : columns)
        grid->setColumnTitle(QString::fromLatin1(c.first), QString::fromUtf8(c.second));
}

// Gives empty text when the field is missing, so callers need not check for it.
QString text(const DataSet &ds, QStringView name)
{
    const Field *f = ds.fieldByName(name);
    return f ? f->asString() : QString();
}

// As in every picker, the keys that move through a list work from the
// search box too, so the clerk never leaves it to choose.
class KeysToGrid : public QObject {
public:
    // Parented to the search box, the filter is deleted along with it.
    KeysToGrid(QLineEdit *box, QTableView *grid) : QObject(box), m_grid(grid) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        static const QList<int> moving{Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
                                       Qt::Key_Home,   Qt::Key_Up,       Qt::Key_Down};
        // Only unmodified moving keys are forwarded to the grid, as a fresh event, and then
        // swallowed, so Shift+Home and the like still edit the text.
        if (moving.contains(key->key()) && key->modifiers() == Qt::NoModifier) {
            QKeyEvent copy(QEvent::KeyPress, key->key(), Qt::NoModifier);
            QApplication::sendEvent(m_grid, &copy);
            return true;
        }
        // Ctrl+Left and Ctrl+Right scroll the grid sideways by five single steps; with a step of
        // 20 the bar moves by 100.
        if ((key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) && key->modifiers() == Qt::ControlModifier) {
            QScrollBar *bar = m_grid->horizontalScrollBar();
            bar->setValue(bar->value() + (key->key() == Qt::Key_Left ? -1 : 1) * bar->singleStep() * 5);
            return true;
        }
        return false;
    }

private:
    QTableView *m_grid;
};

} // namespace

ReceiptPicker::ReceiptPicker(ClientSession &session, DataSet *returnLines, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_target(returnLines)
    , m_receipts(session.data().createDataSet(QStringLiteral("CgshHelp"), QStringLiteral("pTmp")))
    , m_lines(session.data().createDataSet(QStringLiteral("CgshHelpLines"), QStringLiteral("pTmp")))
{
    setObjectName(QStringLiteral("frmCgshHelp"));
    setWindowTitle(QStringLiteral("选择收货单"));
    buildLayout();
    // Connected after buildLayout, so the grids exist before any row change asks for lines.
    connect(m_receipts.get(), &DataSet::currentRowChanged, this, [this] { showLinesOfCurrent(); });
}

ReceiptPicker::~ReceiptPicker() = default;

void ReceiptPicker::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("供应商"), this));
    m_supplier = new QLineEdit(this);
    bar->addWidget(m_supplier, 1);
    bar->addWidget(new QLabel(QStringLiteral("开单日期"), this));
    m_from = new QDateEdit(this);
    bar->addWidget(m_from);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    m_to = new QDateEdit(this);
    bar->addWidget(m_to);
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    auto *find = new QPushButton(QStringLiteral("查找"), this);
    // No button is auto-default, so Enter in the supplier box runs only the search connected below
    // and presses nothing else.
    find->setAutoDefault(false);
    bar->addWidget(find);
    layout->addLayout(bar);

    m_receiptGrid = new DbGrid(this);
    m_receiptGrid->setReadOnly(true);
    layout->addWidget(m_receiptGrid, 2);
    m_lineGrid = new DbGrid(this);
    m_lineGrid->setReadOnly(true);
    layout->addWidget(m_lineGrid, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *choose = new QPushButton(QStringLiteral("选中退出"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {choose, cancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // On success the focus moves to the receipts, so the arrow keys and Enter pick at once; on
    // failure the stored error is shown.
    const auto search = [this] {
        if (load())
            m_receiptGrid->view()->setFocus();
        else
            QMessageBox::warning(this, windowTitle(), m_error);
    };
    connect(find, &QPushButton::clicked, this, search);
    connect(m_supplier, &QLineEdit::returnPressed, this, search);
    connect(choose, &QPushButton::clicked, this, [this] { chooseAndTell(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_receiptGrid->view(), &QTableView::doubleClicked, this, [this] { chooseAndTell(); });
    // Enter on the receipt grid chooses, the same as the button and a double click; ReferKeys gets
    // no toggle callback here.
    new ReferKeys(m_receiptGrid->view(), {}, [this] { chooseAndTell(); });
    new KeysToGrid(m_supplier, m_receiptGrid->view());
    resize(820, 500);
}

void ReceiptPicker::setFilter(const QString &supplierName, QDate returnDate)
{
    m_supplier->setText(supplierName);
    // The window runs from 30 days before the return's date up to that date, so a return dated day
    // D offers receipts from D-30 through D.
    m_from->setDate(returnDate.addDays(-30));
    m_to->setDate(returnDate);
}

bool ReceiptPicker::load()
{
    m_error.clear();
    // Both days count whole: a receipt of the return's own day, whatever its
    // time, is offered.
    const QString range =
        dateRangeClause(true, shortDateText(m_to->date()), shortDateText(m_from->date())).value_or(QString());
    QString sql = QStringLiteral(" select M.ID, M.DJBH, M.RQ, M.JE, M.GYSID, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC "
                                 " from (CGSHZB M left join GYS K on M.GYSID=K.ID) left join CK C on M.CKID=C.ID "
                                 " where 1=1 ")
                  + range;
    const QString supplier = m_supplier->text().trimmed();
    // An empty supplier box lists every supplier's receipts; otherwise the name may match anywhere
    // inside the supplier's name, passed through quoted().
    if (!supplier.isEmpty())
        sql += QStringLiteral(" and K.MC like ") + quoted(u'%' + supplier + u'%');
    sql += QStringLiteral(" order by M.RQ,M.DJBH");
    TData &data = m_session.data();
    if (!data.runSql(m_receipts.get(), sql, true)) {
        m_error = data.lastError();
        return false;
    }
    if (Field *f = m_receipts->fieldByName(u"JE"))
        f->setDisplayFormat(QStringLiteral("#,0.00"));
    // The dataset is bound to the grid once, and later searches reload it in place.
    if (m_receiptGrid->dataSet() != m_receipts.get())
        m_receiptGrid->setDataSet(m_receipts.get());
    showColumns(m_receiptGrid, {{"DJBH", "单号"}, {"RQ", "日期"}, {"aGYSMC", "供应商"}, {"aCKMC", "仓库"}, {"JE", "金额"}});
    // Once the headers succeed, load answers with the result of the line query.
    return showLinesOfCurrent();
}

bool ReceiptPicker::showLinesOfCurrent()
{
    // Before the first search there is nothing to reload, and this counts as success.
    if (!m_receipts->isActive())
        return true;
    // With no receipts the query still runs, on ID 0, so the line grid is reloaded rather than
    // left showing the lines of an earlier search.
    const QString id = m_receipts->isEmpty() ? QStringLiteral("0") : text(*m_receipts, u"ID");
    TData &data = m_session.data();
    if (!data.runSql(m_lines.get(),
                     QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from CGSH M, HP H, M inner join H "
                                    "on M.HPID=H.ID where ZBID = ")
                         + id + QStringLiteral(" order by M.HH"),
                     true)) {
        m_error = data.lastError();
        return false;
    }
    if (m_lineGrid->dataSet() != m_lines.get())
        m_lineGrid->setDataSet(m_lines.get());
    showColumns(m_lineGrid, {{"aBH", "货品编号"}, {"aPM", "品名"}, {"aDW", "单位"}, {"SL", "数量"}, {"DJ", "单价"},
                             {"NSL", "税率"}});
    return true;
}

DataResult<int> ReceiptPicker::chooseCurrent()
{
    if (!m_target)
        return DataResult<int>::failure(QStringLiteral("没有要引入的单据"));
    // An empty or unloaded list is not an error: nothing is added and the answer is 0.
    if (!m_receipts->isActive() || m_receipts->isEmpty())
        return DataResult<int>::success(0);
    TData &data = m_session.data();
    // A separate dataset is filled and fully fetched, so the lines shown below are not moved while
    // copying.
    std::unique_ptr<DataSet> lines = data.createDataSet(QStringLiteral("CgshHelpChosen"), QStringLiteral("pTmp"));
    if (!data.runSql(lines.get(),
                     QStringLiteral("select M.*, H.BH as aBH from CGSH M, HP H where M.HPID = H.ID and M.ZBID = ")
                         + text(*m_receipts, u"ID") + QStringLiteral(" order by M.HH"),
                     true)
        || !lines->fetchAll())
        return DataResult<int>::failure(data.lastError());
    int added = 0;
    for (int row = 0; row < lines->recordCount(); ++row) {
        auto value = [&](QStringView name) { return lines->valueAt(row, *lines->fieldByName(name)); };
        // A return names no source: it gives goods back, it draws nothing.
        const DrawnLine line{value(u"aBH").toString(), value(u"SL").toDouble(), value(u"DJ"), QString(), {},
                             value(u"NSL")};
        const DataResult<bool> appended = appendDrawnLine(*m_target, line);
        // The first failing line stops the copy. Lines appended before it stay in the return, and
        // the supplier is not recorded.
        if (!appended)
            return DataResult<int>::failure(appended.error);
        ++added;
    }
    // Recorded only after every line went in; a receipt with three lines answers 3 and sets these
    // fields to its supplier.
    m_chosenCode = text(*m_receipts, u"aGYSBH");
    m_chosenId = m_receipts->fieldByName(u"GYSID")->asInteger();
    m_chosenName = text(*m_receipts, u"aGYSMC");
    return DataResult<int>::success(added);
}

void ReceiptPicker::chooseAndTell()
{
    const DataResult<int> added = chooseCurrent();
    // Success keeps the dialog open for another receipt; only failures are reported.
    if (!added)
        QMessageBox::warning(this, windowTitle(), added.error);
}

bool referReceiptToReturn(ClientSession &session, DataSet &header, DataSet &lines, QWidget *parent)
{
    // Without a supplier code the picker never opens and the answer is false.
    if (text(header, u"aGYSBH").trimmed().isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("提醒你"), QStringLiteral("请先录入供应商资料。"));
        return false;
    }
    const Field *date = header.fieldByName(u"RQ");
    ReceiptPicker picker(session, &lines, parent);
    // Pickers open at the main window's bottom-left corner, above its edge.
    if (QWidget *main = session.mainWindow()) {
        const QRect frame = main->frameGeometry();
        // The left edge lines up with the main window's, and the bottom sits 4 pixels above the
        // bottom of its frame.
        picker.move(frame.left(), frame.bottom() - 4 - picker.frameGeometry().height());
    }
    // A return with no date uses today as the end of the window.
    picker.setFilter(text(header, u"aGYSMC"), date && !date->isNull() ? date->asDateTime().date() : QDate::currentDate());
    // A failed first load is reported, but the dialog still opens so the clerk can search again.
    if (!picker.load())
        QMessageBox::warning(parent, picker.windowTitle(), picker.lastError());
    picker.searchBox()->setFocus();
    // The result of exec is not checked, so a supplier chosen before 取消 still counts.
    picker.exec();
    const QString chosen = picker.chosenSupplierCode();
    // An unchanged supplier and no choice at all both leave the header untouched and answer true.
    if (chosen.isEmpty() || chosen == text(header, u"aGYSBH"))
        return true;
    const struct {
        const char16_t *field;
        QVariant value;
    } values[] = {{u"aGYSBH", chosen}, {u"GYSID", picker.chosenSupplierId()}, {u"aGYSMC", picker.chosenSupplierName()}};
    for (const auto &v : values) {
        // Header fields the dataset lacks are skipped.
        if (Field *f = header.fieldByName(v.field))
            f->setValue(v.value);
    }
    return true;
}

} // namespace qv::client
