// The command line: each form it takes, read into what start-up does with it.
#include "TestSupport.h"
#include "ScratchDir.h"

#include "app/CommandLine.h"
#include "platform/files/FileNames.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Action = CommandLine::Action;
using testing_support::writeFile;

// Feeds argument lists to APP_ParseCommandLine and checks the CommandLine that comes back: the
// action, the start directory and icon, the text, or the files and JSON flag of an info request.
// Before a test runs, the fixture fills a scratch directory with a small icons tree, and parse()
// passes that directory as the base for relative arguments, so results don't depend on where the
// test program was started. Most tests walk a table of rows, while those about permissions and
// undecodable names build their own entries on disk first.
class CommandLineArguments : public ::testing::Test {
protected:
    // The --version test expects exactly the application name and version set here. A failed
    // ASSERT in SetUp keeps the test body from running on a half-built tree.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Zintara"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("icons/sub dir")));
        // One letter is no icon, yet a.ico and B.ICO are expected to open with Run: a start path
        // is judged by its name and presence, not by its contents.
        writeFile(root + "/icons/a.ico", "x");
        writeFile(root + "/icons/B.ICO", "x");
        writeFile(root + "/icons/notes.txt", "x");
    }
    CommandLine parse(const QStringList& arguments) const
    {
        // The program's own path takes index 0, as in argv, so a test's arguments begin at index
        // 1.
        return APP_ParseCommandLine(QStringList{QStringLiteral("/usr/bin/zintara")} + arguments, root);
    }

    // Must stay declared before root: members are initialised in declaration order, and root reads
    // tmp.path().
    ScratchDir tmp;
    const QString root = tmp.path();
};

TEST_F(CommandLineArguments, WithoutArgumentsTheProgramRunsAsEver)
{
    const CommandLine cl = parse({});
    EXPECT_EQ(cl.action, Action::Run);
    EXPECT_EQ(cl.start.dir, QString());
    EXPECT_EQ(cl.start.icon, QString());
    EXPECT_EQ(cl.text, QString());
}

TEST_F(CommandLineArguments, ADirectoryOrAnIconFileIsWhereTheWindowOpens)
{
    struct Row {
        QString argument, dir, icon;
    };
    const QString icons = root + "/icons";
    // Expected paths are absolute and tidied: "./icons/sub dir/" loses its "./" and last slash,
    // and "icons/sub dir/../a.ico" becomes <root>/icons/a.ico. An icon file fills both fields,
    // with dir as the directory that holds it.
    const Row rows[] = {
        {icons, icons, {}},
        {"icons", icons, {}},                      // relative to where the program started
        {"./icons/sub dir/", icons + "/sub dir", {}},
        {"icons/sub dir/..", icons, {}},
        {root + "/icons/a.ico", icons, icons + "/a.ico"},
        {"icons/a.ico", icons, icons + "/a.ico"},
        {"icons/B.ICO", icons, icons + "/B.ICO"},  // the file list matches without regard to case
        {"icons/sub dir/../a.ico", icons, icons + "/a.ico"},
        {"/", "/", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.argument.toStdString());
        const CommandLine cl = parse({row.argument});
        // The text is added to the failure output because a parse that fails puts its reason
        // there.
        EXPECT_EQ(cl.action, Action::Run) << cl.text.toStdString();
        EXPECT_EQ(cl.start.dir, row.dir);
        EXPECT_EQ(cl.start.icon, row.icon);
    }
    // "--" ends the options: a directory named like one still opens.
    ASSERT_TRUE(QDir(root).mkdir("-v"));
    // Without the "--" this would be the version option and give Print.
    const CommandLine dashed = parse({"--", "-v"});
    EXPECT_EQ(dashed.action, Action::Run) << dashed.text.toStdString();
    EXPECT_EQ(dashed.start.dir, root + "/-v");
}

