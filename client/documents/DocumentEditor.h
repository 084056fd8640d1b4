// The generic document editor (window kind TfrmComDj): one business document
// lives its whole life here. The editor works on the header dataset the
// opener positioned and on the line dataset it re-reads for the current
// header; it creates documents with their numbers, takes lines by item code,
// quick-pick, picker or barcode, validates, saves header and lines through
// the DocumentStore in one transaction, audits level by level (posting at the
// last level), un-audits, deletes, navigates and copies.
//
// A document kind is a declaration: DocumentSettings before load(), a header
// panel of its own, and the entries of DocumentHooks it replaces.
#pragma once

#include "client/core/forms/FormWindow.h"
#include "client/documents/DocumentHooks.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/DocumentSettings.h"
#include "client/documents/DocumentStore.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariantList>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace qv::client {

class ClientSession;
class DbGrid;
class ItemQuickPick;

class DocumentEditor : public FormWindow {
    Q_OBJECT

public:
    static constexpr int kBlankLines = 15;

    DocumentEditor(ClientSession &session, const QString &kind, QWidget *parent = nullptr);
    ~DocumentEditor() override;

    DocumentSettings &settings() { return m_settings; }
    DocumentHooks &hooks() { return m_hooks; }
    ClientSession &session() const { return m_session; }

    // The datasets: the header set the opener positioned, and the lines.
    void setDataSets(DataSet *header, DataSet *lines);
    DataSet *header() const { return m_header; }
    DataSet *lines() const { return m_lines; }
    // The document's header controls (bound to the header dataset at load()).
    void setHeaderPanel(QWidget *panel);
    QWidget *headerPanel() const { return m_headerPanel; }
    // Off: one document shown for a drill-down; no moving to others.
    void setNavigation(bool on) { m_navigation = on; }

    // The base opening (FormShow); the settings are filled by then.
    LoadResult load() override;

    // --- the actions' base behaviour -------------------------------------------
    bool newDocument();
    bool save();
    bool cancelChanges(bool ask = true);
    bool modify();
    bool deleteDocument();
    bool insertLine();
    bool insertLineBefore();
    bool deleteLine();
    bool audit(bool ask = true);
    bool unaudit();
    bool moveFirst();
    bool movePrior();
    bool moveNext();
    bool moveLast();
    bool copyDocument();
    bool saveLinesLocally();
    bool loadLinesLocally();
    bool importLines(const QString &path);
    void showCalendar();
    void startCalculator();
    void openItemPicker();
    void printDocument();
    // "导出Excel": the header and lines to a workbook; an empty path asks for one.
    bool exportDocument(const QString &path = QString());
    void editColumns();
    // Enter in the barcode box.
    bool enterBarcode();

    // --- state ---------------------------------------------------------------------
    bool canSave() const { return m_canSave; }
    void setCanSave(bool on);
    bool isSaving() const { return m_saving; }
    QString statusText() const;
    QString auditCaption();
    int auditLevels() const;
    int auditFlag() const;
    double defaultDiscount() const { return m_discount; }
    void setDefaultDiscount(double discount) { m_discount = discount; }
    const QVariantList &oldValues() const { return m_oldValues; }
    bool isViewOnly() const { return m_settings.editMode == u"V"; }
    // "采购入库单.cds" style: the form's local dump of its lines.
    QString cdsPath() const;

    // --- parts a document or a test reaches ------------------------------------
    DbGrid *grid() const { return m_grid; }
    ItemQuickPick *quickPick() const { return m_quickPick; }
    QLineEdit *barcodeBox() const { return m_barcode; }
    QLineEdit *quantityBox() const { return m_quantity; }
    QLabel *statusLabel() const { return m_status; }
    QToolBar *toolBar() const { return m_toolBar; }
    QMenu *otherMenu() const { return m_otherMenu; }
    QMenu *linePopup() const { return m_linePopup; }
    QAction *otherAction(const QString &text) const;
    DocumentStore &store() { return *m_store; }
    // A field of the header or the current line; nullptr when absent.
    Field *headerField(QStringView name) const;
    Field *lineField(QStringView name) const;
    // The column the Enter walk counts to.
    int visibleColumnCount() const { return m_visibleColumns; }

