#pragma once
// The fixture of the window tests that drive a shown main window of their own: a program
// directory of its own, a work directory whose empty "start" the window opens in (so no
// page is on screen before the test's), and every bad-file window handed to the test while
// it is up, then answered with OK as a person would; any other modal window is a fault.
#include "TestSupport.h"
#include "windows/BADFLIST/BadFileListForm.h"
#include "windows/MAIN/MainForm.h"
#include "ScratchDir.h"

#include <QString>
#include <gtest/gtest.h>

namespace testing_support {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the test does with a bad-file window that is up, before OK closes it.
    virtual void badFileWindowUp(BadFileListForm& window) { (void)window; }

    // The directory `name` in the work directory, made.
    QString dir(const QString& name);
    // What the directory list does when it changes: point the file list at the directory.
    void open(const QString& path);
    // The grid's cells that are up.
    int visibleCells() const;

    ProgramDir prog;
    ScratchDir work;
    QString start;
    MainForm form;
};

} // namespace testing_support
