/*
 * Builds the exit prompt: three buttons each record a choice and close the dialog, and ask() runs
 * it modally and reports that choice. The dialog is made once and kept, so ask() may run many
 * times on the same object and m_choice carries over between runs.
 */
#include "client/core/shell/ExitDialog.h"

#include "client/core/shell/Icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::client {

ExitDialog::ExitDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("退出选项"));
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setPixmap(iconPixmap(QStringLiteral("exit"), 48));
    top->addWidget(picture, 0, Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral("为了数据安全，建议您在退出系统前备份数据库。\n"
                                           "选择“备份退出”将先在服务器上备份当前帐套再退出。"),
                            this);
    text->setWordWrap(true);
    text->setMinimumWidth(340);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_backup = new QPushButton(QStringLiteral("备份退出"), this);
    m_exit = new QPushButton(QStringLiteral("直接退出"), this);
    m_cancel = new QPushButton(QStringLiteral("取消退出"), this);
    buttons->addWidget(m_backup);
    buttons->addWidget(m_exit);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    // The choice is stored before accept() or reject() ends exec(), so ask() reads the button that
    // was pressed.
    connect(m_backup, &QPushButton::clicked, this, [this] {
        m_choice = BackupAndExit;
        accept();
    });
    connect(m_exit, &QPushButton::clicked, this, [this] {
        m_choice = Exit;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_choice = Cancel;
        reject();
    });
    // Enter picks "备份退出" unless the focus is on another button.
    m_backup->setDefault(true);
}

ExitDialog::Choice ExitDialog::ask()
{
    // Closing the window with its title-bar button or Escape rejects without running any button
    // handler, so m_choice could still hold the previous run's answer. Forcing Cancel here makes a
    // dialog closed without a choice always count as Cancel.
    if (exec() != QDialog::Accepted)
        m_choice = Cancel;
    return m_choice;
}

} // namespace qv::client
