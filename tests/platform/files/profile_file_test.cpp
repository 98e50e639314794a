/*
 * Checks GetPrivateProfileString and WritePrivateProfileString against real INI files in a scratch
 * directory. Two tables carry the format rules: one pairs file content and a request with the
 * expected buffer, the other pairs the bytes before a write with the bytes after it. The later
 * tests cover file modes, symbolic links, files larger than the part that is read, and writes that
 * must fail. Almost every write is judged three ways: by its result, by the exact bytes in the
 * file and by the directory listing, which shows a temporary file left behind. The failure tests
 * share a fixture that puts a known file in place first and tries three kinds of change on it.
 */
#include "TestSupport.h"
#include "platform/files/ProfileFile.h"
#include "ScratchDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sched.h>
#include <unistd.h>

namespace {

using namespace Qt::StringLiterals;
using testing_support::readFile;
using testing_support::writeFile;
using rt::GetPrivateProfileString;
using rt::WritePrivateProfileString;
using Opt = std::optional<QString>;

// Expected buffers are written with '|' for the zero character.
QString zeros(const char* text)
{
    QString s = QString::fromUtf8(text);
    s.replace(u'|', QChar(0));
    return s;
}

// The reverse of zeros(), applied to both sides of a comparison so that a failure message shows
// where the zeros stand instead of printing them invisibly.
QString shown(const QString& s)
{
    QString out = s;
    out.replace(QChar(0), u'|');
    return out;
}

// Every entry of a directory, hidden ones included, so that a left-over temporary file shows.
QStringList entries(const QString& dir)
{
    // Sorting by name makes two listings comparable with ==. QDir::System is needed for links
    // whose target does not exist, which Qt otherwise leaves out; the link tests make such a link.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Spells out CR and LF, as the write table mixes CR, LF and CR LF and a difference between them
// could not be seen in a failure message. Other bytes pass through unchanged, undecodable ones
// too.
std::string printable(const QByteArray& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

class ProfileFileService : public ::testing::Test {
protected:
    // With no name given this is the one file most tests work on. Nothing creates it beforehand,
    // so a test that needs content writes it first.
    QString path(const QString& name = QStringLiteral("zintar.ini")) const { return dir.filePath(name); }

    // GoogleTest builds a new fixture object for every test, so no test sees another's files. The
    // rows of a table run inside one test and do share this directory.
    ScratchDir dir;
};

// ---- Reading -------------------------------------------------------------------------

struct ReadCase {
    const char* what;
    const char* content;
    // An absent key asks for the list of key names in the section, and an absent section for the
    // list of section names. An empty key is not the same as an absent one: it gives the default.
    Opt section, key;
    const char* def;
    // The size passed to the call, counted in UTF-16 units with room for the closing zeros
    // included.
    int size;
    // Closing zeros are not counted. In a list the zero after each name is: "a|b|e||" counts 6,
    // and only the last zero is left out.
    int count; // expected result
    const char* written; // expected start of the buffer, '|' for zero
};

// A single value is cut to size - 1 and closed by one zero; a list is cut to size - 2 and closed
// by two. The list "ab", "cd" needs 7 units: size 7 gives "ab|cd||" with count 6, size 6 gives
// "ab|c||" with count 4, and size 5 gives "ab|||" with count 3, where the first zero belongs to
// the name. A surrogate pair is dropped whole rather than halved: "a" and an emoji are 3 units,
// size 3 leaves room for 2, so only "a" remains.
const ReadCase readCases[] = {
    {"plain value", "[App]\r\nLast Dir=/home/ann/icons\r\n", u"App"_s, u"Last Dir"_s, "", 200, 15, "/home/ann/icons|"},
    {"names match without regard to case", "[app]\r\nlast dir=x\r\n", u"APP"_s, u"LAST DIR"_s, "", 200, 1, "x|"},
    {"blanks around names and value ignored", "  [ App ]  \r\n  last dir  =   x y  \r\n", u"App"_s, u"Last Dir"_s, "", 200, 3, "x y|"},
    {"blanks around the asked names ignored", "[App]\r\nk=1\r\n", u" App "_s, u" k\t"_s, "", 200, 1, "1|"},
    {"double quotes removed", "[A]\r\nk=\"  a b  \"\r\n", u"A"_s, u"k"_s, "", 200, 7, "  a b  |"},
    {"single quotes removed", "[A]\r\nk='a'\r\n", u"A"_s, u"k"_s, "", 200, 1, "a|"},
    {"quotes inside blanks removed", "[A]\r\nk =  \"a\"  \r\n", u"A"_s, u"k"_s, "", 200, 1, "a|"},
    {"only one pair of quotes removed", "[A]\r\nk=\"\"a\"\"\r\n", u"A"_s, u"k"_s, "", 200, 3, "\"a\"|"},
    {"unmatched quotes kept", "[A]\r\nk=\"a'\r\n", u"A"_s, u"k"_s, "", 200, 3, "\"a'|"},
    {"a lone quote kept", "[A]\r\nk=\"\r\n", u"A"_s, u"k"_s, "", 200, 1, "\"|"},
    {"empty value", "[A]\r\nk=\r\n", u"A"_s, u"k"_s, "dflt", 200, 0, "|"},
    {"value split at the first equals sign", "[A]\r\nk=a=b\r\n", u"A"_s, u"k"_s, "", 200, 3, "a=b|"},
    {"LF line ends", "[A]\nk=1\n[B]\nk=2\n", u"B"_s, u"k"_s, "", 200, 1, "2|"},
    {"CR line ends", "[A]\rk=1\r[B]\rk=2", u"B"_s, u"k"_s, "", 200, 1, "2|"},
    {"mixed line ends", "[A]\r\nk=1\r[B]\nk=2\r\n", u"B"_s, u"k"_s, "", 200, 1, "2|"},
    {"last line without line end", "[A]\r\nk=last", u"A"_s, u"k"_s, "", 200, 4, "last|"},
    {"byte-order mark before the first section", "\xEF\xBB\xBF[A]\r\nk=1\r\n", u"A"_s, u"k"_s, "", 200, 1, "1|"},
    {"UTF-8 value", "[A]\r\nk=\xC3\xA4\xC3\xB6\xC3\xBC\r\n", u"A"_s, u"k"_s, "", 200, 3, "\xC3\xA4\xC3\xB6\xC3\xBC|"},
    {"text after the closing bracket ignored", "[A] ; note\r\nk=1\r\n", u"A"_s, u"k"_s, "", 200, 1, "1|"},
    {"missing key gives the default", "[A]\r\nother=1\r\n", u"A"_s, u"k"_s, "dflt", 200, 4, "dflt|"},
    {"trailing blanks of the default removed", "", u"A"_s, u"k"_s, "dflt  \t", 200, 4, "dflt|"},
    {"missing section gives the default", "[B]\r\nk=1\r\n", u"A"_s, u"k"_s, "d", 200, 1, "d|"},
    {"empty file gives the default", "", u"A"_s, u"k"_s, "d", 200, 1, "d|"},
    {"a key ends at the next section", "[A]\r\n[B]\r\nk=1\r\n", u"A"_s, u"k"_s, "", 200, 0, "|"},
    {"lines before any section belong to none", "k=1\r\n[A]\r\n", u"A"_s, u"k"_s, "", 200, 0, "|"},
    {"a line without equals sign is no key", "[A]\r\nk\r\n", u"A"_s, u"k"_s, "d", 200, 1, "d|"},
    {"a comment line is no key", "[A]\r\n;k=1\r\n", u"A"_s, u";k"_s, "d", 200, 1, "d|"},
    {"a bracket without its closing one is no section", "[A\r\nk=1\r\n", u"A"_s, u"k"_s, "d", 200, 1, "d|"},
    {"the empty key name gives the default", "[A]\r\n=1\r\n", u"A"_s, u""_s, "d", 200, 1, "d|"},
    {"the first of two keys", "[A]\r\nk=1\r\nK=2\r\n", u"A"_s, u"k"_s, "", 200, 1, "1|"},
    {"the first of two sections", "[A]\r\nj=1\r\n[a]\r\nk=2\r\n", u"A"_s, u"k"_s, "d", 200, 1, "d|"},
    {"value cut to size - 1", "[A]\r\nk=abcdef\r\n", u"A"_s, u"k"_s, "", 4, 3, "abc|"},
    {"value that just fits", "[A]\r\nk=abc\r\n", u"A"_s, u"k"_s, "", 4, 3, "abc|"},
    {"quotes removed before cutting", "[A]\r\nk=\"abcdef\"\r\n", u"A"_s, u"k"_s, "", 3, 2, "ab|"},
    {"size 1 holds only the zero", "[A]\r\nk=abc\r\n", u"A"_s, u"k"_s, "", 1, 0, "|"},
    {"size 0 writes nothing", "[A]\r\nk=abc\r\n", u"A"_s, u"k"_s, "", 0, 0, ""},
    {"a character outside the BMP is not split", "[A]\r\nk=a\xF0\x9F\x98\x80\r\n", u"A"_s, u"k"_s, "", 3, 1, "a|"},
    {"default cut to size - 1", "", u"A"_s, u"k"_s, "default", 4, 3, "def|"},
    // Lists of names.
    {"key names in file order", "[A]\r\na=1\r\nb=2\r\n;c=3\r\nd\r\n e =5\r\n[B]\r\nf=6\r\n", u"A"_s, std::nullopt, "", 200, 6, "a|b|e||"},
    {"key names listed once", "[A]\r\na=1\r\nA=2\r\n", u"A"_s, std::nullopt, "", 200, 2, "a||"},
    {"key list that just fits", "[A]\r\nab=1\r\ncd=2\r\n", u"A"_s, std::nullopt, "", 7, 6, "ab|cd||"},
    {"key list cut and closed by two zeros", "[A]\r\nab=1\r\ncd=2\r\n", u"A"_s, std::nullopt, "", 6, 4, "ab|c||"},
    {"key list cut after a name", "[A]\r\nab=1\r\ncd=2\r\n", u"A"_s, std::nullopt, "", 5, 3, "ab|||"},
    {"key list in size 2", "[A]\r\nab=1\r\n", u"A"_s, std::nullopt, "", 2, 0, "||"},
    {"key list of a section without keys gives the default", "[A]\r\n[B]\r\nb=1\r\n", u"A"_s, std::nullopt, "", 200, 0, "|"},
    {"key list of a missing section gives the default", "", u"A"_s, std::nullopt, "x", 200, 1, "x|"},
    {"section names, each once", "k=0\r\n[A]\r\n[ b ]\r\n[a]\r\n", std::nullopt, std::nullopt, "", 200, 4, "A|b||"},
};

TEST_F(ProfileFileService, ReadsAsTheTableSays)
{
    // Each row overwrites the same file, so rows do not depend on one another. The trace names the
    // row in any failure, since the line number is the same for all of them.
    for (const ReadCase& c : readCases) {
        SCOPED_TRACE(c.what);
        writeFile(path(), c.content);
        // One unit longer than the size passed, so that a write just past the allowed end replaces
        // a '~' and is noticed. For size 0 the buffer is the single '~', which must survive.
        QString buffer(c.size + 1, u'~');
        const int n = GetPrivateProfileString(c.section, c.key, QString::fromUtf8(c.def), buffer, c.size, path());
        EXPECT_EQ(n, c.count);
        const QString written = zeros(c.written);
        // What was written, and the rest of the buffer as it was.
        EXPECT_EQ(shown(buffer), shown(written + QString(c.size + 1 - written.size(), u'~')));
    }
}

TEST_F(ProfileFileService, MissingFileReadsAsEmpty)
{
    // Eleven units for a size of 10: "none" and its zero take 5, and the other 6 blanks must stay.
    QString buffer(11, u' ');
    EXPECT_EQ(GetPrivateProfileString(u"App"_s, u"Last Dir"_s, u"none"_s, buffer, 10, path()), 4);
    EXPECT_EQ(shown(buffer), shown(zeros("none|      ")));
    QString list(11, u' ');
    // Asking for a list takes another route than asking for a value, but with no file it also
    // falls back to the default, here empty: count 0 and a zero in the first place.
    EXPECT_EQ(GetPrivateProfileString(u"App"_s, std::nullopt, QString(), list, 10, path()), 0);
    EXPECT_EQ(list.at(0), QChar(0));
    EXPECT_FALSE(QFileInfo::exists(path())) << "reading creates no file";
}

TEST_F(ProfileFileService, DirectoryAsFileReadsAsEmpty)
{
    // The directory takes the very name the call is given, so opening it as a file cannot yield
    // any content. The default must come back, as it does for a missing file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"zintar.ini"_s));
    QString buffer(5, u' ');
    EXPECT_EQ(GetPrivateProfileString(u"App"_s, u"k"_s, u"d"_s, buffer, 4, path()), 1);
    EXPECT_EQ(shown(buffer), shown(zeros("d|   ")));
}

TEST_F(ProfileFileService, ShortBufferGrowsToHoldWhatIsWritten)
{
    writeFile(path(), "[A]\r\nk=abcdef\r\n");
    // The buffer starts empty although the call is told 200. The comparison covers its whole
    // length, so it must grow to exactly 7 units, six characters and the zero, and not to 200.
    QString buffer;
    EXPECT_EQ(GetPrivateProfileString(u"A"_s, u"k"_s, QString(), buffer, 200, path()), 6);
    EXPECT_EQ(shown(buffer), shown(zeros("abcdef|")));
}

// ---- Writing -------------------------------------------------------------------------

struct WriteCase {
    const char* what;
    // No file and an empty file are different starting points: the first must be created, the
    // second only filled.
    std::optional<QByteArray> before; // nullopt: no file
    // An absent value removes the key, and an absent key removes the whole section. An empty value
    // is a real value and is written as "k=".
    Opt section, key, value;
    bool ok;
    // A refused write must leave what was there, so the rows with ok false repeat their starting
    // content here, or nullopt if there was no file.
    std::optional<QByteArray> after; // nullopt: no file
};

// Only the line concerned is rewritten; it keeps the file's spelling of the key, loses the blanks
// around its parts and ends in CR LF whatever the file uses: "  last dir = old  \n" becomes "last
// dir=new\r\n". If the value already reads the same, even that line stays untouched. Reading trims
// blanks and then one pair of matching quotes, so values that would lose something are written
// inside an extra pair: "q" with its quotes becomes ""q"". A lone quote is no pair and needs none.
const WriteCase writeCases[] = {
    {"creates the file", std::nullopt, u"App"_s, u"Last Dir"_s, u"/home/ann"_s, true, "[App]\r\nLast Dir=/home/ann\r\n"},
    {"creates an empty value", std::nullopt, u"App"_s, u"Last Dir"_s, u""_s, true, "[App]\r\nLast Dir=\r\n"},
    {"adds the section at the end", "[Other]\r\na=1\r\n", u"App"_s, u"k"_s, u"v"_s, true, "[Other]\r\na=1\r\n[App]\r\nk=v\r\n"},
    {"ends an open last line before a new section", "[Other]\na=1", u"App"_s, u"k"_s, u"v"_s, true, "[Other]\na=1\r\n[App]\r\nk=v\r\n"},
    {"adds the section to an empty file", "", u"App"_s, u"k"_s, u"v"_s, true, "[App]\r\nk=v\r\n"},
    {"adds the key after the section's last key", "[App]\r\na=1\r\n\r\n;note\r\n[B]\r\nb=2\r\n", u"App"_s, u"k"_s, u"v"_s, true,
     "[App]\r\na=1\r\nk=v\r\n\r\n;note\r\n[B]\r\nb=2\r\n"},
    {"adds the key after the header of a section without keys", "[App]\n[B]\n", u"App"_s, u"k"_s, u"v"_s, true, "[App]\nk=v\r\n[B]\n"},
    {"adds the key after an open last line", "[App]\r\na=1", u"App"_s, u"k"_s, u"v"_s, true, "[App]\r\na=1\r\nk=v\r\n"},
    {"adds the key after an open header", "[App]", u"app"_s, u"k"_s, u"v"_s, true, "[App]\r\nk=v\r\n"},
    {"finds the section with blanks and another case", "[ app ]\r\nz=1\r\n", u"App"_s, u"k"_s, u"v"_s, true, "[ app ]\r\nz=1\r\nk=v\r\n"},
    {"replaces the value and keeps every other byte",
     "x=0\n[Other]\nLast Dir=keep\n; comment\n[app]\n  last dir = old  \nz=1\n\n[Tail]\nt=\"q\"\n",
     u"App"_s, u"Last Dir"_s, u"new"_s, true,
     "x=0\n[Other]\nLast Dir=keep\n; comment\n[app]\nlast dir=new\r\nz=1\n\n[Tail]\nt=\"q\"\n"},
    {"replaces the first of two keys", "[A]\r\nk=1\r\nk=2\r\n", u"A"_s, u"K"_s, u"3"_s, true, "[A]\r\nk=3\r\nk=2\r\n"},
    {"replaces an open last line", "[App]\r\nk=old", u"App"_s, u"k"_s, u"new"_s, true, "[App]\r\nk=new\r\n"},
    {"replaces in the first of two sections", "[A]\r\nk=1\r\n[a]\r\nk=2\r\n", u"A"_s, u"k"_s, u"3"_s, true, "[A]\r\nk=3\r\n[a]\r\nk=2\r\n"},
    {"leaves the same value alone", "[App]\nk = \"v\" \n", u"App"_s, u"k"_s, u"v"_s, true, "[App]\nk = \"v\" \n"},
    {"keeps undecodable bytes of other lines", "[X]\r\nv=\xFF\xFE\r\n", u"App"_s, u"k"_s, u"v"_s, true, "[X]\r\nv=\xFF\xFE\r\n[App]\r\nk=v\r\n"},
    {"keeps CR line ends", "[App]\rk=1\r", u"App"_s, u"j"_s, u"2"_s, true, "[App]\rk=1\rj=2\r\n"},
    {"writes UTF-8", std::nullopt, u"\u00c4pp"_s, u"k"_s, u"\u00e4\U0001F600"_s, true, "[\xC3\x84pp]\r\nk=\xC3\xA4\xF0\x9F\x98\x80\r\n"},
    {"quotes a value with blanks at its ends", std::nullopt, u"A"_s, u"k"_s, u" a "_s, true, "[A]\r\nk=\" a \"\r\n"},
    {"quotes a value with a tab at its end", std::nullopt, u"A"_s, u"k"_s, u"a\t"_s, true, "[A]\r\nk=\"a\t\"\r\n"},
    {"quotes a value in double quotes", std::nullopt, u"A"_s, u"k"_s, u"\"q\""_s, true, "[A]\r\nk=\"\"q\"\"\r\n"},
    {"quotes a value in single quotes", std::nullopt, u"A"_s, u"k"_s, u"'q'"_s, true, "[A]\r\nk=\"'q'\"\r\n"},
    {"leaves a lone quote", std::nullopt, u"A"_s, u"k"_s, u"\""_s, true, "[A]\r\nk=\"\r\n"},
    {"leaves inner blanks and unmatched quotes", std::nullopt, u"A"_s, u"k"_s, u"\"a b'"_s, true, "[A]\r\nk=\"a b'\r\n"},
    {"a key before any section is no key of the section", "\xEF\xBB\xBFk=0\r\n[A]\r\n", u"A"_s, u"k"_s, u"v"_s, true,
     "\xEF\xBB\xBFk=0\r\n[A]\r\nk=v\r\n"},
    // Removing a key.
    {"removes a key", "[App]\r\na=1\r\nK=2\r\nb=3\r\n", u"app"_s, u"k"_s, std::nullopt, true, "[App]\r\na=1\r\nb=3\r\n"},
    {"removes every copy of the key in the section", "[A]\nk=1\nk=2\nj=3\n", u"A"_s, u"k"_s, std::nullopt, true, "[A]\nj=3\n"},
    {"removes the key of its own section only", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n", u"B"_s, u"k"_s, std::nullopt, true, "[A]\r\nk=1\r\n[B]\r\n"},
    {"removes an open last line", "[A]\r\nj=1\r\nk=2", u"A"_s, u"k"_s, std::nullopt, true, "[A]\r\nj=1\r\n"},
    {"missing key: nothing to remove", "[A]\r\nj=1\r\n", u"A"_s, u"k"_s, std::nullopt, true, "[A]\r\nj=1\r\n"},
    {"missing section: nothing to remove", "[B]\r\nk=1\r\n", u"A"_s, u"k"_s, std::nullopt, true, "[B]\r\nk=1\r\n"},
    {"missing file: no key removed, no file made", std::nullopt, u"A"_s, u"k"_s, std::nullopt, true, std::nullopt},
    // Removing a section.
    {"removes a section with its lines", "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n;c\r\n[C]\r\nc=3", u"b"_s, std::nullopt, std::nullopt, true,
     "[A]\r\na=1\r\n\r\n[C]\r\nc=3"},
    {"removes the last section", "[A]\r\na=1\r\n[B]\r\nb=2", u"B"_s, std::nullopt, std::nullopt, true, "[A]\r\na=1\r\n"},
    {"removes every section of the name", "[B]\nb=1\n[A]\na=1\n[ b ]\nb=2\n", u"B"_s, std::nullopt, std::nullopt, true, "[A]\na=1\n"},
    {"removes the first section and keeps the byte-order mark", "\xEF\xBB\xBF[A]\r\na=1\r\n[B]\r\n", u"A"_s, std::nullopt,
     std::nullopt, true, "\xEF\xBB\xBF[B]\r\n"},
    {"missing section: nothing removed", "[A]\r\na=1\r\n", u"B"_s, std::nullopt, std::nullopt, true, "[A]\r\na=1\r\n"},
    {"missing file: no section removed, no file made", std::nullopt, u"B"_s, std::nullopt, std::nullopt, true, std::nullopt},
    // No section: a request to flush, which has nothing to do.
    {"no section, key or value", "[A]\r\n", std::nullopt, std::nullopt, std::nullopt, true, "[A]\r\n"},
    {"no section but a key", "[A]\r\n", std::nullopt, u"k"_s, u"v"_s, false, "[A]\r\n"},
    // What could not be read back as written is refused and changes nothing.
    {"value with a line feed", "[A]\r\n", u"A"_s, u"k"_s, u"a\nb"_s, false, "[A]\r\n"},
    {"value with a carriage return", std::nullopt, u"A"_s, u"k"_s, u"a\rb"_s, false, std::nullopt},
    {"key with an equals sign", "[A]\r\n", u"A"_s, u"k=j"_s, u"v"_s, false, "[A]\r\n"},
    {"empty key", "[A]\r\n", u"A"_s, u" "_s, u"v"_s, false, "[A]\r\n"},
    {"key that reads as a comment", "[A]\r\n", u"A"_s, u";k"_s, u"v"_s, false, "[A]\r\n"},
    {"key that reads as a section", "[A]\r\n", u"A"_s, u"[k]"_s, u"v"_s, false, "[A]\r\n"},
    {"section with a line end", "[A]\r\n", u"A\r\n[B"_s, u"k"_s, u"v"_s, false, "[A]\r\n"},
};

TEST_F(ProfileFileService, WritesAsTheTableSays)
{
    for (const WriteCase& c : writeCases) {
        SCOPED_TRACE(c.what);
        // Takes away the previous row's file, so that rows without a starting file really begin
        // with none. The result is not checked because there may be nothing to remove.
        QFile::remove(path());
        if (c.before)
            writeFile(path(), *c.before);
        const int r = WritePrivateProfileString(c.section, c.key, c.value, path());
        EXPECT_EQ(r != 0, c.ok);
        // An assertion that ends the test, because the steps after it read the file and rely on it
        // being there exactly when the row says so.
        ASSERT_EQ(QFileInfo::exists(path()), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(printable(readFile(path())), printable(*c.after));
        }
        // Checked for refused writes as well as for successful ones: the file itself may be there,
        // but nothing beside it.
        EXPECT_EQ(entries(dir.path()), c.after ? QStringList{u"zintar.ini"_s} : QStringList{});
    }
}

TEST_F(ProfileFileService, ValuesReadBackAsWritten)
{
    // Chosen for the places where writing and reading could disagree: blanks at the ends, matched
    // and unmatched quotes, and text that looks like a section header, a comment or another key.
    // None contains a line end, which the write refuses.
    const QString values[] = {
        u""_s,      u"x"_s,      u" lead"_s,   u"trail "_s,  u"\t"_s,        u"  "_s,
        u"\"q\""_s, u"'q'"_s,    u"\""_s,      u"'"_s,       u"\"\""_s,      u"a\"b"_s,
        u"\"a' "_s, u" \"a\" "_s, u"x=y"_s,    u"[x]"_s,     u";x"_s,        u"C:\\dir\\"_s,
        u"/home/ann/My Icons"_s,  u"\u00e4\u00f6\u00fc \U0001F600"_s,
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_NE(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, value, path()), 0);
        QString buffer(201, u' ');
        const int n = GetPrivateProfileString(u"App"_s, u"Last Dir"_s, QString(), buffer, 200, path());
        // Only the first n units are the value. The buffer is longer and holds a zero and old
        // blanks after them.
        EXPECT_EQ(buffer.first(n), value);
    }
    // Every write replaced the one line.
    QString list(201, u' ');
    // The count is the 8 characters of "Last Dir" and the zero after the name; the second closing
    // zero is not counted.
    EXPECT_EQ(GetPrivateProfileString(u"App"_s, std::nullopt, QString(), list, 200, path()), 9);
}

TEST_F(ProfileFileService, NewFileGetsTheModeOfAnyNewFile)
{
    ASSERT_NE(WritePrivateProfileString(u"A"_s, u"k"_s, u"v"_s, path()), 0);
    // The mask can only be read by setting one, so it is set to 0 for a moment and put back by the
    // next call. A file created between the two calls would get too wide a mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    // A new file asks for 0666 and the mask takes bits away: with a mask of 022 the result is
    // 0644. This fails if the file keeps a narrower mode from a temporary file.
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(ProfileFileService, RewrittenFileKeepsItsPermissions)
{
    writeFile(path(), "[A]\r\nk=1\r\n");
    // A mode that a usual mask would not give a new file (022 gives 0644), so permissions that
    // were kept can be told from permissions that were made afresh. It must be set after
    // writeFile() and before the write under test.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0604), 0);
    ASSERT_NE(WritePrivateProfileString(u"A"_s, u"k"_s, u"2"_s, path()), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(readFile(path()), "[A]\r\nk=2\r\n");
}

TEST_F(ProfileFileService, WritesThroughASymbolicLink)
{
    // The target lives in a directory of its own, so that a file left beside the target can be
    // told from one left beside the link.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"real"_s));
    const QString target = dir.filePath(u"real/settings.ini"_s);
    writeFile(target, "[A]\r\nk=1\r\n");
    ASSERT_TRUE(QFile::link(target, path()));
    ASSERT_NE(WritePrivateProfileString(u"A"_s, u"k"_s, u"2"_s, path()), 0);
    // Renaming a finished temporary file over the link's own path would turn the link into a
    // regular file and leave the target with its old bytes. This check and the next catch both
    // halves of that.
    EXPECT_TRUE(QFileInfo(path()).isSymLink()) << "the link stays a link";
    EXPECT_EQ(readFile(target), "[A]\r\nk=2\r\n");
    EXPECT_EQ(entries(dir.filePath(u"real"_s)), QStringList{u"settings.ini"_s});
}

// A link is written through only when it is the user's own and leads to a regular file of
// the user's own; every other one is refused and stays as it is, its target untouched.
TEST_F(ProfileFileService, SymbolicLinksThatAreNotTheUsersOwnWayAreRefused)
{
    struct Row {
        const char* what;
        bool needsRoot;  // giving a file away takes root
        // The function makes the target and returns its path, because each row needs a different
        // kind of thing there. It runs after the row's directory exists and before the link is
        // made.
        std::function<QString(const QString& dir)> target;  // made in `dir`; "" for none
        // Whether the link itself is given away. This is separate from who owns the target, since
        // either one alone must be enough for a refusal.
        bool linkOfAnotherUser;
        bool written;
    };
    const Row rows[] = {
        {"the user's own file", false, [](const QString& d) { writeFile(d + "/own.ini", "[A]\r\nk=1\r\n"); return d + "/own.ini"; }, false, true},
        {"another user's file", true,
         [](const QString& d) {
             writeFile(d + "/theirs.ini", "[A]\r\nk=1\r\n");
             // EXPECT and not ASSERT, since ASSERT returns without a value and would not compile
             // in a function that returns a QString.
             EXPECT_EQ(::chown(QFile::encodeName(d + "/theirs.ini").constData(), 65534, 65534), 0);
             return d + "/theirs.ini";
         },
         false, false},
        {"a link another user made", true, [](const QString& d) { writeFile(d + "/own.ini", "[A]\r\nk=1\r\n"); return d + "/own.ini"; }, true, false},
        {"a directory", false, [](const QString& d) { EXPECT_TRUE(QDir(d).mkdir("sub.ini")); return d + "/sub.ini"; }, false, false},
        {"a device", false, [](const QString&) { return QStringLiteral("/dev/null"); }, false, false},
        {"nowhere", false, [](const QString& d) { return d + "/missing.ini"; }, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Leaves out the single row, not the test, so the rows that need no special rights are
        // still checked for an ordinary user.
        if (row.needsRoot && ::geteuid() != 0)
            continue;  // giving files away needs root
        // A new directory for each row, since every link has the same name and the listing must
        // hold only what this row made.
        ScratchDir d;
        const QString target = row.target(d.path());
        const QString link = d.path() + "/zintar.ini";
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        if (row.linkOfAnotherUser) {
            // lchown() changes the owner of the link. chown() would follow it and give away the
            // target instead.
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
        }
        // Only a regular file is read. A directory, a device or a missing target has no content to
        // compare later.
        const QByteArray before = QFileInfo(target).isFile() ? readFile(target) : QByteArray();
        // Taken after the link is made, so the link belongs to the expected listing. For the link
        // that leads nowhere, this also shows that the write did not create the missing target.
        const QStringList entriesBefore = entries(d.path());

        const int result = WritePrivateProfileString(u"A"_s, u"k"_s, u"2"_s, link);
        EXPECT_EQ(result != 0, row.written);
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(target).absoluteFilePath());
        EXPECT_EQ(entries(d.path()), entriesBefore) << "no file put beside it";
        if (row.written) {
            EXPECT_EQ(readFile(target), "[A]\r\nk=2\r\n");
        } else if (QFileInfo(target).isFile() && target != "/dev/null") {
            EXPECT_EQ(readFile(target), before);
        }
    }
}

// ---- Large files: read up to a bound, the rest kept -------------------------------------

// Bytes this process has read so far, by the kernel's count.
qint64 bytesReadSoFar()
{
    // The kernel's rchar counts bytes handed over by read calls, whether they came from the disk
    // or from the cache, so a file just written is counted like any other. Reading this very file
    // adds a little to the count too.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // "rchar: " is 7 characters long and the number follows it. A result of -1 means the count
    // could not be had, and the caller must check for it before taking differences.
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar: "))
            return line.mid(7).toLongLong();
    return -1;
}

// `n` bytes of lines "fNNNNNNN=xxxx...\r\n" of 32 bytes each, `n` a multiple of 32.
QByteArray fillerLines(qsizetype n)
{
    QByteArray out;
    out.reserve(n);
    // One line is 1 + 8 + 1 + 20 + 2 = 32 bytes. The loop adds whole lines until n is reached, so
    // an n that is no multiple of 32 would give a longer result and upset the offsets worked out
    // from it.
    for (qsizetype i = 0; out.size() < n; ++i)
        out += QByteArray("f") + QByteArray::number(i).rightJustified(8, '0') + '=' + QByteArray(20, 'x') + "\r\n";
    return out;
}

// Also the reading bound the next tests assume: they place a line so that its CR is byte MiB - 1,
// the last one read.
constexpr qsizetype MiB = qsizetype(1) << 20;

TEST_F(ProfileFileService, AHugeFileIsReadOnlyAsFarAsTheBoundAndKeptWholeOnWrite)
{
    const QByteArray rest = "[Big]\r\n" + fillerLines(16 * MiB);
    // The wanted section stands first, well inside the bound, and everything after it is what a
    // write must carry over without having parsed it.
    writeFile(path(), "[App]\r\nLast Dir=/x\r\n" + rest);
    QString buffer(200, u' ');
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    EXPECT_EQ(GetPrivateProfileString(u"App"_s, u"Last Dir"_s, u""_s, buffer, 200, path()), 2);
    EXPECT_EQ(buffer.first(2), u"/x"_s);
    // The limit is twice the assumed bound, which leaves room for the counter's own reads and is
    // still far below the 16 MiB of the file.
    EXPECT_LT(bytesReadSoFar() - before, 2 * MiB) << "a 16 MiB file was read whole";

    ASSERT_NE(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/y"_s, path()), 0);
    const QByteArray after = readFile(path());
    // sizeof counts the zero at the end of the literal, hence the - 1. The size is checked apart
    // from the content so that a cut file is reported as such.
    EXPECT_EQ(after.size(), qsizetype(sizeof "[App]\r\nLast Dir=/y\r\n") - 1 + rest.size());
    // Compared with == inside EXPECT_TRUE, because EXPECT_EQ would print both 16 MiB arrays on a
    // failure.
    EXPECT_TRUE(after == "[App]\r\nLast Dir=/y\r\n" + rest) << "the rest of the file changed";
    EXPECT_EQ(entries(dir.path()), QStringList{u"zintar.ini"_s});
}

TEST_F(ProfileFileService, AKeyBeyondTheBoundIsNotSeenAndANewOneGoesWhereTheNextReadFindsIt)
{
    struct Row {
        const char* what;
        QByteArray content;
        // Being empty doubles as the sign of a refusal, after which the file must equal content.
        // No successful write here can give an empty file.
        QByteArray written;  // the file after writing Last Dir=<value>; empty when refused
        const char* readBack;
        QString value = u"/new"_s;
    };
    // The App section begins more than 2 MiB into the file. A new section put at the end would be
    // out of reach of the next read, so the row expects it at the very front.
    const QByteArray far = "[Big]\r\n" + fillerLines(2 * MiB) + "[App]\r\nLast Dir=/far\r\n";
    // The App section's key line runs over the bound, its CR LF split by it: the CR is the
    // last byte read, its LF the first one not read.
    const QByteArray prefix = "[Keep]\r\nk=1\r\n[App]\r\n";
    // The prefix has 20 bytes, and the key line up to its CR has 14. The + 1 takes back the zero
    // counted by sizeof, and the 4 stands for "p=" and CR LF. That leaves MiB - 38 times 'x', so
    // the key line starts at MiB - 14 and its CR falls on MiB - 1.
    const QByteArray padding = "p=" + QByteArray(MiB - prefix.size() - qsizetype(sizeof "Last Dir=/old\r") + 1 - 4, 'x') + "\r\n";
    const QByteArray split = prefix + padding + "Last Dir=/old\r\n" + fillerLines(64);
    EXPECT_EQ(split.indexOf("/old\r\n") + 4, MiB - 1);
    // Where the split key line begins, MiB - 14. The old line is not seen, so a new one is
    // inserted here, in front of it, and a later read meets the new one first.
    const qsizetype splitLastKey = prefix.size() + padding.size();
    const QByteArray blob = fillerLines(2 * MiB);
    // Room decides the two middle rows. "Last Dir=/n" with CR LF takes 13 bytes from MiB - 14 and
    // ends inside the bound. "Last Dir=/new" takes 15, would end one byte beyond it and is
    // refused.
    const Row rows[] = {
        {"a section beyond the bound", far, "[App]\r\nLast Dir=/new\r\n" + far, "/new"},
        {"a key line across the bound", split, split.left(splitLastKey) + "Last Dir=/n\r\n" + split.mid(splitLastKey), "/n", u"/n"_s},
        {"a new line that would run over the bound", split, QByteArray(), ""},
        {"no section header in the part read", blob, QByteArray(), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile(path(), row.content);
        QString buffer(200, u' ');
        // Holds for all rows before the write: what lies beyond the bound, or across it, must
        // count as absent and give the empty default.
        EXPECT_EQ(GetPrivateProfileString(u"App"_s, u"Last Dir"_s, u""_s, buffer, 200, path()), 0) << "read beyond the bound";
        const int result = WritePrivateProfileString(u"App"_s, u"Last Dir"_s, row.value, path());
        EXPECT_EQ(result != 0, !row.written.isEmpty());
        const QByteArray after = readFile(path());
        const QByteArray& want = row.written.isEmpty() ? row.content : row.written;
        EXPECT_EQ(after.size(), want.size());
        // Reports the offset of the first difference in place of megabytes of content.
        EXPECT_TRUE(after == want) << "differs from byte "
                                   << std::mismatch(after.begin(), after.end(), want.begin(), want.end()).first - after.begin();
        // A successful write must be visible to the next read. After a refused one the key is
        // still not found, so n is 0 and the expected text is empty.
        const int n = GetPrivateProfileString(u"App"_s, u"Last Dir"_s, u""_s, buffer, 200, path());
        EXPECT_EQ(buffer.first(n), QString::fromLatin1(row.readBack));
    }
}

// ---- Failed writes: the old bytes stay whole and no temporary file is left --------------

class FailedWrite : public ProfileFileService {
protected:
    // The file is in place before each test of this fixture begins. A failed assertion here keeps
    // the test body from running at all.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(path(), old);
    }
    // The write is refused and the directory holds exactly what it held before.
    void expectRefused(const QString& file, const QString& inDir)
    {
        // All three requests would have to change the starting file. A value that is already
        // there, or a key or section that is missing, counts as success without any writing, so
        // such a request would prove nothing. Only EXPECT is used, so callers that must undo
        // something afterwards still get to it.
        const QStringList before = entries(inDir);
        EXPECT_EQ(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/somewhere/else"_s, file), 0);
        EXPECT_EQ(WritePrivateProfileString(u"App"_s, u"Other"_s, std::nullopt, file), 0) << "removing a key";
        EXPECT_EQ(WritePrivateProfileString(u"Keep"_s, std::nullopt, std::nullopt, file), 0) << "removing a section";
        EXPECT_EQ(entries(inDir), before);
    }

    // The Keep section and the key Other are there to be removed, and Last Dir differs from the
    // value the refused write asks for. Changing any of them can turn a refusal test into a
    // request with nothing to do.
    const QByteArray old = "[Keep]\r\nk=1\r\n[App]\r\nLast Dir=/home/ann\r\nOther=x\r\n";
};

// Read-only means no write bit at all. Tests run as root here, which passes open() on any
// file, so this exercises the service's own check of the permission bits (for other users
// the operating system refuses as well).
TEST_F(FailedWrite, ReadOnlyFile)
{
    // The directory stays writable, so replacing the file by a rename would be possible here. The
    // refusal has to come from the bits of the file itself.
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    expectRefused(path(), dir.path());
    EXPECT_EQ(readFile(path()), old);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// A directory without write bits: as root this exercises the service's check of the
// directory's bits; for other users QSaveFile cannot create its temporary file either.
TEST_F(FailedWrite, ReadOnlyDirectory)
{
    const QByteArray dirName = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(dirName.constData(), 0555), 0);
    expectRefused(path(), dir.path());
    // A new file in that directory is refused too.
    EXPECT_EQ(WritePrivateProfileString(u"App"_s, u"k"_s, u"v"_s, dir.filePath(u"new.ini"_s)), 0);
    // The write bit must come back before the scratch directory is cleaned up, as an ordinary user
    // cannot delete entries without it. The check just before is an EXPECT so that this line is
    // reached even when it fails.
    ASSERT_EQ(::chmod(dirName.constData(), 0700), 0);
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(entries(dir.path()), QStringList{u"zintar.ini"_s});
}

// The path names a directory: the service refuses it before touching anything.
TEST_F(FailedWrite, PathIsADirectory)
{
    const QString sub = dir.filePath(u"sub.ini"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"sub.ini"_s));
    expectRefused(sub, dir.path());
    EXPECT_TRUE(QFileInfo(sub).isDir());
    // The listing taken in expectRefused() covers the parent directory only, so the inside of the
    // named directory is looked at separately.
    EXPECT_TRUE(entries(sub).isEmpty());
    EXPECT_EQ(readFile(path()), old);
}

// The file's directory was removed: nothing can be created, and it is not brought back.
TEST_F(FailedWrite, DirectoryIsGone)
{
    // Made and removed again, so the path is well formed and only its last directory is missing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"gone"_s));
    const QString file = dir.filePath(u"gone/zintar.ini"_s);
    ASSERT_TRUE(QDir(dir.path()).rmdir(u"gone"_s));
    EXPECT_EQ(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/x"_s, file), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"gone"_s)));
    EXPECT_EQ(entries(dir.path()), QStringList{u"zintar.ini"_s});
}

// A file stands where a directory of the path should be: creating anything there fails.
TEST_F(FailedWrite, FileInPlaceOfTheDirectory)
{
    // The existing INI file is used as if it were a directory, so no file can be created below it,
    // not even by root.
    const QString file = path() + u"/zintar.ini"_s;
    EXPECT_EQ(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/x"_s, file), 0);
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(entries(dir.path()), QStringList{u"zintar.ini"_s});
}

// A limit on the size of files this process may write makes the real write fail
// (EFBIG) while QSaveFile writes its temporary file: the failure path of commit().
TEST_F(FailedWrite, WriteFailsPartWay)
{
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write return an error that the code can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so that an ordinary user may
    // raise the soft limit again afterwards.
    small.rlim_cur = 16; // less than the new content, less than the old one
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const QStringList before = entries(dir.path());
    // The results are only stored here and judged after the limit is lifted, because test output
    // sent to a file would fall under the same 16 bytes. The first call replaces an existing file
    // and the second creates one.
    const int changed = WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/somewhere/else"_s, path());
    const int created = WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/a/long/enough/path"_s, dir.filePath(u"new.ini"_s));
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(readFile(path()), old);
    EXPECT_EQ(entries(dir.path()), before);
}

// A really full disk: a small tmpfs, mounted in a mount namespace of this test's process
// only, filled up to the last block. Needs the right to mount; skipped without it.
TEST_F(FailedWrite, DiskIsFull)
{
    // The new namespace alone is not enough: mounts may still be passed on to the original one
    // while "/" is shared. Making the whole tree private stops that before the tmpfs is mounted.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        GTEST_SKIP() << "no right to mount a small file system here";
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"full"_s));
    const QString mountPoint = dir.filePath(u"full"_s);
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=64k"), 0);
    const QString file = mountPoint + u"/zintar.ini"_s;
    // Written while there is still room, since the test is about changing an existing file on a
    // disk that has filled up since.
    writeFile(file, old);
    {
        QFile filler(mountPoint + u"/filler"_s);
        // Without a buffer, write() reports what the file system really took. With one, it could
        // report success for bytes that fail only later.
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(1024, 'x');
        // Ends at the first write that is short or fails, which is when no room for a whole block
        // is left. The enclosing braces then close the file before the refusals are tried.
        while (filler.write(block) == block.size()) {
        }
    }
    expectRefused(file, mountPoint);
    EXPECT_EQ(readFile(file), old);
    // The extra parentheses are needed because the macro would take the comma between the two
    // names for one between its arguments.
    EXPECT_EQ(entries(mountPoint), (QStringList{u"filler"_s, u"zintar.ini"_s}));
    // With room again the same write succeeds, so it was the full disk that stopped it.
    ASSERT_TRUE(QFile::remove(mountPoint + u"/filler"_s));
    EXPECT_NE(WritePrivateProfileString(u"App"_s, u"Last Dir"_s, u"/somewhere/else"_s, file), 0);
    // A directory that is a mount point cannot be removed, so the file system has to go before the
    // scratch directory is cleaned up.
    EXPECT_EQ(::umount(QFile::encodeName(mountPoint).constData()), 0);
}

} // namespace
