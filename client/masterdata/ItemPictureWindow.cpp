/*
 * Holds one item's picture in a small tool window that stays on top and fills its scaled label
 * from hp_pict through loadItemPicture and shownImage. showItem replaces both the held picture and
 * the shown pixmap, so isShowingImage and a double-click refer to the last item shown. The
 * double-click passes the held bytes to openPictureWithDesktop whatever their extension, so
 * pictures the box cannot show can still be opened.
 */
#include "client/masterdata/ItemPictureWindow.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QUrl>

namespace qv::client {

ItemPictureWindow::ItemPictureWindow(ClientSession &session, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_session(session)
    , m_box(new QLabel(this))
{
    setObjectName(QStringLiteral("frmHpPicture"));
    setWindowTitle(QStringLiteral("图片(双击放大)"));
    // It follows the list and must not take the keyboard from it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box->setScaledContents(true);
    m_box->setMinimumSize(1, 1);
    layout->addWidget(m_box);
    resize(200, 200);
}

void ItemPictureWindow::showItem(qint64 itemId)
{
    m_itemId = itemId;
    // Cleared first, so a skipped read (ID 0 or less) or a failed read leaves no picture from the
    // previous item.
    m_picture = {};
    if (itemId > 0)
        loadItemPicture(m_session, itemId, m_picture);
    const QImage image = shownImage(m_picture);
    m_box->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool ItemPictureWindow::isShowingImage() const
{
    // A picture with an extension other than .bmp or .jpg leaves a null pixmap, so this is false
    // for it even when bytes are held.
    return !m_box->pixmap().isNull();
}

QRect ItemPictureWindow::placement(const QRect &workArea, const QSize &size)
{
    // Example: a work area of 0,0 to 1919,1039 gives a corner of 1819,939; a 200 by 200 window
    // then starts at 1620,740 and ends on that corner.
    const QPoint bottomRight = workArea.bottomRight() - QPoint(100, 100);
    return QRect(bottomRight - QPoint(size.width() - 1, size.height() - 1), size);
}

void ItemPictureWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    openPictureWithDesktop(m_picture);
}

bool openPictureWithDesktop(const ItemPicture &picture)
{
    // Empty bytes means the item has no picture, and no file is written.
    if (picture.bytes.isEmpty())
        return false;
    // The file is always "temp" plus the extension, such as temp.jpg in the temporary folder, so
    // each open overwrites the previous one.
    const QString path = QDir::temp().filePath(QStringLiteral("temp") + picture.extension);
    QFile::remove(path);
    QFile file(path);
    // A short write counts as a failure, so the desktop never gets a partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.bytes) != picture.bytes.size())
        return false;
    file.close();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace qv::client
