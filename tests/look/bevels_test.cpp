// Bevel frames, pixel by pixel: each routine on surfaces of several sizes and units, and
// the paint handling of every window, read from the retained layer and from the window as
// it is rendered; frames after covering, uncovering and resizing.
#include "TestSupport.h"
#include "lists/BadFileList.h"
#include "look/Bevels.h"
#include "platform/forms/Canvas.h"
#include "platform/forms/Control.h"
#include "platform/controls/PictureControls.h"
#include "platform/controls/SimpleControls.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <sstream>

using namespace testing_support;

namespace {

const QColor White(255, 255, 255), DarkGrey(128, 128, 128), LightGrey(192, 192, 192);
const QColor Red(255, 0, 0), Blue(0, 0, 255);

// The pixels a line covers: from (x1, y1) to (x2, y2), both included, in pixels of the
// client area.
struct Span {
    int x1, y1, x2, y2;
    QColor color;
};

// What a frame covers, edge by edge in drawing order (a later edge wins a shared pixel),
// written from the drawing rule: a line covers its start point and not its end point.
std::vector<Span> innerFrame(int w, int h, const QColor& tl, const QColor& br)
{
    return {
        {0, 0, w - 2, 0, tl},          // top: (0,0) up to (W-1,0)
        {w - 1, 1, w - 1, h - 2, br},  // right: (W-1,1) up to (W-1,H-1)
        {1, h - 1, w - 1, h - 1, br},  // bottom: (W-1,H-1) back to (0,H-1)
        {0, 1, 0, h - 1, tl},          // left: (0,H-1) back to (0,0)
    };
}

std::vector<Span> rectFrame(int x1, int y1, int x2, int y2, const QColor& tl, const QColor& br)
{
    return {
        {x1, y1, x2 - 1, y1, tl},
        {x2, y1, x2, y2 - 1, br},
        {x1 + 1, y2, x2, y2, br},
        {x1, y1 + 1, x1, y2, tl},
    };
}

std::vector<Span> windowFrame(int w, int h, const QColor& tl, const QColor& br)
{
    return rectFrame(0, 0, w - 1, h - 1, tl, br);
}

std::vector<Span> controlFrame(int l, int t, int cw, int ch, const QColor& tl, const QColor& br)
{
    return {
        {l - 1, t - 1, l + cw - 1, t - 1, tl},  // above, from L-1 up to L+CW
        {l + cw, t, l + cw, t + ch - 1, br},    // right, from T up to T+CH
        {l, t + ch, l + cw, t + ch, br},        // below, from L+CW back to L-1
        {l - 1, t, l - 1, t + ch, tl},          // left, from T+CH back to T-1
    };
}

std::vector<Span> controlFrame(const rt::Control& c, const QColor& tl, const QColor& br)
{
    return controlFrame(rt::twipsToPx(c.left()), rt::twipsToPx(c.top()), rt::twipsToPx(c.width()),
                        rt::twipsToPx(c.height()), tl, br);
}

std::vector<Span> operator+(std::vector<Span> a, const std::vector<Span>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The pixels the runs cover, transparent elsewhere.
QImage expectedLayer(int w, int h, const std::vector<Span>& runs)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // A span whose end lies before its start is a line of length 0: nothing.
    for (const Span& r : runs)
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h)
                    img.setPixelColor(x, y, r.color);
    return img;
}

