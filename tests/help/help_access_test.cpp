/*
 * Checks the help requests at two levels. In the HelpAccess tests, functions placed in rt::seams()
 * record the engine calls and message boxes instead of carrying them out, so each request can be
 * compared with what was sent on and what the user was told. HLP_Init with a form has to come
 * before a request there; without it the request ends in a message and no engine call. The
 * WinHelpEngine tests call rt::WinHelp directly, once with a seam in place and then with the real
 * start of a viewer process. The seams outlive a single test, so they are reset before and after.
 */
#include "help/HelpAccess.h"
#include "platform/forms/Form.h"
#include "platform/services/MessageBox.h"
#include "platform/base/Seams.h"
#include "platform/services/WinHelp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

// A main window for the module. While rt::Form is an abstract interface the test supplies
// the handle; once it is a real window, the window supplies its own.
template <class Base, bool Abstract = std::is_abstract_v<Base>>
struct TestFormOf : Base {};
// Picked at compile time while Base still has pure virtual functions. Only hWnd is supplied, so a
// further pure virtual in rt::Form would keep TestForm abstract and stop the tests from compiling.
template <class Base>
struct TestFormOf<Base, true> : Base {
    std::intptr_t hWnd() const override { return 0x5A17; }
};
using TestForm = TestFormOf<rt::Form>;

// The fields stand in the order of the seam's parameters, because the recorders fill them by
// position.
struct EngineCall {
    std::intptr_t window;
    QString file;
    int command;
    std::int32_t data;
};

struct MessageCall {
    QString text;
    int style;
    QString title;
};

class HelpAccess : public ::testing::Test {
protected:
    void SetUp() override
    {
        rt::resetSeams();
        // The recorders hold a pointer to this fixture, so they must not stay installed after it
        // is gone; TearDown takes them out.
        rt::seams().winHelp = [this](std::intptr_t window, const QString& file, int command, std::int32_t data) {
            engine.push_back({window, file, command, data});
            return true;
        };
        // Answers at once as if OK had been pressed, so no box waits for a user.
        rt::seams().msgBox = [this](const QString& text, int style, const QString& title) {
            messages.push_back({text, style, title});
            return rt::mb::IdOk;
        };
    }
    void TearDown() override
    {
        // Covers the calls still recorded at the end; a test that clears engine takes the earlier
        // ones out of this check.
        for (const EngineCall& call : engine)
            EXPECT_NE(call.command, HELP_QUIT) << "the module never sends the quit request";
        rt::resetSeams();
    }

    std::vector<EngineCall> engine;
    std::vector<MessageCall> messages;
};

