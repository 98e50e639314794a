/*
 * Tests the help viewer from the parser up to the running program. Help text is parsed into
 * topics, topics are rendered to HTML, command line arguments become a request, and a window shows
 * the page the request asks for or a message page on failure. Many tests are tables of rows run
 * through one loop, with the row's label streamed into the checks so that a failing row can be
 * told. The window tests share a fixture that writes a small help file and drives the window by
 * requests, clicks and keys. The last tests hand requests over local sockets, first within this
 * process and then from the real viewer binary, so they need a running Qt event loop and a
 * finished build.
 */
#include "help/HelpAccess.h"
#include "helpviewer/HelpFile.h"
#include "helpviewer/HelpInstance.h"
#include "helpviewer/HelpRender.h"
#include "helpviewer/HelpRequest.h"
#include "helpviewer/HelpWindow.h"
#include "ScratchDir.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The engine's numbers as the viewer reads them are the ones the program sends.
static_assert(hv::cmd::Context == HELP_CONTEXT && hv::cmd::Quit == HELP_QUIT && hv::cmd::Contents == HELP_CONTENTS &&
              hv::cmd::HelpOnHelp == HELP_HELPONHELP && hv::cmd::SetContents == HELP_SETCONTENTS &&
              hv::cmd::ContextPopup == HELP_CONTEXTPOPUP && hv::cmd::ForceFile == HELP_FORCEFILE &&
              hv::cmd::Key == HELP_KEY && hv::cmd::Command == HELP_COMMAND && hv::cmd::PartialKey == HELP_PARTIALKEY &&
              hv::cmd::MultiKey == HELP_MULTIKEY && hv::cmd::SetWinPos == HELP_SETWINPOS);

// A parsed file in one line: each topic as "id@context:title{blocks}", blocks as P(..),
// H(..), L(..;..), V(..|..); runs as text, *bold*, [target>text].
QString describeInline(const hv::Inline& runs)
{
    QString out;
    for (const hv::Run& r : runs) {
        // The target is set inside the bold marks, so a bold link reads *[a>A]*. Neighbouring bold
        // runs are not merged: "**x [[a]] y**" gives three runs and prints as *x **[a>A]** y*,
        // where the double stars are one run's end beside the next one's start.
        QString piece = r.target.isEmpty() ? r.text : QStringLiteral("[%1>%2]").arg(r.target, r.text);
        out += r.bold ? QStringLiteral("*%1*").arg(piece) : piece;
    }
    return out;
}

QString describe(const hv::HelpFile& file)
{
    QStringList topics;
    for (qsizetype i = 0; i < file.topics.size(); ++i) {
        const hv::Topic& t = file.topics[i];
        // "!" marks the topic that contentsIndex points at, and "-" stands for a topic without a
        // context number. The optional is tested rather than its value, so context 0 prints as
        // "@0" and stays distinct from none.
        QString s = (i == file.contentsIndex ? QStringLiteral("!") : QString()) + t.id + u'@' +
                    (t.context ? QString::number(*t.context) : QStringLiteral("-")) + u':' + t.title + u'{';
        QStringList blocks;
        for (const hv::Block& b : t.blocks) {
            QStringList items;
            for (const hv::Inline& item : b.items)
                items.append(describeInline(item));
            // The items of a verbatim block are its lines and are joined by "|", so an empty line
            // shows up as two bars in a row: the lines "[App]", "" and "  x" print as V([App]||
            // x). The other kinds use ";" between items.
            switch (b.kind) {
            case hv::Block::Paragraph: blocks.append(QStringLiteral("P(%1)").arg(items.join(u';'))); break;
            case hv::Block::Heading: blocks.append(QStringLiteral("H(%1)").arg(items.join(u';'))); break;
            case hv::Block::List: blocks.append(QStringLiteral("L(%1)").arg(items.join(u';'))); break;
            case hv::Block::Verbatim: blocks.append(QStringLiteral("V(%1)").arg(items.join(u'|'))); break;
            }
        }
        topics.append(s + blocks.join(u' ') + u'}');
    }
    return topics.join(u' ');
}

