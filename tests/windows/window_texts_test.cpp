// Texts are shown as written: the message boxes, labels and lists show plain text, exactly
// the characters they were given, and a message box shows a long file name whole.
#include "TestSupport.h"

#include "lists/BadFileList.h"
#include "lists/ListStrings.h"
#include "platform/controls/DirList.h"
#include "platform/services/MessageBox.h"
#include "platform/services/MessageText.h"
#include "platform/base/Seams.h"
#include "windows/ABOUT/AboutForm.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

// The name has no blank in it, so a box narrower than the name can only wrap it by breaking inside
// the word.
const QString LongName = QString(247, 'n') + ".ico";  // 251 characters

// Names that rich text would change: tags, entities, an access-key sign, blanks.
const QStringList Tricky = {
    "<b>bold.ico",
    "a &lt; b &amp; c.ico",
    "x&y.ico",
    "<i>broken.ico",
    "two  blanks.ico",
};

// Runs MsgBox with no stand-in; `look` sees the box once it is up and answers it.
int realMsgBox(const QString& text, int style, const std::function<void(QDialog&, rt::MessageText&)>& look)
{
    rt::resetSeams();
    bool seen = false;
    QTimer poll;
    // MsgBox does not return until the box is answered, so the box has to be inspected from a
    // timer that fires while that call is still running.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (seen || !box || !box->isVisible())
            return;
        // Set before settle and look run, so a further timeout cannot inspect the same box twice.
        seen = true;
        poll.stop();
        settle(2);
        auto* message = box->findChild<rt::MessageText*>("MessageText");
        if (!message) {
            ADD_FAILURE() << "the message box holds no text";
            // Closing the box lets MsgBox return; otherwise the test would hang instead of
            // failing.
            box->reject();
            return;
        }
        look(*box, *message);
    });
    // Started before MsgBox, because nothing after that call runs until the box is gone.
    poll.start(10);
    const int answer = rt::MsgBox(text, style);
    // Catches a MsgBox that returned without a box ever being found, in which case none of the
    // checks in `look` ran.
    EXPECT_TRUE(seen);
    return answer;
}

QPushButton* buttonNamed(QDialog& box, const QString& caption)
{
    // Captions may carry an access-key sign, so "&Yes" is found as "Yes"; the sign is removed from
    // a copy and the button keeps it.
    for (QPushButton* b : box.findChildren<QPushButton*>())
        if (b->text().remove('&') == caption)
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// Every character of the text is on one of the lines, and every line fits the width.
void expectShownWhole(const rt::MessageText& message)
{
    // The lines are asked for at the width the widget really has, so the checks apply to the
    // wrapping on screen.
    const std::vector<rt::MessageText::Line> lines = message.linesFor(message.width());
    int covered = 0;
    for (const rt::MessageText::Line& line : lines) {
        // Each line must start where the one before ended, which rules out gaps and overlaps:
        // after lines of 40 and 30 characters the next one starts at 70. Line breaks count too,
        // since the sum must equal the size of the whole text.
        EXPECT_EQ(line.start, covered);
        covered += line.length;
        // Widths may be fractional, hence the half pixel of tolerance.
        EXPECT_LE(line.width, message.width() + 0.5);
    }
    EXPECT_EQ(covered, message.text().size());
    // Enough height for all the lines, and a place wholly inside the window, make sure that
    // wrapped lines are not cut off at an edge.
    EXPECT_GE(message.height(), message.heightForWidth(message.width()));
    const QRect inBox(message.mapTo(message.window(), QPoint(0, 0)), message.size());
    EXPECT_TRUE(message.window()->rect().contains(inBox));
}

} // namespace

