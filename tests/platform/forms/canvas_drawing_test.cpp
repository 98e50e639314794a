// What a surface keeps of its drawing, read back from its layer and from the rendered
// widget: a later drawing hides what it covers, a slanted line keeps what lies beside it in
// its box and leaves its end point undrawn, a smaller surface loses what lies outside it
// for good, and a clear forgets everything.
#include "TestSupport.h"
#include "platform/controls/PictureControls.h"
#include "platform/forms/Form.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

const QColor Red(255, 0, 0), Blue(0, 0, 255), Green(0, 128, 0), White(255, 255, 255);

class Host : public rt::Form {
public:
    Host()
    {
        setClientSize(3000, 3000);  // 200 x 200 px
        Box.move(0, 0, 3000, 3000);
        Box.setBackColor(White);
        Box.setScaleMode(rt::ScaleMode::Pixels);
    }
    rt::PictureBox Box{this, "Box"};
};

class CanvasDrawing : public ::testing::Test {
protected:
    void SetUp() override { showAndPaint(host); }
    QColor shown(int x, int y)
    {
        settle(2);
        return host.Box.widget()->grab().toImage().pixelColor(x, y);
    }
    bool clear(int x, int y) { return layerPixel(host.Box, x, y).alpha() == 0; }
    Host host;
};

TEST_F(CanvasDrawing, ALaterDrawingHidesWhatItCoversAndNothingElse)
{
    rt::PictureBox& b = host.Box;
    b.setDrawWidth(20);
    b.line(10, 10, 100, 10, Red);  // a band 90 x 20 at (10, 10)
    b.setDrawWidth(4);
    b.line(40, 0, 40, 60, Blue);   // a bar 4 x 60 at (40, 0), over the band
    EXPECT_EQ(layerPixel(b, 20, 20), Red);
    EXPECT_EQ(layerPixel(b, 41, 20), Blue);
    EXPECT_EQ(layerPixel(b, 41, 50), Blue);
    EXPECT_EQ(layerPixel(b, 60, 29), Red);
    EXPECT_TRUE(clear(60, 30));
    EXPECT_TRUE(clear(5, 5));
    EXPECT_EQ(shown(41, 20), Blue);
    EXPECT_EQ(shown(20, 20), Red);
    EXPECT_EQ(shown(60, 40), White);
    // The band drawn again over the bar: red everywhere it covers.
    b.setDrawWidth(20);
    b.line(10, 10, 100, 10, Red);
    EXPECT_EQ(layerPixel(b, 41, 20), Red);
    EXPECT_EQ(layerPixel(b, 41, 50), Blue);
    EXPECT_EQ(shown(41, 20), Red);
}

TEST_F(CanvasDrawing, ASlantedLineKeepsWhatLiesBesideItInItsBoxAndLeavesItsEndUndrawn)
{
    rt::PictureBox& b = host.Box;
    b.setDrawWidth(30);
    b.line(0, 40, 120, 40, Green);  // a band from y 40 to 69
    b.setDrawWidth(1);
    b.line(10, 10, 110, 110, Blue);
    EXPECT_EQ(layerPixel(b, 50, 50), Blue);      // on the line, over the band
    EXPECT_EQ(layerPixel(b, 30, 60), Green);     // in the line's box, beside it: the band
    EXPECT_TRUE(clear(90, 20));                  // in the line's box, where nothing was drawn
    EXPECT_TRUE(clear(110, 110));                // the end point
    EXPECT_EQ(layerPixel(b, 109, 109), Blue);
    EXPECT_EQ(shown(30, 60), Green);
    EXPECT_EQ(shown(90, 20), White);
    EXPECT_EQ(shown(50, 50), Blue);
}

TEST_F(CanvasDrawing, ASmallerSurfaceLosesWhatLiesOutsideForGoodAndAClearForgetsAll)
{
    rt::PictureBox& b = host.Box;
    b.setDrawWidth(10);
    b.line(0, 150, 200, 150, Red);  // a band across the bottom
    b.line(0, 20, 200, 20, Blue);
    b.move(0, 0, 3000, 1500);       // 100 px high: the red band is outside
    settle(2);
    EXPECT_EQ(b.layer().deviceIndependentSize().toSize(), QSize(200, 100));
    EXPECT_EQ(layerPixel(b, 50, 25), Blue);
    b.move(0, 0, 3000, 3000);
    settle(2);
    EXPECT_TRUE(clear(50, 155));
    EXPECT_EQ(shown(50, 155), White);
    EXPECT_EQ(layerPixel(b, 50, 25), Blue);
    b.cls();
    EXPECT_TRUE(clear(50, 25));
    EXPECT_EQ(shown(50, 25), White);
}

} // namespace
