// The reference dialog by item (TReferItemFrm, "引用"): source lines of the
// items searched for by code, quick code or name that still have quantity
// left, whatever the audit state of their documents. The clerk ticks lines,
// sets the quantity to take of each (the rest, at first) and "添加到单据"
// appends one line per ticked line to the drawing document, naming its source
// by SRCNO/SRCSEQ. The dialog stays open for further searches until "关闭".
#pragma once

#include "client/core/data/DataResult.h"
#include "client/documents/SourceLines.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLineEdit;

namespace qv::client {

class ClientSession;
class DataSet;
class DbGrid;

class ReferByItemDialog : public QDialog {
    Q_OBJECT

public:
    ReferByItemDialog(ClientSession &session, ReferTables tables, DataSet *target, QWidget *parent = nullptr);
    ~ReferByItemDialog() override;

    // --- what the controls do ---------------------------------------------------
    void setSearch(const ItemSearch &search);
    // "查找" or Enter in a box: the lines found, the first ticked. Refused with
    // "货品编号、助记码、品  名，不能全部为空！" when every box is empty.
    DataResult<int> search();
    // Clicking 选中 (or Space) on a line.
    bool toggleLine(int row);
    // The 可引用数量 cell: the quantity to take from the line.
    bool setQuantityToTake(int row, double quantity);
    // "添加到单据": a line per ticked line with a quantity to take above 0, in
    // list order; then the list is emptied. Answers the lines added; on a
    // refused line the ones before it stay added and the list is kept.
    DataResult<int> addToDocument();

    DataSet &found() const { return *m_found; }
    QLineEdit *searchBox(int box) const;
    DbGrid *grid() const { return m_grid; }

private:
    void buildLayout();
    void setUpGrid();
    void searchAndTell();
    void addAndTell();

    ClientSession &m_session;
    ReferTables m_tables;
    QPointer<DataSet> m_target;
    std::unique_ptr<DataSet> m_found;
    QLineEdit *m_code = nullptr;
    QLineEdit *m_quickCode = nullptr;
    QLineEdit *m_name = nullptr;
    DbGrid *m_grid = nullptr;
};

// The "其他" actions of the documents: the dialog on the document's lines,
// shown modally.
void referByItem(ClientSession &session, const ReferTables &tables, DataSet &targetLines, QWidget *parent);

} // namespace qv::client
