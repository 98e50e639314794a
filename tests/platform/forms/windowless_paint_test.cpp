// The runtime's windowless images on a picture box: drawn in creation order (a later one
// over an earlier one), found by a click at the topmost one, repainted where they left and
// where they went, anywhere on the surface (across the tiles that index them, at negative
// places, partly outside); the single-line border around the box; images shown between two
// paints, far apart or side by side, all on screen after the next one.
#include "TestSupport.h"
#include "platform/controls/PictureControls.h"
#include "platform/forms/Form.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

rt::Picture solid(const QColor& c, int side = 32)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return rt::Picture(img);
}

class Host : public rt::Form {
public:
    Host()
    {
        setClientSize(6000, 4500);  // 400 x 300 px
        Box.move(0, 0, 6000, 4500);
        Box.setBackColor(Qt::white);
        Box.setBorder(true);
    }
    rt::PictureBox Box{this, "Box"};
};

class Windowless : public ::testing::Test {
protected:
    void SetUp() override { showAndPaint(host); }

    // An image at (x, y) pixels of the box's client area.
    rt::Image& image(int x, int y, const QColor& c, int side = 32)
    {
        auto img = std::make_unique<rt::Image>(&host.Box, QString("Image%1").arg(images.size()));
        img->move(x * rt::TwipsPerPixel, y * rt::TwipsPerPixel, side * rt::TwipsPerPixel, side * rt::TwipsPerPixel);
        img->setPicture(solid(c, side));
        img->onClick = [this, name = img->name()] { clicked << name; };
        images.push_back(std::move(img));
        return *images.back();
    }

    QColor at(int x, int y)
    {
        settle(2);
        const QImage shot = host.Box.widget()->grab().toImage();
        return shot.pixelColor(x + 1, y + 1);  // inside the border
    }

    // What the window shows: the pixels its paints left in its backing store, not a paint
    // made for the asking as grab() does.
    QColor shown(int x, int y)
    {
        settle(2);
        QWidget* box = host.Box.widget();
        const QImage shot = box->screen()->grabWindow(box->window()->winId()).toImage();
        return shot.pixelColor(box->mapTo(box->window(), QPoint(x + 1, y + 1)));
    }

    Host host;
    std::vector<std::unique_ptr<rt::Image>> images;
    QStringList clicked;
};

} // namespace

TEST_F(Windowless, ALaterImageIsDrawnOverAnEarlierOne)
{
    image(100, 100, Qt::red);
    image(116, 116, Qt::blue);
    EXPECT_EQ(at(110, 110), QColor(Qt::red));
    EXPECT_EQ(at(120, 120), QColor(Qt::blue));  // the overlap
    EXPECT_EQ(at(140, 140), QColor(Qt::blue));
    EXPECT_EQ(at(90, 90), QColor(Qt::white));
}

TEST_F(Windowless, AClickFindsTheTopmostVisibleImage)
{
    image(100, 100, Qt::red);
    rt::Image& blue = image(116, 116, Qt::blue);
    EXPECT_EQ(host.Box.windowlessAt(QPoint(120, 120))->name(), "Image1");
    EXPECT_EQ(host.Box.windowlessAt(QPoint(105, 105))->name(), "Image0");
    EXPECT_EQ(host.Box.windowlessAt(QPoint(90, 90)), nullptr);
    blue.setVisible(false);
    EXPECT_EQ(host.Box.windowlessAt(QPoint(120, 120))->name(), "Image0");
}

TEST_F(Windowless, AMovedImageLeavesNoTraceAndShowsAtItsNewPlace)
{
    rt::Image& img = image(10, 10, Qt::green);
    EXPECT_EQ(at(20, 20), QColor(Qt::green));
    img.move(300 * rt::TwipsPerPixel, 200 * rt::TwipsPerPixel);
    EXPECT_EQ(at(20, 20), QColor(Qt::white));
    EXPECT_EQ(at(310, 210), QColor(Qt::green));
    EXPECT_EQ(host.Box.windowlessAt(QPoint(20, 20)), nullptr);
    EXPECT_EQ(host.Box.windowlessAt(QPoint(310, 210)), &img);
}

TEST_F(Windowless, ImagesAcrossTileBordersAndPartlyOutsidePaintWhole)
{
    image(50, 50, Qt::red, 100);    // spans several of the tiles that index them
    image(-16, -16, Qt::blue);      // partly above and left of the surface
    image(380, 280, Qt::magenta);   // partly beyond its right and bottom
    for (const QPoint p : {QPoint(51, 51), QPoint(63, 63), QPoint(64, 64), QPoint(127, 127), QPoint(149, 149)})
        EXPECT_EQ(at(p.x(), p.y()), QColor(Qt::red)) << p.x() << "," << p.y();
    EXPECT_EQ(at(150, 150), QColor(Qt::white));
    EXPECT_EQ(at(5, 5), QColor(Qt::blue));
    EXPECT_EQ(at(390, 290), QColor(Qt::magenta));
    EXPECT_EQ(host.Box.windowlessAt(QPoint(0, 0))->name(), "Image1");
    EXPECT_EQ(host.Box.windowlessAt(QPoint(128, 128))->name(), "Image0");
}

