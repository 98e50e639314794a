#include "TestSupport.h"

#include "platform/access/Accessibility.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests run in-process on Qt's offscreen platform unless the caller chose one.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program does at start-up: screen readers are told about the windows.
    rt::accessibility::install();
    testing_support::installUnexpectedMessageBoxGuard();
    testing_support::countGridLoads();
    return RUN_ALL_TESTS();
}
