/*
 * Checks how the last directory is kept in zintar.ini, by comparing the file's raw bytes with what
 * CFG_GetLastDir and CFG_SaveLastDir give and take. The fixture makes two directories in a
 * temporary one, makes prog current and turns a message box into a test failure. CFG_Init takes
 * the file's path from the directory current at that moment, so the cases that read or save call
 * it first. Later reads go back to the file, which is why a case can rewrite it and read again.
 */
#include "TestSupport.h"
#include "settings/SavedSettings.h"

#include "platform/Directories.h"
#include "platform/MessageBox.h"
#include "platform/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::readFile;
using testing_support::writeFile;

// The program's directory and another one, the program's current at the start. Every
// GoogleTest case runs in a process of its own, so CFG_Init runs once per case.
class CfgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(QDir(tmp.path()).mkdir(u"prog"_s));
        ASSERT_TRUE(QDir(tmp.path()).mkdir(u"other"_s));
        savedDir = QDir::currentPath();
        rt::ResetSeams();
        // A message box in these cases is a failure; IdOk lets the code that asked carry on, so
        // the rest of the case still runs.
        rt::seams().msgBox = [](const QString& text, int, const QString&) {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
            return rt::mb::IdOk;
        };
        rt::ChDir(prog);
    }
    void TearDown() override
    {
        QDir::setCurrent(savedDir);
        rt::ResetSeams();
    }

    // tmp stands first because prog, other and ini are built from it, and members are initialised
    // in the order of declaration.
    QTemporaryDir tmp;
    const QString prog = tmp.filePath(u"prog"_s);
    const QString other = tmp.filePath(u"other"_s);
    const QString ini = prog + u"/zintar.ini"_s;
    QString savedDir;
};

TEST_F(CfgTest, NamesOfTheFileSectionAndKey)
{
    EXPECT_STREQ(CFG_FILE_NAME, "zintar.ini");
    EXPECT_STREQ(CFG_SECTION, "App");
    EXPECT_STREQ(CFG_KEY_LAST_DIR, "Last Dir");
}

TEST_F(CfgTest, FirstRunWithoutFile)
{
    CFG_Init();
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
    EXPECT_FALSE(QFileInfo::exists(ini)) << "neither CFG_Init nor the read creates the file";
    CFG_SaveLastDir(u"/home/ann/My Icons"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/home/ann/My Icons\r\n");
    EXPECT_EQ(QDir(prog).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"zintar.ini"_s});
    EXPECT_EQ(CFG_GetLastDir(), u"/home/ann/My Icons"_s);
}

TEST_F(CfgTest, SavingChangesOnlyTheLastDirLine)
{
    struct Row {
        const char* what;
        QByteArray before, after;
    };
    // First row: the key under [Window] is not touched, the one under [app] keeps its spelling
    // LAST DIR but loses the spaces around the equals sign and ends in CRLF, while the other lines
    // keep their bare LF. Second row: the new line goes before the blank line, not after it.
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
        writeFile(ini, row.before);
        CFG_SaveLastDir(u"/new/dir"_s);
        EXPECT_EQ(readFile(ini), row.after);
        EXPECT_EQ(CFG_GetLastDir(), u"/new/dir"_s);
    }
}

TEST_F(CfgTest, SectionAndKeyFoundInAnyLetterCase)
{
    CFG_Init();
    const QByteArray files[] = {"[app]\r\nlast dir=/x\r\n", "[APP]\nLAST DIR=/x\n", "[ App ]\r\n  Last Dir = /x  \r\n"};
    for (const QByteArray& content : files) {
        SCOPED_TRACE(content.toStdString());
        writeFile(ini, content);
        EXPECT_EQ(CFG_GetLastDir(), u"/x"_s);
    }
}

TEST_F(CfgTest, ThePathStaysWhereCfgInitFoundIt)
{
    CFG_Init();
    writeFile(ini, "[App]\r\nLast Dir=/from/prog\r\n");
    // Both directories hold a file, so a path worked out anew from the current directory would
    // show as /from/other.
    writeFile(other + u"/zintar.ini"_s, "[App]\r\nLast Dir=/from/other\r\n");
    rt::ChDir(other);
    EXPECT_EQ(CFG_GetLastDir(), u"/from/prog"_s);
    CFG_SaveLastDir(u"/saved"_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=/saved\r\n");
    EXPECT_EQ(readFile(other + u"/zintar.ini"_s), "[App]\r\nLast Dir=/from/other\r\n");
}

TEST_F(CfgTest, AnEmptyDirectoryIsSavedAsAnEmptyValue)
{
    CFG_Init();
    writeFile(ini, "[App]\r\nLast Dir=/old\r\n");
    CFG_SaveLastDir(u""_s);
    EXPECT_EQ(readFile(ini), "[App]\r\nLast Dir=\r\n");
    EXPECT_EQ(CFG_GetLastDir(), u""_s);
}

TEST_F(CfgTest, DirectoriesReadBackAsSaved)
{
    CFG_Init();
    // Grows by 6 from 1 and stops at 193 characters, ending in a slash that must come back too.
    QString deep = u"/"_s;
    while (deep.size() < 190)
        deep += u"level/"_s;
    const QString dirs[] = {u"/"_s, u"/home/ann/icons"_s, u"/media/USB STICK/Icons "_s, u"/tmp/\u00e4\u00f6\u00fc"_s, deep};
    for (const QString& dir : dirs) {
        SCOPED_TRACE(dir.toStdString());
        CFG_SaveLastDir(dir);
        EXPECT_EQ(CFG_GetLastDir(), dir);
    }
}

// Any path the system takes reads back whole; a longer value is cut, and a cut value is
// never handed out as a directory.
TEST_F(CfgTest, ALongDirectoryReadsBackWhole)
{
    CFG_Init();
    QString dir;
    // The pieces /0, /1 up to /1040 add up to exactly 4095 characters (20 + 270 + 3600 + 205), so
    // first(4095) is the whole string.
    for (int i = 0; dir.size() < 4095; ++i)
        dir += u'/' + QString::number(i);
    for (const int length : {250, 1000, 4095}) {
        SCOPED_TRACE(length);
        CFG_SaveLastDir(dir.first(length));
        EXPECT_EQ(CFG_GetLastDir(), dir.first(length));
    }
    // 21 characters more make 4116; the read gives an empty string, not the first 4095.
    CFG_SaveLastDir(dir + u"/longer-than-any-path"_s);
    EXPECT_EQ(CFG_GetLastDir(), QString());
}

// A settings file that cannot be written keeps the value saved before, and nobody is told.
TEST_F(CfgTest, AReadOnlyFileKeepsThePreviousValue)
{
    CFG_Init();
    const QByteArray before = "[App]\r\nLast Dir=/previous\r\n";
    writeFile(ini, before);
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0444), 0);
    CFG_SaveLastDir(u"/new"_s);
    EXPECT_EQ(readFile(ini), before);
    EXPECT_EQ(CFG_GetLastDir(), u"/previous"_s);
}

} // namespace
