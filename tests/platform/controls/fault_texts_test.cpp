// One fault, one text: whichever list control or directory change meets a directory that
// is missing (or not a directory) or that cannot be listed, the user reads the same words.
#include "TestSupport.h"
#include "platform/forms/Control.h"
#include "platform/controls/DirList.h"
#include "platform/files/Directories.h"
#include "platform/base/Error.h"
#include "platform/controls/FileList.h"
#include "platform/forms/Form.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// Each bad path goes through four entries, the two controls' setPath, requireListableDir and
// ChDir, and reasonOf turns what each throws into a string to compare with one expected text. A
// last test checks that a readable directory raises nothing. The controls need an owner form, so
// this one holds both.
class ListHost : public rt::Form {
public:
    ListHost() : Dirs(this, "DirList"), Files(this, "FileList") {}
    rt::DirList Dirs;
    rt::FileList Files;
};

// Catches rt::Error alone; any other exception leaves here and fails the test. A call that returns
// normally yields "<no fault>", which equals no expected text, so a missing fault shows up as a
// mismatch.
QString reasonOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const rt::Error& e) {
        return e.reason();
    }
    return "<no fault>";
}

} // namespace

TEST(FaultTexts, EveryWayIntoABadDirectorySaysTheSame)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    ASSERT_TRUE(QDir::setCurrent(base.path()));
    writeFile(base.path() + "/plain-file", "not a directory");
    ASSERT_TRUE(QDir().mkpath(base.path() + "/locked"));
    ASSERT_TRUE(QFile::setPermissions(base.path() + "/locked", QFileDevice::Permissions{}));
    struct Row {
        QString path;
        QString expected;
        bool needsPermissions;
    };
    // plain-file exists, yet shares the wording of a missing path; only locked, a real directory
    // without rights, gets the other text.
    const std::vector<Row> rows = {
        {base.path() + "/missing", "Directory not found: " + base.path() + "/missing", false},
        {base.path() + "/plain-file", "Directory not found: " + base.path() + "/plain-file", false},
        {base.path() + "/locked", "Directory cannot be opened: " + base.path() + "/locked", true},
    };
    // One host serves all rows, so a control that has just refused one path must still report the
    // next correctly.
    ListHost host;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path.toStdString());
        if (r.needsPermissions && ::geteuid() == 0)
            continue;  // permissions do not stop root
        EXPECT_EQ(reasonOf([&] { host.Files.setPath(r.path); }), r.expected);
        EXPECT_EQ(reasonOf([&] { host.Dirs.setPath(r.path); }), r.expected);
        EXPECT_EQ(reasonOf([&] { rt::requireListableDir(r.path); }), r.expected);
        EXPECT_EQ(reasonOf([&] { rt::ChDir(r.path); }), r.expected);
    }
    // Rights return before base is destroyed, as its destructor deletes the tree, locked included.
    QFile::setPermissions(base.path() + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FaultTexts, ADirectoryTheFileListCanReadRaisesNothing)
{
    QTemporaryDir base;
    ListHost host;
    EXPECT_EQ(reasonOf([&] { host.Files.setPath(base.path()); }), "<no fault>");
    EXPECT_EQ(host.Files.path(), base.path());
}
