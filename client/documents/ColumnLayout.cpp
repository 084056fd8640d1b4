/*
 * Reads, applies and edits the TableColumns rows that store a document kind's grid layout.
 * loadColumnLayout turns the rows into StoredColumn values, gridLayoutOf orders them into
 * ColumnLayout entries, and applyColumnLayout hands only those the grid knows to
 * DbGrid::applyLayout. editColumnLayout runs ColumnLayoutDialog modally: it shows the stored rows,
 * or seeds them from the target grid's visible columns when none are stored, checks positions with
 * columnPositionError before applying the changes, and can delete every row of the kind to go back
 * to the default layout.
 */
#include "client/documents/ColumnLayout.h"

#include "client/core/data/SqlText.h"
#include "client/core/data/TData.h"
#include "client/core/forms/FormWindow.h"
#include "client/core/shell/ClientSession.h"
#include "client/core/views/DbGrid.h"
#include "client/masterdata/MasterData.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace qv::client {

namespace {

QString layoutQuery(const QString &objectName)
{
    // The object name goes through quoted() before it is joined into the SQL text.
    return QStringLiteral("select * from TableColumns where TableName=") + quoted(objectName) +
           QStringLiteral(" order by XH");
}

// The rows of TableColumns of one document kind in a grid the clerk edits.
class ColumnLayoutDialog : public FormWindow {
public:
    ColumnLayoutDialog(ClientSession &session, const QString &objectName, DbGrid &target, QWidget *parent)
        : FormWindow(QStringLiteral("TfrmTableColumnsEdit"), parent),
          m_data(session.data()),
          m_objectName(objectName),
          m_target(target),
          m_grid(new DbGrid(this))
    {
        setWindowTitle(QStringLiteral("格式"));
        resize(620, 420);
        m_grid->setObjectName(QStringLiteral("gridColumns"));
        m_grid->setAllowInsert(false);
        m_grid->setAllowDelete(false);
        m_grid->setSortable(false);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *restore = addButton(buttons, QStringLiteral("btnRestore"), QStringLiteral("恢复(&A)"));
        auto *ok = addButton(buttons, QStringLiteral("btnOk"), QStringLiteral("确定(&Q)"));
        auto *cancel = addButton(buttons, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
        connect(restore, &QPushButton::clicked, this, [this] { restoreDefault(); });
        connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
        layout->addLayout(buttons);
    }

    // The dataset is created and adopted before the query runs; when the query returns no rows,
    // rows are seeded from the target grid and posted into m_rows, then applied with the other
    // changes in confirm().
    LoadResult load() override
    {
        m_rows = m_data.createDataSet(QStringLiteral("TableColumns"), QStringLiteral("pTableColumns"));
        adoptDataSet(*m_rows);
        if (!m_data.runSql(m_rows.get(), layoutQuery(m_objectName), true))
            return LoadResult::failure(m_data.lastError());
        if (m_rows->isEmpty() && !fillFromGrid())
            return LoadResult::failure(m_rows->lastError().message);
        // Move to the first row so the grid opens at the top, also after seeding left the cursor
        // on the last appended row.
        m_rows->first();
        m_grid->setDataSet(m_rows.get());
        m_grid->setColumns({QStringLiteral("XH"), QStringLiteral("FieldCaption"), QStringLiteral("Width"),
                            QStringLiteral("IsShow"), QStringLiteral("PrintIsShow")});
        m_grid->setColumnTitle(QStringLiteral("XH"), QStringLiteral("序号"));
        m_grid->setColumnTitle(QStringLiteral("FieldCaption"), QStringLiteral("表格列名称"));
        m_grid->setColumnTitle(QStringLiteral("Width"), QStringLiteral("宽度"));
        m_grid->setColumnTitle(QStringLiteral("IsShow"), QStringLiteral("显示"));
        m_grid->setColumnTitle(QStringLiteral("PrintIsShow"), QStringLiteral("打印"));
        m_grid->setColumnWidth(QStringLiteral("FieldCaption"), 180);
        return LoadResult::success();
    }

    bool changed() const { return m_changed; }

protected:
    DataSet *mainDataSet() const override { return m_rows.get(); }

private:
    QPushButton *addButton(QHBoxLayout *row, const QString &name, const QString &caption)
    {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        row->addWidget(button);
        return button;
    }

    // No stored layout: one row per visible column of the grid, in its order.
    bool fillFromGrid()
    {
        int position = 0;
        // position counts only visible columns, so XH runs 1 to n without gaps: columns A (shown),
        // B (hidden), C (shown) get XH 1 and 2.
        for (const ColumnLayout &column : m_target.layout()) {
            if (!column.visible)
                continue;
            ++position;
            // The first failing append or post stops the seeding; load() then reports the
            // dataset's last error.
            if (!m_rows->append())
                return false;
            setFieldValue(*m_rows, QStringLiteral("TableName"), m_objectName);
            setFieldValue(*m_rows, QStringLiteral("FieldName"), column.field);
            setFieldValue(*m_rows, QStringLiteral("FieldCaption"), column.title);
            setFieldValue(*m_rows, QStringLiteral("Width"), column.width);
            setFieldValue(*m_rows, QStringLiteral("IsShow"), true);
            setFieldValue(*m_rows, QStringLiteral("PrintIsShow"), true);
            setFieldValue(*m_rows, QStringLiteral("XH"), position);
            if (!m_rows->post())
                return false;
        }
        return true;
    }

    // Collects every row's XH; fetchAll first so recordCount covers all rows. Without an XH field
    // the list is empty, which columnPositionError accepts.
    QList<int> positions()
    {
        QList<int> result;
        const Field *xh = m_rows->fieldByName(u"XH");
        if (!xh)
            return result;
        m_rows->fetchAll();
        for (int row = 0; row < m_rows->recordCount(); ++row)
            result << m_rows->valueAt(row, *xh).toInt();
        return result;
    }

    void confirm()
    {
        // The row being edited is posted first so its new XH is checked; a refused post keeps the
        // dialog open.
        if (m_rows->isEditing() && !m_rows->post())
            return;
        const QString wrong = columnPositionError(positions());
        if (!wrong.isEmpty()) {
            QMessageBox::critical(this, QStringLiteral("格式设置失败"), wrong);
            return;
        }
        // applyUpdates(0) returning more than zero means rows were refused, and the dialog stays
        // open; with no pending changes the save is still reported as a success.
        if (m_rows->changeCount() > 0 && m_rows->applyUpdates(0) > 0)
            return; // the reconcile dialog showed what the server refused
        m_changed = true;
        QMessageBox::information(this, QStringLiteral("格式设置成功"),
                                 QStringLiteral("格式设置成功，请关闭单据重新打开！"));
        accept();
    }

    // Deletes every stored row of the kind straight on the server, not through m_rows, whose edit
    // is cancelled first; the next dialog seeds its rows from the grid again.
    void restoreDefault()
    {
        if (!askYesNo(this, QStringLiteral("确定要恢复到默认的格式吗？"), QStringLiteral("恢复")))
            return;
        if (m_rows->isEditing())
            m_rows->cancel();
        if (!m_data.tryExecSql(QStringLiteral(" delete from TableColumns where TableName=") + quoted(m_objectName))) {
            showError(this, m_data.lastError());
            return;
        }
        m_changed = true;
        QMessageBox::information(this, QStringLiteral("格式恢复成功"),
                                 QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"));
        accept();
    }

    TData &m_data;
    QString m_objectName;
    DbGrid &m_target;
    DbGrid *m_grid;
    std::unique_ptr<DataSet> m_rows;
    bool m_changed = false;
};

} // namespace

DataResult<QList<StoredColumn>> loadColumnLayout(TData &data, const QString &objectName)
{
    const auto rows = data.selectRows(
        QStringLiteral("select FieldName, FieldCaption, Width, IsShow, PrintIsShow, XH from TableColumns "
                       "where TableName=") +
        quoted(objectName) + QStringLiteral(" order by XH"));
    if (!rows)
        return DataResult<QList<StoredColumn>>::failure(rows.error);
    QList<StoredColumn> stored;
    for (const RowValues &row : rows.value) {
        // Rows with fewer than the six selected values are skipped; the values are read in the
        // select's column order.
        if (row.size() < 6)
            continue;
        stored << StoredColumn{row[0].toString(), row[1].toString(), row[2].toInt(),
                               row[3].toBool(),   row[4].toBool(),   row[5].toInt()};
    }
    return DataResult<QList<StoredColumn>>::success(stored);
}

QList<ColumnLayout> gridLayoutOf(const QList<StoredColumn> &stored)
{
    QList<StoredColumn> ordered = stored;
    // A stable sort keeps stored order among equal positions: positions 2, 1, 2 give 1, 2, 2 with
    // both 2s in their original order.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const StoredColumn &a, const StoredColumn &b) { return a.position < b.position; });
    QList<ColumnLayout> layout;
    for (const StoredColumn &column : ordered) {
        // Rows with an empty field name give no grid column.
        if (!column.field.isEmpty())
            layout << ColumnLayout{column.field, column.caption, column.width, column.show};
    }
    return layout;
}

QStringList printHiddenFields(const QList<StoredColumn> &stored)
{
    QStringList fields;
    for (const StoredColumn &column : stored) {
        if (!column.printShow)
            fields << column.field;
    }
    return fields;
}

void applyColumnLayout(TData &data, const QString &objectName, DbGrid &grid)
{
    const auto stored = loadColumnLayout(data, objectName);
    // A failed read and an empty layout both leave the grid as it is.
    if (!stored || stored.value.isEmpty())
        return;
    // Columns the grid no longer has are passed over; columns the layout does
    // not name keep their place after the named ones.
    QList<ColumnLayout> known;
    for (const ColumnLayout &column : gridLayoutOf(stored.value)) {
        // Only fields the grid still has a column for are passed on.
        if (grid.columnOf(column.field) >= 0)
            known << column;
    }
    grid.applyLayout(known);
}

bool editColumnLayout(ClientSession &session, const QString &objectName, DbGrid &grid, QWidget *parent)
{
    auto *dialog = new ColumnLayoutDialog(session, objectName, grid, parent);
    // The unique_ptr owns the dialog, so on success it is deleted when the function returns, after
    // changed() has been read.
    std::unique_ptr<ColumnLayoutDialog> owner(dialog);
    if (!openWindow(owner.get(), parent)) {
        owner.release(); // openWindow freed it
        return false;
    }
    owner->setModal(true);
    owner->exec();
    return owner->changed();
}

QString columnPositionError(const QList<int> &positions)
{
    // Only the range 1 to count is checked, in list order, and the first offender is reported: {1,
    // 4, 2} gives "序号不能大于3", while duplicates such as {2, 2, 1} pass.
    const int count = int(positions.size());
    for (int position : positions) {
        if (position < 1)
            return QStringLiteral("序号不能小于1");
        if (position > count)
            return QStringLiteral("序号不能大于") + QString::number(count);
    }
    return QString();
}

} // namespace qv::client
