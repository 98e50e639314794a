// The directory list's entries as drawn: the folder icons of the style, the open ones for
// the path and its ancestors, the closed ones for the subdirectories.
#include "TestSupport.h"

#include "platform/controls/DirList.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QStyle>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace testing_support;

namespace {

QImage iconImage(const QIcon& icon) { return icon.pixmap(16).toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(DirectoryList, ShowsTheStylesOpenAndClosedFolderIcons)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("a"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("b"));
    rt::Form form;
    rt::DirList list(&form, "DirList");
    list.setPath(tmp.path());
    const QListWidget* w = list.listWidget();
    ASSERT_EQ(list.listCount(), 2);
    const int subdirs = w->count() - 2;
    const QImage open = iconImage(QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon));
    const QImage closed = iconImage(QApplication::style()->standardIcon(QStyle::SP_DirClosedIcon));
    ASSERT_FALSE(open.isNull());
    ASSERT_NE(open, closed);
    for (int row = 0; row < w->count(); ++row) {
        SCOPED_TRACE(w->item(row)->text().toStdString());
        EXPECT_EQ(iconImage(w->item(row)->icon()), row < subdirs ? open : closed);
    }
    // Another directory, another list: the same pictures.
    list.setPath(tmp.path() + "/a");
    EXPECT_EQ(iconImage(w->item(w->count() - 1)->icon()), open);
}

} // namespace
