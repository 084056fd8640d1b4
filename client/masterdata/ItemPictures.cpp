/*
 * Reads, writes and deletes rows of hp_pict keyed by the item's ID in ygid, and turns a file or a
 * stored picture into an image. storeItemPicture calls removeItemPicture first and then appends
 * exactly one row, so an item keeps a single row after a store.
 */
#include "client/masterdata/ItemPictures.h"

#include "client/core/shell/ClientSession.h"
#include "client/masterdata/MasterData.h"

#include <QFile>
#include <QFileInfo>

namespace qv::client {

bool loadItemPicture(ClientSession &session, qint64 itemId, ItemPicture &picture)
{
    // Reset before the query, so on failure or on no row the caller sees empty bytes.
    picture = {};
    std::unique_ptr<DataSet> ds = session.data().createDataSet(QStringLiteral("Hp_PictRead"), QStringLiteral("pHp_Pict"));
    if (!session.data().runSql(ds.get(), QStringLiteral("select * from hp_pict where ygid=") + QString::number(itemId), true))
        return false;
    if (ds->isEmpty())
        return true;
    // The blob column has to be fetched before pict can be read as bytes.
    ds->fetchBlobs();
    picture.bytes = ds->fieldByName(u"pict")->asBytes();
    // Trimmed and lowered so that shownImage can compare it exactly with ".bmp" and ".jpg".
    picture.extension = fieldText(*ds, QStringLiteral("Ext")).trimmed().toLower();
    return true;
}

bool removeItemPicture(ClientSession &session, qint64 itemId)
{
    return session.data().tryExecSql(QStringLiteral("delete from hp_pict where  ygid=") + QString::number(itemId));
}

bool storeItemPicture(ClientSession &session, qint64 itemId, const ItemPicture &picture)
{
    if (!removeItemPicture(session, itemId))
        return false;
    const qint64 id = nextNumber(session, QStringLiteral("hp_pict"));
    std::unique_ptr<DataSet> ds = session.data().createDataSet(QStringLiteral("Hp_PictStore"), QStringLiteral("pHp_Pict"));
    // The "1=0" select returns no rows and only opens the table's columns, so append can add the
    // new row.
    if (id <= 0 || !session.data().runSql(ds.get(), QStringLiteral("select * from hp_pict where 1=0"), true))
        return false;
    if (!ds->append() || !setFieldValue(*ds, QStringLiteral("id"), id) || !setFieldValue(*ds, QStringLiteral("pict"), picture.bytes)
        || !setFieldValue(*ds, QStringLiteral("Ext"), picture.extension.toLower())
        || !setFieldValue(*ds, QStringLiteral("ygid"), itemId) || !ds->post())
        return false;
    // Only a zero result from applyUpdates counts as stored.
    return ds->applyUpdates(0) == 0;
}

ItemPicture pictureFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The extension gets its dot here; for photo.JPG it becomes ".jpg".
    ItemPicture picture{file.readAll(), u'.' + QFileInfo(path).suffix().toLower()};
    // Any format Qt can decode passes this check, even one that shownImage will not show.
    if (QImage::fromData(picture.bytes).isNull())
        return {};
    return picture;
}

QImage shownImage(const ItemPicture &picture)
{
    // The format is fixed by the extension instead of being guessed from the bytes.
    if (picture.extension == u".bmp")
        return QImage::fromData(picture.bytes, "BMP");
    if (picture.extension == u".jpg")
        return QImage::fromData(picture.bytes, "JPEG");
    return {};
}

} // namespace qv::client
