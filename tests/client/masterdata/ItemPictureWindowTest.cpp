// The item list's picture window "图片(双击放大)": where it goes, that it
// follows the current item, and that it lives only while the list is active.
// Also leaves pictures of the pickers' and lists' new buttons.
#include "ShellServerFixture.h"

#include "client/core/dataset/DataSet.h"
#include "client/masterdata/HelpPicker.h"
#include "client/masterdata/ItemPicker.h"
#include "client/masterdata/ItemPictureWindow.h"
#include "client/masterdata/ItemPictures.h"
#include "client/masterdata/MasterData.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterList.h"

#include <QBuffer>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>

namespace qv::client::test {
namespace {

TEST(ItemPicturePlacement, RightAndBottomEdgesSitAHundredPixelsInside)
{
    const struct {
        QRect work;
        QSize size;
        QRect placed;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), QSize(200, 200), QRect(1620, 780, 200, 200)},
        // A panel at the top and one on the left move the work area.
        {QRect(64, 30, 1216, 994), QSize(200, 150), QRect(980, 774, 200, 150)},
    };
    for (const auto &c : cases) {
        const QRect placed = ItemPictureWindow::placement(c.work, c.size);
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(c.work.right() - placed.right(), 100);
        EXPECT_EQ(c.work.bottom() - placed.bottom(), 100);
    }
}

class ItemPictureWindowTest : public LoggedInShellTest {
protected:
    static void send(QWidget *to, QEvent::Type type)
    {
        QEvent e(type);
        QApplication::sendEvent(to, &e);
    }

    static QByteArray bitmap()
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "BMP");
        return bytes;
    }

};

TEST_F(ItemPictureWindowTest, FollowsTheCurrentItemWhileTheListIsActive)
{
    ASSERT_TRUE(storeItemPicture(*session, 1, {bitmap(), QStringLiteral(".bmp")}));
    ASSERT_TRUE(removeItemPicture(*session, 2));
    std::unique_ptr<QWidget> window(createItemWindow(*session, QString()));
    auto *list = qobject_cast<RegisterList *>(window.get());
    ASSERT_TRUE(list && list->load().ok);
    list->show();
    DataSet &items = *list->dataSet();
    ASSERT_TRUE(items.locate(QStringLiteral("ID"), {1}));

    send(list, QEvent::WindowActivate);
    QPointer<ItemPictureWindow> picture = list->findChild<ItemPictureWindow *>();
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->isVisible());
    EXPECT_EQ(picture->windowTitle(), QStringLiteral("图片(双击放大)"));
    EXPECT_TRUE(picture->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(picture->geometry(), ItemPictureWindow::placement(list->screen()->availableGeometry(), picture->size()));
    EXPECT_EQ(picture->itemId(), 1);
    EXPECT_TRUE(picture->isShowingImage());
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    picture->grab().save(folder.filePath(QStringLiteral("item_picture_window.png")));

    // Another row, by click or key, is another item: without a picture, nothing.
    ASSERT_TRUE(items.locate(QStringLiteral("ID"), {2}));
    EXPECT_EQ(picture->itemId(), 2);
    EXPECT_FALSE(picture->isShowingImage());
    ASSERT_TRUE(items.locate(QStringLiteral("ID"), {1}));
    EXPECT_TRUE(picture->isShowingImage());

    // Activating again keeps the one window; leaving the list ends it.
    send(list, QEvent::WindowActivate);
    EXPECT_EQ(list->findChildren<ItemPictureWindow *>().size(), 1);
    send(list, QEvent::WindowDeactivate);
    EXPECT_FALSE(picture);
    send(list, QEvent::WindowActivate);
    picture = list->findChild<ItemPictureWindow *>();
    ASSERT_TRUE(picture);
    // The user clicking into the picture window keeps it.
    QApplication::setActiveWindow(picture);
    ASSERT_EQ(QApplication::activeWindow(), picture.data());
    send(list, QEvent::WindowDeactivate);
    EXPECT_TRUE(picture);
    list->hide(); // closing the list ends it too
    EXPECT_FALSE(picture);
}

// In the main window's area the list is active with its sub-window.
TEST_F(ItemPictureWindowTest, InTheMainAreaItFollowsTheActiveSubWindow)
{
    QMdiArea area;
    area.resize(1000, 700);
    auto *list = qobject_cast<RegisterList *>(createItemWindow(*session, QString()));
    ASSERT_TRUE(list && list->load().ok);
    QMdiSubWindow *listFrame = area.addSubWindow(list);
    QMdiSubWindow *otherFrame = area.addSubWindow(new QWidget);
    area.show();
    listFrame->show();
    otherFrame->show();
    QApplication::processEvents();
    area.setActiveSubWindow(listFrame);
    QPointer<ItemPictureWindow> picture = list->findChild<ItemPictureWindow *>();
    ASSERT_TRUE(picture);
    area.setActiveSubWindow(otherFrame);
    EXPECT_FALSE(picture);
    area.setActiveSubWindow(listFrame);
    EXPECT_TRUE(list->findChild<ItemPictureWindow *>());
}

TEST_F(ItemPictureWindowTest, PicturesOfThePickersAndTheListToolbar)
{
    const QDir folder(QStringLiteral(QV_SCREENSHOT_DIR));
    folder.mkpath(QStringLiteral("."));
    HelpPicker vendors(*session, supplierHelp());
    ASSERT_TRUE(vendors.load());
    vendors.resize(800, 420);
    vendors.show();
    QApplication::processEvents();
    EXPECT_TRUE(vendors.grab().save(folder.filePath(QStringLiteral("supplier_picker.png"))));
    ItemPicker items(*session);
    ASSERT_TRUE(items.load());
    items.resize(1000, 560);
    items.show();
    QApplication::processEvents();
    EXPECT_TRUE(items.grab().save(folder.filePath(QStringLiteral("item_picker.png"))));
}

} // namespace
} // namespace qv::client::test