TEST(HlpConstants, CommandNumbersAreThePublishedOnes)
{
    struct Row {
        int value, expected;
        const char* name;
    };
    // Two pairs share a number, 3 for HELP_INDEX and HELP_CONTENTS and 5 for HELP_SETINDEX and
    // HELP_SETCONTENTS, so a recorded call cannot tell which name was used.
    const Row rows[] = {
        {HELP_CONTEXT, 1, "HELP_CONTEXT"},         {HELP_QUIT, 2, "HELP_QUIT"},
        {HELP_INDEX, 3, "HELP_INDEX"},             {HELP_CONTENTS, 3, "HELP_CONTENTS"},
        {HELP_HELPONHELP, 4, "HELP_HELPONHELP"},   {HELP_SETINDEX, 5, "HELP_SETINDEX"},
        {HELP_SETCONTENTS, 5, "HELP_SETCONTENTS"}, {HELP_CONTEXTPOPUP, 8, "HELP_CONTEXTPOPUP"},
        {HELP_FORCEFILE, 9, "HELP_FORCEFILE"},     {HELP_KEY, 0x101, "HELP_KEY"},
        {HELP_COMMAND, 0x102, "HELP_COMMAND"},     {HELP_PARTIALKEY, 0x105, "HELP_PARTIALKEY"},
        {HELP_MULTIKEY, 0x201, "HELP_MULTIKEY"},   {HELP_SETWINPOS, 0x203, "HELP_SETWINPOS"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
    EXPECT_STREQ(HLP_FILE_NAME, "zintar.hlp");
    EXPECT_EQ(HLP_CONTEXT_BAD_FILES, 200);
}

// The two requests the program makes, each after HLP_Init with the main window.
TEST_F(HelpAccess, RequestsReachTheEngineWithFileCommandAndData)
{
    struct Row {
        const char* what;
        void (*request)();
        int command;
        std::int32_t data;
    };
    // The expected numbers are written out and not taken from the constants, so a changed constant
    // shows up here as well.
    const Row rows[] = {
        {"main window's Help button", [] { HLP_Contents(); }, 3, 0},
        {"bad-file window's Help button", [] { HLP_Context(HLP_CONTEXT_BAD_FILES); }, 1, 200},
    };
    TestForm form;
    const std::intptr_t handle = static_cast<const rt::Form&>(form).hWnd();
    HLP_Init(form);
    for (const Row& row : rows) {
        // Cleared for each row so that the count of one belongs to this request alone.
        engine.clear();
        row.request();
        ASSERT_EQ(engine.size(), 1u) << row.what;
        EXPECT_EQ(engine[0].window, handle) << row.what;
        EXPECT_EQ(engine[0].file, "zintar.hlp") << row.what;
        EXPECT_EQ(engine[0].command, row.command) << row.what;
        EXPECT_EQ(engine[0].data, row.data) << row.what;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(HelpAccess, ContextNumberIsPassedThroughUnchanged)
{
    TestForm form;
    HLP_Init(form);
    // Zero, a negative number and both ends of the 32-bit range. The lowest is written as a
    // subtraction because 2147483648 does not fit a 32-bit int.
    const std::int32_t numbers[] = {0, 1, 200, -1, 2147483647, -2147483647 - 1};
    for (std::int32_t n : numbers)
        HLP_Context(n);
    ASSERT_EQ(engine.size(), std::size(numbers));
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        EXPECT_EQ(engine[i].command, HELP_CONTEXT);
        EXPECT_EQ(engine[i].data, numbers[i]);
    }
}

TEST_F(HelpAccess, RepeatedRequestsEachReachTheEngine)
{
    TestForm form;
    HLP_Init(form);
    // The same request twice in a row must not be merged into one or dropped.
    HLP_Context(200);
    HLP_Context(200);
    HLP_Contents();
    ASSERT_EQ(engine.size(), 3u);
    EXPECT_EQ(engine[1].command, HELP_CONTEXT);
    EXPECT_EQ(engine[2].command, HELP_CONTENTS);
}

TEST_F(HelpAccess, EngineResultIsNotLookedAt)
{
    // Replaces the recorder from SetUp with one that still records but reports failure.
    rt::seams().winHelp = [this](std::intptr_t window, const QString& file, int command, std::int32_t data) {
        engine.push_back({window, file, command, data});
        return false;
    };
    TestForm form;
    HLP_Init(form);
    HLP_Contents();
    HLP_Context(200);
    EXPECT_EQ(engine.size(), 2u);
    EXPECT_TRUE(messages.empty()) << "a failed start is the engine's to report";
}

// Without HLP_Init: one message per request, exactly this one, and no engine call.
TEST_F(HelpAccess, NotInitialisedTellsOnceAndOpensNoHelp)
{
    struct Row {
        const char* what;
        void (*request)();
    };
    // Needs the module not yet initialised when the test begins. Only messages is cleared between
    // rows; engine has to stay empty through both.
    const Row rows[] = {
        {"contents", [] { HLP_Contents(); }},
        {"context 200", [] { HLP_Context(200); }},
    };
    for (const Row& row : rows) {
        messages.clear();
        row.request();
        ASSERT_EQ(messages.size(), 1u) << row.what;
        EXPECT_EQ(messages[0].text, "WinHelp module not intitialized!") << row.what;
        EXPECT_EQ(messages[0].title, "Error") << row.what;
        EXPECT_EQ(messages[0].style, 16) << row.what;
        EXPECT_TRUE(engine.empty()) << row.what;
    }
}

TEST_F(HelpAccess, ReadyReportsTheFlag)
{
    // Asking is not silent: while the module is not initialised, the question itself brings up the
    // message.
    EXPECT_FALSE(HLP_Ready());
    EXPECT_EQ(messages.size(), 1u);
    TestForm form;
    HLP_Init(form);
    messages.clear();
    EXPECT_TRUE(HLP_Ready());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(engine.empty()) << "asking whether help is ready opens none";
}

} // namespace

namespace {

TEST(WinHelpEngine, SeamReceivesTheRequestAndGivesTheResult)
{
    rt::resetSeams();
    int calls = 0;
    rt::seams().winHelp = [&](std::intptr_t window, const QString& file, int command, std::int32_t data) {
        ++calls;
        // True only for one exact set of values, so the calls with 42 and 43 show both results
        // coming back unchanged.
        return window == 7 && file == "x.hlp" && command == HELP_CONTEXT && data == 42;
    };
    EXPECT_TRUE(rt::WinHelp(7, "x.hlp", HELP_CONTEXT, 42));
    EXPECT_FALSE(rt::WinHelp(7, "x.hlp", HELP_CONTEXT, 43));
    EXPECT_EQ(calls, 2);
    rt::resetSeams();
}

// A program directory without the viewer: the request cannot start.
TEST(WinHelpEngine, MissingViewerIsReportedAsNotStarted)
{
    rt::resetSeams();
    QTemporaryDir dir;
    // The directory is empty, so no viewer can be found beside the program.
    rt::seams().appPath = [&] { return dir.path(); };
    EXPECT_FALSE(rt::WinHelp(0, "zintar.hlp", HELP_CONTENTS, 0));
    rt::resetSeams();
}

// A stand-in viewer in the program's directory writes down how it was started.
TEST(WinHelpEngine, StartsTheViewerBesideTheProgramWithFileCommandAndData)
{
    rt::resetSeams();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString viewer = dir.filePath("zintara-help");
    {
        // The block closes the file before it is run: that flushes the script, and Linux refuses
        // to execute a file still open for writing.
        QFile f(viewer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes its working directory and then one argument a line. It writes under a
        // .tmp name and renames at the end, so the wait below never finds a half-written file; the
        // process number $$ gives each start its own name.
        f.write("#!/bin/sh\n"
                "out=\"$(dirname \"$0\")/started.$$\"\n"
                "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.tmp\" && mv \"$out.tmp\" \"$out.txt\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    rt::seams().appPath = [&] { return dir.path(); };

    struct Row {
        QString file;
        int command;
        std::int32_t data;
    };
    // The second name would run a command if it went through a shell.
    const Row rows[] = {
        {"zintar.hlp", HELP_CONTEXT, 200},
        {"a b; touch pwned $(touch pwned2) `touch pwned3`.hlp", HELP_CONTENTS, 0},
        {"zintar.hlp", HELP_CONTEXT, -2147483647 - 1},
    };
    for (const Row& row : rows) {
        const QString before = QDir::currentPath();
        ASSERT_TRUE(rt::WinHelp(1, row.file, row.command, row.data));
        QStringList written;
        // The viewer runs as a process of its own, so its file appears some time after the call
        // returns; the wait allows 10 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QStringList found = QDir(dir.path()).entryList({"started.*.txt"});
            return !found.isEmpty();
        }, 10000)) << "the viewer was not started";
        const QString found = QDir(dir.path()).entryList({"started.*.txt"}).first();
        QFile out(dir.filePath(found));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        written = QString::fromUtf8(out.readAll()).split(u'\n', Qt::SkipEmptyParts);
        out.close();
        // Removed so that the next row's wait cannot be satisfied by this row's file.
        out.remove();
        // The viewer must start in the program's directory, given with symbolic links resolved.
        // The window handle is not among the arguments, and the data is decimal: the lowest value
        // arrives as -2147483648.
        const QStringList expected{QFileInfo(dir.path()).canonicalFilePath(), row.file, QString::number(row.command),
                                   QString::number(row.data)};
        EXPECT_EQ(written, expected) << row.file.toStdString();
        EXPECT_EQ(QDir::currentPath(), before) << "the program's current directory is left alone";
    }
    // Looks both where the viewer ran and where the test runs, since a command could have left its
    // file in either.
    for (const char* name : {"pwned", "pwned2", "pwned3"})
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(name)) || QFileInfo::exists(name)) << name;
    rt::resetSeams();
}

} // namespace