TEST_F(Windowless, AnImageMovedOverAnotherStaysInCreationOrder)
{
    // The earlier image goes to the later one's place, in another tile, and back: the later
    // one stays on top there, wherever the earlier one was indexed last.
    rt::Image& red = image(10, 10, Qt::red);
    image(300, 200, Qt::blue);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        red.move(290 * rt::TwipsPerPixel, 190 * rt::TwipsPerPixel);
        EXPECT_EQ(at(295, 195), QColor(Qt::red));
        EXPECT_EQ(at(305, 205), QColor(Qt::blue));  // the overlap
        EXPECT_EQ(host.Box.windowlessAt(QPoint(305, 205))->name(), "Image1");
        EXPECT_EQ(host.Box.windowlessAt(QPoint(295, 195)), &red);
        EXPECT_EQ(at(20, 20), QColor(Qt::white));
        red.move(10 * rt::TwipsPerPixel, 10 * rt::TwipsPerPixel);
        EXPECT_EQ(at(20, 20), QColor(Qt::red));
        EXPECT_EQ(host.Box.windowlessAt(QPoint(305, 205))->name(), "Image1");
    }
}

TEST_F(Windowless, ARemovedImageIsNeitherDrawnNorFound)
{
    image(100, 100, Qt::red);
    EXPECT_EQ(at(110, 110), QColor(Qt::red));
    images.clear();
    host.Box.widget()->update();
    EXPECT_EQ(at(110, 110), QColor(Qt::white));
    EXPECT_EQ(host.Box.windowlessAt(QPoint(110, 110)), nullptr);
}

TEST_F(Windowless, ManyImagesOnAGridEachPaintTheirOwnSquare)
{
    for (int i = 0; i < 60; ++i)
        image(5 + (i / 6) * 40, 5 + (i % 6) * 40, QColor::fromHsv(i * 6, 255, 255));
    for (int i = 0; i < 60; ++i) {
        const int x = 5 + (i / 6) * 40, y = 5 + (i % 6) * 40;
        EXPECT_EQ(at(x + 16, y + 16).rgb(), QColor::fromHsv(i * 6, 255, 255).rgb()) << i;
        if (x + 34 < host.Box.clientWidthPx()) {
            EXPECT_EQ(at(x + 34, y + 16), QColor(Qt::white)) << i;  // the gap to the next column
        }
        EXPECT_EQ(host.Box.windowlessAt(QPoint(x + 31, y + 31))->name(), QString("Image%1").arg(i));
    }
}

TEST_F(Windowless, TheBorderIsDrawnAllRound)
{
    image(0, 0, Qt::red);  // touching the border's inside
    settle(2);
    const QImage shot = host.Box.widget()->grab().toImage();
    const int w = shot.width(), h = shot.height();
    for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, 0), QPoint(w - 1, h / 2),
                           QPoint(w - 1, h - 1), QPoint(w / 2, h - 1), QPoint(0, h - 1), QPoint(0, h / 2)})
        EXPECT_EQ(shot.pixelColor(p), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(w / 2, h / 2), QColor(Qt::white));
}

TEST_F(Windowless, ImagesShownOrHiddenBetweenTwoPaintsAreAllAsTheyWereLeftAfterTheNextOne)
{
    // Far apart, side by side and one over another, in no order.
    const std::vector<QPoint> places = {{300, 200}, {5, 5}, {41, 5}, {200, 100}, {5, 250}, {350, 10}, {210, 110}};
    for (std::size_t i = 0; i < places.size(); ++i)
        image(places[i].x(), places[i].y(), QColor::fromHsv(int(i) * 40, 255, 255)).setVisible(false);
    EXPECT_EQ(shown(310, 210), QColor(Qt::white));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // No events between these: one paint shows them all.
        for (std::size_t i = 0; i < places.size(); ++i)
            images[i]->setVisible(true);
        images[3]->setVisible(false);  // shown and hidden again before the paint
        for (std::size_t i = 0; i < places.size(); ++i) {
            const QPoint p = places[i] + QPoint(i == 3 ? 2 : 28, 28);  // beside the one over it
            const QColor want = i == 3 ? QColor(Qt::white) : QColor::fromHsv(int(i) * 40, 255, 255);
            EXPECT_EQ(shown(p.x(), p.y()).rgb(), want.rgb()) << i;
        }
        EXPECT_EQ(shown(150, 150), QColor(Qt::white));  // between them, untouched
        for (auto& img : images)
            img->setVisible(false);
        EXPECT_EQ(shown(310, 210), QColor(Qt::white));
        EXPECT_EQ(shown(10, 10), QColor(Qt::white));
    }
}