QString describe(const QColor& c)
{
    return c.alpha() == 0 ? QStringLiteral("none") : QString("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Every pixel of the surface's layer is what the runs give: drawn where they say, nothing
// elsewhere.
::testing::AssertionResult layerIs(const rt::Canvas& canvas, const std::vector<Span>& runs)
{
    const int w = canvas.clientWidthPx(), h = canvas.clientHeightPx();
    if (canvas.layer().deviceIndependentSize().toSize() != QSize(w, h))
        return ::testing::AssertionFailure() << "layer is not the client area's size";
    const QImage want = expectedLayer(w, h, runs);
    int bad = 0;
    std::ostringstream out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor got = layerPixel(canvas, x, y);
            const QColor exp = want.pixelColor(x, y);
            const bool same = (got.alpha() == 0 && exp.alpha() == 0) || got.rgba() == exp.rgba();
            if (!same && ++bad <= 8)
                out << " (" << x << "," << y << ") is " << describe(got).toStdString() << " not "
                    << describe(exp).toStdString() << ";";
        }
    if (bad)
        return ::testing::AssertionFailure() << bad << " pixels differ:" << out.str();
    return ::testing::AssertionSuccess();
}

// The drawn pixels as the window shows them, where no child control covers them; the
// window's pixels at (x, y) of `canvas`'s client area.
::testing::AssertionResult renderedShows(rt::Form& form, const rt::Canvas& canvas, const std::vector<Span>& runs)
{
    const QImage shot = form.window()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    QWidget* surface = canvas.surfaceWidget();
    const QPoint origin = surface->mapTo(form.window(), QPoint(canvas.clientInset(), canvas.clientInset()));
    // Child widgets of the surface paint over its layer.
    std::vector<QRect> covered;
    for (QObject* o : surface->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible())
            covered.push_back(w->geometry().translated(-canvas.clientInset(), -canvas.clientInset()));
    const int w = canvas.clientWidthPx(), h = canvas.clientHeightPx();
    const QImage want = expectedLayer(w, h, runs);
    int bad = 0, checked = 0;
    std::ostringstream out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QColor exp = want.pixelColor(x, y);
            if (exp.alpha() == 0)
                continue;
            const QPoint p(x, y);
            if (std::any_of(covered.begin(), covered.end(), [&](const QRect& r) { return r.contains(p); }))
                continue;
            ++checked;
            const QPoint at = (origin + p) * dpr;
            const QColor got = shot.pixelColor(at);
            if (got.rgb() != exp.rgb() && ++bad <= 8)
                out << " (" << x << "," << y << ") shows " << describe(got).toStdString() << " not "
                    << describe(exp).toStdString() << ";";
        }
    if (checked == 0)
        return ::testing::AssertionFailure() << "no frame pixel is visible";
    if (bad)
        return ::testing::AssertionFailure() << bad << " of " << checked << " pixels differ:" << out.str();
    return ::testing::AssertionSuccess();
}

QColor windowPixel(rt::Form& form, const rt::Canvas& canvas, int x, int y)
{
    const QImage shot = form.window()->grab().toImage();
    const QPoint origin =
        canvas.surfaceWidget()->mapTo(form.window(), QPoint(canvas.clientInset(), canvas.clientInset()));
    return shot.pixelColor((origin + QPoint(x, y)) * shot.devicePixelRatio());
}

// A plain window to draw on: a picture box without border, one with a border holding a
// control, and a control on the window itself.
class Surfaces : public rt::Form {
public:
    Surfaces() : Plain(this, "Plain"), Bordered(this, "Bordered"), Inner(&Bordered, "Inner"), Btn(this, "Btn")
    {
        setBorderStyle(rt::BorderStyle::Sizable);
        setClientSize(6000, 4500);
        Plain.move(300, 300, 450, 300);
        Bordered.setBorder(true);
        Bordered.move(1500, 300, 1500, 1200);
        Bordered.setBackColor(White);
        Inner.move(150, 225, 600, 300);
        Btn.move(450, 2250, 1200, 450);
        Btn.setCaption("Btn");
        finishLayout();
    }
    rt::PictureBox Plain;
    rt::PictureBox Bordered;
    rt::Label Inner;
    rt::CommandButton Btn;
};

class BevelRoutines : public ::testing::Test {
protected:
    void SetUp() override { showAndPaint(form); }
    Surfaces form;
};

} // namespace

