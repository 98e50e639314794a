/*
 * Files each control under every tile its rectangle touches, and answers a query by merging the
 * lists of the tiles the queried rectangle touches. add only gives a control its rank; it enters
 * the tiles through moved, which needs that rank to keep the lists sorted.
 */
#include "platform/forms/WindowlessIndex.h"

#include "platform/forms/WindowlessControl.h"

#include <algorithm>

namespace rt {
namespace {
// Tiles of 128 x 128 pixels: a grid page's cells touch one or two each, a tile holds a
// dozen or so, and the page needs a hundred-odd tiles rather than several hundred.
constexpr int TileShift = 7;

// Going through quint32 keeps a negative tx from sign-extending over ty's half: tile (-1, 0) gives
// 0x00000000FFFFFFFF.
quint64 tileKey(int tx, int ty)
{
    return (quint64(quint32(ty)) << 32) | quint32(tx);
}

template <typename Visit>
void forEachTile(const QRect& r, Visit visit)
{
    if (r.isEmpty())
        return;
    // QRect's right and bottom are inclusive: x 120 with width 32 ends at 151, so tile columns 0
    // and 1 are visited.
    for (int ty = r.top() >> TileShift; ty <= r.bottom() >> TileShift; ++ty)
        for (int tx = r.left() >> TileShift; tx <= r.right() >> TileShift; ++tx)
            visit(tileKey(tx, ty));
}
} // namespace

void WindowlessIndex::add(WindowlessControl* control)
{
    control->windowlessOrder_ = nextOrder_++;
}

void WindowlessIndex::remove(WindowlessControl* control)
{
    // rectPx() must still be the rectangle last indexed here, or pointers to the control stay
    // behind in other tiles.
    unindex(control, control->rectPx());
}

void WindowlessIndex::moved(WindowlessControl* control, const QRect& from, const QRect& to)
{
    if (from == to)
        return;
    unindex(control, from);
    index(control, to);
}

void WindowlessIndex::index(WindowlessControl* control, const QRect& rect)
{
    const quint64 order = control->windowlessOrder_;
    forEachTile(rect, [&](quint64 key) {
        TileList& list = tiles_[key];
        const auto at = std::lower_bound(list.begin(), list.end(), order,
                                         [](const WindowlessControl* c, quint64 o) { return c->windowlessOrder_ < o; });
        list.insert(at, control);
    });
}

void WindowlessIndex::unindex(WindowlessControl* control, const QRect& rect)
{
    forEachTile(rect, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile == tiles_.end())
            return;
        TileList& list = tile->second;
        list.erase(std::remove(list.begin(), list.end(), control), list.end());
        if (list.empty())
            tiles_.erase(tile);
    });
}

std::vector<WindowlessControl*> WindowlessIndex::in(const QRect& rectPx) const
{
    std::vector<WindowlessControl*> found;
    forEachTile(rectPx, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile != tiles_.end())
            found.insert(found.end(), tile->second.begin(), tile->second.end());
    });
    std::sort(found.begin(), found.end(),
              [](const WindowlessControl* a, const WindowlessControl* b) { return a->windowlessOrder_ < b->windowlessOrder_; });
    // A control spanning several tiles was collected once per tile; ranks differ between controls,
    // so sorting has put its copies side by side.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

} // namespace rt
