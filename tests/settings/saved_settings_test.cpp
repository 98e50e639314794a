/*
 * Checks the text written to and read from zintar.ini, and which zintar.ini is used. SavedSettings
 * runs a program in a plain directory; InstalledSettings adds an installed layout, its own program
 * path and its own HOME and XDG_CONFIG_HOME. CFG_Init settles on a place once, guided by the
 * layout, a file already beside the program, write permission and those two variables, so the
 * cases arrange these before they call it. After that, reads and saves keep to that place, even
 * when the current directory changes.
 */
#include "TestSupport.h"
#include "settings/SavedSettings.h"

#include "platform/files/Directories.h"
#include "platform/files/ProgramFiles.h"
#include "platform/services/MessageBox.h"
#include "platform/base/Seams.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::readFile;
using testing_support::writeFile;

// The program's directory and another one, the program's current at the start. Every
// GoogleTest case runs in a process of its own, so CFG_Init runs once per case.
class SavedSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkdir(u"prog"_s));
        ASSERT_TRUE(QDir(tmp.path()).mkdir(u"other"_s));
        savedDir = QDir::currentPath();
        rt::resetSeams();
        rt::seams().msgBox = [](const QString& text, int, const QString&) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
            return rt::mb::IdOk;
        };
        rt::ChDir(prog);
    }
    void TearDown() override
    {
        QDir::setCurrent(savedDir);
        rt::resetSeams();
    }

    // Declared ahead of the paths below, which are initialised from it in this order; ini needs
    // prog as well.
    QTemporaryDir tmp;
    const QString prog = tmp.filePath(u"prog"_s);
    const QString other = tmp.filePath(u"other"_s);
    const QString ini = prog + u"/zintar.ini"_s;
    QString savedDir;
};

TEST_F(SavedSettings, NamesOfTheFileSectionAndKey)
{
    EXPECT_STREQ(CFG_FILE_NAME, "zintar.ini");
    EXPECT_STREQ(CFG_SECTION, "App");
    EXPECT_STREQ(CFG_KEY_LAST_DIR, "Last Dir");
}

TEST_F(SavedSettings, FirstRunWithoutFile)
{
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
    EXPECT_FALSE(QFileInfo::exists(ini)) << "neither CFG_Init nor the read creates the file";
    CFG_SaveLastDir(u"/home/ann/My Icons"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/home/ann/My Icons\r\n");
    // Hidden entries are listed too, so a temporary file left behind by the save would show.
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"zintar.ini"_s});
    EXPECT_EQ(CFG_GetLastDir(), u"/home/ann/My Icons"_s);
}

TEST_F(SavedSettings, SavingChangesOnlyTheLastDirLine)
{
    struct Row {
        const char* what;
        QByteArray before, after;
    };
    // In the first row the section is found as [app] and its key keeps the spelling LAST DIR; the
    // rewritten line ends in CRLF while its neighbours keep LF, and the last line still has no
    // line end. In the second the key goes before the blank line that parts the sections.
    const Row rows[] = {
        {"the key is replaced where it is",
         "; settings\n[Window]\nLast Dir=/not/this/one\nLeft=10\n[app]\nzoom=2\nLAST DIR = /old \nmore=x\n\n[Tail]\nt=1",
         "; settings\n[Window]\nLast Dir=/not/this/one\nLeft=10\n[app]\nzoom=2\nLAST DIR=/new/dir\r\nmore=x\n\n[Tail]\nt=1"},
        {"the key is added after the section's last key",
         "[App]\r\nzoom=2\r\n\r\n[Tail]\r\nt=1\r\n",
         "[App]\r\nzoom=2\r\nLast Dir=/new/dir\r\n\r\n[Tail]\r\nt=1\r\n"},
        {"the section is added at the end",
         "[Window]\r\nLeft=10\r\n",
         "[Window]\r\nLeft=10\r\n[App]\r\nLast Dir=/new/dir\r\n"},
    };
    CFG_Init();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Rewritten after CFG_Init for each row, so the save and the read have to work from the
        // file as it is now.
        writeFile(ini, row.before);
        CFG_SaveLastDir(u"/new/dir"_s);
        EXPECT_EQ(readFile(ini), row.after);
        EXPECT_EQ(CFG_GetLastDir(), u"/new/dir"_s);
    }
}

