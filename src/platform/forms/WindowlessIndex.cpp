#include "platform/forms/WindowlessIndex.h"

#include <algorithm>

namespace rt {
namespace {
constexpr int TileShift = 6;  // tiles of 64 x 64 pixels

quint64 tileKey(int tx, int ty)
{
    return (quint64(quint32(ty)) << 32) | quint32(tx);
}

template <typename Visit>
void forEachTile(const QRect& r, Visit visit)
{
    if (r.isEmpty())
        return;
    for (int ty = r.top() >> TileShift; ty <= r.bottom() >> TileShift; ++ty)
        for (int tx = r.left() >> TileShift; tx <= r.right() >> TileShift; ++tx)
            visit(tileKey(tx, ty));
}
} // namespace

void WindowlessIndex::add(WindowlessControl* control)
{
    places_[control] = {nextOrder_++, QRect()};
}

void WindowlessIndex::remove(WindowlessControl* control)
{
    const auto it = places_.find(control);
    if (it == places_.end())
        return;
    unindex(control, it->second);
    places_.erase(it);
}

void WindowlessIndex::moved(WindowlessControl* control, const QRect& rectPx)
{
    const auto it = places_.find(control);
    if (it == places_.end() || it->second.rect == rectPx)
        return;
    unindex(control, it->second);
    it->second.rect = rectPx;
    index(control, it->second);
}

void WindowlessIndex::index(WindowlessControl* control, const Place& place)
{
    forEachTile(place.rect, [&](quint64 key) {
        TileList& list = tiles_[key];
        const auto at = std::lower_bound(list.begin(), list.end(), place.order,
                                         [](const auto& entry, quint64 order) { return entry.first < order; });
        list.insert(at, {place.order, control});
    });
}

void WindowlessIndex::unindex(WindowlessControl* control, const Place& place)
{
    forEachTile(place.rect, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile == tiles_.end())
            return;
        TileList& list = tile->second;
        list.erase(std::remove(list.begin(), list.end(), std::make_pair(place.order, control)), list.end());
        if (list.empty())
            tiles_.erase(tile);
    });
}

std::vector<WindowlessControl*> WindowlessIndex::in(const QRect& rectPx) const
{
    TileList found;
    forEachTile(rectPx, [&](quint64 key) {
        const auto tile = tiles_.find(key);
        if (tile != tiles_.end())
            found.insert(found.end(), tile->second.begin(), tile->second.end());
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<WindowlessControl*> controls;
    controls.reserve(found.size());
    for (const auto& entry : found)
        controls.push_back(entry.second);
    return controls;
}

} // namespace rt