TEST_F(BevelRoutines, InnerFrameOnSurfacesOfEverySize)
{
    struct Case {
        int w, h;
        bool border;
    };
    for (const Case& c : {Case{30, 20, false}, Case{2, 2, false}, Case{3, 7, false}, Case{41, 3, false},
                          Case{40, 25, true}, Case{4, 4, true}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.border ? " bordered" : ""));
        rt::PictureBox& box = c.border ? form.Bordered : form.Plain;
        const int inset = c.border ? 2 : 0;
        box.move(box.left(), box.top(), (c.w + inset) * 15, (c.h + inset) * 15);
        box.cls();
        ASSERT_EQ(box.clientWidthPx(), c.w);
        ASSERT_EQ(box.clientHeightPx(), c.h);
        BVL_InnerFrame(box, Red, Blue);
        EXPECT_TRUE(layerIs(box, innerFrame(c.w, c.h, Red, Blue)));
        // The corner at the top right stays undrawn; the other three are drawn.
        EXPECT_EQ(layerPixel(box, c.w - 1, 0).alpha(), 0);
        EXPECT_EQ(layerPixel(box, 0, 0), Red);
        EXPECT_EQ(layerPixel(box, 0, c.h - 1), Red);
        EXPECT_EQ(layerPixel(box, c.w - 1, c.h - 1), Blue);
        EXPECT_EQ(box.scaleMode(), rt::ScaleMode::Twips);
        // The last line ends where the first began.
        EXPECT_EQ(box.currentX(), 0);
        EXPECT_EQ(box.currentY(), 0);
        settle();
        EXPECT_TRUE(renderedShows(form, box, innerFrame(c.w, c.h, Red, Blue)));
    }
}

TEST_F(BevelRoutines, InnerFrameInsideABorderLeavesTheBorderAlone)
{
    BVL_InnerFrame(form.Bordered, Red, Blue);
    settle();
    const QImage shot = form.Bordered.widget()->grab().toImage();
    const int w = form.Bordered.widget()->width(), h = form.Bordered.widget()->height();
    for (const QPoint p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, h / 2), QPoint(w / 2, h - 1), QPoint(0, h / 2)})
        EXPECT_EQ(shot.pixelColor(p * shot.devicePixelRatio()), QColor(Qt::black)) << p.x() << "," << p.y();
    EXPECT_EQ(shot.pixelColor(QPoint(1, 1) * shot.devicePixelRatio()), Red);
    EXPECT_EQ(shot.pixelColor(QPoint(w - 2, h - 2) * shot.devicePixelRatio()), Blue);
}