TEST_F(SavedSettings, SectionAndKeyFoundInAnyLetterCase)
{
    CFG_Init();
    const QByteArray files[] = {"[app]\r\nlast dir=/x\r\n", "[APP]\nLAST DIR=/x\n", "[ App ]\r\n  Last Dir = /x  \r\n"};
    for (const QByteArray& content : files) {
        SCOPED_TRACE(content.toStdString());
        writeFile(ini, content);
        EXPECT_EQ(CFG_GetLastDir(), u"/x"_s);
    }
}

TEST_F(SavedSettings, ThePathStaysWhereCfgInitFoundIt)
{
    CFG_Init();
    writeFile(ini, "[App]\r\nLast Dir=/from/prog\r\n");
    // With a file in both places, a path taken again from the current directory would read
    // /from/other.
    writeFile(other + u"/zintar.ini"_s, "[App]\r\nLast Dir=/from/other\r\n");
    rt::ChDir(other);
    EXPECT_EQ(CFG_GetLastDir(), u"/from/prog"_s);
    CFG_SaveLastDir(u"/saved"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/saved\r\n");
    EXPECT_EQ(readFile(other + u"/zintar.ini"_s), "[App]\r\nLast Dir=/from/other\r\n");
}

TEST_F(SavedSettings, AnEmptyDirectoryIsSavedAsAnEmptyValue)
{
    CFG_Init();
    writeFile(ini, "[App]\r\nLast Dir=/old\r\n");
    // The old value must go, but the key stays with nothing after its equals sign.
    CFG_SaveLastDir(u""_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=\r\n");
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
}

TEST_F(SavedSettings, DirectoriesReadBackAsSaved)
{
    CFG_Init();
    QString deep = u"/"_s;
    while (deep.size() < 190)
        deep += u"level/"_s;
    // One name ends in a space, which has to survive although spaces around an unquoted value in
    // the file are dropped; deep is 193 characters long (1 + 32 × 6).
    const QString dirs[] = {u"/"_s, u"/home/ann/icons"_s, u"/media/USB STICK/Icons "_s, u"/tmp/\u00e4\u00f6\u00fc"_s, deep};
    for (const QString& dir : dirs) {
        SCOPED_TRACE(dir.toStdString());
        CFG_SaveLastDir(dir);
        EXPECT_EQ(CFG_GetLastDir(), dir);
    }
}

// Any path the system takes reads back whole; a longer value is cut, and a cut value is
// never handed out as a directory.
TEST_F(SavedSettings, ALongDirectoryReadsBackWhole)
{
    CFG_Init();
    QString dir;
    // Numbered pieces make a wrong cut visible. The loop ends after /1040 with exactly 4095
    // characters, so the longest length tried is the whole string.
    for (int i = 0; dir.size() < 4095; ++i)
        dir += u'/' + QString::number(i);
    for (const int length : {250, 1000, 4095}) {
        SCOPED_TRACE(length);
        CFG_SaveLastDir(dir.first(length));
        EXPECT_EQ(CFG_GetLastDir(), dir.first(length));
    }
    CFG_SaveLastDir(dir + u"/longer-than-any-path"_s);
    EXPECT_EQ(CFG_GetLastDir(), QString());
}

// A settings file that cannot be written keeps the value saved before, and nobody is told.
TEST_F(SavedSettings, AReadOnlyFileKeepsThePreviousValue)
{
    CFG_Init();
    const QByteArray before = "[App]\r\nLast Dir=/previous\r\n";
    writeFile(ini, before);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
    CFG_SaveLastDir(u"/new"_s);
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(CFG_GetLastDir(), u"/previous"_s);
}

// ---- where the file lives -------------------------------------------------------------

// A program in an installed layout (prefix/bin/zintara beside
// prefix/libexec/zintara/zintara-help), started as start-up does: its directory current.
class InstalledSettings : public SavedSettings {
protected:
    void SetUp() override
    {
        // The base goes first: it makes prog and other and resets the seams, which would undo the
        // program path set below. Its change to prog is then replaced by the change to bin.
        SavedSettings::SetUp();
        ASSERT_TRUE(QDir().mkpath(bin));
        ASSERT_TRUE(QDir().mkpath(prefix + u"/libexec/zintara"_s));
        const QString viewer = prefix + u"/libexec/zintara/zintara-help"_s;
        writeFile(viewer, "#!/bin/sh\n");
        ASSERT_EQ(::chmod(QFile::encodeName(viewer).constData(), 0755), 0);
        const QString b = bin;
        // b is captured by value, so the seam keeps its own copy of the path and does not refer to
        // the fixture.
        rt::seams().appPath = [b] { return b; };
        rt::ChDir(bin);
        // home and config are named but not made, so a case can tell from their absence that
        // nothing was written there.
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    }
    void TearDown() override
    {
        qunsetenv("XDG_CONFIG_HOME");
        SavedSettings::TearDown();
    }
    // Every file and directory under `dir`, relative to it, sorted.
    static QStringList tree(const QString& dir)
    {
        QStringList out;
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir).relativeFilePath(it.next());
        // QDirIterator promises no order, and the lists compared with are sorted.
        out.sort();
        return out;
    }

    const QString prefix = tmp.filePath(u"prefix"_s);
    const QString bin = prefix + u"/bin"_s;
    const QString home = tmp.filePath(u"home"_s);
    const QString config = tmp.filePath(u"config"_s);
};

TEST_F(InstalledSettings, AnInstalledProgramKeepsItInTheUsersSettingsDirectory)
{
    // Its directory is writable here, as /usr/bin is for root: it is still no place for it.
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
    EXPECT_FALSE(QFileInfo::exists(config)) << "nothing is made before the first save";
    CFG_SaveLastDir(u"/home/ann/icons"_s);
    // The save has to make both config and zintara in it before it can write the file.
    EXPECT_EQ(readFile(config + u"/zintara/zintar.ini"_s), "[App]\r\nLast Dir=/home/ann/icons\r\n");
    EXPECT_EQ(CFG_GetLastDir(), u"/home/ann/icons"_s);
    // The same four entries as SetUp made: no file has appeared beside the program.
    EXPECT_EQ(tree(prefix), (QStringList{u"bin"_s, u"libexec"_s, u"libexec/zintara"_s, u"libexec/zintara/zintara-help"_s}));
    // Read back by the next run, whatever directory is current by then.
    rt::ChDir(other);
    EXPECT_EQ(CFG_GetLastDir(), u"/home/ann/icons"_s);
}

TEST_F(InstalledSettings, WithoutXdgConfigHomeItIsUnderDotConfig)
{
    // Has to come before CFG_Init, as SetUp has set the variable.
    qunsetenv("XDG_CONFIG_HOME");
    CFG_Init();
    CFG_SaveLastDir(u"/x"_s);
    EXPECT_EQ(readFile(home + u"/.config/zintara/zintar.ini"_s), "[App]\r\nLast Dir=/x\r\n");
}

TEST_F(InstalledSettings, AFileBesideTheProgramStaysInUse)
{
    // Written before CFG_Init: an existing file beside the program decides against the user's
    // directory even in an installed layout.
    writeFile(bin + u"/zintar.ini"_s, "[App]\r\nLast Dir=/beside\r\n");
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u"/beside"_s);
    CFG_SaveLastDir(u"/saved"_s);
    EXPECT_EQ(readFile(bin + u"/zintar.ini"_s), "[App]\r\nLast Dir=/saved\r\n");
    EXPECT_FALSE(QFileInfo::exists(config));
}

