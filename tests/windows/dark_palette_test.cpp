// Readable under any desktop palette: with a dark palette set on the application, every
// text drawn on one of the layout's fixed light backgrounds (window backgrounds, the white
// grid, the bad-file list) is drawn dark; the controls left to the palette follow it.
#include "TestSupport.h"

#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/controls/ListBox.h"
#include "platform/base/Seams.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QPalette darkPalette()
{
    QPalette p;
    const QColor window(42, 46, 50), base(27, 30, 32), text(252, 252, 252);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, base);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(49, 54, 59));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(61, 174, 233));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    return p;
}

// Contrast of two colours by their lightness, 0 .. 255.
int contrast(const QColor& a, const QColor& b) { return std::abs(a.lightness() - b.lightness()); }

// The darkest pixel of a widget as it is drawn now.
int darkestIn(QWidget* w, const QRect& area = QRect())
{
    const QImage shot = w->grab().toImage();
    const QRect r = area.isNull() ? shot.rect() : area;
    int darkest = 255;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            darkest = std::min(darkest, shot.pixelColor(x, y).lightness());
    return darkest;
}

class DarkPalette : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = QApplication::palette();
        QApplication::setPalette(darkPalette());
    }
    void TearDown() override
    {
        QApplication::setPalette(saved);
        rt::resetSeams();
        installUnexpectedMessageBoxGuard();
    }
    QPalette saved;
};

} // namespace

TEST_F(DarkPalette, EveryLabelKeepsItsTextColourAgainstItsBackground)
{
    ProgramDir prog;
    MainForm main;
    AboutForm about;
    BadFileListForm bad;
    for (rt::Form* form : std::initializer_list<rt::Form*>{&main, &about, &bad}) {
        SCOPED_TRACE(form->caption().toStdString());
        for (QLabel* label : form->window()->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->text().toStdString());
            const QPalette& pal = label->palette();
            // A label on its own background, or on the light grey it lies on.
            const QColor back = label->autoFillBackground() ? pal.color(QPalette::Window) : QColor(192, 192, 192);
            EXPECT_EQ(back.lightness() >= 128, true);
            EXPECT_GE(contrast(pal.color(QPalette::WindowText), back), 60);
        }
    }
}

TEST_F(DarkPalette, TheFixedBackgroundsCarryDarkTextForWhatIsDrawnOnThem)
{
    ProgramDir prog;
    MainForm main;
    BadFileListForm bad;
    for (rt::Canvas* canvas : std::initializer_list<rt::Canvas*>{&main, &main.IconPicture, &main.FileNamePicture, &bad}) {
        const QPalette pal = canvas->surfaceWidget()->palette();
        EXPECT_EQ(pal.color(QPalette::Window), canvas->backColor());
        EXPECT_GE(contrast(pal.color(QPalette::WindowText), canvas->backColor()), 128);
    }
    // The bad-file list: dark entries on its light grey.
    const QPalette list = bad.FileList.listWidget()->palette();
    EXPECT_EQ(list.color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(list.color(QPalette::Text), QColor(Qt::black));
    // What the layout leaves to the palette follows it.
    EXPECT_EQ(main.DirList.listWidget()->palette().color(QPalette::Base), QColor(27, 30, 32));
    EXPECT_EQ(static_cast<QPushButton*>(main.CopyBtn.widget())->palette().color(QPalette::Button), QColor(49, 54, 59));
}

TEST_F(DarkPalette, TheBadFileListIsDrawnDarkOnLightGrey)
{
    bool looked = false;
    rt::seams().modalShown = [&](rt::Form& form) {
        settle(3);
        auto& bad = dynamic_cast<BadFileListForm&>(form);
        QListWidget* list = bad.FileList.listWidget();
        // The rows of the names, outside the selection: the darkest pixel is text-dark, and
        // the background is the list's light grey.
        const QRect row = list->visualItemRect(list->item(1)).translated(list->viewport()->pos());
        EXPECT_LT(darkestIn(list, row), 80);
        const QImage shot = list->grab().toImage();
        EXPECT_EQ(shot.pixelColor(row.right() - 3, row.center().y()), QColor(192, 192, 192));
        // The heading too.
        EXPECT_LT(darkestIn(bad.Label1.widget()), 80);
        looked = true;
        bad.unload();
    };
    BFL_Init(&BadFileListForm::ShowModal);
    BFL_Show(LST_FromArray({"first-bad.ico", "second-bad.ico", "third-bad.ico"}));
    EXPECT_TRUE(looked);
}

TEST_F(DarkPalette, TheNameBelowTheGridAndThePromptsAreDrawnDark)
{
    ProgramDir prog;
    writeIcons(prog.path(), {"an-icon.ico"});
    MainForm form;
    ASSERT_TRUE(showMainWindow(form, prog.path()));
    ASSERT_EQ(form.FileLabel.caption(), "an-icon.ico");
    for (rt::Label* label : {&form.FileLabel, &form.Label1, &form.Label2, &form.DrivePromptLabel, &form.FilePromptLabel}) {
        SCOPED_TRACE(label->caption().toStdString());
        EXPECT_LT(darkestIn(label->widget()), 80);
    }
}