TEST_F(BevelRoutines, WindowFrameAlongTheClientArea)
{
    for (const QSize size : {QSize(400, 300), QSize(333, 185), QSize(521, 250)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        form.setClientSize(size.width() * 15, size.height() * 15);
        settle();
        form.cls();
        BVL_WindowFrame(form, Red, Blue);
        const int w = form.clientWidthPx(), h = form.clientHeightPx();
        ASSERT_EQ(w, size.width());
        EXPECT_TRUE(layerIs(form, windowFrame(w, h, Red, Blue)));
        // The bottom-right colour takes the top-right corner, the top-left the bottom-left.
        EXPECT_EQ(layerPixel(form, w - 1, 0), Blue);
        EXPECT_EQ(layerPixel(form, 0, h - 1), Red);
        EXPECT_EQ(form.scaleMode(), rt::ScaleMode::Twips);
        EXPECT_EQ(form.currentX(), 0);
        EXPECT_EQ(form.currentY(), 0);
        settle();
        EXPECT_TRUE(renderedShows(form, form, windowFrame(w, h, Red, Blue)));
    }
}

TEST_F(BevelRoutines, RectFrameInTheTargetsCurrentUnit)
{
    struct Case {
        rt::ScaleMode mode;
        BevelRect rect;
        int x1, y1, x2, y2;  // pixels
    };
    for (const Case& c : {Case{rt::ScaleMode::Pixels, {5, 6, 40, 30}, 5, 6, 40, 30},
                          Case{rt::ScaleMode::Twips, {150, 300, 900, 750}, 10, 20, 60, 50},
                          Case{rt::ScaleMode::Pixels, {0, 0, 1, 1}, 0, 0, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
        form.cls();
        form.setScaleMode(c.mode);
        BVL_RectFrame(form, Red, Blue, c.rect);
        EXPECT_TRUE(layerIs(form, rectFrame(c.x1, c.y1, c.x2, c.y2, Red, Blue)));
        // It draws in the unit it finds and leaves it so; the position is back at the start.
        EXPECT_EQ(form.scaleMode(), c.mode);
        EXPECT_EQ(form.currentX(), c.rect.X1);
        EXPECT_EQ(form.currentY(), c.rect.Y1);
        form.setScaleMode(rt::ScaleMode::Twips);
    }
}

TEST_F(BevelRoutines, ControlFrameJustOutsideTheControlOnItsContainer)
{
    struct Case {
        rt::Control* ctl;
        int left, top, width, height;  // twips
    };
    for (const Case& c : {Case{&form.Btn, 450, 2250, 1200, 450}, Case{&form.Btn, 15, 30, 300, 15},
                          Case{&form.Inner, 150, 225, 600, 300}, Case{&form.Inner, 0, 0, 450, 150}}) {
        SCOPED_TRACE(testing::Message() << c.ctl->name().toStdString() << " " << c.left << "," << c.top);
        c.ctl->move(c.left, c.top, c.width, c.height);
        rt::Canvas& on = *c.ctl->container();
        on.cls();
        BVL_ControlFrame(*c.ctl, Red, Blue);
        const int l = c.left / 15, t = c.top / 15, cw = c.width / 15, ch = c.height / 15;
        EXPECT_TRUE(layerIs(on, controlFrame(l, t, cw, ch, Red, Blue)));
        // Above from L-1 to L+CW-1; right of it from T to T+CH-1; the top-right corner
        // outside the control stays undrawn.
        if (t > 0) {
            EXPECT_EQ(layerPixel(on, std::max(l - 1, 0), t - 1), Red);
            EXPECT_EQ(layerPixel(on, l + cw - 1, t - 1), Red);
            EXPECT_EQ(layerPixel(on, l + cw, t - 1).alpha(), 0);
        }
        EXPECT_EQ(layerPixel(on, l + cw, t), Blue);
        EXPECT_EQ(layerPixel(on, l + cw, t + ch - 1), Blue);
        EXPECT_EQ(layerPixel(on, l + cw, t + ch), Blue);
        EXPECT_EQ(on.scaleMode(), rt::ScaleMode::Twips);
        // The position is the frame's first point, in the container's unit again.
        EXPECT_EQ(on.currentX(), (l - 1) * 15);
        EXPECT_EQ(on.currentY(), (t - 1) * 15);
        settle();
        EXPECT_TRUE(renderedShows(form, on, controlFrame(l, t, cw, ch, Red, Blue)));
    }
}

TEST_F(BevelRoutines, EveryRoutineRestoresTheUnitItFound)
{
    for (const rt::ScaleMode mode : {rt::ScaleMode::Twips, rt::ScaleMode::Pixels}) {
        form.setScaleMode(mode);
        form.Plain.setScaleMode(mode);
        BVL_InnerFrame(form.Plain, Red, Blue);
        EXPECT_EQ(form.Plain.scaleMode(), mode);
        BVL_RaisedInner(form.Plain);
        BVL_SunkenInner(form.Plain);
        EXPECT_EQ(form.Plain.scaleMode(), mode);
        BVL_WindowFrame(form, Red, Blue);
        BVL_RaisedWindow(form);
        EXPECT_EQ(form.scaleMode(), mode);
        BVL_ControlFrame(form.Btn, Red, Blue);
        BVL_SunkenAround(form.Btn);
        EXPECT_EQ(form.scaleMode(), mode);
        // The frame's place does not depend on the unit the container was in.
        form.cls();
        BVL_SunkenAround(form.Btn);
        EXPECT_TRUE(layerIs(form, controlFrame(form.Btn, DarkGrey, White)));
    }
}

TEST_F(BevelRoutines, RaisedAndSunkenColours)
{
    const int w = form.clientWidthPx(), h = form.clientHeightPx();
    const int pw = form.Plain.clientWidthPx(), ph = form.Plain.clientHeightPx();
    form.cls();
    form.Plain.cls();
    BVL_RaisedInner(form.Plain);
    EXPECT_TRUE(layerIs(form.Plain, innerFrame(pw, ph, White, DarkGrey)));
    form.Plain.cls();
    BVL_SunkenInner(form.Plain);
    EXPECT_TRUE(layerIs(form.Plain, innerFrame(pw, ph, DarkGrey, White)));
    BVL_RaisedWindow(form);
    EXPECT_TRUE(layerIs(form, windowFrame(w, h, White, DarkGrey)));
    BVL_SunkenAround(form.Btn);
    EXPECT_TRUE(layerIs(form, windowFrame(w, h, White, DarkGrey) + controlFrame(form.Btn, DarkGrey, White)));
}

// ---- the windows' paint handling ------------------------------------------------------

namespace {

class MainWindowBevels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeIcons(dir.path(), {"a.ico", "b.ico"});
        ASSERT_TRUE(showMainWindow(form, dir.path()));
    }

    std::vector<Span> mainFrames()
    {
        return windowFrame(form.clientWidthPx(), form.clientHeightPx(), White, DarkGrey) +
               controlFrame(form.DriveList, DarkGrey, White) + controlFrame(form.DirList, DarkGrey, White) +
               controlFrame(form.IconPicture, DarkGrey, White) + controlFrame(form.IconScroll, DarkGrey, White);
    }

    ProgramDir program;
    QTemporaryDir dir;
    MainForm form;
};

} // namespace

TEST_F(MainWindowBevels, PaintDrawsTheRaisedWindowAndFourSunkenFrames)
{
    EXPECT_TRUE(layerIs(form, mainFrames()));
    EXPECT_TRUE(renderedShows(form, form, mainFrames()));
    EXPECT_EQ(form.scaleMode(), rt::ScaleMode::Twips);
    // Directly above DirList dark grey from L-1 to L+CW-1, directly right of it white
    // from T to T+CH-1 — in the layer and in the window.
    const int l = rt::twipsToPx(form.DirList.left()), t = rt::twipsToPx(form.DirList.top());
    const int cw = rt::twipsToPx(form.DirList.width()), ch = rt::twipsToPx(form.DirList.height());
    for (int x = l - 1; x <= l + cw - 1; ++x) {
        EXPECT_EQ(layerPixel(form, x, t - 1), DarkGrey) << x;
        EXPECT_EQ(windowPixel(form, form, x, t - 1), DarkGrey) << x;
    }
    for (int y = t; y <= t + ch - 1; ++y) {
        EXPECT_EQ(layerPixel(form, l + cw, y), White) << y;
        EXPECT_EQ(windowPixel(form, form, l + cw, y), White) << y;
    }
    EXPECT_EQ(windowPixel(form, form, l + cw, t - 1), LightGrey);
}

TEST_F(MainWindowBevels, FileNamePanelIsSunkenInside)
{
    const int w = form.FileNamePicture.clientWidthPx(), h = form.FileNamePicture.clientHeightPx();
    EXPECT_EQ(w, 89);
    EXPECT_EQ(h, 21);
    EXPECT_TRUE(layerIs(form.FileNamePicture, innerFrame(w, h, DarkGrey, White)));
    EXPECT_TRUE(renderedShows(form, form.FileNamePicture, innerFrame(w, h, DarkGrey, White)));
    EXPECT_EQ(form.FileNamePicture.scaleMode(), rt::ScaleMode::Twips);
}

TEST_F(MainWindowBevels, RepeatedPaintsDrawTheSameAndKeepTwips)
{
    for (int i = 0; i < 3; ++i) {
        form.refresh();
        form.FileNamePicture.refresh();
        EXPECT_EQ(form.scaleMode(), rt::ScaleMode::Twips);
        EXPECT_EQ(form.FileNamePicture.scaleMode(), rt::ScaleMode::Twips);
    }
    EXPECT_TRUE(layerIs(form, mainFrames()));
    EXPECT_TRUE(layerIs(form.FileNamePicture, innerFrame(89, 21, DarkGrey, White)));
    // The grid arithmetic that runs after the paint works in twips.
    EXPECT_EQ(form.scaleWidth(), 7230);
    EXPECT_EQ(form.IconPicture.scaleWidth(), 4335 - 30);
}

TEST_F(MainWindowBevels, UncoveringTheWindowPaintsTheFramesAgain)
{
    // Forget what was drawn; only the paint handling can bring it back.
    form.cls();
    form.FileNamePicture.cls();
    EXPECT_EQ(layerPixel(form, 0, 0).alpha(), 0);
    form.window()->hide();
    settle();
    form.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.window()));
    settle();
    EXPECT_TRUE(layerIs(form, mainFrames()));
    EXPECT_TRUE(renderedShows(form, form, mainFrames()));
    EXPECT_TRUE(layerIs(form.FileNamePicture, innerFrame(89, 21, DarkGrey, White)));
    // The selection frame is drawn again too.
    EXPECT_EQ(GRID_Selected(), 0);
}

