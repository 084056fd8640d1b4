// The item pictures in hp_pict: one picture per item (id, pict bytes, Ext
// with its dot in lower case, ygid the item's ID). Storing a picture first
// removes the item's earlier rows.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qv::client {

class ClientSession;

struct ItemPicture {
    QByteArray bytes;
    QString extension; // ".jpg"
};

// The item's picture; empty bytes when it has none. False when the read failed.
bool loadItemPicture(ClientSession &session, qint64 itemId, ItemPicture &picture);
bool storeItemPicture(ClientSession &session, qint64 itemId, const ItemPicture &picture);
bool removeItemPicture(ClientSession &session, qint64 itemId);
// A file as a picture to store: its bytes and lower-case extension; empty
// bytes when the file cannot be read as an image.
ItemPicture pictureFromFile(const QString &path);
// What the picture box shows: .bmp and .jpg pictures; anything else, nothing.
QImage shownImage(const ItemPicture &picture);

} // namespace qv::client
