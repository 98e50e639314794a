/*
 * Checks that a message box given only a text reaches the seam with the program's title filled in.
 */
#include "platform/services/MessageBox.h"
#include "platform/base/Seams.h"
#include <gtest/gtest.h>

TEST(Services, MsgBoxWithoutTitleCarriesProgramTitle)
{
    QString seen;
    rt::seams().msgBox = [&](const QString&, int, const QString& title) { seen = title; return rt::mb::IdOk; };
    rt::MsgBox("x");
    EXPECT_EQ(seen, "Zintara");
    rt::resetSeams();
}
