#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Names held in one order, each with one flag, in a few bytes a name: each name keeps only
// the bytes it does not share with the name before it at its start and its end (names in
// order, such as numbered ones, share most of theirs), and every 32nd is held whole so that
// any name is rebuilt from at most 31 before it. Any bytes, not only UTF-8. Immutable once
// built; any thread may read it.
class PackedNames {
public:
    PackedNames() = default;
    std::size_t size() const { return flags_.size(); }
    // The bytes of the `i`-th name; `i` below size().
    std::string bytes(std::size_t i) const;
    bool flag(std::size_t i) const { return flags_[i]; }
    // The bytes held for all the names, with the index of the whole ones.
    std::size_t heldBytes() const { return packed_.size() + starts_.size() * sizeof(std::uint64_t); }

    class Builder {
    public:
        void add(std::string_view name, bool flag);
        PackedNames finish();

    private:
        std::string packed_;
        std::vector<std::uint64_t> starts_;
        std::vector<bool> flags_;
        std::string previous_;
    };

private:
    static constexpr std::size_t WholeEvery = 32;
    // A whole name is its size (a variable-length number, 7 bits a byte), then its bytes.
    // Any other is told by three counts against the one before it: how many bytes of that
    // one's end it keeps (tail), how many before those it drops, and how many of its own
    // follow, in place of the dropped ones; then those. The counts take one byte when they
    // are below 8, 4 and 4 (1ttt ddoo: a number's next digit, under the same extension),
    // two below 16, 32 and 32 (01tt ttdd dddo oooo), else a zero byte and three numbers.
    std::string packed_;
    std::vector<std::uint64_t> starts_;  // where each 32nd name begins in packed_
    std::vector<bool> flags_;
};

} // namespace rt
