// The one pass over a directory: every entry with its real bytes and whether it is a
// directory after following links, the case-insensitive order of the lists, patterns,
// and the listing the directory and file lists share, read ahead at start-up (on a disk of
// this machine's, or a volume that may be slow: /proc stands for one here).
#include "Gate.h"
#include "TestSupport.h"
#include "ScratchDir.h"

#include "platform/base/Seams.h"
#include "platform/files/BoundedCalls.h"
#include "platform/controls/DirList.h"
#include "platform/controls/FileList.h"
#include "platform/files/DirectoryReader.h"
#include "platform/files/FileNames.h"
#include "platform/forms/Form.h"
#include "platform/threads/Workers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <functional>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <chrono>
#include <thread>

#include <dirent.h>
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
    ScratchDir tmp;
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

TEST(ReadDirectory, LinksLookedAtSeveralAtOnceAreWhatTheyAreOneByOne)
{
    ScratchDir tmp;
    const QString d = tmp.path();
    ASSERT_EQ(::mkdir(native(d, "sub").constData(), 0755), 0);
    touch(d, "plain.ico");
    std::map<QByteArray, bool> want{{"sub", true}, {"plain.ico", false}};
    for (int i = 0; i < 300; ++i) {
        const QByteArray name = "link" + QByteArray::number(i);
        const char* target = i % 3 == 0 ? "sub" : i % 3 == 1 ? "plain.ico" : "/nowhere/at/all";
        ASSERT_EQ(::symlink(target, native(d, name).constData()), 0);
        want[name] = i % 3 == 0;
    }
    EXPECT_EQ(kinds(rt::readDirectory(d)), want);
    EXPECT_EQ(kinds(rt::readDirectory(d, true)), want);
    const rt::DirListing l = rt::readDirectory(d, true);
    for (const rt::DirEntry& e : l.entries)
        EXPECT_EQ(e.isRegular, l.bytesOf(e) == "plain.ico") << std::string(l.bytesOf(e));
}

TEST(ReadDirectory, ReportsADirectoryThatCannotBeRead)
{
    ScratchDir tmp;
    EXPECT_EQ(rt::readDirectory(tmp.path() + "/gone").error, ENOENT);
    writeFile(tmp.path() + "/file", "x");
    EXPECT_EQ(rt::readDirectory(tmp.path() + "/file").error, ENOTDIR);
    EXPECT_TRUE(rt::readDirectory(tmp.path() + "/gone").entries.empty());
}

TEST(SortedByName, KeepsTheCaseInsensitiveOrderOfQtsListing)
{
    // Lower-case forms compared as UTF-16: "_" before letters, "µ" (U+00B5) before "é",
    // final sigma before sigma, dotted capital I after i.
    ScratchDir tmp;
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
    ScratchDir tmp;
    for (const char* n : {"b.ico", "a.ico", "A.ico", "B.ico"})
        writeFile(tmp.path() + "/" + n, "x");
    const rt::DirListing l = rt::readDirectory(tmp.path());
    const auto order = rt::sortedByName(l, [](const rt::DirEntry&) { return true; });
    EXPECT_EQ(names(l, order), (QStringList{"A.ico", "a.ico", "B.ico", "b.ico"}));
}