TEST_F(MainWindowBevels, FramesFollowTheControlsAfterAResize)
{
    const int oldL = rt::twipsToPx(form.IconScroll.left()), oldT = rt::twipsToPx(form.IconScroll.top());
    struct Size {
        int w, h;
    };
    for (const Size s : {Size{9000, 6000}, Size{7500, 4200}, Size{5000, 3150}}) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        form.setOuterSize(s.w, s.h);
        settle();
        // The whole window was repainted: frames at the new places, none at the old.
        EXPECT_TRUE(layerIs(form, mainFrames()));
        EXPECT_TRUE(renderedShows(form, form, mainFrames()));
        EXPECT_TRUE(layerIs(form.FileNamePicture, innerFrame(89, 21, DarkGrey, White)));
        EXPECT_EQ(form.scaleMode(), rt::ScaleMode::Twips);
    }
    EXPECT_NE(rt::twipsToPx(form.IconScroll.top()), oldT);
    EXPECT_EQ(rt::twipsToPx(form.IconScroll.left()), oldL);
}

TEST(AboutWindowBevels, PictureIsRaisedInsideItsBorder)
{
    AboutForm about;
    showAndPaint(about);
    rt::PictureBox& pic = about.Picture1;
    const int w = pic.clientWidthPx(), h = pic.clientHeightPx();
    EXPECT_EQ(w, 457 - 2);
    EXPECT_EQ(h, 345 - 2);
    EXPECT_TRUE(layerIs(pic, innerFrame(w, h, White, DarkGrey)));
    EXPECT_TRUE(renderedShows(about, pic, innerFrame(w, h, White, DarkGrey)));
    EXPECT_EQ(pic.scaleMode(), rt::ScaleMode::Twips);
    // Inside the picture's black border.
    EXPECT_EQ(pic.widget()->grab().toImage().pixelColor(0, 0), QColor(Qt::black));
    about.unload();
}

