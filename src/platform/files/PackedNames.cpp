#include "platform/files/PackedNames.h"

#include <algorithm>
#include <cstring>

namespace rt {
namespace {

void putNumber(std::string& out, std::size_t n)
{
    while (n >= 0x80) {
        out.push_back(char((n & 0x7F) | 0x80));
        n >>= 7;
    }
    out.push_back(char(n));
}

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
    std::size_t head = 0, tail = 0;
    if (flags_.size() % WholeEvery == 0) {
        starts_.push_back(packed_.size());
    } else {
        const std::string_view before = previous_;
        head = std::size_t(std::mismatch(name.begin(), name.end(), before.begin(), before.end()).first - name.begin());
        const std::string_view a = name.substr(head), b = before.substr(head);
        tail = std::size_t(std::mismatch(a.rbegin(), a.rend(), b.rbegin(), b.rend()).first - a.rbegin());
    }
    const std::string_view own = name.substr(head, name.size() - head - tail);
    putNumber(packed_, head);
    putNumber(packed_, tail);
    putNumber(packed_, own.size());
    packed_.append(own);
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
    const char* p = packed_.data() + starts_[i / WholeEvery];
    // Each name is built over the one before, in place: its end moved, then its own bytes.
    std::string name;
    std::size_t size = 0;
    for (std::size_t k = i - i % WholeEvery;; ++k) {
        const std::size_t head = takeNumber(p);
        const std::size_t tail = takeNumber(p);
        const std::size_t own = takeNumber(p);
        const std::size_t next = head + own + tail;
        if (name.size() < next)
            name.resize(std::max(next, 2 * name.size()));
        if (tail)
            std::memmove(name.data() + head + own, name.data() + size - tail, tail);
        std::memcpy(name.data() + head, p, own);
        p += own;
        size = next;
        if (k == i) {
            name.resize(size);
            return name;
        }
    }
}

} // namespace rt
