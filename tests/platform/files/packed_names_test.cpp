// Names held packed: every name given back byte for byte, in its place, with its flag,
// whatever the names share with their neighbours.
#include "platform/files/PackedNames.h"

#include <cctype>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

rt::PackedNames pack(const Names& names)
{
    rt::PackedNames::Builder b;
    for (std::size_t i = 0; i < names.size(); ++i)
        b.add(names[i], i % 3 == 1);
    return b.finish();
}

void expectSame(const rt::PackedNames& p, const Names& names)
{
    ASSERT_EQ(p.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        ASSERT_EQ(p.bytes(i), names[i]) << i;
        ASSERT_EQ(p.flag(i), i % 3 == 1) << i;
    }
}

struct PackCase {
    const char* what;
    Names names;
};

class PackedNamesCases : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackedNamesCases, GiveBackEveryNameAndFlagInItsPlace)
{
    const Names& names = GetParam().names;
    const rt::PackedNames p = pack(names);
    expectSame(p, names);
    // Read backwards too: no name depends on which was read before it.
    for (std::size_t i = names.size(); i-- > 0;)
        ASSERT_EQ(p.bytes(i), names[i]) << i;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s.push_back(char(v));
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Names, PackedNamesCases,
    ::testing::Values(
        PackCase{"none", {}},
        PackCase{"one", {"a.ico"}},
        PackCase{"empty ones", {"", "", "a", "", "a"}},
        PackCase{"the same name twice", {"x.ico", "x.ico", "x.ico"}},
        // A name inside the one before, or the one before inside it: what is kept of its
        // start and of its end must not overlap.
        PackCase{"overlapping starts and ends", {"aaa", "aaaa", "a", "aa", "aaaaa", "", "aba", "abba", "ab", "ba", "b"}},
        PackCase{"shared ends only", {"x.ico", "y.ico", ".ico", "ico", "zico", "z.ICO"}},
        PackCase{"not UTF-8", {"caf\xe9.ico", "caf\xe9\xe9.ico", "\xff", "\xfe\x41", "\xc3", "\xc3\xa9.ico", "a\xff"}},
        PackCase{"every byte value", {bytes({1, 2, 0x7f, 0x80, 0xff}), bytes({0, 1, 0}), bytes({0}), bytes({0xff, 0xff})}},
        PackCase{"differing only in case", {"Icon.ico", "icon.ico", "ICON.ICO", "icon.ICO", "iCoN.iCo", "icon.ico"}},
        // Each count just below and at the bounds of its one- and two-byte forms.
        PackCase{"kept ends of 7, 8, 15, 16 and 17 bytes",
                 {"a1234567", "b1234567", "c12345678", "d12345678", "e123456789abcde", "f123456789abcde",
                  "g123456789abcdef", "h123456789abcdef", "i123456789abcdefg", "j123456789abcdefg"}},
        PackCase{"dropped runs of 3, 4, 31 and 32 bytes",
                 {"x" + std::string(3, 'a') + ".ico", "x.ico", "x" + std::string(4, 'b') + ".ico", "x.ico",
                  "x" + std::string(31, 'c') + ".ico", "x.ico", "x" + std::string(32, 'd') + ".ico", "x.ico"}},
        PackCase{"own runs of 3, 4, 31 and 32 bytes",
                 {"x.ico", "x" + std::string(3, 'a') + ".ico", "x.ico", "x" + std::string(4, 'b') + ".ico", "x.ico",
                  "x" + std::string(31, 'c') + ".ico", "x.ico", "x" + std::string(32, 'd') + ".ico", "x.ico"}},
        PackCase{"long names",
                 {std::string(300, 'a'), std::string(300, 'a') + "b", std::string(20000, 'c'), std::string(65535, 'd'),
                  std::string(65535, 'd').replace(32768, 1, "e"), "short"}}),
    [](const auto& param) {
        std::string n = param.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(PackedNames, NamesAroundEveryWholeNameComeBack)
{
    // Just below, at and past the names held whole, whose neighbours share much.
    for (const std::size_t count : {15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 97u}) {
        SCOPED_TRACE(count);
        Names names;
        for (std::size_t i = 0; i < count; ++i)
            names.push_back("f" + std::string(i % 5, 'x') + std::to_string(i) + ".ico");
        expectSame(pack(names), names);
    }
}

TEST(PackedNames, VeryManyNamesComeBackInAnyOrderOfReading)
{
    Names names;
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        std::string n(random() % 12, 'a');
        for (char& c : n)
            c = char('a' + random() % 3);
        names.push_back(n + std::to_string(i % 1000) + (i % 2 ? ".ico" : ".ICO"));
    }
    const rt::PackedNames p = pack(names);
    expectSame(p, names);
    for (int k = 0; k < 20000; ++k) {
        const std::size_t i = random() % names.size();
        ASSERT_EQ(p.bytes(i), names[i]) << i;
    }
}

TEST(PackedNames, NumberedNamesInOrderTakeAFewBytesEach)
{
    Names names;
    char n[32];
    for (int i = 0; i < 100000; ++i) {
        std::snprintf(n, sizeof n, "icon%06d.ico", i);
        names.emplace_back(n);
    }
    const rt::PackedNames p = pack(names);
    expectSame(p, names);
    // 14 bytes a name as they come; what they share is not held again, and the counts of
    // a name's next digit take one byte.
    EXPECT_LT(p.heldBytes(), names.size() * 6);
    EXPECT_LT(p.heldBytes(), names.size() * 7 / 2);
}

TEST(PackedNames, DistinctNamesInOrderHoldLessThanTheirBytes)
{
    // Names of many words that share their starts with the one before, as the icons of a
    // theme do: their counts take two bytes, their own bytes are held once.
    const char* words[] = {"accessories", "applications", "calculator", "character", "dictionary", "document",
                           "folder", "media", "network", "system", "text", "user"};
    Names names;
    std::size_t whole = 0;
    for (const char* a : words)
        for (const char* b : words)
            for (const char* c : words) {
                names.push_back(std::string(a) + "-" + b + "-" + c + ".ico");
                whole += names.back().size();
            }
    const rt::PackedNames p = pack(names);
    expectSame(p, names);
    EXPECT_LT(p.heldBytes(), whole / 2);
}

TEST(PackedNames, ABuilderStartsAfreshOnceFinished)
{
    rt::PackedNames::Builder b;
    b.add("first.ico", true);
    const rt::PackedNames one = b.finish();
    b.add("second.ico", false);
    const rt::PackedNames two = b.finish();
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(one.bytes(0), "first.ico");
    EXPECT_TRUE(one.flag(0));
    EXPECT_EQ(two.bytes(0), "second.ico");
    EXPECT_FALSE(two.flag(0));
    EXPECT_EQ(rt::PackedNames().size(), 0u);
}

} // namespace