TEST_F(CommandLineArguments, HelpAndVersionArePrinted)
{
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const CommandLine cl = parse({option});
        EXPECT_EQ(cl.action, Action::Print);
        EXPECT_TRUE(cl.text.startsWith("Usage: zintara [options] [DIR | FILE.ico]\n")) << cl.text.toStdString();
        EXPECT_TRUE(cl.text.contains("--version")) << cl.text.toStdString();
        // The help must carry the program's real name, not a placeholder for it.
        EXPECT_FALSE(cl.text.contains("<executable_name>"));
        EXPECT_TRUE(cl.text.endsWith("\nReport bugs at https://github.com/zintara/zintara/issues\n"))
            << cl.text.toStdString();
    }
    for (const char* option : {"--version", "-v"}) {
        SCOPED_TRACE(option);
        const CommandLine cl = parse({option});
        EXPECT_EQ(cl.action, Action::Print);
        EXPECT_EQ(cl.text, "Zintara 1.1\n");
    }
    // Help wins over a path that would be wrong.
    EXPECT_EQ(parse({"--help", root + "/missing"}).action, Action::Print);
}

TEST_F(CommandLineArguments, AWrongCommandLineFailsWithAMessageNamingTheProblem)
{
    struct Row {
        QStringList arguments;
        QString inMessage;
    };
    // Relative paths are reported in full, so "missing/a.ico" is named as <root>/missing/a.ico.
    // The --json and --info rows fail on the combination alone: icons/a.ico exists, but --json
    // without --info is still refused.
    const Row rows[] = {
        {{root + "/missing"}, root + "/missing: no such directory or file"},
        {{"missing/a.ico"}, root + "/missing/a.ico: no such directory or file"},
        {{"icons/notes.txt"}, root + "/icons/notes.txt: not an icon file (.ico)"},
        {{""}, "an empty argument"},
        {{"icons", "icons/a.ico"}, "one directory or icon file at most"},
        {{"--no-such-option"}, "no-such-option"},
        {{"-x", "icons"}, "'x'"},
        {{"--json", "icons/a.ico"}, "--json goes with --info"},
        {{"--info", "--json"}, "--info needs at least one icon file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const CommandLine cl = parse(row.arguments);
        EXPECT_EQ(cl.action, Action::Fail);
        EXPECT_TRUE(cl.text.startsWith("zintara: ")) << cl.text.toStdString();
        EXPECT_TRUE(cl.text.contains(row.inMessage)) << cl.text.toStdString();
        EXPECT_TRUE(cl.text.endsWith("\n"));
        // A failed parse leaves no start directory behind, even in the row whose first argument,
        // "icons", would have been good alone.
        EXPECT_EQ(cl.start.dir, QString());
    }
}

TEST_F(CommandLineArguments, InfoTakesFilesAsGivenAndJsonAsksForOneDocument)
{
    struct Row {
        QStringList arguments;
        QStringList files;
        bool json;
    };
    // Unlike a start path, these names are neither resolved against the base directory nor
    // checked: gone.ico doesn't exist and notes.txt is no .ico file, yet both are passed on. The
    // options may come in either order, and after the files.
    const Row rows[] = {
        {{"--info", "icons/a.ico"}, {"icons/a.ico"}, false},
        {{"--info", "--json", "icons/a.ico", "gone.ico"}, {"icons/a.ico", "gone.ico"}, true},
        {{"--json", "--info", "icons/notes.txt"}, {"icons/notes.txt"}, true},
        {{"icons/a.ico", "--info", "--json"}, {"icons/a.ico"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        const CommandLine cl = parse(row.arguments);
        EXPECT_EQ(cl.action, Action::Info);
        EXPECT_EQ(cl.files, row.files);
        EXPECT_EQ(cl.json, row.json);
    }
}

TEST_F(CommandLineArguments, HelpNamesJson)
{
    const CommandLine cl = parse({"--help"});
    EXPECT_TRUE(cl.text.contains("--json")) << cl.text.toStdString();
    EXPECT_TRUE(cl.text.contains("--info")) << cl.text.toStdString();
    EXPECT_TRUE(cl.text.contains("Usage: zintara --info [--json] FILE...\n")) << cl.text.toStdString();
}

TEST_F(CommandLineArguments, ADirectoryThatCannotBeEnteredFails)
{
    // Permission bits don't stop root, so mode 0 would lock nothing and the expected failure would
    // not come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root enters every directory";
    const QString locked = root + "/locked";
    ASSERT_TRUE(QDir(root).mkdir("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    // Parsed while the mode is still 0. The mode is put back before the checks, so clean-up meets
    // an ordinary directory whatever they find.
    const CommandLine cl = parse({locked});
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(cl.action, Action::Fail);
    EXPECT_TRUE(cl.text.contains(locked + ": the directory cannot be opened")) << cl.text.toStdString();
}

TEST_F(CommandLineArguments, NamesThatAreNotUtf8AreTakenByTheirBytes)
{
    // argv as the system hands it over, bytes and all.
    const QByteArray dirBytes = QFile::encodeName(root) + "/d\xff";
    // Neither name can be decoded: 0xff never occurs in UTF-8, and 0xe9 opens a three-byte
    // sequence that the "." after it breaks off.
    const QByteArray iconBytes = dirBytes + "/i\xe9.ico";
    // The system calls take the bytes as they stand, so the names on disk don't depend on any
    // conversion from QString.
    ASSERT_EQ(::mkdir(dirBytes.constData(), 0755), 0);
    const int fd = ::open(iconBytes.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // argv holds pointers to writable characters, so each argument gets a buffer of its own that
    // outlives the call. The closing nullptr isn't part of the count of 4.
    QByteArray argv0("zintara"), argv1(dirBytes), argv2("-"), argv3(iconBytes);
    char* argv[] = {argv0.data(), argv1.data(), argv2.data(), argv3.data(), nullptr};
    const QStringList arguments = APP_ArgumentsOf(4, argv);
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(rt::nameToBytes(arguments[1]), dirBytes);
    EXPECT_EQ(rt::nameToBytes(arguments[3]), iconBytes);

    // The directory and the icon are parsed separately, since two paths on one command line are
    // refused.
    const CommandLine dir = APP_ParseCommandLine({arguments[0], arguments[1]}, root);
    EXPECT_EQ(dir.action, Action::Run) << dir.text.toStdString();
    EXPECT_EQ(rt::nameToBytes(dir.start.dir), dirBytes);
    const CommandLine icon = APP_ParseCommandLine({arguments[0], arguments[3]}, root);
    EXPECT_EQ(icon.action, Action::Run) << icon.text.toStdString();
    EXPECT_EQ(rt::nameToBytes(icon.start.dir), dirBytes);
    EXPECT_EQ(rt::nameToBytes(icon.start.icon), iconBytes);
    // Relative, from a directory whose own name is not UTF-8 either.
    const CommandLine relative = APP_ParseCommandLine({arguments[0], rt::nameFromBytes(QByteArray("i\xe9.ico"))},
                                                      rt::nameFromBytes(dirBytes));
    EXPECT_EQ(relative.action, Action::Run) << relative.text.toStdString();
    EXPECT_EQ(rt::nameToBytes(relative.start.icon), iconBytes);
}

TEST_F(CommandLineArguments, AMessageWritesTheNameAsTheWindowsShowIt)
{
    struct Row {
        QString argument, inMessage;
    };
    // 300 characters exceed the usual 255-byte limit for one name, and the 5000 after them take
    // the whole path past the usual 4096. The message is still expected to give the name uncut.
    const QString tooLong = root + "/" + QString(300, u'x') + "/" + QString(5000, u'y');
    const Row rows[] = {
        {"gone\necho PWNED\n", root + "/gone\\u000Aecho PWNED\\u000A: no such directory or file"},
        {"e\x1b]0;X\x07.ico", root + "/e\\u001B]0;X\\u0007.ico: no such directory or file"},
        {rt::nameFromBytes(QByteArray("m\xff")), root + "/m" + QChar(0xFFFD) + ": no such directory or file"},
        {tooLong, tooLong + ": file name too long"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.inMessage.left(80).toStdString());
        const CommandLine cl = parse({row.argument});
        EXPECT_EQ(cl.action, Action::Fail);
        EXPECT_TRUE(cl.text.contains(row.inMessage)) << cl.text.left(200).toStdString();
        // Only the part before the first newline is tested, because the newline that ends a
        // message is a control character itself.
        EXPECT_FALSE(rt::hasControlCharacters(cl.text.section(u'\n', 0, 0))) << "the message stays on its line";
        EXPECT_TRUE(rt::isPlainText(cl.text));
    }
}

} // namespace
