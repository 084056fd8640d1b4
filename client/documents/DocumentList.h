// The list window of a document kind (its caption ends in "总表" or "时序薄"):
// the headers of one document table within a date range, opened from the main
// menu or by the pending-documents alert, opening the document editor on the
// current header to create, change or look at documents.
//
// Every document list is this one window configured by a DocumentListSpec
// (DocumentLists.cpp): its header query, columns, the shared header dataset,
// the rights object, the sub-types it serves and the editor it opens. The
// editor works on the list's header dataset, so what is saved, audited or
// deleted there shows in the list at once.
#pragma once

#include "client/core/dataset/DataSet.h"
#include "client/documents/DocumentOpening.h"
#include "client/masterdata/RegisterList.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTabBar;

namespace qv::client {

// How the list narrows its headers besides date and status.
enum class ListTypeFilter : quint8 {
    None,
    SubType,      // " and Z.BillType = 'KCPD'": nothing loads or opens without one
    TransferType, // " and DBtype='CKDB'": the same
    ChangeType,   // the drop-down of other-stock-change types: " and L.MC='...'"
};

struct DocumentListSpec {
    QString kind;         // window kind "TfrmPurInWork"
    QString caption;      // "采购入库单总表"
    QString rightsObject; // "mnuCgsh"
    QString dataSet;      // the shared header dataset "Cgshzb"
    QString headerTable;  // "CGSHZB": what the export names
    // The statement up to the place of the filters. "%W" stands for the
    // warehouses the user may see, as a source with the alias C. A query
    // without its own "where" (ownDateCondition) gets " where 1=1".
    QString query;
    QString order = QStringLiteral(" order by Z.DJBH");
    bool ownDateCondition = false;
    QList<ListColumn> columns;
    QStringList sumFields; // footer sums
    ListTypeFilter typeFilter = ListTypeFilter::None;
    QHash<QString, QString> typeCaptions; // sub-type → list caption
    QHash<QString, QString> typeRights;   // sub-type → rights object, when it differs
    DocumentOpener opener; // the editor; empty: the list opens nothing
};

class DocumentList : public RegisterList {
    Q_OBJECT

public:
    DocumentList(ClientSession &session, DocumentListSpec spec, QWidget *parent = nullptr);
    ~DocumentList() override;

    LoadResult load() override;
    // The sub-type or transfer type of the menu item ("KCPD"): the caption of
    // that type, and the list reloads when it is already open.
    void setBillType(const QString &argument) override;

    // The alert's list: documents below the final audit level, no date filter.
    void setAwaitingAudit(bool on);
    bool awaitingAudit() const { return m_awaitingAudit; }

    // --- operations ---------------------------------------------------------------
    // Opens the editor in a mode ("A", "M", "V"); false when it opened nothing.
    bool openDocument(const QString &mode);
    // "删除": documents are deleted in the editor; the list answers why not.
    void deleteDocument();
    // Re-reads the headers with the current filters; false on failure.
    bool reload();
    // The text inserted before the order clause for the current settings.
    QString filterText() const;
    QString headerQuery() const { return searchQuery(QString()); }

    const DocumentListSpec &spec() const { return m_spec; }
    QCheckBox *dateBox() const { return m_dateBox; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    QComboBox *periodBox() const { return m_period; }
    QComboBox *changeTypeBox() const { return m_changeType; }
    QTabBar *statusTabs() const { return m_statusTabs; }

protected:
    QString searchQuery(const QString &text) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildDateBar();
    void buildListActions();
    void applyDefaultRange();
    void dateBoxToggled(bool on);
    void periodChosen(int index);
    void switchDatePicker();
    void fillChangeTypes();
    bool typeMissing() const;
    bool hasOpener() const { return bool(m_spec.opener); }
    QString statusText() const;

    DocumentListSpec m_spec;
    bool m_awaitingAudit = false;
    bool m_loaded = false;
    QString m_lastQuery;
    QCheckBox *m_dateBox = nullptr;
    QDateEdit *m_start = nullptr;
    QLabel *m_to = nullptr;
    QDateEdit *m_end = nullptr;
    QComboBox *m_period = nullptr;
    QComboBox *m_changeType = nullptr;
    QTabBar *m_statusTabs = nullptr;
};

} // namespace qv::client
