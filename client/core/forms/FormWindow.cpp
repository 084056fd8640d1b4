/*
 * Base of the client's form windows. It names the object after its kind, keeps the window mode and
 * the object rights, and recomputes the action table whenever either changes. Datasets it hooks
 * are remembered so their hooks come off in the destructor. Hosted as an MDI child, it reports its
 * caption to the host on show, title change and close. openWindow runs load() and deletes a window
 * that fails.
 */
#include "client/core/forms/FormWindow.h"

#include "client/core/dataset/DataSet.h"
#include "client/core/forms/EnterMovesFocus.h"
#include "client/core/forms/WindowHost.h"
#include "client/core/views/ReconcileDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>

namespace qv::client {

WindowHost::~WindowHost() = default;

QString formObjectName(const QString &kind)
{
    // Strips one leading T in either case: "TStockForm" gives "StockForm", while "Stock" stays as
    // it is.
    return kind.startsWith(u'T', Qt::CaseInsensitive) ? kind.mid(1) : kind;
}

FormWindow::FormWindow(const QString &kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_actions(new ActionTable(this))
{
    setObjectName(formObjectName(kind));
}

FormWindow::~FormWindow()
{
    // Layers go now, before the QObject part announces the window's end: a
    // dataset event between here and there would reach a half-destroyed window.
    for (const QPointer<DataSet> &ds : m_hooked) {
        // The QPointer is null for a dataset already destroyed, which is then skipped.
        if (ds)
            ds->removeHooks(this);
    }
}

LoadResult FormWindow::load()
{
    // The base has nothing to load and always succeeds.
    return LoadResult::success();
}

void FormWindow::setBillType(const QString &argument)
{
    if (argument.isEmpty())
        return;
    // Known kinds are matched trimmed and upper-cased; an unknown argument only becomes the title
    // and leaves the bill type as it was.
    const auto caption = m_captions.constFind(argument.trimmed().toUpper());
    if (caption != m_captions.constEnd()) {
        m_billType = argument.trimmed().toUpper();
        setWindowTitle(*caption);
    } else {
        setWindowTitle(argument);
    }
}

void FormWindow::setMode(WindowMode mode)
{
    m_mode = mode;
    updateActions();
}

void FormWindow::updateActions()
{
    m_actions->updateActions(actionState(), m_rights, m_mode);
}

ActionState FormWindow::actionState() const
{
    return ActionState::of(mainDataSet());
}

void FormWindow::setRights(ObjectRights rights)
{
    m_rights = std::move(rights);
    updateActions();
}

DataResult<bool> FormWindow::checkRights(TData &data, const TSystemFunctionRight &user,
                                         const QString &objectName)
{
    auto answer = user.objectRights(data, objectName);
    if (!answer) {
        // Unknown rights allow nothing that needs one.
        ObjectRights none;
        none.objectName = objectName;
        // Rights are set even on failure, so the actions are recomputed before the error is
        // returned.
        setRights(none);
        return DataResult<bool>::failure(answer.error);
    }
    setRights(std::move(answer.value));
    return DataResult<bool>::success(true);
}

void FormWindow::hookDataSet(DataSet &dataSet, DataSetHooks hooks)
{
    dataSet.pushHooks(this, std::move(hooks));
    // Remembered so the destructor can take this window's hooks off the dataset.
    m_hooked.emplace_back(&dataSet);
}

void FormWindow::adoptDataSet(DataSet &dataSet)
{
    DataSetHooks hooks;
    hooks.reconcileError = [this](DataSet &ds, ReconcileError &error) {
        return ReconcileDialog::ask(ds, error, this);
    };
    hookDataSet(dataSet, std::move(hooks));
}

void FormWindow::keyPressEvent(QKeyEvent *event)
{
    // On Esc in a child window handleFormKey returns true, so QDialog's handler, which would
    // reject the dialog, never runs.
    if (!handleFormKey(this, event))
        QDialog::keyPressEvent(event);
}

bool FormWindow::isChildWindow() const
{
    return qobject_cast<QMdiSubWindow *>(parentWidget()) != nullptr;
}

void FormWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and are
    // not counted again.
    if (!m_host || !isChildWindow() || event->spontaneous())
        return;
    // Default geometry is applied on the first counted show only, so a size the user chose later
    // survives.
    if (!m_placed) {
        m_host->applyDefaultGeometry(this);
        m_placed = true;
    }
    // The caption is kept so the matching setTab(-1) uses the same text even after the title
    // changes.
    m_tabCaption = windowTitle();
    m_host->setTab(1, m_tabCaption);
}

void FormWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // A refused close keeps the tab; the caption is cleared so a later close does not remove it
    // twice.
    if (!event->isAccepted() || !m_host || m_tabCaption.isEmpty())
        return;
    m_host->setTab(-1, m_tabCaption);
    m_tabCaption.clear();
}

void FormWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowTitleChange || !m_host || m_tabCaption.isEmpty())
        return;
    // A retitle while registered swaps the old caption for the new one.
    m_host->setTab(-1, m_tabCaption);
    m_tabCaption = windowTitle();
    m_host->setTab(1, m_tabCaption);
}

bool openWindow(FormWindow *window, QWidget *parent)
{
    if (!window)
        return false;
    const LoadResult result = window->load();
    if (result)
        return true;
    QMessageBox::information(parent, QStringLiteral("提示"),
                             result.message.isEmpty() ? QStringLiteral("窗口打开失败") : result.message);
    // A failed window is deleted here, so the caller must not use the pointer after false; on
    // success the window is not shown here.
    delete window;
    return false;
}

} // namespace qv::client
