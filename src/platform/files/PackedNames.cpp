/*
 * Packs an ordered list of names by storing each as its difference from the one before, and
 * rebuilds a name by replaying those differences. The builder compares each added name with the
 * previous one and starts afresh with a whole name at fixed intervals. Reading jumps to the
 * nearest whole name at or before the wanted one and applies the records after it in turn. Writer
 * and reader must therefore agree exactly on the record forms and the interval.
 */
#include "platform/files/PackedNames.h"

#include <algorithm>
#include <cstring>

namespace rt {
namespace {

// The low seven bits go first, and the high bit says that more follow: 300 is written as AC 02.
void putNumber(std::string& out, std::size_t n)
{
    while (n >= 0x80) {
        out.push_back(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(char(n));
}

// Leaves `p` just past the number, where the next count or the name's bytes begin.
std::size_t takeNumber(const char*& p)
{
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= std::size_t(b & 0x7F) << shift;
        if (b < 0x80)
            return n;
    }
}

} // namespace

void PackedNames::Builder::add(std::string_view name, bool flag)
{
    // The flag is pushed last, so the count of flags is still the index of the name being added.
    if (flags_.size() % WholeEvery == 0) {
        starts_.push_back(packed_.size());
        putNumber(packed_, name.size());
        packed_.append(name);
    } else {
        const std::string_view before = previous_;
        const std::size_t head =
            std::size_t(std::mismatch(name.begin(), name.end(), before.begin(), before.end()).first - name.begin());
        // The shared start is cut off before the ends are compared, so that no byte counts twice:
        // "aa" after "aaa" has head 2, tail 0 and drop 1.
        const std::string_view a = name.substr(head), b = before.substr(head);
        const std::size_t tail =
            std::size_t(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());
        const std::size_t drop = before.size() - head - tail;
        const std::string_view own = name.substr(head, name.size() - head - tail);
        // "img09.png" after "img08.png" has tail 4, drop 1 and one own byte: C5, then "9".
        if (tail < 8 && drop < 4 && own.size() < 4) {
            packed_.push_back(char(0x80 | tail << 4 | drop << 2 | own.size()));
        } else if (tail < 16 && drop < 32 && own.size() < 32) {
            // The three counts fill at most 14 bits, so the top two bits of the first byte stay 01
            // for the reader to tell the form by.
            const std::size_t v = tail << 10 | drop << 5 | own.size();
            packed_.push_back(char(0x40 | v >> 8));
            packed_.push_back(char(v & 0xFF));
        } else {
            packed_.push_back(0);
            putNumber(packed_, tail);
            putNumber(packed_, drop);
            putNumber(packed_, own.size());
        }
        packed_.append(own);
    }
    flags_.push_back(flag);
    previous_.assign(name);
}

PackedNames PackedNames::Builder::finish()
{
    PackedNames out;
    packed_.shrink_to_fit();
    starts_.shrink_to_fit();
    flags_.shrink_to_fit();
    out.packed_ = std::move(packed_);
    out.starts_ = std::move(starts_);
    out.flags_ = std::move(flags_);
    *this = Builder();
    return out;
}

std::string PackedNames::bytes(std::size_t i) const
{
    // For name 70 this is the start of name 64, and the loop below applies six records.
    const char* p = packed_.data() + starts_[i / WholeEvery];
    std::size_t size = takeNumber(p);
    std::string name(p, size);
    p += size;
    // Each name after it is built over the one before, in place: its end moved, then its
    // own bytes.
    for (std::size_t k = i - i % WholeEvery; k < i; ++k) {
        std::size_t tail, drop, own;
        const auto first = static_cast<unsigned char>(*p++);
        if (first & 0x80) {
            tail = first >> 4 & 7;
            drop = first >> 2 & 3;
            own = first & 3;
        } else if (first & 0x40) {
            const std::size_t v = std::size_t(first & 0x3F) << 8 | static_cast<unsigned char>(*p++);
            tail = v >> 10;
            drop = v >> 5 & 31;
            own = v & 31;
        } else {
            tail = takeNumber(p);
            drop = takeNumber(p);
            own = takeNumber(p);
        }
        // The head is not stored; it is what remains of the previous name's size, 9 - 4 - 1 = 4
        // for "img08.png".
        const std::size_t head = size - tail - drop;
        const std::size_t next = head + own + tail;
        if (name.size() < next)
            name.resize(std::max(next, 2 * name.size()));
        // The tail must move before the own bytes are copied, as they may overwrite its old place;
        // the two ranges can overlap.
        if (tail)
            std::memmove(name.data() + head + own, name.data() + size - tail, tail);
        std::memcpy(name.data() + head, p, own);
        p += own;
        size = next;
    }
    // The buffer only grows in the loop, so bytes left over from longer names are cut off here.
    name.resize(size);
    return name;
}

} // namespace rt
