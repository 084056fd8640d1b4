/*
 * Builds the frameless, fixed-size server address dialog by placing each child at a fixed
 * position. It paints its own gradient, icon, title and border, and moves itself while the mouse
 * is dragged. The constructor fills the box from the session's settings. confirm writes the
 * trimmed text to both the session card and the settings, then accepts.
 */
#include "client/core/shell/ServerAddressDialog.h"

#include "client/core/shell/ClientSession.h"
#include "client/core/shell/FrmQvBase.h"
#include "client/core/shell/Icons.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace qv::client {

// Without a frame there is no system title bar, so paintEvent draws the title and the mouse
// handlers move the window.
ServerAddressDialog::ServerAddressDialog(ClientSession &session, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_session(session)
{
    setObjectName(QStringLiteral("frmSeverAdress"));
    setWindowTitle(QStringLiteral("服务器名称或IP地址"));
    setFixedSize(256, 168);

    auto *label = new QLabel(QStringLiteral("服务器名称或IP地址:"), this);
    label->setGeometry(24, 58, 208, 20);
    label->setStyleSheet(QStringLiteral("color: white;"));
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("edtHostName"));
    m_address->setGeometry(24, 80, 208, 24);
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setGeometry(56, 122, 80, 26);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setGeometry(148, 122, 80, 26);
    connect(m_ok, &QPushButton::clicked, this, &ServerAddressDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    installEnterMovesFocus(this);

    // Centers the dialog on the primary screen's available area. Without a screen it stays where
    // Qt places it.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // A first start writes the default host before anything else.
    m_session.settings().prepareForAddressWindow();
    m_address->setText(m_session.settings().hostName());
    m_address->setFocus();
}

void ServerAddressDialog::confirm()
{
    // Surrounding blanks are dropped, so "  host:5000 " is stored as "host:5000". An empty box is
    // accepted as it is.
    const QString host = m_address->text().trimmed();
    m_session.card().serverHost = host;
    m_session.settings().setHostName(host);
    accept();
}

// The gradient runs from top to bottom. The border rect is shrunk by one pixel so its right and
// bottom edges stay inside the widget.
void ServerAddressDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor(0x2a, 0x6f, 0xb8));
    fill.setColorAt(1, QColor(0x12, 0x3a, 0x6b));
    p.fillRect(rect(), fill);
    p.drawPixmap(20, 14, iconPixmap(QStringLiteral("app"), 32));
    QFont title = font();
    title.setPixelSize(16);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(60, 14, 190, 32), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
    p.setPen(QColor(255, 255, 255, 110));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Any button but the right one drags the window by its picture.
void ServerAddressDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::RightButton) {
        m_dragging = true;
        // The grip point is kept: with the frame at (100,100) and a press at (130,120), the offset
        // is (30,20). Moving the pointer to (200,180) then moves the window to (170,160).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ServerAddressDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void ServerAddressDialog::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button release ends the drag.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace qv::client
