/*
 * Runs the INI_ functions on small files in a temporary directory and compares results, file bytes
 * and messages. The message box seam is replaced by one that records its calls, so a case can tell
 * a silent call from one that informs the user. Two pieces of state live in the module between
 * calls: whether INI_Init has run, and the status of the last write or delete, which reads leave
 * alone. The first case works before INI_Init on purpose; the others call it before they use the
 * module.
 */
#include "TestSupport.h"
#include "settings/ProfileAccess.h"

#include "platform/files/Directories.h"
#include "platform/services/MessageBox.h"
#include "platform/base/Seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace Qt::StringLiterals;
using testing_support::readFile;
using testing_support::writeFile;

struct MessageCall {
    QString text;
    int style;
    QString title;
};

// Every GoogleTest case runs in a process of its own, so the module starts uninitialised.
class ProfileAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedDir = QDir::currentPath();
        rt::resetSeams();
        // Records instead of failing, since the first case expects messages. The lambda holds
        // this, so TearDown has to reset the seams before the fixture goes away.
        rt::seams().msgBox = [this](const QString& text, int style, const QString& title) {
            messages.push_back({text, style, title});
            return rt::mb::IdOk;
        };
    }
    void TearDown() override
    {
        QDir::setCurrent(savedDir);
        rt::resetSeams();
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(u"test.ini"_s);
    QString savedDir;
    std::vector<MessageCall> messages;
};

