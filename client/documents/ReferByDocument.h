// The reference dialog by document (TReferBaseFrm): audited source documents
// of a date range that still have quantity left, and their open lines.
// Ticking a document marks all its listed lines; "确定" copies the marked
// lines into the drawing document's lines with the full source quantity, the
// source's price, and SRCNO/SRCSEQ naming the source line. The dialog stays
// open until "取消".
//
//   ReferByDocumentDialog dialog(session, {"CGSHZB", "CGSH", "LL"}, lines, this);
//   if (dialog.load())
//       dialog.exec();
#pragma once

#include "client/core/data/DataResult.h"
#include "client/documents/SourceLines.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QDateEdit;
class QPushButton;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

class ReferByDocumentDialog : public QDialog {
    Q_OBJECT

public:
    ReferByDocumentDialog(ClientSession &session, ReferTables tables, DataSet *target, QWidget *parent = nullptr);
    ~ReferByDocumentDialog() override;

    // Lists yesterday's and today's documents (the client's date). False with
    // lastError() when the lists cannot be read.
    bool load();

    // --- what the controls do ---------------------------------------------------
    void setDateRange(QDate from, QDate to);
    // "刷新": the documents of the range and their open lines, nothing ticked.
    bool refresh();
    // Clicking 选中 (or Space) on a document: ticks it and marks its lines
    // with "√", or unticks it and clears them.
    bool toggleDocument(int row);
    // "全选": ticks or unticks every listed document.
    void tickAll(bool on);
    // "确定": the marked lines in list order become lines of the document;
    // the line list is emptied and the document's lines go to their first.
    // Answers the lines added; on a refused line the ones before it stay added
    // and the list is kept.
    DataResult<int> takeMarked();

    // --- state ----------------------------------------------------------------------
    DataSet &documents() const { return *m_headers; }
    DataSet &lines() const { return *m_lines; }
    int markedCount() const;
    const QString &lastError() const { return m_error; }
    DbGrid *documentGrid() const { return m_headerGrid; }
    DbGrid *lineGrid() const { return m_lineGrid; }

private:
    void buildLayout();
    void setUpGrids();
    void showLinesOfCurrent();
    void markLines(qint64 headerId, bool on);
    void takeAndTell();

    ClientSession &m_session;
    ReferTables m_tables;
    QPointer<DataSet> m_target;
    std::unique_ptr<DataSet> m_headers;
    std::unique_ptr<DataSet> m_lines;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QCheckBox *m_all = nullptr;
    DbGrid *m_headerGrid = nullptr;
    DbGrid *m_lineGrid = nullptr;
    QString m_error;
};

// The "其他" actions of the documents: the dialog on the document's lines,
// shown modally; a list that cannot be read is told in a message box.
void referByDocument(ClientSession &session, const ReferTables &tables, DataSet &targetLines, QWidget *parent);

} // namespace qv::client