TEST(HelpParser, WellFormedFiles)
{
    struct Row {
        const char* what;
        QByteArray text;
        const char* expected;
    };
    const Row rows[] = {
        {"one topic, lines join into a paragraph", "#topic 1 a Title A\nfirst\nsecond\n", "!a@1:Title A{P(first second)}"},
        {"blank lines separate paragraphs", "#topic 1 a A\none\n\n\ntwo\n", "!a@1:A{P(one) P(two)}"},
        {"without a mark the first topic is the contents", "#topic 1 a A\n#topic 2 b B\n", "!a@1:A{} b@2:B{}"},
        {"#contents marks a later topic", "#topic 1 a A\n#contents - c C\n", "a@1:A{} !c@-:C{}"},
        {"context numbers at both ends", "#topic 0 a A\n#topic 2147483647 b B\n", "!a@0:A{} b@2147483647:B{}"},
        {"title keeps inner spaces", "#topic 5   a    Two  words \n", "!a@5:Two  words{}"},
        {"tabs separate the fields", "#topic\t7\ta\tTabbed\n", "!a@7:Tabbed{}"},
        {"heading", "#topic 1 a A\n= Sub **head**\ntext\n", "!a@1:A{H(Sub *head*) P(text)}"},
        {"list with a continuation line", "#topic 1 a A\n- one\n  more\n- two\n", "!a@1:A{L(one more;two)}"},
        {"list ended by a paragraph line", "#topic 1 a A\n- one\nafter\n", "!a@1:A{L(one) P(after)}"},
        {"paragraph then list", "#topic 1 a A\nbefore\n- one\n", "!a@1:A{P(before) L(one)}"},
        {"blank line ends a list", "#topic 1 a A\n- one\n\n- two\n", "!a@1:A{L(one) L(two)}"},
        {"comment inside a paragraph does not end it", "#topic 1 a A\none\n# note\ntwo\n", "!a@1:A{P(one two)}"},
        {"comments before and between topics", "# head\n#\n\n#topic 1 a A\n# x\n#topic 2 b B\n", "!a@1:A{} b@2:B{}"},
        {"backslash escapes line starts", "#topic 1 a A\n\\- not a list\n\\# not a comment\n", "!a@1:A{P(- not a list # not a comment)}"},
        {"dash without a space is text", "#topic 1 a A\n-x\n", "!a@1:A{P(-x)}"},
        {"verbatim keeps spaces, | alone is an empty line", "#topic 1 a A\n| [App]\n|\n|   x = **y**\n",
         "!a@1:A{V([App]||  x = **y**)}"},
        {"verbatim ends at other text", "#topic 1 a A\n| v\nplain\n", "!a@1:A{V(v) P(plain)}"},
        {"link without text shows the title", "#topic 1 a A\nsee [[b]].\n#topic 2 b Bee\n", "!a@1:A{P(see [b>Bee].)} b@2:Bee{}"},
        {"link with text", "#topic 1 a A\n[[b|go there]]\n#topic 2 b B\n", "!a@1:A{P([b>go there])} b@2:B{}"},
        {"link spread over two lines", "#topic 1 a A\n[[b|two\nlines]]\n#topic 2 b B\n", "!a@1:A{P([b>two lines])} b@2:B{}"},
        {"link inside bold", "#topic 1 a A\n**x [[a]] y**\n", "!a@1:A{P(*x **[a>A]** y*)}"},
        {"link in a list item", "#topic 1 a A\n- [[a|self]]\n", "!a@1:A{L([a>self])}"},
        {"CR LF line ends and a byte order mark", "\xEF\xBB\xBF#topic 1 a A\r\none\r\ntwo\r\n", "!a@1:A{P(one two)}"},
        {"no newline at the end", "#topic 1 a A\nlast", "!a@1:A{P(last)}"},
        {"UTF-8 text", "#topic 1 a Gr\xC3\xBC\xC3\x9F" "e\n\xE2\x86\x92 ok\n", "!a@1:Gr\u00FC\u00DFe{P(\u2192 ok)}"},
        {"ids with _ - . and case counting", "#topic 1 A.b-c_D x\n#topic 2 a.b-c_d y\n", "!A.b-c_D@1:x{} a.b-c_d@2:y{}"},
    };
    for (const Row& row : rows) {
        const hv::ParseResult r = hv::parseHelpText(row.text);
        // This has to be a fatal check: the next line dereferences r.file, which holds nothing
        // when the text was refused.
        ASSERT_TRUE(r.ok()) << row.what << ": line " << r.errorLine << ": " << r.error.toStdString();
        EXPECT_EQ(describe(*r.file), QString::fromUtf8(row.expected)) << row.what;
    }
}

TEST(HelpParser, MalformedFilesAreRefusedWithLineAndReason)
{
    // The line counts from 1. A 0 means the complaint is about the file as a whole, such as its
    // size, its encoding or the lack of topics.
    struct Row {
        const char* what;
        QByteArray text;
        int line;
        const char* reason; // a part of the message
    };
    const Row rows[] = {
        {"empty file", "", 0, "no topic"},
        {"only comments", "# a\n#\n", 0, "no topic"},
        {"text before the first topic", "\nhello\n#topic 1 a A\n", 2, "before the first"},
        {"unknown directive", "#topic 1 a A\n#topc 2 b B\n", 2, "unknown directive"},
        {"directive glued to a word", "#topicx 1 a A\n", 1, "unknown directive"},
        {"context not a number", "#topic abc a A\n", 1, "context number"},
        {"negative context", "#topic -5 a A\n", 1, "context number"},
        {"context with a plus sign", "#topic +5 a A\n", 1, "context number"},
        {"context too large", "#topic 2147483648 a A\n", 1, "context number"},
        {"context far too large", "#topic 99999999999999999999 a A\n", 1, "context number"},
        {"topic line with nothing", "#topic\n", 1, "context number"},
        {"no id", "#topic 1\n", 1, "topic id"},
        {"id with a slash", "#topic 1 a/b A\n", 1, "topic id"},
        {"id not ASCII", "#topic 1 \xC3\xA4 A\n", 1, "topic id"},
        {"id too long", "#topic 1 " + QByteArray(65, 'x') + " A\n", 1, "topic id"},
        {"no title", "#topic 1 a\n", 1, "no title"},
        {"title of blanks", "#topic 1 a   \t \n", 1, "no title"},
        {"id twice", "#topic 1 a A\n#topic 2 a B\n", 2, "used twice"},
        {"context number twice", "#topic 7 a A\n#topic 7 b B\n", 2, "used twice"},
        {"two contents topics", "#contents 1 a A\n#contents 2 b B\n", 2, "second #contents"},
        {"unclosed link", "#topic 1 a A\nok\nsee [[a\nmore\n", 2, "not closed"},
        {"link to an unknown topic", "# c\n#topic 1 a A\nx\n#topic 2 b B\n[[nowhere]]\n", 4, "does not exist"},
        {"link with an empty id", "#topic 1 a A\n[[]]\n", 2, "no valid topic id"},
        {"link with a bad id", "#topic 1 a A\n[[a b|x]]\n", 2, "no valid topic id"},
        {"link with an empty text", "#topic 1 a A\n[[a| ]]\n", 2, "empty text"},
        {"unclosed bold in a paragraph", "#topic 1 a A\n**bold\n", 2, "not closed"},
        {"unclosed bold in a list item", "#topic 1 a A\n- fine\n- **bad\n", 3, "not closed"},
        {"unclosed bold in a heading", "#topic 1 a A\n= **h\n", 2, "not closed"},
        {"control character", "#topic 1 a A\nbell\x07\n", 2, "control character"},
        {"NUL byte", QByteArray("#topic 1 a A\nx\0y\n", 17), 2, "control character"},
        {"stray carriage return", "#topic 1 a A\nx\ry\n", 2, "control character"},
        {"not UTF-8", "#topic 1 a A\n\xFF\xFE\n", 0, "not UTF-8"},
        {"cut in the middle of a character", "#topic 1 a A\n\xE2\x86", 0, "not UTF-8"},
        {"too large", "#topic 1 a A\n" + QByteArray(hv::MaxFileSize, 'x'), 0, "larger than"},
    };
    for (const Row& row : rows) {
        const hv::ParseResult r = hv::parseHelpText(row.text);
        EXPECT_FALSE(r.ok()) << row.what;
        // Nothing here touches r.file, so the checks need not be fatal and one run shows the
        // faults of the whole table.
        EXPECT_EQ(r.errorLine, row.line) << row.what << ": " << r.error.toStdString();
        EXPECT_TRUE(r.error.contains(QLatin1String(row.reason))) << row.what << ": " << r.error.toStdString();
    }
}

