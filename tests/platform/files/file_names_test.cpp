// File names as bytes and as the program's strings: valid UTF-8 is its text; every other
// byte is kept, so the string gives back the real bytes and shows U+FFFD there.
#include "TestSupport.h"

#include "platform/files/FileNames.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Checks that a file name survives the trip from bytes to string and back, whatever bytes it
// holds, and that both shown forms come out as expected. Two tables of named rows each drive one
// parameterized test: the first pairs bytes with their shown text, the second with a form whose
// control characters are escaped. Between them, plain tests try the one- and two-byte strings
// exhaustively, then longer random ones, then text that did not start as file name bytes.
struct Case {
    const char* what;
    QByteArray bytes;
    bool text;       // valid UTF-8
    QString shown;   // as the user sees it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failure then prints the row's label.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class NameBytes : public ::testing::TestWithParam<Case> {};

TEST_P(NameBytes, GiveBackTheirBytesAndShowReplacementCharactersForTheRest)
{
    const Case& c = GetParam();
    const QString name = rt::nameFromBytes(c.bytes);
    EXPECT_EQ(rt::nameToBytes(name), c.bytes);
    EXPECT_EQ(rt::isPlainText(name), c.text);
    EXPECT_EQ(rt::shownText(name), c.shown);
    // Only valid UTF-8 can be compared with Qt's own conversion; a string with kept bytes does not
    // pass through toUtf8 unchanged.
    if (c.text) {
        EXPECT_EQ(name, QString::fromUtf8(c.bytes));
        EXPECT_EQ(name.toUtf8(), c.bytes);
    }
}

const QString R(QChar(0xFFFD));

// A bad sequence shows one U+FFFD per byte, not one per sequence: ED A0 80, an encoded surrogate,
// gives three, and F4 90 80 80, which would be U+110000, gives four. The labels become test names,
// so they must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, NameBytes,
    ::testing::Values(
        Case{"Ascii", "icon.ico", true, "icon.ico"},
        Case{"Empty", "", true, ""},
        Case{"TwoByte", "caf\xc3\xa9.ico", true, QString::fromUtf8("caf\xc3\xa9.ico")},
        Case{"ThreeByte", "\xe2\x82\xac.ico", true, QString::fromUtf8("\xe2\x82\xac.ico")},
        Case{"FourByte", "\xf0\x9f\x98\x80.ico", true, QString::fromUtf8("\xf0\x9f\x98\x80.ico")},
        Case{"Latin1Byte", "caf\xe9.ico", false, "caf" + R + ".ico"},
        Case{"TwoBadBytes", "b\xff\xfe.ico", false, "b" + R + R + ".ico"},
        Case{"LoneContinuation", "a\x80z", false, "a" + R + "z"},
        Case{"CutSequence", "a\xe2\x82", false, "a" + R + R},
        Case{"Overlong", "\xc0\xaf", false, R + R},
        Case{"OverlongThree", "\xe0\x80\xaf", false, R + R + R},
        Case{"Surrogate", "\xed\xa0\x80", false, R + R + R},
        Case{"BeyondUnicode", "\xf4\x90\x80\x80", false, R + R + R + R},
        Case{"BadThenFourByte", "\xff\xf0\x9f\x98\x80\xfe", false,
             R + QString::fromUtf8("\xf0\x9f\x98\x80") + R}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.what); });