TEST(MessageBoxTexts, ShowEveryCharacterAsGiven)
{
    for (const QString& name : Tricky) {
        const QString text = "Copy /tmp/" + name + " to clipboard?";
        SCOPED_TRACE(text.toStdString());
        const int answer = realMsgBox(text, rt::mb::YesNo + rt::mb::Question, [&](QDialog& box, rt::MessageText& message) {
            EXPECT_EQ(message.text(), text);
            EXPECT_EQ(box.windowTitle(), "Zintara");
            // No label of the box turns the text into anything else: a label that holds
            // it (for copying and screen readers) keeps it plain and leaves the showing to
            // the wrapping text.
            for (QLabel* label : box.findChildren<QLabel*>()) {
                // Labels without text, such as one that only holds a picture, have nothing to
                // compare.
                if (label->text().isEmpty())
                    continue;
                EXPECT_EQ(label->text(), text);
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                // A visible label would draw the text a second time beside the wrapping widget.
                EXPECT_FALSE(label->isVisible());
            }
            EXPECT_TRUE(message.isVisible());
            expectShownWhole(message);
            // The click answers the box, so it comes after all checks; MsgBox then returns IdYes.
            buttonNamed(box, "Yes")->click();
        });
        EXPECT_EQ(answer, rt::mb::IdYes);
    }
}

TEST(MessageBoxTexts, ALongFileNameIsWrappedInsideTheBoxAndShownWhole)
{
    // 19 characters before the name, 251 in it and 14 after it make 284.
    const QString text = "Copy /tmp/some dir/" + LongName + " to clipboard?";
    const int answer = realMsgBox(text, rt::mb::YesNo + rt::mb::Question, [&](QDialog& box, rt::MessageText& message) {
        EXPECT_EQ(message.text(), text);
        const auto lines = message.linesFor(message.width());
        EXPECT_GE(lines.size(), 3u);
        EXPECT_LE(message.width(), message.wrapWidth());
        // The 200 pixels leave room for what the box holds besides the text, while still failing
        // if the long name stretches it.
        EXPECT_LE(box.width(), message.wrapWidth() + 200);
        expectShownWhole(message);
        buttonNamed(box, "No")->click();
    });
    EXPECT_EQ(answer, rt::mb::IdNo);
}

TEST(MessageBoxTexts, ALineBreakInTheTextStartsANewLine)
{
    const QString text = "/tmp/a.ico\n\nThis file name cannot be put on the clipboard.";
    const int answer = realMsgBox(text, rt::mb::OkOnly, [&](QDialog& box, rt::MessageText& message) {
        EXPECT_EQ(message.text(), text);
        const auto lines = message.linesFor(message.width());
        // The name has 10 characters, so the breaks are at 10 and 11: the empty line must start at
        // 11 and the sentence at 12.
        const int afterName = int(text.indexOf('\n')) + 1;
        const int afterBlank = int(text.lastIndexOf('\n')) + 1;
        bool nameEnds = false, sentenceStarts = false;
        for (const auto& line : lines) {
            nameEnds = nameEnds || line.start == afterName;
            sentenceStarts = sentenceStarts || line.start == afterBlank;
        }
        EXPECT_TRUE(nameEnds);
        EXPECT_TRUE(sentenceStarts);
        // The name, the empty line and the sentence take at least one line each.
        EXPECT_GE(lines.size(), 3u);
        expectShownWhole(message);
        buttonNamed(box, "OK")->click();
    });
    EXPECT_EQ(answer, rt::mb::IdOk);
}

TEST(MessageBoxTexts, ButtonsKeysAndEscAnswerAsBefore)
{
    struct Row {
        int style;
        std::function<void(QDialog&)> act;
        int expected;
    };
    // Each row opens a new box, acts on it and names the answer. Esc gives No for a Yes/No box but
    // OK for a box with only OK, and closing an OK/Cancel box counts as Cancel.
    const std::vector<Row> rows = {
        // Enter goes to the first button, the default one, which has the focus.
        {rt::mb::YesNo + rt::mb::Question, [](QDialog& b) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &b, Qt::Key_Return); }, rt::mb::IdYes},
        // Tab to No, then Enter presses No.
        {rt::mb::YesNo + rt::mb::Question, [](QDialog&) {
             // The focus is looked up again for the second key, because Tab has moved it to
             // another button by then.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
         }, rt::mb::IdNo},
        {rt::mb::YesNo + rt::mb::Question, [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Escape); }, rt::mb::IdNo},
        {rt::mb::YesNo, [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Y, Qt::AltModifier); }, rt::mb::IdYes},
        {rt::mb::OkOnly + rt::mb::Critical, [](QDialog& b) { QTest::keyClick(&b, Qt::Key_Escape); }, rt::mb::IdOk},
        {rt::mb::OkCancel, [](QDialog& b) { b.close(); }, rt::mb::IdCancel},
        {rt::mb::AbortRetryIgnore, [](QDialog& b) { buttonNamed(b, "Ignore")->click(); }, rt::mb::IdIgnore},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const int answer = realMsgBox("Question " + QString::number(i), rows[i].style, [&](QDialog& box, rt::MessageText&) {
            // QApplication::focusWidget() is null while no window of the program is active, so the
            // box must be active before keys are sent to the focused button.
            box.activateWindow();
            (void)QTest::qWaitForWindowActive(&box);
            rows[i].act(box);
        });
        EXPECT_EQ(answer, rows[i].expected);
    }
}