// Cut and damaged copies of the shipped file: refused or read, never a crash.
TEST(HelpParser, TruncationsAndFlippedBytesOfTheShippedFileDoNotCrash)
{
    QFile f(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    int refused = 0;
    // Every cut is parsed from the start, so trying each length would cost time with the square of
    // the file size. Steps of 7 still end the text at many different places within lines, links
    // and bold marks.
    for (qsizetype cut = 0; cut < good.size(); cut += 7)
        if (!hv::parseHelpText(good.left(cut)).ok())
            ++refused;
    for (qsizetype at = 0; at < good.size(); at += 13) {
        QByteArray bad = good;
        // XOR with a value other than zero is sure to change the byte. 0xA5 also flips the top
        // bit, so an ASCII letter leaves the ASCII range: "a", 0x61, becomes 0xC4, a lead byte
        // that the ASCII byte after it does not complete. The cast is there because ^ works on
        // int.
        bad[at] = static_cast<char>(bad[at] ^ 0xA5);
        const hv::ParseResult r = hv::parseHelpText(bad);
        // A damaged copy that still parses goes through the renderer too, so odd but accepted text
        // is tried there as well. Without ok() there would be no file to walk.
        if (r.ok())
            for (const hv::Topic& t : r.file->topics)
                (void)hv::topicHtml(t);
    }
    EXPECT_GT(refused, 0) << "cutting a link in half must be refused";
}

// The largest file allowed, made of tiny topics that all link to the last one.
TEST(HelpParser, ManySmallTopicsAreCheckedInOnePass)
{
    QByteArray text;
    int n = 0;
    // The 100 bytes kept free cover the last round's overshoot and the closing topic. One round
    // adds 21 bytes plus the number twice, at most 41 bytes for a ten-digit number, and the
    // closing topic adds 19, so the text stays below MaxFileSize.
    for (; text.size() < hv::MaxFileSize - 100; ++n)
        text += "#topic " + QByteArray::number(n) + " t" + QByteArray::number(n) + " T\n[[last]]\n";
    // The topic the links name comes last, so they all point forward and can be checked only once
    // the whole text has been read. Searching the topic list anew for each link would take time
    // that grows with the square of the number of topics.
    text += "#topic - last Last\n";
    const hv::ParseResult r = hv::parseHelpText(text);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // After the loop n is the count of numbered topics, which carry the numbers 0 to n - 1. The
    // one extra is "last".
    EXPECT_EQ(r.file->topics.size(), n + 1);
    // The link has no text of its own, so the run must have been filled with the title of a topic
    // that was read after it.
    EXPECT_EQ(r.file->byContext(n - 1)->blocks[0].items[0][0].text, "Last");
}

// Loads the help file from the source tree for the tests below. The check inside is not fatal
// because a fatal gtest check returns without a value and cannot stand in a function that returns
// one. When loading fails the caller gets a file with one blank topic as its contents, so
// contents() still has a topic to give and the test fails on its checks instead of on a missing
// file.
hv::HelpFile shippedFile()
{
    const hv::LoadResult r = hv::loadHelpFile(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"));
    EXPECT_EQ(r.status, hv::LoadResult::Loaded) << r.reason.toStdString();
    return r.file.value_or(hv::HelpFile{{hv::Topic{}}, 0});
}

QString plainText(const hv::Topic& t)
{
    // Sending the HTML through Qt's own reader drops the tags and resolves the entities, so
    // phrases are matched as the user reads them. A phrase that is partly bold is found too, which
    // a search in the HTML would miss.
    QTextDocument doc;
    doc.setHtml(hv::topicHtml(t));
    return doc.toPlainText();
}

TEST(ShippedHelpFile, HasContentsAndTheTopicsTheProgramOpens)
{
    const hv::HelpFile file = shippedFile();
    EXPECT_EQ(file.contents().id, "contents");
    const hv::Topic* badFiles = file.byContext(HLP_CONTEXT_BAD_FILES);
    ASSERT_NE(badFiles, nullptr);
    EXPECT_TRUE(badFiles->title.contains("Bad File List"));
}

TEST(ShippedHelpFile, EveryTopicCanBeReachedFromTheContents)
{
    const hv::HelpFile file = shippedFile();
    // A walk along the links from the contents page. An id enters "seen" when it is queued, not
    // when it is visited, so no id is queued twice and the loop ends even though topics link back
    // to each other.
    QSet<QString> seen{file.contents().id};
    std::vector<QString> todo{file.contents().id};
    while (!todo.empty()) {
        const hv::Topic* t = file.byId(todo.back());
        todo.pop_back();
        // The parser refuses links to unknown topics, so the queued ids should all be found. The
        // check is fatal because t is dereferenced next.
        ASSERT_NE(t, nullptr);
        for (const hv::Block& b : t->blocks)
            for (const hv::Inline& item : b.items)
                for (const hv::Run& run : item)
                    if (!run.target.isEmpty() && !seen.contains(run.target)) {
                        seen.insert(run.target);
                        todo.push_back(run.target);
                    }
    }
    // Being linked is not enough to pass: two topics that link to each other but cannot be reached
    // from the contents are reported as well.
    for (const hv::Topic& t : file.topics)
        EXPECT_TRUE(seen.contains(t.id)) << t.id.toStdString() << " is not linked from anywhere";
}

// What each topic must tell the user, by the facts of the program.
TEST(ShippedHelpFile, TopicsTellTheFacts)
{
    // The phrases are matched with their case, against the plain text of the topic with that id.
    // Changing the wording of the help file, or renaming a topic, means changing the row here.
    struct Row {
        const char* id;
        QStringList phrases;
    };
    const Row rows[] = {
        {"directories", {"Drives", "mounted", "Directories", "Double-click", "Enter", "Error on drive", "Alt+D", "Alt+R"}},
        {"grid", {".ico", "No .ICO files", "Load Error", "black", "light grey", "File:"}},
        {"keys", {"Left", "Right", "Up", "Down", "Page Down", "Page Up", "Alt+D", "Alt+R", "Alt+I", "Alt+C", "Alt+A",
                  "Alt+Q", "Alt+H"}},
        {"scrolling", {"scroll bar", "column", "focus"}},
        {"copy", {"Copy", "to clipboard?", "Yes", "No", "paste", "full file name"}},
        {"badfiles", {"Bad File List", "Load Error", "Ok", "Help", "What to do"}},
        {"settings", {"zintar.ini", "[App]", "Last Dir", "program"}},
        {"helpwindow", {"Back", "Alt+Left", "Contents", "Esc"}},
    };
    const hv::HelpFile file = shippedFile();
    for (const Row& row : rows) {
        const hv::Topic* t = file.byId(QString::fromLatin1(row.id));
        // Fatal, unlike the phrase checks below it, which go on and list the missing phrases of a
        // topic in one run.
        ASSERT_NE(t, nullptr) << row.id;
        const QString text = plainText(*t);
        for (const QString& phrase : row.phrases)
            EXPECT_TRUE(text.contains(phrase)) << row.id << " lacks \"" << phrase.toStdString() << '"';
    }
}

TEST(ShippedHelpFile, BuildCopiesItBesideTheProgram)
{
    QFile source(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"));
    QFile copy(QStringLiteral(ZINTARA_BIN_DIR "/zintar.hlp"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "zintar.hlp is missing beside the program";
    // Whole contents are compared rather than dates, so a copy that is newer but different is
    // caught too.
    EXPECT_EQ(copy.readAll(), source.readAll()) << "the copy beside the program is stale";
}

TEST(HelpRender, EscapesTextAndMakesLinksAndBold)
{
    // The link text is written to look like a tag. It has to reach the page as text, or the
    // browser would take "<go>" for markup and the user would see an empty link.
    const hv::ParseResult r = hv::parseHelpText("#topic 1 a A <&> \"q\"\nx < y & **b** [[b|<go>]]\n#topic 2 b B\n");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QString html = hv::topicHtml(r.file->topics[0]);
    EXPECT_TRUE(html.contains("<title>A &lt;&amp;&gt; &quot;q&quot;</title>")) << html.toStdString();
    EXPECT_TRUE(html.contains("x &lt; y &amp; <b>b</b> <a href=\"topic:b\">&lt;go&gt;</a>")) << html.toStdString();
    EXPECT_FALSE(html.contains("<go>"));
}

TEST(HelpRender, TopicUrlsRoundTrip)
{
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("A.b-c_1"), QStringLiteral("contents")}) {
        EXPECT_EQ(hv::topicIdOf(hv::topicUrl(id)), id);
        // The trip through a string is the one an href makes: the renderer writes the URL into the
        // page as text and the browser turns it back into a QUrl on a click.
        EXPECT_EQ(hv::topicIdOf(QUrl(hv::topicUrl(id).toString())), id);
    }
    // A URL that names no topic gives an empty id. The window tests rely on this, as their
    // pageId() is then empty on the viewer's message pages.
    EXPECT_EQ(hv::topicIdOf(QUrl("message:no-file")), QString());
    EXPECT_EQ(hv::topicIdOf(QUrl("http://example.invalid/a")), QString());
}

TEST(HelpRequest, ArgumentsAreReadOrFallBackToTheContents)
{
    struct Row {
        QStringList args;
        const char* file;
        int command;
        std::int32_t data;
    };
    // The arguments fall back one by one: "one" and "200" give command 3, the contents, and still
    // keep the data 200. Numbers may be decimal or 0x hex, and must be well formed to the end, so
    // "20x", " 5" and "0x-5" count as unreadable. Data beyond 32 bits becomes 0 instead of
    // wrapping. The lowest value is written -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus is applied.
    const Row rows[] = {
        {{"zintar.hlp", "3", "0"}, "zintar.hlp", 3, 0},
        {{"zintar.hlp", "1", "200"}, "zintar.hlp", 1, 200},
        {{"zintar.hlp", "0x101", "0x10"}, "zintar.hlp", 0x101, 16},
        {{"zintar.hlp", "1", "-7"}, "zintar.hlp", 1, -7},
        {{"zintar.hlp", "1", "2147483647"}, "zintar.hlp", 1, 2147483647},
        {{"zintar.hlp", "1", "-2147483648"}, "zintar.hlp", 1, -2147483647 - 1},
        {{"zintar.hlp", "1", "2147483648"}, "zintar.hlp", 1, 0},
        {{"zintar.hlp", "1", "20x"}, "zintar.hlp", 1, 0},
        {{"zintar.hlp", "1", " 5"}, "zintar.hlp", 1, 0},
        {{"zintar.hlp", "1", "0x"}, "zintar.hlp", 1, 0},
        {{"zintar.hlp", "1", "0x-5"}, "zintar.hlp", 1, 0},
        {{"zintar.hlp", "one", "200"}, "zintar.hlp", 3, 200},
        {{"zintar.hlp", "-1", "200"}, "zintar.hlp", 3, 200},
        {{"zintar.hlp", "99999999999", "1"}, "zintar.hlp", 3, 1},
        {{"zintar.hlp", ""}, "zintar.hlp", 3, 0},
        {{"zintar.hlp"}, "zintar.hlp", 3, 0},
        {{}, "", 3, 0},
        {{"a b.hlp", "1", "2", "extra"}, "a b.hlp", 1, 2},
    };
    for (const Row& row : rows) {
        const hv::Request r = hv::parseArguments(row.args);
        const std::string what = row.args.join(' ').toStdString();
        EXPECT_EQ(r.file, QString::fromUtf8(row.file)) << what;
        EXPECT_EQ(r.command, row.command) << what;
        EXPECT_EQ(r.data, row.data) << what;
    }
}

TEST(HelpRequest, BareNamesAreLookedForInTheViewersDirectory)
{
    // Names that contain a directory are taken relative to the current directory, so their
    // expected paths are built from it at run time. A bare name goes to the viewer's directory,
    // and an empty name stays empty rather than turning into a directory path.
    const QString cwd = QDir::currentPath();
    struct Row {
        QString file, expected;
    };
    const Row rows[] = {
        {"zintar.hlp", "/opt/zintara/zintar.hlp"},
        {"../zintar.hlp", QDir::cleanPath(cwd + "/../zintar.hlp")},
        {"sub/x.hlp", cwd + "/sub/x.hlp"},
        {"/abs/dir/x.hlp", "/abs/dir/x.hlp"},
        {"/abs//dir/./x.hlp", "/abs/dir/x.hlp"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(hv::resolveHelpPath(row.file, "/opt/zintara"), row.expected) << row.file.toStdString();
}

// Installed, the viewer sits in libexec/zintara/ and the help file in share/zintara/.
TEST(HelpRequest, AnInstalledViewerFindsTheInstalledHelpFile)
{
    ScratchDir prefix;
    const QString viewerDir = prefix.path() + "/libexec/zintara";
    const QString dataDir = prefix.path() + "/share/zintara";
    ASSERT_TRUE(QDir().mkpath(viewerDir));
    // The data directory without the file: the installed place is named, so that the
    // viewer's "not found" page points where the file belongs.
    ASSERT_TRUE(QDir().mkpath(dataDir));
    EXPECT_EQ(hv::resolveHelpPath("zintar.hlp", viewerDir), dataDir + "/zintar.hlp");
    QFile installed(dataDir + "/zintar.hlp");
    // Opening for writing creates the file, and an empty one is enough, since the lookup is tested
    // here and not the reading. The expected path is the same as before the file existed.
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.close();
    EXPECT_EQ(hv::resolveHelpPath("zintar.hlp", viewerDir), dataDir + "/zintar.hlp");
    // A file beside the viewer comes first, as in the build directory.
    QFile beside(viewerDir + "/zintar.hlp");
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    EXPECT_EQ(hv::resolveHelpPath("zintar.hlp", viewerDir), viewerDir + "/zintar.hlp");
    // The current directory plays no part.
    QDir::setCurrent(dataDir);
    // The current directory now holds a zintar.hlp of its own, so a lookup there would give the
    // other path and fail this check.
    EXPECT_EQ(hv::resolveHelpPath("zintar.hlp", viewerDir), viewerDir + "/zintar.hlp");
}

TEST(HelpRequest, CommandsMapToActions)
{
    struct Row {
        int command;
        hv::Action action;
    };
    // Numbers the viewer has no special action for, 0 and 12345 among them, lead to the contents,
    // so an odd request still opens a useful page.
    const Row rows[] = {
        {HELP_CONTEXT, hv::Action::Context},   {HELP_CONTEXTPOPUP, hv::Action::Context}, {HELP_QUIT, hv::Action::Quit},
        {HELP_CONTENTS, hv::Action::Contents}, {HELP_SETCONTENTS, hv::Action::Contents}, {HELP_HELPONHELP, hv::Action::Contents},
        {HELP_FORCEFILE, hv::Action::Contents}, {HELP_KEY, hv::Action::Contents},         {HELP_SETWINPOS, hv::Action::Contents},
        {0, hv::Action::Contents},             {12345, hv::Action::Contents},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.action, hv::actionFor(row.command)) << row.command;
}

// ---- The window -------------------------------------------------------------------------

const QByteArray SmallFile = "#contents - home Home page\n"
                             "Start at [[first|the first topic]] or [[second]].\n"
                             "#topic 10 first First topic\n"
                             "Go on to [[second|the second]].\n"
                             "#topic 200 second Second topic\n"
                             "The end.\n";

// Gives each test a fresh window with an empty history and a small help file in a directory of its
// own. SmallFile has three topics: "home" links to "first" and "second", and "first" links to
// "second", which is enough for a history three pages deep. SetUp() writes the file but opens
// nothing. A test calls window.handle() itself, and showWindow() first if it clicks or presses
// keys.
class HelpViewerWindow : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("small.hlp");
        write(SmallFile);
    }
    void write(const QByteArray& text)
    {
        // The QFile closes when the function returns, and that flushes the text to disk. The
        // window opens the file by its path, so the text must be there before the next handle().
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    void showWindow()
    {
        window.show();
        window.activateWindow();
        // Keys go to the focus widget, and shortcuts work in the active window, so a test that
        // types has to wait until the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QString text() const { return window.browser()->toPlainText(); }
    QString pageId() const { return hv::topicIdOf(window.page()); }
    // Follows a link as a user does, with a real click at the place where its text is drawn. The
    // search ignores case and takes the first match, so the text given must not occur earlier on
    // the page outside the link.
    void clickLink(const QString& linkText)
    {
        QTextBrowser* b = window.browser();
        const QTextCursor found = b->document()->find(linkText);
        ASSERT_FALSE(found.isNull()) << "no \"" << linkText.toStdString() << "\" on the page";
        QTextCursor mid(b->document());
        // The middle of the match is aimed at because its ends border on other text. A link from
        // position 20 to 30 is clicked at 25.
        mid.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        // cursorRect() answers in viewport coordinates, so the click below goes to the viewport
        // and not to the browser widget, whose frame would shift it.
        const QPoint at = b->cursorRect(mid).center();
        // Tells text that was found but is no link from a link that leads to the wrong page.
        ASSERT_FALSE(b->anchorAt(at).isEmpty()) << linkText.toStdString() << " is not a link";
        QTest::mouseClick(b->viewport(), Qt::LeftButton, {}, at);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // A key press goes to the widget with the focus, as it would from a keyboard, so a
        // shortcut that the browser swallows would be noticed. The window itself is used when
        // nothing has the focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, k, mods);
    }

    // Members are destroyed in reverse order, so the window is gone before the directory with its
    // file is removed.
    ScratchDir dir;
    QString path;
    hv::HelpWindow window;
};

TEST_F(HelpViewerWindow, CommandsOpenTheRightPage)
{
    struct Row {
        int command;
        std::int32_t data;
        const char* page;
        const char* title;
    };
    // Commands that lead to the contents ignore their data: HELP_CONTENTS with 200 and HELP_KEY
    // with 10 both show "home", although topics with those numbers exist. The negative command is
    // an unknown one.
    const Row rows[] = {
        {HELP_CONTENTS, 0, "home", "Home page"},        {HELP_CONTEXT, 200, "second", "Second topic"},
        {HELP_CONTEXT, 10, "first", "First topic"},     {HELP_SETCONTENTS, 0, "home", "Home page"},
        {HELP_CONTEXTPOPUP, 200, "second", "Second topic"}, {HELP_KEY, 10, "home", "Home page"},
        {HELP_CONTENTS, 200, "home", "Home page"},      {-5, 200, "home", "Home page"},
    };
    for (const Row& row : rows) {
        window.handle(path, row.command, row.data);
        const std::string what = std::to_string(row.command) + "/" + std::to_string(row.data);
        EXPECT_EQ(pageId(), row.page) << what;
        EXPECT_EQ(window.pageTitle(), row.title) << what;
        EXPECT_EQ(window.windowTitle(), QString(row.title) + " - Zintara Help") << what;
        EXPECT_TRUE(text().contains(row.title)) << what;
    }
}

TEST_F(HelpViewerWindow, LinksBackAndForward)
{
    showWindow();
    window.handle(path, HELP_CONTENTS, 0);
    // The first page has nothing before it, so the page shown by handle() must be the start of the
    // history, with no blank page ahead of it.
    EXPECT_FALSE(window.backAction()->isEnabled());
    clickLink("the first topic");
    EXPECT_EQ(pageId(), "first");
    clickLink("the second");
    EXPECT_EQ(pageId(), "second");
    EXPECT_TRUE(window.backAction()->isEnabled());
    EXPECT_FALSE(window.forwardAction()->isEnabled());

    window.backAction()->trigger();
    EXPECT_EQ(pageId(), "first");
    window.backAction()->trigger();
    EXPECT_EQ(pageId(), "home");
    EXPECT_FALSE(window.backAction()->isEnabled());
    EXPECT_TRUE(window.forwardAction()->isEnabled());
    window.forwardAction()->trigger();
    EXPECT_EQ(pageId(), "first");
    // The caption has to follow moves through the history too, not just requests made by handle().
    EXPECT_EQ(window.windowTitle(), "First topic - Zintara Help");
}

TEST_F(HelpViewerWindow, LinkTextWithoutTextIsTheTitle)
{
    showWindow();
    window.handle(path, HELP_CONTENTS, 0);
    clickLink("Second topic");
    EXPECT_EQ(pageId(), "second");
}

TEST_F(HelpViewerWindow, KeysOfTheWindow)
{
    showWindow();
    window.handle(path, HELP_CONTENTS, 0);
    clickLink("the first topic");
    clickLink("the second");
    ASSERT_EQ(pageId(), "second");

    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* page;
    };
    // The rows build on each other and must stay in this order. From "second", Alt+Left goes to
    // "first" and then "home", and Alt+Right returns to "first". Alt+C opens "home" as a new step
    // in the history, which is why the Alt+Left after it gives "first" again. Alt+Home and F1 are
    // tried from "first" in the same way.
    const Row rows[] = {
        {Qt::Key_Left, Qt::AltModifier, "first"},   {Qt::Key_Left, Qt::AltModifier, "home"},
        {Qt::Key_Right, Qt::AltModifier, "first"},  {Qt::Key_C, Qt::AltModifier, "home"},
        {Qt::Key_Left, Qt::AltModifier, "first"},   {Qt::Key_Home, Qt::AltModifier, "home"},
        {Qt::Key_Left, Qt::AltModifier, "first"},   {Qt::Key_F1, {}, "home"},
    };
    for (const Row& row : rows) {
        key(row.key, row.mods);
        EXPECT_EQ(pageId(), row.page) << QKeySequence(row.key | row.mods).toString().toStdString();
    }
}

TEST_F(HelpViewerWindow, KeysThatCloseTheWindow)
{
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    };
    const Row rows[] = {{Qt::Key_Escape, {}}, {Qt::Key_W, Qt::ControlModifier}, {Qt::Key_Q, Qt::ControlModifier}};
    for (const Row& row : rows) {
        // The key of the row before closed the window, so it is shown again for each row. The
        // window is a member of the fixture, so closing must hide it and not delete it.
        showWindow();
        window.handle(path, HELP_CONTENTS, 0);
        // Without this the last check could pass on a window that had not been open at all.
        ASSERT_TRUE(window.isVisible());
        key(row.key, row.mods);
        EXPECT_FALSE(window.isVisible()) << QKeySequence(row.key | row.mods).toString().toStdString();
    }
}

TEST_F(HelpViewerWindow, ContentsButtonFromAnywhere)
{
    window.handle(path, HELP_CONTEXT, 200);
    window.contentsAction()->trigger();
    EXPECT_EQ(pageId(), "home");
    // Going to the contents adds a step to the history instead of clearing it, so Back returns to
    // the page the user left.
    window.backAction()->trigger();
    EXPECT_EQ(pageId(), "second");
}

TEST_F(HelpViewerWindow, MissingTopicIsToldWithAWayToTheContents)
{
    showWindow();
    window.handle(path, HELP_CONTEXT, 999);
    // The scheme tells the two kinds of page apart: "message" for the viewer's own pages, the
    // topic scheme for pages from the file. The file itself was read here, so the page can offer a
    // working link to its contents.
    EXPECT_EQ(window.page().scheme(), "message");
    EXPECT_TRUE(text().contains("no topic with the number 999")) << text().toStdString();
    EXPECT_TRUE(text().contains("small.hlp"));
    EXPECT_EQ(window.windowTitle(), "Help topic not found - Zintara Help");
    clickLink("Go to the contents");
    EXPECT_EQ(pageId(), "home");
}

// Every way the file can fail is told on a page of the viewer's own, with its caption.
TEST_F(HelpViewerWindow, FileProblemsAreTold)
{
    struct Row {
        const char* what;
        // Runs inside the loop, not while the table is built. That matters because two rows
        // overwrite the same small.hlp, and each has to be opened before the next one replaces it.
        std::function<QString(HelpViewerWindow&)> prepare; // gives the path to open
        const char* caption;
        QStringList phrases;
    };
    const Row rows[] = {
        {"missing file", [](HelpViewerWindow& t) { return t.dir.filePath("none.hlp"); }, "Help file not found",
         {"none.hlp could not be found", "It was looked for here: "}},
        {"no file named", [](HelpViewerWindow&) { return QString(); }, "No help file", {"No help file was named"}},
        {"a directory", [](HelpViewerWindow& t) { return t.dir.path(); }, "Help file cannot be read", {"could not be read"}},
        {"damaged file",
         [](HelpViewerWindow& t) {
             // The bold mark is opened on the fourth line and the text ends without closing it,
             // which is the line number the page must show.
             t.write("#topic 1 a A\nfine\n#topic 2 b B\n**open\n");
             return t.path;
         },
         "Help file is damaged", {"damaged", "line 4", "not closed"}},
        {"empty file",
         [](HelpViewerWindow& t) {
             t.write("");
             return t.path;
         },
         "Help file is damaged", {"no topic"}},
    };
    for (const Row& row : rows) {
        const QString p = row.prepare(*this);
        // A context request must tell the trouble with the file as well, and not claim that topic
        // 200 is missing from a file that could not be read.
        for (int command : {HELP_CONTENTS, HELP_CONTEXT}) {
            window.handle(p, command, 200);
            EXPECT_EQ(window.page().scheme(), "message") << row.what;
            EXPECT_EQ(window.windowTitle(), QString(row.caption) + " - Zintara Help") << row.what;
            for (const QString& phrase : row.phrases)
                EXPECT_TRUE(text().contains(phrase)) << row.what << " lacks \"" << phrase.toStdString() << "\": " << text().toStdString();
            // Without a readable file there is no contents page to go to, so the action must be
            // off.
            EXPECT_FALSE(window.contentsAction()->isEnabled()) << row.what;
        }
        if (QString(row.what) == "missing file") {
            EXPECT_TRUE(text().contains(p)) << "the path looked at is told";
        }
    }
}

// The open window reads the file afresh for every request, so a repaired file shows.
TEST_F(HelpViewerWindow, EveryRequestReadsTheFileAgain)
{
    window.handle(dir.filePath("later.hlp"), HELP_CONTENTS, 0);
    EXPECT_EQ(window.windowTitle(), "Help file not found - Zintara Help");
    // write() uses the member path, so it is pointed at the missing name before the file is
    // created.
    path = dir.filePath("later.hlp");
    write(SmallFile);
    window.handle(path, HELP_CONTENTS, 0);
    EXPECT_EQ(pageId(), "home");
    EXPECT_TRUE(window.contentsAction()->isEnabled());

    // Path, command and page id are the same as in the request before, so a window that compared
    // just those and skipped the reload would still show the old text.
    write("#contents - home Home page\nChanged text.\n");
    window.handle(path, HELP_CONTENTS, 0);
    EXPECT_TRUE(text().contains("Changed text.")) << text().toStdString();
}

TEST_F(HelpViewerWindow, QuitClosesTheWindow)
{
    showWindow();
    window.handle(path, HELP_CONTENTS, 0);
    window.handle(path, HELP_QUIT, 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(HelpViewerWindow, ShowsTheShippedFile)
{
    // Ties three things together: the context number the program sends, the topic id in the file
    // and the title shown. Renumbering the topic in either place breaks this check.
    window.handle(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"), HELP_CONTEXT, HLP_CONTEXT_BAD_FILES);
    EXPECT_EQ(pageId(), "badfiles");
    EXPECT_EQ(window.windowTitle(), "The Bad File List - Zintara Help");
    window.handle(QStringLiteral(ZINTARA_SOURCE_DIR "/resources/zintar.hlp"), HELP_CONTENTS, 0);
    EXPECT_EQ(pageId(), "contents");
}

// ---- One window per file ----------------------------------------------------------------

TEST(HelpInstance, MessagesRoundTripAndMalformedOnesAreRefused)
{
    // A command above 255 and the lowest 32-bit number make sure that neither value is cut short
    // or loses its sign on the way.
    for (const hv::Message m : {hv::Message{3, 0}, hv::Message{1, 200}, hv::Message{0x203, -2147483647 - 1}}) {
        const auto back = hv::decodeMessage(hv::encodeMessage(m));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->command, m.command);
        EXPECT_EQ(back->data, m.data);
    }
    // A message is the tag ZHLP1, a command and a data number with single spaces between them and
    // a newline at the end. Unlike the command line arguments, nothing falls back to a default
    // here: a missing newline, a further field, a doubled space, another case or version of the
    // tag, or a number out of range refuses the whole message.
    const QByteArray bad[] = {"", "\n", "ZHLP1 1 200", "ZHLP1 1\n", "ZHLP1 1 200 7\n", "ZHLP2 1 200\n", "zhlp1 1 200\n",
                              "ZHLP1 x 200\n", "ZHLP1 1 y\n", "ZHLP1 -1 200\n", "ZHLP1 1 2147483648\n",
                              "ZHLP1  1 200\n", "ZHLP1 1 " + QByteArray(80, '1') + "\n"};
    for (const QByteArray& line : bad)
        EXPECT_FALSE(hv::decodeMessage(line).has_value()) << line.toStdString();
}

TEST(HelpInstance, OneNamePerUserAndFile)
{
    const QString a = hv::serverNameFor("/x/zintar.hlp");
    EXPECT_EQ(a, hv::serverNameFor("/x/zintar.hlp"));
    // Two spellings of one path must give the same name, or the same file would open in two
    // windows.
    EXPECT_EQ(a, hv::serverNameFor("/x/./zintar.hlp"));
    EXPECT_NE(a, hv::serverNameFor("/y/zintar.hlp"));
    // The user id is part of the name, so two users who open the same file do not meet on one
    // socket.
    EXPECT_TRUE(a.contains(QStringLiteral("zintara-help-%1-").arg(::getuid()))) << a.toStdString();
}

// The file s.hlp need not exist, as the name is made from its path. The scratch directory's own
// path makes the name differ between tests, and keeps them away from a viewer that is really open.
QString uniqueServerName(const QTemporaryDir& dir) { return hv::serverNameFor(dir.filePath("s.hlp")); }

TEST(HelpInstance, ServerTakesWellFormedRequestsOnly)
{
    ScratchDir dir;
    hv::HelpServer server;
    std::vector<hv::Message> got;
    server.onRequest = [&](const hv::Message& m) { got.push_back(m); };
    const QString name = uniqueServerName(dir);
    ASSERT_TRUE(server.listen(name));

    struct Row {
        QByteArray sent;
        bool taken;
    };
    // The 200 bytes have no newline, so the server has to give up on its own on input that does
    // not end in a line. The good request in the last row shows that the bad ones before it did
    // not stop the server.
    const Row rows[] = {
        {"ZHLP1 1 200\n", true},
        {"garbage\n", false},
        {QByteArray(200, 'x'), false},
        {"ZHLP1 3 0\n", true},
    };
    for (const Row& row : rows) {
        QLocalSocket socket;
        socket.connectToServer(name);
        ASSERT_TRUE(socket.waitForConnected(5000));
        socket.write(row.sent);
        socket.flush();
        // Client and server share this thread, so the server gets to run only while an event loop
        // does. The spy can therefore be set up after the write without missing the signal, and
        // its wait() lets the server answer. A blocking wait on the socket would keep the server
        // from running.
        QSignalSpy gone(&socket, &QLocalSocket::disconnected);
        ASSERT_TRUE(gone.wait(10000)) << "the server leaves no connection hanging";
        // The reply can still be read after the disconnect because the socket keeps what it has
        // received. A refused request gets no bytes, just the closed connection.
        EXPECT_EQ(socket.readAll(), row.taken ? QByteArray("ok\n") : QByteArray()) << row.sent.left(20).toStdString();
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].command, 1);
    EXPECT_EQ(got[0].data, 200);
    EXPECT_EQ(got[1].command, 3);
}

// A socket file with nobody listening, as a viewer that was killed leaves it behind.
void leaveStaleSocket(const QString& name)
{
    // Qt puts a local server name that is not an absolute path into the temporary directory on
    // Unix, so the same path is built here by hand.
    const QByteArray file = (name.startsWith(u'/') ? name : QDir::tempPath() + u'/' + name).toLocal8Bit();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path has a fixed size. Demanding less than that size leaves room for the ending zero,
    // which the {} above has already put there.
    ASSERT_LT(static_cast<std::size_t>(file.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, file.constData(), static_cast<std::size_t>(file.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding creates the socket file and closing the descriptor does not remove it. With no
    // listen() in between, the file stays as a name on which nobody answers.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(file)));
}

TEST(HelpInstance, ServerTakesOverANameLeftBehind)
{
    ScratchDir dir;
    const QString name = uniqueServerName(dir);
    leaveStaleSocket(name);
    {
        QLocalServer plain;
        // Checks the setup: if a plain listen got the name, the socket file would block nothing
        // and the test below would prove nothing. The block ends the plain server before the real
        // one is tried.
        ASSERT_FALSE(plain.listen(name)) << "a plain listen would not get the name";
    }
    EXPECT_FALSE(hv::passToRunningViewer(name, {3, 0})) << "nobody answers on a stale name";
    hv::HelpServer server;
    EXPECT_TRUE(server.listen(name));
    QLocalServer::removeServer(name);
}

TEST(HelpInstance, NoViewerMeansTheRequestIsNotTaken)
{
    ScratchDir dir;
    // No socket file exists at all here, unlike the stale name above. Both cases must return
    // false, so that the caller knows it has to open a window itself.
    EXPECT_FALSE(hv::passToRunningViewer(uniqueServerName(dir), {3, 0}));
}

// The real viewer program, started as the program starts it.
QString viewerBinary() { return QStringLiteral(ZINTARA_BIN_DIR "/zintara-help"); }

// Runs the viewer to its end and returns its exit code, or -100 if it did not start and -101 if it
// was still running after 20 seconds. Exit codes on Unix lie between 0 and 255, so the negative
// values cannot be mistaken for one. The caller owns the process and can read its error output
// afterwards.
int runViewerProgram(const QStringList& args, QProcess& process)
{
    process.start(viewerBinary(), args);
    if (!process.waitForStarted(10000))
        return -100;
    // A viewer that did not hand its request over opens a window of its own and stays.
    QSignalSpy finished(&process, &QProcess::finished);
    // Waiting with a spy keeps this process's event loop running. The viewer being started may
    // need an answer from the server that lives here, and waitForFinished() would block that
    // server while the viewer waits for it.
    if (!finished.wait(20000)) {
        process.kill();
        // Waits for the killed program to be gone, so that the QProcess is not destroyed with a
        // running child.
        process.waitForFinished();
        return -101;
    }
    return process.exitCode();
}

TEST(HelpViewerProgram, SecondRequestGoesToTheOpenWindow)
{
    ASSERT_TRUE(QFileInfo(viewerBinary()).isExecutable());
    ScratchDir dir;
    const QString path = dir.filePath("small.hlp");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SmallFile);
    }
    // This process plays the viewer that is already open for the file.
    hv::HelpWindow window;
    hv::HelpServer server;
    server.onRequest = [&](const hv::Message& m) { window.handle(path, m.command, m.data); };
    // The started program works out the server name from its file argument by itself. The test
    // passes only if both processes arrive at the same name for this path.
    ASSERT_TRUE(server.listen(hv::serverNameFor(path)));
    // Starts on "home", so the change to "second" can come only from the request passed on by the
    // other process.
    window.handle(path, HELP_CONTENTS, 0);

    QProcess second;
    // Exit code 0 within the time limit shows that the program handed its request over and opened
    // no window of its own. The page is checked only after that, once the request has been
    // handled.
    ASSERT_EQ(runViewerProgram({path, "1", "200"}, second), 0) << second.readAllStandardError().toStdString();
    EXPECT_EQ(hv::topicIdOf(window.page()), "second");
    QProcess third;
    EXPECT_EQ(runViewerProgram({path, "3", "0"}, third), 0);
    EXPECT_EQ(hv::topicIdOf(window.page()), "home");
}

TEST(HelpViewerProgram, QuitWithNoOpenWindowEndsAtOnce)
{
    ASSERT_TRUE(QFileInfo(viewerBinary()).isExecutable());
    ScratchDir dir;
    // Command 2 is quit. The second row also has a bare file name that exists nowhere and data
    // that is not a number, and neither may turn the quit into an error or a window.
    const QStringList argumentSets[] = {
        {dir.filePath("none.hlp"), "2", "0"},
        {"no such.hlp", "2", "junk"},
    };
    for (const QStringList& args : argumentSets) {
        QProcess p;
        EXPECT_EQ(runViewerProgram(args, p), 0) << args.join(' ').toStdString();
        // The exit code means something only after a normal exit, so a crash has to be ruled out
        // on its own.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    }
}

} // namespace