TEST(NameBytes, EveryByteStringUpToTwoBytesComesBack)
{
    int wrong = 0;
    for (int len = 1; len <= 2; ++len) {
        // 256 strings of one byte, then 65536 of two.
        const int total = 1 << (8 * len);
        for (int v = 0; v < total; ++v) {
            QByteArray s(len, '\0');
            // The low byte of v comes first: v = 0x80C3 gives C3 80, which is valid UTF-8.
            for (int k = 0; k < len; ++k)
                s[k] = char((v >> (8 * k)) & 0xFF);
            if (rt::nameToBytes(rt::nameFromBytes(s)) != s)
                ++wrong;
            // Valid UTF-8 decodes as Qt decodes it.
            const QString name = rt::nameFromBytes(s);
            if (rt::isPlainText(name) && name.toUtf8() != s)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(NameBytes, RandomLongNamesComeBack)
{
    QRandomGenerator gen(20261222);
    for (int i = 0; i < 20000; ++i) {
        QByteArray s(int(gen.bounded(1, 40)), '\0');
        // The upper bound is exclusive, so bytes run from 1 to 255 and lengths from 1 to 39; zero
        // is left to the exhaustive test.
        for (char& c : s)
            c = char(gen.bounded(1, 256));
        ASSERT_EQ(rt::nameToBytes(rt::nameFromBytes(s)), s) << s.toHex().toStdString();
    }
}

TEST(NameBytes, TextFromElsewhereIsTakenAsText)
{
    // A real surrogate pair stays a character; only a lone U+DC80..U+DCFF is a kept byte.
    const QString emoji = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_TRUE(rt::isPlainText(emoji));
    EXPECT_EQ(rt::nameToBytes(emoji), emoji.toUtf8());
    EXPECT_EQ(rt::shownText(emoji), emoji);
}

} // namespace

// ---- names shown to a person -------------------------------------------------------------

namespace {

struct ShownCase {
    const char* what;
    QByteArray bytes;
    QString shown;
    // True also for direction marks such as U+202E and for the line separator U+2028, but not for
    // a no-break space or a zero width joiner.
    bool control;  // holds a control character
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.what; }

class ShownNames : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownNames, WriteEveryControlCharacterAsAnEscapeOnOneLine)
{
    const ShownCase& c = GetParam();
    const QString name = rt::nameFromBytes(c.bytes);
    EXPECT_EQ(rt::shownName(name), c.shown);
    EXPECT_EQ(rt::hasControlCharacters(name), c.control);
    EXPECT_FALSE(rt::hasControlCharacters(rt::shownName(name)));
    // Kept bytes have become real U+FFFD characters here, so the shown name no longer leads back
    // to the file's bytes.
    EXPECT_TRUE(rt::isPlainText(rt::shownName(name)));
    // Shown once or twice, a name looks the same.
    EXPECT_EQ(rt::shownName(rt::shownName(name)), rt::shownName(name));
}

// Some literals are split because a hex escape takes in every hex digit after it: "\x9b31m" would
// read 9b31 as one value. C2 85 is the character U+0085 and is escaped, while a lone 85 is not
// valid UTF-8, so it is a kept byte and not a control character.
INSTANTIATE_TEST_SUITE_P(
    Table, ShownNames,
    ::testing::Values(
        ShownCase{"Plain", "icon.ico", "icon.ico", false},
        ShownCase{"Accented", "caf\xc3\xa9.ico", QString::fromUtf8("caf\xc3\xa9.ico"), false},
        ShownCase{"LineFeeds", "a\necho PWNED\n.ico", "a\\u000Aecho PWNED\\u000A.ico", true},
        ShownCase{"CarriageReturnAndTab", "a\r\tb.ico", "a\\u000D\\u0009b.ico", true},
        ShownCase{"TerminalTitle", "e\x1b]0;X\x07.ico", "e\\u001B]0;X\\u0007.ico", true},
        ShownCase{"FirstAndLastC0", "\x01x\x1f", "\\u0001x\\u001F", true},
        ShownCase{"Delete", "a\x7f.ico", "a\\u007F.ico", true},
        ShownCase{"C1ControlCsi", "a\xc2\x9b" "31m.ico", "a\\u009B31m.ico", true},
        ShownCase{"C1Next", "a\xc2\x85.ico", "a\\u0085.ico", true},
        ShownCase{"RightToLeftOverride", "evil\xe2\x80\xaeocsid.ico", "evil\\u202Eocsid.ico", true},
        ShownCase{"LeftToRightEmbedding", "\xe2\x80\xaa" "a.ico", "\\u202Aa.ico", true},
        ShownCase{"FirstStrongIsolateToPop", "\xe2\x81\xa6x\xe2\x81\xa9.ico", "\\u2066x\\u2069.ico", true},
        ShownCase{"LineSeparator", "a\xe2\x80\xa8" "b.ico", "a\\u2028b.ico", true},
        ShownCase{"NoBreakSpaceIsText", "a\xc2\xa0" "b.ico", QString::fromUtf8("a\xc2\xa0" "b.ico"), false},
        ShownCase{"ZeroWidthJoinerIsText", "a\xe2\x80\x8d" "b", QString::fromUtf8("a\xe2\x80\x8d" "b"), false},
        ShownCase{"KeptByteAndControl", "a\xff\n.ico", "a" + R + "\\u000A.ico", true},
        ShownCase{"KeptByteLikeC1", "a\x85.ico", "a" + R + ".ico", false}),
    [](const ::testing::TestParamInfo<ShownCase>& p) { return std::string(p.param.what); });

} // namespace