TEST_F(ProfileAccess, BeforeInitTheCheckedOperationsTellTheUserOnceAndCarryOn)
{
    writeFile(file, "[App]\r\nk=stored\r\nj=2\r\n");
    rt::ChDir(dir.path());
    struct Step {
        const char* name;
        std::function<void()> call;
        bool tells;
    };
    // value and keys start out filled, so a call that leaves them alone shows up in the checks at
    // the end.
    QString path, value = u"unset"_s;
    QStringList keys{u"old"_s};
    // The steps share one file and run in this order: k becomes put, that write sets the status
    // INI_LastStatus then reports as true, j is deleted, and the delete of the absent section Gone
    // changes nothing. What is left is [App] with k=put.
    const Step steps[] = {
        {"INI_FilePath", [&] { path = INI_FilePath(u"zintar.ini"_s); }, true},
        {"INI_GetString", [&] { value = INI_GetString(file, u"App"_s, u"k"_s); }, true},
        {"INI_PutString", [&] { INI_PutString(file, u"App"_s, u"k"_s, u"put"_s); }, true},
        {"INI_LastStatus", [&] { EXPECT_TRUE(INI_LastStatus()); }, false},
        {"INI_DeleteKey", [&] { INI_DeleteKey(file, u"App"_s, u"j"_s); }, false},
        {"INI_DeleteSection", [&] { INI_DeleteSection(file, u"Gone"_s); }, false},
        {"INI_GetKeys", [&] { INI_GetKeys(file, u"App"_s, keys); }, false},
        {"INI_CheckInit", [&] { INI_CheckInit(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Cleared for each step, so the count is per call: a second checked call before INI_Init
        // tells the user again.
        messages.clear();
        step.call();
        ASSERT_EQ(messages.size(), step.tells ? 1u : 0u);
        if (step.tells) {
            EXPECT_EQ(messages[0].text, u"You forgot to call INI_Init!!"_s);
            EXPECT_EQ(messages[0].style, rt::mb::OkOnly) << "OK only, no icon";
            EXPECT_EQ(messages[0].title, u"Zintara"_s);
        }
    }
    // Each carried on: the path is made, the read ran with a buffer of size 0, the write
    // and the delete happened, the key list came back empty from its empty buffer.
    EXPECT_EQ(path, dir.path() + u"/zintar.ini"_s);
    EXPECT_EQ(value, u""_s);
    EXPECT_EQ(readFile(file), "[App]\r\nk=put\r\n");
    EXPECT_TRUE(keys.isEmpty());
}

TEST_F(ProfileAccess, InitTouchesNoFileAndSilencesTheCheck)
{
    rt::ChDir(dir.path());
    INI_Init();
    // No write or delete has run yet, and the status starts as false.
    EXPECT_FALSE(INI_LastStatus());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    INI_CheckInit();
    EXPECT_EQ(INI_GetString(file, u"App"_s, u"k"_s), u""_s);
    EXPECT_EQ(INI_FilePath(u"x.ini"_s), dir.path() + u"/x.ini"_s);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProfileAccess, FilePathAddsOneSeparator)
{
    INI_Init();
    rt::ChDir(dir.path());
    EXPECT_EQ(INI_FilePath(u"zintar.ini"_s), dir.path() + u"/zintar.ini"_s);
    // A root directory already ends in the separator.
    rt::ChDir(u"/"_s);
    EXPECT_EQ(INI_FilePath(u"zintar.ini"_s), u"/zintar.ini"_s);
    // An empty name gives the directory with its separator, here the bare root.
    EXPECT_EQ(INI_FilePath(u""_s), u"/"_s);
}

TEST_F(ProfileAccess, GetStringGivesTheValueOrEmpty)
{
    INI_Init();
    writeFile(file, "[App]\r\nLast Dir=/home/ann\r\nEmpty=\r\n");
    struct Row {
        QString file, section, key, expected;
    };
    // An empty value, a missing key, a missing section and a missing file give the same empty
    // string, so a caller cannot tell them apart by the result. Section and key match in any
    // letter case.
    const Row rows[] = {
        {file, u"App"_s, u"Last Dir"_s, u"/home/ann"_s},
        {file, u"app"_s, u"last dir"_s, u"/home/ann"_s},
        {file, u"App"_s, u"Empty"_s, u""_s},
        {file, u"App"_s, u"Missing"_s, u""_s},
        {file, u"Missing"_s, u"Last Dir"_s, u""_s},
        {dir.filePath(u"missing.ini"_s), u"App"_s, u"Last Dir"_s, u""_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.section + u'/' + row.key).toStdString());
        EXPECT_EQ(INI_GetString(row.file, row.section, row.key), row.expected);
    }
}

TEST_F(ProfileAccess, LongValuesComeBackCutTo199Characters)
{
    INI_Init();
    // Every character differs from its neighbours, so a wrong cut shows.
    QString all;
    for (int i = 0; i < 300; ++i)
        all += QChar(u'a' + i % 26);
    for (const int length : {198, 199, 200, 201, 250}) {
        SCOPED_TRACE(length);
        INI_PutString(file, u"App"_s, u"Long"_s, all.first(length));
        ASSERT_TRUE(INI_LastStatus());
        // 198 and 199 characters come back whole; 200, 201 and 250 come back as the first 199. The
        // write itself succeeds for these lengths, so the cut does not show in the status.
        EXPECT_EQ(INI_GetString(file, u"App"_s, u"Long"_s), all.first(std::min(length, 199)));
    }
}

// The count the service returns ends the value, not the first zero character in it.
TEST_F(ProfileAccess, TheCountEndsTheValue)
{
    INI_Init();
    // The size 14 is given (7 bytes for the section line, 7 for the key line) because without it
    // QByteArray would stop at the zero byte after a.
    writeFile(file, QByteArray("[App]\r\nk=a\0b\r\n", 14));
    EXPECT_EQ(INI_GetString(file, u"App"_s, u"k"_s), u"a"_s + QChar(0) + u"b"_s);
}

TEST_F(ProfileAccess, ValuesReadBackAsWritten)
{
    INI_Init();
    // Outer spaces, an empty value and quotes of both kinds must survive the round trip; a reader
    // that trims or unquotes too much would change them.
    const QString values[] = {u"/home/ann/icons"_s, u""_s, u" lead and trail "_s, u"\"quoted\""_s,
                              u"'single'"_s, u"C:\\ICONS\\"_s, u"\u00e4\u00f6\u00fc"_s};
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        INI_PutString(file, u"App"_s, u"Last Dir"_s, v);
        EXPECT_TRUE(INI_LastStatus());
        EXPECT_EQ(INI_GetString(file, u"App"_s, u"Last Dir"_s), v);
    }
}

TEST_F(ProfileAccess, StatusFollowsEveryWriteAndDelete)
{
    INI_Init();
    const QString directory = dir.path(); // a directory cannot be written as a file
    struct Step {
        const char* what;
        std::function<void()> call;
        bool status;
    };
    // Order matters: the first put makes the file and its section, and deleting the key a second
    // time still counts as success. True and false alternate so that a status left over from the
    // step before shows. The last step must leave the true set by the section's delete.
    const Step steps[] = {
        {"put", [&] { INI_PutString(file, u"A"_s, u"k"_s, u"1"_s); }, true},
        {"put into a directory", [&] { INI_PutString(directory, u"A"_s, u"k"_s, u"1"_s); }, false},
        {"delete a key", [&] { INI_DeleteKey(file, u"A"_s, u"k"_s); }, true},
        {"delete a key of a directory", [&] { INI_DeleteKey(directory, u"A"_s, u"k"_s); }, false},
        {"delete a missing key", [&] { INI_DeleteKey(file, u"A"_s, u"k"_s); }, true},
        {"delete a section of a directory", [&] { INI_DeleteSection(directory, u"A"_s); }, false},
        {"delete a section", [&] { INI_DeleteSection(file, u"A"_s); }, true},
        {"reads leave the flag", [&] { INI_GetString(directory, u"A"_s, u"k"_s); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.call();
        EXPECT_EQ(INI_LastStatus(), step.status);
    }
}

TEST_F(ProfileAccess, DeleteKeyAndDeleteSectionChangeOnlyTheirLines)
{
    INI_Init();
    writeFile(file, "[A]\r\na=1\r\nk=2\r\n[B]\r\nb=3\r\n[C]\r\nc=4\r\n");
    // Section and key are given in the other letter case; the lower-case a names section [A] here,
    // and the key a=1 in it stays.
    INI_DeleteKey(file, u"a"_s, u"K"_s);
    EXPECT_TRUE(INI_LastStatus());
    EXPECT_EQ(readFile(file), "[A]\r\na=1\r\n[B]\r\nb=3\r\n[C]\r\nc=4\r\n");
    INI_DeleteSection(file, u"b"_s);
    EXPECT_TRUE(INI_LastStatus());
    EXPECT_EQ(readFile(file), "[A]\r\na=1\r\n[C]\r\nc=4\r\n");
    EXPECT_EQ(INI_GetString(file, u"B"_s, u"b"_s), u""_s);
}

TEST_F(ProfileAccess, DeleteOnAReadOnlyFileFailsAndKeepsIt)
{
    INI_Init();
    const QByteArray before = "[A]\r\na=1\r\n";
    writeFile(file, before);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    INI_DeleteKey(file, u"A"_s, u"a"_s);
    EXPECT_FALSE(INI_LastStatus());
    INI_DeleteSection(file, u"A"_s);
    EXPECT_FALSE(INI_LastStatus());
    EXPECT_EQ(readFile(file), before);
    EXPECT_TRUE(messages.empty()) << "a failed write shows nothing";
}

// keys[0] holds the first name: the list is 0-based.
TEST_F(ProfileAccess, GetKeysListsTheNamesInFileOrder)
{
    INI_Init();
    writeFile(file, "[Other]\r\nx=0\r\n[App]\r\nLast Dir=/a\r\n; note\r\nZoom = 2\r\n\r\nalpha=\r\n[Empty]\r\n");
    struct Row {
        QString section;
        QStringList expected;
    };
    // Comment and blank lines give no name, the space before the equals sign in Zoom = 2 is
    // dropped, and alpha counts though its value is empty.
    const Row rows[] = {
        {u"App"_s, {u"Last Dir"_s, u"Zoom"_s, u"alpha"_s}},
        {u"app"_s, {u"Last Dir"_s, u"Zoom"_s, u"alpha"_s}},
        {u"Other"_s, {u"x"_s}},
        {u"Empty"_s, {}},
        {u"Missing"_s, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.section.toStdString());
        // Filled beforehand: the call replaces the list's contents and does not append to them,
        // also when the section is empty or missing.
        QStringList keys{u"left"_s, u"over"_s};
        INI_GetKeys(file, row.section, keys);
        EXPECT_EQ(keys, row.expected);
    }
    QStringList keys{u"left"_s};
    INI_GetKeys(dir.filePath(u"missing.ini"_s), u"App"_s, keys);
    EXPECT_TRUE(keys.isEmpty());
}

// Names that do not fit the buffer of 200 are left off; the last one listed may be cut.
TEST_F(ProfileAccess, GetKeysOfAnOverfullSectionGivesTheNamesThatFit)
{
    INI_Init();
    struct Row {
        int nameLength;
        int names; // in the file
        QStringList expected;
    };
    // Two digits and padding keep the names distinct and equal in length: name(12, 7) is key07 and
    // seven x. The length must be at least 5, the size of key and the digits.
    auto name = [](int length, int i) { return u"key"_s + QString::number(i).rightJustified(2, u'0') + QString(length - 5, u'x'); };
    auto firstNames = [&](int length, int count) {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << name(length, i);
        return out;
    };
    // A cut name is not marked in the list: key in the first row looks like a real one to the
    // caller.
    const Row rows[] = {
        // 15 names of 12 characters and their zeros fill 195 of 198 places; "key" of the 16th fits.
        {12, 20, firstNames(12, 15) << u"key"_s},
        // 18 names of 10 characters and their zeros fill the 198 places exactly.
        {10, 20, firstNames(10, 18)},
        // 18 such names fit with their closing zero.
        {10, 18, firstNames(10, 18)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nameLength);
        QByteArray content = "[App]\r\n";
        for (int i = 0; i < row.names; ++i)
            content += name(row.nameLength, i).toUtf8() + "=1\r\n";
        writeFile(file, content);
        QStringList keys;
        INI_GetKeys(file, u"App"_s, keys);
        EXPECT_EQ(keys, row.expected);
    }
}

} // namespace
