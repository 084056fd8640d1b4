// The item list's small picture window "图片(双击放大)": it floats above the
// other windows near the bottom-right corner of the screen, shows the
// picture of the list's current item and, on a double-click, opens the
// picture with the desktop's viewer.
#pragma once

#include "client/masterdata/ItemPictures.h"

#include <QRect>
#include <QWidget>

class QLabel;

namespace qv::client {

class ClientSession;

class ItemPictureWindow : public QWidget {
    Q_OBJECT

public:
    ItemPictureWindow(ClientSession &session, QWidget *parent);

    // Reads and shows the item's picture (nothing for 0 or an item without one).
    void showItem(qint64 itemId);
    qint64 itemId() const { return m_itemId; }
    const ItemPicture &picture() const { return m_picture; }
    // Whether the box holds an image (only .bmp and .jpg pictures are shown).
    bool isShowingImage() const;

    // Where the window goes: its right and bottom edges 100 pixels inside
    // the work area.
    static QRect placement(const QRect &workArea, const QSize &size);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    ClientSession &m_session;
    QLabel *m_box;
    ItemPicture m_picture;
    qint64 m_itemId = 0;
};

// "放大": the picture written to a file of its own in the temporary folder
// (an older one replaced) and handed to the desktop to open; false when
// there is none or the file could not be written.
bool openPictureWithDesktop(const ItemPicture &picture);

} // namespace qv::client