    // The pieces of the base the hooks start as (documents call them).
    void baseZbOnNewRecord(DataSet &header);
    void baseMxOnNewRecord(DataSet &lines);
    void baseMxDataChange(DataSet &lines, Field *field);
    bool baseZbBeforePost(DataSet &header);
    bool baseIniRecord();
    void baseSetButton();
    void baseSetAuditButton();
    // The item with this code into the current line; false when unknown.
    bool lookupItem(const QString &code);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // DocumentEditor.cpp: building, opening, events
    void buildWindow();
    void buildActions();
    void installBaseHooks();
    void bindDataSetEvents();
    void addAttributeColumns();
    void setGridDefaults();
    void setEnabledState(const QString &name, bool on);
    bool enabledState(const QString &name) const;
    void refreshActions();
    void enterNewDocumentState();
    void showOpenedState();
    void setHeaderEditable(bool on);
    bool headerEditable() const { return m_headerEditable; }
    bool headerEditing() const;
    void snapshotLine();
    bool cleanNumbers(DataSet &ds);
    QString numberPrefix() const;
    // DocumentEditorLines.cpp
    void prefillBlankLines();
    QString nextRecordId();
    void prepareLinesForPicker();
    bool fieldOnText(Field &field, const QString &text);
    void gridEditButton(const QString &field);
    void itemButtonClicked();
    void leavingAmountColumn(int column);
    // DocumentEditorSave.cpp
    bool removeBlankLines();
    bool renumberAndTotal();
    bool negativeStockAllowed();
    bool finishLineEntry();
    void copyLinkFields();
    void dumpLines();
    // DocumentEditorAudit.cpp
    void auditButtons(int flag, int levels);
    void lineActionsRule();

    ClientSession &m_session;
    TData &m_data;
    DocumentSettings m_settings;
    DocumentHooks m_hooks;
    std::unique_ptr<DocumentStore> m_store;
    QPointer<DataSet> m_header;
    QPointer<DataSet> m_lines;
    QWidget *m_headerPanel = nullptr;
    QWidget *m_headerHost = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_status = nullptr;
    QToolBar *m_toolBar = nullptr;
    QToolButton *m_otherButton = nullptr;
    QMenu *m_otherMenu = nullptr;
    QMenu *m_linePopup = nullptr;
    DbGrid *m_grid = nullptr;
    ItemQuickPick *m_quickPick = nullptr;
    QWidget *m_barcodePanel = nullptr;
    QLineEdit *m_barcode = nullptr;
    QLineEdit *m_quantity = nullptr;
    QHash<QString, bool> m_enabled; // the editor's own enabling, by action name
    QSet<QString> m_locked;         // view mode: stays disabled
    QVariantList m_oldValues;
    QDateTime m_recordStamp; // the new lines' RECID stamp of this document
    int m_recordCount = 0;
    double m_discount = 1.0;
    int m_visibleColumns = 0;
    bool m_canSave = false;
    bool m_saving = false;
    bool m_lineEntry = false;
    bool m_navigation = true;
    bool m_headerEditable = false;
    bool m_loaded = false;
    bool m_closing = false;
};

// Opens a document editor made by `factory` on the request's headers, or on
// `headerQuery` (with " where Z.ID = -1" for a new document, every document
// otherwise, the last one current), shows it modally and frees it.
using DocumentEditorFactory = std::function<DocumentEditor *(ClientSession &, QWidget *)>;
void openDocumentEditor(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent,
                        const QString &headerDataSet, const QString &lineDataSet,
                        const std::function<QString(const QString &)> &headerQuery,
                        const DocumentEditorFactory &factory);

} // namespace qv::client
