// The item application ("物品申请单", window kind TfrmCgdd): an employee
// applies for items; it posts nothing. Its state panel tells whether the
// application was stopped or fully received.
#pragma once

#include "client/documents/DocumentEditor.h"
#include "client/documents/DocumentOpening.h"
#include "client/documents/PurchasingWindows.h"

namespace Ui {
class ItemApplicationHeader;
}

namespace qv::client {

class ItemApplication : public DocumentEditor {
    Q_OBJECT

public:
    explicit ItemApplication(ClientSession &session, QWidget *parent = nullptr);
    ~ItemApplication() override;

    LoadResult load() override;

    static QString headerQuery(const QString &condition);
    static QString lineQuery(qint64 headerId);
    // "中止执行", "执行完毕" or "" (the panel hidden), from the loaded lines.
    QString stateText() const;
    QLabel *statePanel() const { return m_state; }
    Ui::ItemApplicationHeader &ui() { return *m_ui; }

private:
    void declare();
    void headerDataChange(DataSet &header, Field *field);
    void showState();

    std::unique_ptr<Ui::ItemApplicationHeader> m_ui;
    QLabel *m_state = nullptr;
};

void openItemApplication(ClientSession &session, const DocumentOpenRequest &request, QWidget *parent);

} // namespace qv::client
