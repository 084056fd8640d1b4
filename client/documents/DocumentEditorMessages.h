// The message boxes of the document editor: one place for their titles,
// icons and default buttons.
#pragma once

#include <QMessageBox>
#include <QString>

namespace qv::client {

// A message with one button ("提示" unless given).
// The server's own words, when there are any, go into the box's details.
inline void tell(QWidget *parent, const QString &text, const QString &title = QStringLiteral("提示"),
                 QMessageBox::Icon icon = QMessageBox::Information, const QString &detail = QString())
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    if (!detail.isEmpty())
        box.setDetailedText(detail);
    box.exec();
}

// A question; answers the button pressed (the default when the box is closed).
inline int ask(QWidget *parent, const QString &title, const QString &text, QMessageBox::StandardButtons buttons,
               QMessageBox::StandardButton defaultButton = QMessageBox::No)
{
    QMessageBox box(QMessageBox::Question, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    const int answer = box.exec();
    return answer == QMessageBox::Escape || answer == 0 ? int(defaultButton) : answer;
}

inline bool askYesNo(QWidget *parent, const QString &title, const QString &text,
                     QMessageBox::StandardButton defaultButton = QMessageBox::No)
{
    return ask(parent, title, text, QMessageBox::Yes | QMessageBox::No, defaultButton) == QMessageBox::Yes;
}

} // namespace qv::client