TEST(BadFileWindowBevels, RaisedWindowAndSunkenList)
{
    BFL_Init(&BadFileListForm::ShowModal);
    BadFileListForm bad;
    showAndPaint(bad);
    const int w = bad.clientWidthPx(), h = bad.clientHeightPx();
    EXPECT_EQ(w, 190);
    EXPECT_EQ(h, 230);
    const auto frames = windowFrame(w, h, White, DarkGrey) + controlFrame(bad.FileList, DarkGrey, White);
    EXPECT_TRUE(layerIs(bad, frames));
    EXPECT_TRUE(renderedShows(bad, bad, frames));
    EXPECT_EQ(bad.scaleMode(), rt::ScaleMode::Twips);
    // The list's frame: dark above from L-1, white right of it down to T+CH-1.
    const int l = rt::twipsToPx(bad.FileList.left()), t = rt::twipsToPx(bad.FileList.top());
    const int cw = rt::twipsToPx(bad.FileList.width()), ch = rt::twipsToPx(bad.FileList.height());
    EXPECT_EQ(windowPixel(bad, bad, l - 1, t - 1), DarkGrey);
    EXPECT_EQ(windowPixel(bad, bad, l + cw, t + ch - 1), White);
    EXPECT_EQ(windowPixel(bad, bad, l + cw, t + ch), White);
    EXPECT_EQ(windowPixel(bad, bad, l - 1, t + ch), DarkGrey);
    bad.unload();
}
