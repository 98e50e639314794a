// How a settings write reaches the disk: the directory is synced after the rename, a file
// written by another user (root) keeps its owner, group and mode, and a run leaves no
// temporary file behind.
#include "TestSupport.h"
#include "platform/files/ProfileFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using testing_support::readFile;
using testing_support::writeFile;

namespace {

// Every fsync of this process: which inode, whether a directory, and what the settings file
// held at that moment.
struct SyncCall {
    ino_t inode = 0;
    bool directory = false;
    QByteArray fileThen;
};
std::vector<SyncCall> syncCalls;
QString watchedFile;

} // namespace

// Stands beside the C library's fsync for this test program only, recording each call.
extern "C" int fsync(int fd)
{
    using Fn = int (*)(int);
    static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        syncCalls.push_back({st.st_ino, S_ISDIR(st.st_mode), watchedFile.isEmpty() ? QByteArray() : readFile(watchedFile)});
    return real(fd);
}

namespace {

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(SettingsWrite, SyncsTheDirectoryAfterTheRename)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/zintar.ini";
    writeFile(file, "[App]\r\nLast Dir=/old\r\n");
    watchedFile = file;
    syncCalls.clear();
    ASSERT_NE(rt::WritePrivateProfileString(QString("App"), QString("Last Dir"), QString("/new"), file), 0);
    watchedFile.clear();
    const ino_t dirInode = inodeOf(dir.path());
    // The file's own data first, then its directory, which by then holds the new file.
    ASSERT_GE(syncCalls.size(), 2u);
    const SyncCall& last = syncCalls.back();
    EXPECT_TRUE(last.directory);
    EXPECT_EQ(last.inode, dirInode);
    EXPECT_EQ(last.fileThen, "[App]\r\nLast Dir=/new\r\n");
    EXPECT_FALSE(syncCalls.front().directory);

    // A new file is synced the same way.
    syncCalls.clear();
    ASSERT_NE(rt::WritePrivateProfileString(QString("App"), QString("k"), QString("v"), dir.path() + "/new.ini"), 0);
    ASSERT_FALSE(syncCalls.empty());
    EXPECT_TRUE(syncCalls.back().directory);
    EXPECT_EQ(syncCalls.back().inode, dirInode);
}

TEST(SettingsWrite, AFileOfAnotherUserKeepsItsOwnerGroupAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root writes a file that belongs to another user";
    QTemporaryDir dir;
    const QString file = dir.path() + "/zintar.ini";
    writeFile(file, "[App]\r\nLast Dir=/old\r\n");
    const QByteArray native = QFile::encodeName(file);
    const uid_t user = 65534;   // nobody
    const gid_t group = 65534;  // nogroup
    ASSERT_EQ(::chown(native.constData(), user, group), 0);
    ASSERT_EQ(::chmod(native.constData(), 0640), 0);
    ASSERT_NE(rt::WritePrivateProfileString(QString("App"), QString("Last Dir"), QString("/new"), file), 0);
    struct stat st {};
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(readFile(file), "[App]\r\nLast Dir=/new\r\n");
}

TEST(SettingsWrite, ARunOfWritesLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/zintar.ini";
    const std::optional<QString> app = QString("App");
    ASSERT_NE(rt::WritePrivateProfileString(app, QString("Last Dir"), QString("/a"), file), 0);  // creates
    ASSERT_NE(rt::WritePrivateProfileString(app, QString("Last Dir"), QString("/b"), file), 0);  // changes
    ASSERT_NE(rt::WritePrivateProfileString(app, QString("Last Dir"), QString("/b"), file), 0);  // same value
    ASSERT_NE(rt::WritePrivateProfileString(app, QString("Other"), QString("x"), file), 0);      // adds
    ASSERT_NE(rt::WritePrivateProfileString(app, QString("Other"), std::nullopt, file), 0);      // removes
    EXPECT_EQ(rt::WritePrivateProfileString(app, QString("Bad"), QString("two\nlines"), file), 0);  // refused
    EXPECT_EQ(entries(dir.path()), QStringList{"zintar.ini"});
    EXPECT_EQ(readFile(file), "[App]\r\nLast Dir=/b\r\n");
}

} // namespace
