/*
 * Read-only customer dialog. The constructor lays out one selectable label per kRows entry. load
 * fills the labels from one KH row whose columns are selected in kRows order, so label i shows
 * column i. values returns the label texts in that same order.
 */
#include "client/masterdata/CustomerInfo.h"

#include "client/core/shell/ClientSession.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

namespace qv::client {

namespace {

// Must stay in the order of the select's columns in load, which fills the labels by position.
const struct {
    const char *caption;
    const char *field;
} kRows[] = {
    {"客户全称：", "QC"}, {"地    址：", "DZ"}, {"电    话：", "DH"},
    {"纳 税 号：", "NSH"}, {"开户银行：", "KHYH"}, {"银行帐号：", "YHZH"},
};

} // namespace

CustomerInfo::CustomerInfo(ClientSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    for (const auto &row : kRows) {
        auto *value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromUtf8(row.caption), value);
        m_values << value;
    }
    layout->addLayout(form);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

bool CustomerInfo::load(const QString &customerId)
{
    bool ok = false;
    // Labels are cleared whether parsing succeeds or not, so a blank or non-numeric ID shows an
    // empty dialog and returns true. Only a failed query returns false, and a missing row also
    // leaves every value empty.
    const qint64 id = customerId.trimmed().toLongLong(&ok);
    for (QLabel *value : std::as_const(m_values))
        value->clear();
    if (!ok)
        return true; // no customer: nothing to show
    const auto rows = m_session.data().selectRows(QStringLiteral("select QC, DZ, DH, NSH, KHYH, YHZH from KH where ID = ")
                                                  + QString::number(id));
    if (!rows)
        return false;
    if (rows.value.isEmpty())
        return true;
    const auto &row = rows.value.first();
    for (int i = 0; i < m_values.size(); ++i)
        m_values[i]->setText(row.value(i).toString());
    return true;
}

QStringList CustomerInfo::values() const
{
    QStringList texts;
    for (const QLabel *value : m_values)
        texts << value->text();
    return texts;
}

} // namespace qv::client
