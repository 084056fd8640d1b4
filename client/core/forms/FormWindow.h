// The base every window of the kit stands on.
//
// Two phases: the constructor only builds (widgets, actions, bindings) and
// never calls the server or shows a message; load() loads what the window
// shows and answers whether that worked, and the opener decides what the user
// sees (openWindow() shows the failure and frees the window).
//
// A window owns what it attaches to shared things: its dataset hook layers
// leave with it (in any order windows close), and the rights it checked are
// its own (another window checking another object changes nothing here).
#pragma once

#include "client/core/data/DataResult.h"
#include "client/core/dataset/DataSetHooks.h"
#include "client/core/forms/ActionTable.h"
#include "client/core/rights/SystemFunctionRight.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

namespace qv::client {

class DataSet;
class TData;
class WindowHost;

// What load() answers: ok, or the text to show (the opener shows it).
struct LoadResult {
    bool ok = true;
    QString message;

    static LoadResult success() { return {}; }
    static LoadResult failure(QString message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

class FormWindow : public QDialog {
    Q_OBJECT

public:
    // `kind` is the window's kind in the window table and the rights
    // ("TfrmZTManager"); the object name is the kind without its leading T.
    explicit FormWindow(const QString &kind, QWidget *parent = nullptr);
    ~FormWindow() override;

    const QString &kind() const { return m_kind; }

    // The open phase: loads the window's data and answers whether that
    // worked (QDialog's own open() only shows a dialog). The base answers
    // success.
    virtual LoadResult load();

    // The argument of the menu item that opened (or reopened) the window: a
    // bill type the window has a caption for (setBillTypeCaptions), or else
    // the title itself. The tab follows the title. A window that reloads for
    // another bill type overrides this and calls the base first.
    virtual void setBillType(const QString &argument);
    // "KCPD" -> "库存盘点单总表": the captions of a window serving several kinds.
    void setBillTypeCaptions(QHash<QString, QString> captions) { m_captions = std::move(captions); }
    const QString &billType() const { return m_billType; }

    // --- actions -----------------------------------------------------------------
    ActionTable &actions() { return *m_actions; }
    WindowMode mode() const { return m_mode; }
    void setMode(WindowMode mode);
    // Evaluates every action's rule against actionState(), the rights and the mode.
    void updateActions();

    // --- rights --------------------------------------------------------------------
    const ObjectRights &rights() const { return m_rights; }
    void setRights(ObjectRights rights);
    // Asks for the user's rights on the object and keeps them here.
    DataResult<bool> checkRights(TData &data, const TSystemFunctionRight &user, const QString &objectName);

    // --- datasets --------------------------------------------------------------------
    // Pushes the window's hooks onto a dataset (shared or its own); the layer
    // leaves when the window is destroyed.
    void hookDataSet(DataSet &dataSet, DataSetHooks hooks);
    // A dataset the window created for itself: it gets the reconcile dialog
    // for rows the server refuses, as the shared ones have.
    void adoptDataSet(DataSet &dataSet);

    // --- the main window ---------------------------------------------------------------
    void setHost(WindowHost *host) { m_host = host; }
    WindowHost *host() const { return m_host; }

protected:
    // The state the action rules read; the base reads mainDataSet().
    virtual ActionState actionState() const;
    // The dataset the window is about (nullptr: none).
    virtual DataSet *mainDataSet() const { return nullptr; }

    void keyPressEvent(QKeyEvent *event) override;
    // A child window of the main area keeps its tab in the strip: added when
    // shown, renamed with the title, removed when closed.
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool isChildWindow() const;

private:
    QString m_kind;
    ActionTable *m_actions;
    ObjectRights m_rights = ObjectRights::all();
    WindowMode m_mode = WindowMode::Browse;
    WindowHost *m_host = nullptr;
    std::vector<QPointer<DataSet>> m_hooked;
    QHash<QString, QString> m_captions;
    QString m_billType;
    QString m_tabCaption; // the caption this window's tab carries; empty: none
    bool m_placed = false;
};

// Opens a window built by its constructor: runs load(); on failure shows the
// message over `parent` ("提示" caption), frees the window and answers false.
bool openWindow(FormWindow *window, QWidget *parent);

// The object name of a window of a kind: the kind without its leading T.
QString formObjectName(const QString &kind);

} // namespace qv::client
