// Where the program finds its help viewer: beside itself, or in the installed layout,
// decided from the program's own directory and never from the current one.
#include "TestSupport.h"

#include "platform/files/ProgramFiles.h"
#include "platform/base/Seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using testing_support::writeFile;

// Builds the missing parent directories first, then sets mode 0755, since the tests tell a viewer
// from a plain file by whether it can run.
void makeProgram(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path.left(path.lastIndexOf('/'))));
    writeFile(path, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
}

class ProgramFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir().mkpath(bin));
        // The lambda holds its own copy of the path, so the seam needs nothing from the fixture
        // when it is called.
        const QString b = bin;
        rt::seams().appPath = [b] { return b; };
    }
    void TearDown() override { rt::resetSeams(); }

    QTemporaryDir tmp;
    // Each path is built from the members above it, so the declaration order must stay: tmp, then
    // bin, then beside.
    const QString bin = tmp.path() + "/prefix/bin";
    const QString beside = bin + "/zintara-help";
    const QString installed = tmp.path() + "/prefix/libexec/zintara/zintara-help";
};

TEST_F(ProgramFiles, TheViewerBesideTheProgramComesFirst)
{
    makeProgram(beside);
    makeProgram(installed);
    // A viewer beside the program outweighs the libexec one, so with both present the program does
    // not count as installed.
    EXPECT_FALSE(rt::programIsInstalled());
    EXPECT_EQ(rt::helpViewerProgram(), beside);
}

TEST_F(ProgramFiles, InstalledTheViewerIsInLibexec)
{
    makeProgram(installed);
    EXPECT_TRUE(rt::programIsInstalled());
    EXPECT_EQ(rt::helpViewerProgram(), installed);
    // The current directory plays no part.
    QDir::setCurrent(tmp.path() + "/prefix/libexec/zintara");
    EXPECT_EQ(rt::helpViewerProgram(), installed);
}

TEST_F(ProgramFiles, WithNoViewerAnywhereTheOneBesideIsTried)
{
    EXPECT_FALSE(rt::programIsInstalled());
    // The path comes back although no file exists there, so a caller cannot take it as proof of a
    // viewer.
    EXPECT_EQ(rt::helpViewerProgram(), beside);
    // A file that cannot run is no viewer.
    ASSERT_TRUE(QDir().mkpath(tmp.path() + "/prefix/libexec/zintara"));
    writeFile(installed, "not a program");
    EXPECT_FALSE(rt::programIsInstalled());
}

TEST(UserSettingsDir, FollowsXdgConfigHomeElseDotConfig)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    // HOME is set as well, so the first check shows that XDG_CONFIG_HOME wins over it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/cfg"));
    EXPECT_EQ(rt::userSettingsDir(), home.path() + "/cfg/zintara");
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(rt::userSettingsDir(), home.path() + "/.config/zintara");
}

} // namespace