TEST_F(InstalledSettings, TheUsersFileKeepsItsOtherSections)
{
    const QString userIni = config + u"/zintara/zintar.ini"_s;
    ASSERT_TRUE(QDir().mkpath(config + u"/zintara"_s));
    writeFile(userIni, "[Other]\r\nk=1\r\n[App]\r\nLast Dir=/old\r\n");
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u"/old"_s);
    CFG_SaveLastDir(u"/new"_s);
    EXPECT_EQ(readFile(userIni), "[Other]\r\nk=1\r\n[App]\r\nLast Dir=/new\r\n");
}

// Without HOME and XDG_CONFIG_HOME (a service's environment, a stripped-down session) there
// is no directory of the user's to name, and "/" is none: an installed program saves nothing.
TEST_F(InstalledSettings, WithNeitherHomeNorXdgConfigHomeNothingIsSaved)
{
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    // Stops the case if a directory is named after all, before the save below could write to it.
    ASSERT_EQ(rt::userSettingsDir(), QString()) << "would write under " << rt::userSettingsDir().toStdString();
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
    CFG_SaveLastDir(u"/x"_s);
    // The value is not held in memory either: the read after the save is still empty.
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
    EXPECT_EQ(tree(prefix), (QStringList{u"bin"_s, u"libexec"_s, u"libexec/zintara"_s, u"libexec/zintara/zintara-help"_s}));
    EXPECT_FALSE(QFileInfo::exists(home));
    EXPECT_FALSE(QFileInfo::exists(config));
}

