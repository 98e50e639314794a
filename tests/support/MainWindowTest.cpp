/*
 * Keeps a main window on screen for each test and answers the modals it raises. SetUp hooks modals
 * before showing the window, so one raised while it starts is answered too. The hook captures the
 * fixture, and TearDown resets the seams while the fixture still exists.
 */
#include "MainWindowTest.h"

#include "platform/base/Seams.h"

#include <QDir>

namespace testing_support {

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(work.isValid());
    start = dir("start");
    rt::seams().modalShown = [this](rt::Form& f) {
        settle(2);
        auto* bad = dynamic_cast<BadFileListForm*>(&f);
        if (!bad) {
            ADD_FAILURE() << "unexpected modal window " << f.caption().toStdString();
            f.unload();
            return;
        }
        badFileWindowUp(*bad);
        bad->OkBtn.click();
    };
    ASSERT_TRUE(showMainWindow(form, start));
}

void MainWindowTest::TearDown()
{
    rt::resetSeams();
    // The guard is itself a seam, so it goes in after the reset.
    installUnexpectedMessageBoxGuard();
}

QString MainWindowTest::dir(const QString& name)
{
    const QString p = work.path() + "/" + name;
    EXPECT_TRUE(QDir().mkpath(p));
    return p;
}

void MainWindowTest::open(const QString& path)
{
    form.FileList.setPath(path);
    settle(2);
}

int MainWindowTest::visibleCells() const
{
    int n = 0;
    for (int i = 0; i < form.IconImage.count(); ++i)
        n += form.IconImage[i].visible() ? 1 : 0;
    return n;
}

} // namespace testing_support