TEST(SortedByName, ALargeDirectoryComesOutWhole)
{
    ScratchDir tmp;
    const int count = 12000;  // beyond the size after which freed memory is given back
    for (int i = count - 1; i >= 0; --i)
        touch(tmp.path(), QByteArray::number(i).rightJustified(6, '0') + (i % 2 ? ".ICO" : ".ico"));
    const rt::DirListing l = rt::readDirectory(tmp.path());
    const auto order = rt::sortedByName(l, [](const rt::DirEntry&) { return true; });
    ASSERT_EQ(order.size(), size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(l.nameOf(l.entries[order[size_t(i)]]).left(6), QString::number(i).rightJustified(6, '0'));
}

// Names that sort in unusual ways: letters whose case differs, names equal but for case,
// bytes that are no UTF-8, digits (compared as characters: f10 before f2), characters whose
// lower-case forms lie elsewhere, and lengths that make one name a prefix of another.
std::vector<QByteArray> trickyNames()
{
    const std::vector<QByteArray> stems{"a", "A", "ab", "aB", "Ab", "AB", "b", "B", "f1", "F1", "f10", "f2",
                                        "F20", "001", "01", "1", "_x", "~", "Z", "z", "\xc3\xa9", "\xc3\x89",
                                        "e", "E", "\xce\xa3", "\xcf\x82", "\xcf\x83", "\xc4\xb0", "i", "I",
                                        "\xff", "\xfe\x41", "\xe9t\xe9", "\xc3", "a\xff", "A\xff", ""};
    std::set<QByteArray> out;
    for (const QByteArray& stem : stems)
        for (const char* tail : {".ico", ".ICO", "0.ico", " .ico", "x.Ico"})
            out.insert(stem + tail);
    return {out.begin(), out.end()};
}

// A temporary directory whose names need not be text: emptied by their bytes at the end.
class RawTempDir {
public:
    ~RawTempDir()
    {
        const QByteArray d = rt::nameToBytes(tmp_.path());
        if (DIR* dir = ::opendir(d.constData())) {
            while (const dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlinkat(::dirfd(dir), e->d_name, e->d_type == DT_DIR ? AT_REMOVEDIR : 0);
            ::closedir(dir);
        }
    }
    QString path() const { return tmp_.path(); }

private:
    ScratchDir tmp_;
};

// The order by its definition, compared the slow way: the lower-case names as UTF-16, then
// the names' bytes.
bool definedBefore(const std::string& a, const std::string& b)
{
    const QString la = rt::nameFromBytes(a).toLower(), lb = rt::nameFromBytes(b).toLower();
    if (const int c = QString::compare(la, lb, Qt::CaseSensitive); c != 0)
        return c < 0;
    return a < b;
}

TEST(SortedByName, GivesTheDefinedOrderWhateverTheNamesShareAtTheirStart)
{
    // The tricky names alone, behind one start all of them share (short, and longer than a
    // comparison's first look), and beside names that differ only far in or where one is
    // the start of another.
    for (const QByteArray& shared : {QByteArray(), QByteArray("Icon-"), QByteArray("a-very-long-common-start_")}) {
        SCOPED_TRACE(shared.constData());
        RawTempDir tmp;
        std::vector<QByteArray> made;
        for (const QByteArray& n : trickyNames())
            made.push_back(shared + n);
        for (const char* far : {"abcdefgh1.ico", "abcdefgh2.ico", "ABCDEFGH1.ico", "abcd.ico", "abcde.ico",
                                "abc.ico", "abcdefghij.ico", "abcdefghi.ico", "ab", "abc", "abcd", "A"})
            made.push_back(shared + far);
        for (const QByteArray& n : made)
            touch(tmp.path(), n);
        const rt::DirListing l = rt::readDirectory(tmp.path());
        ASSERT_EQ(l.entries.size(), made.size());
        std::vector<std::string> want;
        for (const rt::DirEntry& e : l.entries)
            want.emplace_back(l.bytesOf(e));
        std::sort(want.begin(), want.end(), definedBefore);
        const auto order = rt::sortedByName(l, [](const rt::DirEntry&) { return true; });
        std::vector<std::string> got;
        for (const std::uint32_t i : order)
            got.emplace_back(l.bytesOf(l.entries[i]));
        EXPECT_EQ(got, want);
    }
}

TEST(NameOrder, AnyFirstPartSortedAtOnceGivesExactlyTheWholeSortsOrder)
{
    RawTempDir tmp;
    const std::vector<QByteArray> made = trickyNames();
    for (const QByteArray& n : made)
        touch(tmp.path(), n);
    ASSERT_EQ(::mkdir(native(tmp.path(), "adir.ico").constData(), 0755), 0);
    const auto listing = std::make_shared<const rt::DirListing>(rt::readDirectory(tmp.path()));
    ASSERT_EQ(listing->entries.size(), made.size() + 1);
    const rt::DirListing& l = *listing;
    auto keep = [&](const rt::DirEntry& e) { return !e.isDir; };
    const std::vector<std::uint32_t> whole = rt::sortedByName(l, keep);
    ASSERT_EQ(whole.size(), made.size());

    const std::size_t n = whole.size();
    for (const std::size_t first : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(60), n / 2, n - 1, n, n + 9}) {
        SCOPED_TRACE(first);
        // The rest read at once (its sort runs here unless a worker has it), and read after
        // the worker has sorted it.
        for (const bool afterWorker : {false, true}) {
            const rt::NameOrder order(listing, keep, first);
            ASSERT_EQ(order.size(), n);
            if (afterWorker)
                rt::work::callPool().waitIdle();
            if (afterWorker || first >= n) {
                EXPECT_TRUE(order.whole());
            }
            std::vector<std::uint32_t> got(n);
            for (std::size_t i = 0; i < n; ++i)
                got[i] = order.at(i);
            EXPECT_EQ(got, whole);
            EXPECT_TRUE(order.whole());
        }
    }
    // Pages read from the middle first, as a scroll bar would: the same names.
    const rt::NameOrder order(listing, keep, 10);
    for (std::size_t i = n; i-- > 0;)
        ASSERT_EQ(order.at(i), whole[i]) << i;
}

TEST(NameOrder, AFileListOfADirectoryLargerThanItsFirstSortGivesEveryNameInOrder)
{
    RawTempDir tmp;
    const std::vector<QByteArray> tricky = trickyNames();
    const std::size_t count = rt::FileList::SortedAtOnce * 2 + 333;
    for (std::size_t i = 0; i < count; ++i)
        touch(tmp.path(), tricky[i % tricky.size()] + QByteArray::number(qulonglong(i * 7919 % count)) + ".ico");
    const rt::DirListing l = rt::readDirectory(tmp.path());
    const rt::NamePattern ico("*.ico");
    QStringList expected = names(l, rt::sortedByName(l, [&](const rt::DirEntry& e) {
        return !rt::isHiddenName(l.bytesOf(e)) && ico.matches(l.bytesOf(e));
    }));
    ASSERT_GT(expected.size(), qsizetype(rt::FileList::SortedAtOnce));

    rt::Form form;
    rt::FileList list(&form, "FileList");
    list.setPattern("*.ico");
    list.setPath(tmp.path());
    ASSERT_EQ(list.listCount(), expected.size());
    // The first page, then a page beyond the names sorted at once, then all of them.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(list.list(i), expected[i]) << i;
    const int far = int(rt::FileList::SortedAtOnce) + 500;
    for (int i = far; i < far + 100; ++i)
        ASSERT_EQ(list.list(i), expected[i]) << i;
    QStringList all;
    for (int i = 0; i < list.listCount(); ++i)
        all << list.list(i);
    EXPECT_EQ(all, expected);
    EXPECT_THROW(list.list(list.listCount()), std::out_of_range);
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

TEST(OrderedNames, GiveTheWholeSortsNamesAndKindsThenHoldThemPackedWithoutTheListing)
{
    RawTempDir tmp;
    const std::vector<QByteArray> made = trickyNames();
    for (const QByteArray& n : made)
        touch(tmp.path(), n);
    ASSERT_EQ(::symlink("a.ico", native(tmp.path(), "link.ico").constData()), 0);
    ASSERT_EQ(::mkdir(native(tmp.path(), "adir.ico").constData(), 0755), 0);
    auto listing = std::make_shared<const rt::DirListing>(rt::readDirectory(tmp.path()));
    const rt::DirListing& l = *listing;
    auto keep = [&](const rt::DirEntry& e) { return !e.isDir; };
    const std::vector<std::uint32_t> whole = rt::sortedByName(l, keep);
    ASSERT_EQ(whole.size(), made.size() + 1);
    std::vector<std::string> expected;
    std::vector<bool> regular;
    for (std::uint32_t i : whole) {
        expected.emplace_back(l.bytesOf(l.entries[i]));
        regular.push_back(l.entries[i].isRegular);
    }
    ASSERT_EQ(std::count(regular.begin(), regular.end(), false), 1);

    const std::size_t n = whole.size();
    for (const std::size_t first : {std::size_t(0), std::size_t(10), n - 1, n, n + 9}) {
        SCOPED_TRACE(first);
        for (const bool afterWorker : {false, true}) {
            const rt::OrderedNames names(listing, keep, first);
            ASSERT_EQ(names.size(), n);
            if (afterWorker)
                rt::work::callPool().waitIdle();
            // Read as a page would: the first names, then all of them from the last.
            for (std::size_t i = 0; i < std::min<std::size_t>(n, 20); ++i)
                ASSERT_EQ(names.bytes(i), expected[i]) << i;
            for (std::size_t i = n; i-- > 0;) {
                ASSERT_EQ(names.bytes(i), expected[i]) << i;
                ASSERT_EQ(names.listedAsRegular(i), regular[i]) << i;
            }
            rt::work::callPool().waitIdle();
            EXPECT_TRUE(names.packed());
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(names.bytes(i), expected[i]) << i;
                ASSERT_EQ(names.listedAsRegular(i), regular[i]) << i;
            }
            // Only this test holds the listing now.
            EXPECT_EQ(listing.use_count(), 1);
        }
    }
    // An empty choice, and names of none.
    const rt::OrderedNames none(listing, [](const rt::DirEntry&) { return false; }, 10);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_TRUE(none.packed());
    EXPECT_EQ(rt::OrderedNames().size(), 0u);
}

TEST(SharedListing, IsHeldUntilTheEventLoopIsBackThenOnlyWhileSomeoneHoldsIt)
{
    ScratchDir tmp;
    touch(tmp.path(), "a.ico");
    std::shared_ptr<const rt::DirListing> held = rt::sharedListing(tmp.path(), true);
    const std::weak_ptr<const rt::DirListing> first = held;
    held.reset();
    // The other list of the same change still finds it.
    EXPECT_EQ(rt::sharedListing(tmp.path(), false), first.lock());
    EXPECT_FALSE(first.expired());
    QCoreApplication::processEvents();
    EXPECT_TRUE(first.expired());

    held = rt::sharedListing(tmp.path(), false);
    QCoreApplication::processEvents();
    EXPECT_EQ(rt::sharedListing(tmp.path(), false), held);
}

TEST(SharedListing, TheListsOfADirectoryKeepNotItsListing)
{
    ScratchDir tmp;
    touch(tmp.path(), "a.ico");
    touch(tmp.path(), "b.ico");
    ASSERT_EQ(::mkdir(native(tmp.path(), "sub").constData(), 0755), 0);
    rt::Form form;
    rt::DirList dirs(&form, "DirList");
    rt::FileList files(&form, "FileList");
    files.setPattern("*.ico");
    dirs.onChange = [&] { files.setPath(dirs.path()); };
    dirs.setPath(tmp.path());
    const std::weak_ptr<const rt::DirListing> shown = rt::sharedListing(tmp.path(), false);
    ASSERT_FALSE(shown.expired());
    QCoreApplication::processEvents();
    rt::work::callPool().waitIdle();
    EXPECT_TRUE(shown.expired());
    EXPECT_EQ(files.listCount(), 2);
    EXPECT_EQ(files.list(1), "b.ico");
    EXPECT_TRUE(files.listedAsRegular(0));
    ASSERT_EQ(dirs.listCount(), 1);
    EXPECT_EQ(dirs.list(0), QDir(tmp.path()).filePath("sub"));
}

TEST(SharedListing, OneReadServesBothListsUntilTheDirectoryChanges)
{
    ScratchDir tmp;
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
    ScratchDir other;
    EXPECT_NE(rt::sharedListing(other.path(), false), third);
}

// Waits for a read begun ahead to end without running the event loop (which lets it go).
bool aheadEndsUnattended(const QString& dir)
{
    for (int i = 0; i < 10000; ++i) {
        if (rt::listingAheadEnded(dir))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A directory read ahead (the program's start) serves its first listing only as it is:
// whatever changed after the read began is read again.
TEST(SharedListing, AReadBegunAheadServesOnlyADirectoryAsItWasWhenTheReadBegan)
{
    struct Case {
        const char* what;
        std::function<void(const QString& dir)> change;  // once the read has ended
        std::set<std::string> listed;
    };
    const std::vector<Case> cases = {
        {"unchanged", [](const QString&) {}, {"a.ico", "b.ico"}},
        {"a file added", [](const QString& d) { touch(d, "c.ico"); }, {"a.ico", "b.ico", "c.ico"}},
        {"a file removed", [](const QString& d) { ASSERT_TRUE(QFile::remove(d + "/a.ico")); }, {"b.ico"}},
        {"removed and made again",
         [](const QString& d) {
             ASSERT_TRUE(QDir(d).removeRecursively());
             ASSERT_TRUE(QDir().mkdir(d));
             touch(d, "z.ico");
         },
         {"z.ico"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir tmp;
        const QString d = tmp.path() + "/d";
        ASSERT_TRUE(QDir().mkdir(d));
        touch(d, "a.ico");
        touch(d, "b.ico");
        // A directory changed in the tick its read begins in is read again anyway.
        ASSERT_TRUE(clockPast(d));
        rt::readListingAhead(d);
        ASSERT_TRUE(aheadEndsUnattended(d));
        c.change(d);
        const auto listing = rt::sharedListing(d, true);
        ASSERT_EQ(listing->error, 0);
        std::set<std::string> names;
        for (const rt::DirEntry& e : listing->entries)
            names.insert(std::string(listing->bytesOf(e)));
        EXPECT_EQ(names, c.listed);
        EXPECT_FALSE(rt::listingAheadEnded(d));  // taken
    }
}

TEST(SharedListing, AReadBegunAheadAndNotTakenIsLetGoByTheFirstListingOfAnotherDirectory)
{
    ScratchDir tmp, other;
    touch(tmp.path(), "a.ico");
    rt::readListingAhead(tmp.path());
    ASSERT_TRUE(aheadEndsUnattended(tmp.path()));
    // Asked again while it is there: the same read. The event loop's turns keep it.
    rt::readListingAhead(tmp.path());
    QCoreApplication::processEvents();
    EXPECT_TRUE(rt::listingAheadEnded(tmp.path()));
    rt::sharedListing(other.path(), true);
    EXPECT_FALSE(rt::listingAheadEnded(tmp.path()));
    // Another directory read ahead takes its place.
    rt::readListingAhead(tmp.path());
    rt::readListingAhead(other.path());
    EXPECT_FALSE(rt::listingAheadEnded(tmp.path()));
    EXPECT_TRUE(aheadEndsUnattended(other.path()));
}

} // namespace

namespace {

std::set<std::string> namesIn(const rt::DirListing& l)
{
    std::set<std::string> names;
    for (const rt::DirEntry& e : l.entries)
        names.insert(std::string(l.bytesOf(e)));
    return names;
}

// A directory of /proc is made when it is first looked up: its stamps are never older than
// a read begun before that, so the look after the read cannot vouch for it, and what came
// since (a file opened here) is in the listing the window gets.
TEST(SharedListing, AReadBegunAheadOnAVolumeThatMayBeSlowIsReadAgainUnlessItsDirectoryIsSeenUnchanged)
{
    std::atomic<int> asked{0};
    rt::seams().beforeFileSystemCall = [&asked](const QString&) { ++asked; };
    const QString dir = QStringLiteral("/proc/self/fd");
    rt::readListingAhead(dir);
    ASSERT_TRUE(waitUntil([&] { return rt::listingAheadEnded(dir); }));
    EXPECT_EQ(asked, 1);  // asked before anyone looked
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const auto listing = rt::sharedListing(dir, true);
    EXPECT_EQ(asked, 3);  // the look, then the read
    EXPECT_FALSE(rt::listingAheadEnded(dir));
    EXPECT_EQ(namesIn(*listing).count(std::to_string(fd)), 1u);
    ::close(fd);
    rt::resetSeams();
}

TEST(SharedListing, AReadBegunAheadThatNeverAnswersLeavesTheDirectoryNotAnsweringAfterOneWait)
{
    auto gate = std::make_shared<Gate>();
    rt::seams().beforeFileSystemCall = [gate](const QString&) { gate->pass(); };
    const QString dir = QStringLiteral("/proc/self/fd");
    rt::readListingAhead(dir);
    ASSERT_TRUE(waitUntil([&] { return gate->waiting() == 1; }));
    EXPECT_EQ(rt::sharedListing(dir, true)->error, ETIMEDOUT);
    EXPECT_TRUE(rt::fs::unanswered(dir));
    // Asked again: no answer at once, and no other question.
    const int held = gate->waiting();  // the read, and the look asked beside it
    EXPECT_EQ(rt::sharedListing(dir, true)->error, ETIMEDOUT);
    EXPECT_EQ(gate->waiting(), held);
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return !rt::fs::unanswered(dir); }));
    rt::resetSeams();
}

} // namespace
