// The command line: each form it takes, read into what start-up does with it.
#include "TestSupport.h"

#include "app/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using Action = CommandLine::Action;
using testing_support::writeFile;

class CommandLineArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Zintara"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("icons/sub dir")));
        writeFile(root + "/icons/a.ico", "x");
        writeFile(root + "/icons/B.ICO", "x");
        writeFile(root + "/icons/notes.txt", "x");
    }
    CommandLine parse(const QStringList& arguments) const
    {
        return APP_ParseCommandLine(QStringList{QStringLiteral("/usr/bin/zintara")} + arguments, root);
    }

    QTemporaryDir tmp;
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
        EXPECT_EQ(cl.action, Action::Run) << cl.text.toStdString();
        EXPECT_EQ(cl.start.dir, row.dir);
        EXPECT_EQ(cl.start.icon, row.icon);
    }
    // "--" ends the options: a directory named like one still opens.
    ASSERT_TRUE(QDir(root).mkdir("-v"));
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
    if (::geteuid() == 0)
        GTEST_SKIP() << "root enters every directory";
    const QString locked = root + "/locked";
    ASSERT_TRUE(QDir(root).mkdir("locked"));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
    const CommandLine cl = parse({locked});
    ::chmod(QFile::encodeName(locked).constData(), 0755);
    EXPECT_EQ(cl.action, Action::Fail);
    EXPECT_TRUE(cl.text.contains(locked + ": the directory cannot be opened")) << cl.text.toStdString();
}

} // namespace
