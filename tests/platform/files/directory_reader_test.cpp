// The one pass over a directory: every entry with its real bytes and whether it is a
// directory after following links, the case-insensitive order of the lists, patterns,
// and the listing the directory and file lists share.
#include "TestSupport.h"

#include "platform/files/DirectoryReader.h"
#include "platform/files/FileNames.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <map>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace testing_support;

namespace {

QByteArray native(const QString& dir, const QByteArray& name) { return rt::nameToBytes(dir) + '/' + name; }

void touch(const QString& dir, const QByteArray& name)
{
    const int fd = ::open(native(dir, name).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << name.toStdString();
    ::close(fd);
}


// name -> whether the listing says it is a directory
std::map<QByteArray, bool> kinds(const rt::DirListing& l)
{
    std::map<QByteArray, bool> out;
    for (const rt::DirEntry& e : l.entries)
        out[QByteArray(l.bytesOf(e).data(), qsizetype(e.size))] = e.isDir;
    return out;
}

QStringList names(const rt::DirListing& l, const std::vector<std::uint32_t>& order)
{
    QStringList out;
    for (std::uint32_t i : order)
        out << l.nameOf(l.entries[i]);
    return out;
}

TEST(ReadDirectory, TellsEveryEntryByItsBytesAndWhetherItIsADirectoryAfterLinks)
{
    QTemporaryDir tmp;
    const QString d = tmp.path();
    touch(d, "plain.ico");
    ASSERT_EQ(::mkdir(native(d, "sub").constData(), 0755), 0);
    ASSERT_EQ(::symlink("sub", native(d, "to-sub").constData()), 0);
    ASSERT_EQ(::symlink("plain.ico", native(d, "to-plain.ico").constData()), 0);
    ASSERT_EQ(::symlink("/nowhere/at/all", native(d, "dangling.ico").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", native(d, "zero.ico").constData()), 0);
    ASSERT_EQ(::mkfifo(native(d, "fifo.ico").constData(), 0644), 0);
    ASSERT_EQ(::symlink("fifo.ico", native(d, "to-fifo").constData()), 0);
    ASSERT_TRUE(makeSocket(d, "socket.ico"));
    touch(d, "caf\xe9.ico");
    ASSERT_EQ(::mkdir(native(d, "dir\xff").constData(), 0755), 0);

    const rt::DirListing l = rt::readDirectory(d);
    EXPECT_EQ(l.error, 0);
    const std::map<QByteArray, bool> want{
        {"plain.ico", false}, {"sub", true},         {"to-sub", true},  {"to-plain.ico", false},
        {"dangling.ico", false}, {"zero.ico", false}, {"fifo.ico", false}, {"to-fifo", false},
        {"socket.ico", false}, {"caf\xe9.ico", false}, {"dir\xff", true}};
    EXPECT_EQ(kinds(l), want);
}

TEST(ReadDirectory, ReportsADirectoryThatCannotBeRead)
{
    QTemporaryDir tmp;
    EXPECT_EQ(rt::readDirectory(tmp.path() + "/gone").error, ENOENT);
    writeFile(tmp.path() + "/file", "x");
    EXPECT_EQ(rt::readDirectory(tmp.path() + "/file").error, ENOTDIR);
    EXPECT_TRUE(rt::readDirectory(tmp.path() + "/gone").entries.empty());
}

TEST(SortedByName, KeepsTheCaseInsensitiveOrderOfQtsListing)
{
    // Lower-case forms compared as UTF-16: "_" before letters, "µ" (U+00B5) before "é",
    // final sigma before sigma, dotted capital I after i.
    QTemporaryDir tmp;
    const QStringList made{"µb.ico", "μa.ico", "B.ico", "a.ico", "_x.ico", "Z.ico", "ς1.ico", "σ0.ico",
                           "İ.ico", "i.ico", "j.ico", "x.ICO", "é.ico", "f10.ico", "F2.ico", "f1.ico"};
    for (const QString& n : made)
        writeFile(tmp.path() + "/" + n, "x");
    QDir qt(tmp.path());
    qt.setNameFilters({"*.ico"});
    qt.setFilter(QDir::Files);
    qt.setSorting(QDir::Name | QDir::IgnoreCase);

    const rt::DirListing l = rt::readDirectory(tmp.path());
    const rt::NamePattern ico("*.ico");
    const auto order = rt::sortedByName(l, [&](const rt::DirEntry& e) { return ico.matches(l.bytesOf(e)); });
    EXPECT_EQ(names(l, order), qt.entryList());
}

TEST(SortedByName, NamesEqualButForCaseComeInTheOrderOfTheirBytes)
{
    QTemporaryDir tmp;
    for (const char* n : {"b.ico", "a.ico", "A.ico", "B.ico"})
        writeFile(tmp.path() + "/" + n, "x");
    const rt::DirListing l = rt::readDirectory(tmp.path());
    const auto order = rt::sortedByName(l, [](const rt::DirEntry&) { return true; });
    EXPECT_EQ(names(l, order), (QStringList{"A.ico", "a.ico", "B.ico", "b.ico"}));
}

TEST(SortedByName, ALargeDirectoryComesOutWhole)
{
    QTemporaryDir tmp;
    const int count = 12000;  // beyond the size after which freed memory is given back
    for (int i = count - 1; i >= 0; --i)
        touch(tmp.path(), QByteArray::number(i).rightJustified(6, '0') + (i % 2 ? ".ICO" : ".ico"));
    const rt::DirListing l = rt::readDirectory(tmp.path());
    const auto order = rt::sortedByName(l, [](const rt::DirEntry&) { return true; });
    ASSERT_EQ(order.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(l.nameOf(l.entries[order[size_t(i)]]).left(6), QString::number(i).rightJustified(6, '0'));
}

struct PatternCase {
    const char* pattern;
    QByteArray name;
    bool matches;
};

class Pattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, MatchesWithoutRegardToCase)
{
    const PatternCase& c = GetParam();
    EXPECT_EQ(rt::NamePattern(c.pattern).matches(std::string_view(c.name.constData(), size_t(c.name.size()))), c.matches)
        << c.pattern << " / " << c.name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, Pattern,
    ::testing::Values(PatternCase{"*.ico", "a.ico", true}, PatternCase{"*.ico", "A.ICO", true},
                      PatternCase{"*.ico", "a.Ico", true}, PatternCase{"*.ico", "a.ico.bak", false},
                      PatternCase{"*.ico", "aico", false}, PatternCase{"*.ico", ".ico", true},
                      PatternCase{"*.ico", "caf\xe9.ico", true}, PatternCase{"*.ico", "x.ic\xc3\xb6", false},
                      PatternCase{"*.ico;*.cur", "p.CUR", true}, PatternCase{"*.ico;*.cur", "p.ani", false},
                      PatternCase{"a?.ico", "ab.ico", true}, PatternCase{"a?.ico", "abc.ico", false},
                      PatternCase{"*.desk", "x.DESK", true}, PatternCase{"*.*", "noext", false}));

TEST(SharedListing, OneReadServesBothListsUntilTheDirectoryChanges)
{
    QTemporaryDir tmp;
    touch(tmp.path(), "a.ico");
    const auto first = rt::sharedListing(tmp.path(), true);
    EXPECT_EQ(rt::sharedListing(tmp.path(), false), first);
    // A fresh read is asked for: a new listing.
    const auto second = rt::sharedListing(tmp.path(), true);
    EXPECT_NE(second, first);
    EXPECT_EQ(rt::sharedListing(tmp.path(), false), second);
    // The directory changed: the shared one is not used.
    touch(tmp.path(), "b.ico");
    const auto third = rt::sharedListing(tmp.path(), false);
    EXPECT_NE(third, second);
    EXPECT_EQ(third->entries.size(), 2u);
    QTemporaryDir other;
    EXPECT_NE(rt::sharedListing(other.path(), false), third);
}

} // namespace