// ---- labels and lists -------------------------------------------------------------------

TEST(LabelTexts, EveryLabelOfEveryWindowIsPlainText)
{
    // Declared before the windows, so it is set up before they are built and outlives them.
    ProgramDir prog;
    MainForm main;
    AboutForm about;
    BadFileListForm bad;
    // The list type is spelled out because pointers to three different classes give no common type
    // to deduce.
    for (rt::Form* form : std::initializer_list<rt::Form*>{&main, &about, &bad}) {
        SCOPED_TRACE(form->caption().toStdString());
        const QList<QLabel*> labels = form->window()->findChildren<QLabel*>();
        // Without this a window with no labels would pass with nothing checked.
        EXPECT_FALSE(labels.isEmpty());
        for (QLabel* label : labels)
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    }
}

TEST(LabelTexts, TheSelectedFileNameIsShownAsWritten)
{
    ProgramDir prog;
    MainForm form;
    for (const QString& name : Tricky + QStringList{LongName}) {
        SCOPED_TRACE(name.toStdString());
        // A full path goes in, and only the part after the last slash is expected on the label.
        form.ShowFileName("/tmp/" + name);
        // Both the caption and the text of the underlying label are compared, so an escaped form
        // such as "x&&y.ico" would fail in either place.
        EXPECT_EQ(form.FileLabel.caption(), name);
        EXPECT_EQ(form.FileLabel.label()->text(), name);
        EXPECT_EQ(form.FileLabel.label()->textFormat(), Qt::PlainText);
        // No access key: an "&" is drawn as it is.
        EXPECT_EQ(form.FileLabel.label()->buddy(), nullptr);
    }
}

TEST(ListTexts, BadFileNamesAndDirectoryNamesAreShownAsWritten)
{
    // Set before BFL_Show, since the list can only be compared while the form is up.
    rt::seams().modalShown = [](rt::Form& form) {
        settle(2);
        // A cast to a reference throws if some other form is shown, so the wrong window cannot
        // pass unnoticed.
        auto& bad = dynamic_cast<BadFileListForm&>(form);
        EXPECT_EQ(itemsOf(bad.FileList), Tricky);
        bad.unload();
    };
    BFL_Init(&BadFileListForm::ShowModal);
    BFL_Show(LST_FromArray(Tricky));
    // Drops the hook so that it does not run for forms shown by later tests.
    rt::resetSeams();

    QTemporaryDir base;
    // None of the names contains a slash, so each one makes exactly one directory.
    for (const QString& name : Tricky)
        ASSERT_TRUE(QDir(base.path()).mkdir(name));
    struct Host : rt::Form {
        Host() : Dirs(this, "DirList") {}
        rt::DirList Dirs;
    } host;
    host.Dirs.setPath(base.path());
    QListWidget* list = host.Dirs.listWidget();
    QStringList shown;
    // The widget can hold more rows than listCount(), and the subdirectories are its last ones:
    // with 8 rows and a count of 5, reading starts at row 3.
    for (int i = 0; i < host.Dirs.listCount(); ++i)
        shown << list->item(list->count() - host.Dirs.listCount() + i)->text();
    QStringList expected = Tricky;
    // The directory list is expected in order regardless of case, which puts the two names
    // starting with "<" first, then "a", "two" and "x".
    std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(shown, expected);
}