// Each variable counts only when it names an absolute path, as the desktop's rules say.
TEST_F(InstalledSettings, ARelativeHomeOrXdgConfigHomeNamesNoDirectory)
{
    struct Row {
        const char* config;  // nullptr: unset
        const char* home;
        QString dir;
    };
    // A relative or empty XDG_CONFIG_HOME is passed over and HOME is tried next. When both are
    // absolute XDG_CONFIG_HOME wins, and then no .config is put in between: /etc/xdg-ann gives
    // /etc/xdg-ann/zintara.
    const Row rows[] = {
        {"relative/config", nullptr, QString()},
        {"", "relative/home", QString()},
        {"relative/config", "/home/ann", u"/home/ann/.config/zintara"_s},
        {"/etc/xdg-ann", "/home/ann", u"/etc/xdg-ann/zintara"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.config ? row.config : "(unset)") + " " + (row.home ? row.home : "(unset)"));
        if (row.config)
            qputenv("XDG_CONFIG_HOME", row.config);
        else
            qunsetenv("XDG_CONFIG_HOME");
        if (row.home)
            qputenv("HOME", row.home);
        else
            qunsetenv("HOME");
        // No CFG_Init is needed: the function answers from the environment as it is at each call.
        EXPECT_EQ(rt::userSettingsDir(), row.dir);
    }
}

// A program that is not installed keeps to its own directory's rule without them too.
TEST_F(SavedSettings, WithNeitherHomeNorXdgConfigHomeAProgramThatIsNotInstalledUsesItsDirectory)
{
    // Without a user's directory the program's own is still there, and it is writable, so the save
    // succeeds where the installed program's does not.
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("HOME");
    CFG_Init();
    CFG_SaveLastDir(u"/x"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/x\r\n");
}

// A program that is not installed uses its own directory when it may write there (the
// build directory, a portable copy) and the user's settings directory when not.
TEST_F(SavedSettings, AProgramThatIsNotInstalledUsesItsDirectoryWhenWritable)
{
    QTemporaryDir config;
    // The user's directory exists and is named, so its staying empty shows that the program's own
    // is preferred.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    CFG_Init();
    CFG_SaveLastDir(u"/x"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/x\r\n");
    EXPECT_EQ(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(SavedSettings, AProgramThatIsNotInstalledInAReadOnlyDirectoryUsesTheUsersDirectory)
{
    // Permission bits do not stop root, so prog would still count as writable and the case would
    // prove nothing.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write every directory";
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    // Must precede CFG_Init, which has to find the directory unwritable to choose the user's one.
    ASSERT_EQ(::chmod(QFile::encodeName(prog).constData(), 0555), 0);
    CFG_Init();
    CFG_SaveLastDir(u"/x"_s);
    ::chmod(QFile::encodeName(prog).constData(), 0755);
    EXPECT_FALSE(QFileInfo::exists(ini));
    EXPECT_EQ(readFile(config.path() + u"/zintara/zintar.ini"_s), "[App]\r\nLast Dir=/x\r\n");
    qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
