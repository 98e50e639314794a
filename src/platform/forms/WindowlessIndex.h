#pragma once
#include <QRect>
#include <QtGlobal>
#include <unordered_map>
#include <vector>

namespace rt {

class WindowlessControl;

// The windowless children of a surface by the square tiles of pixels their places touch,
// each tile's list in creation order, so that a paint or a click looks only at the children
// there (a grid page has up to about a thousand cells, and each cell paints on its own).
// A child's place and its rank in creation order are kept by the child itself.
class WindowlessIndex {
public:
    void add(WindowlessControl* control);
    void remove(WindowlessControl* control);
    // The control's place in pixels of the client area changed from `from` to `to`.
    void moved(WindowlessControl* control, const QRect& from, const QRect& to);
    // The controls whose places touch `rectPx`, in creation order.
    std::vector<WindowlessControl*> in(const QRect& rectPx) const;

private:
    using TileList = std::vector<WindowlessControl*>;
    void index(WindowlessControl* control, const QRect& rect);
    void unindex(WindowlessControl* control, const QRect& rect);

    std::unordered_map<quint64, TileList> tiles_;
    quint64 nextOrder_ = 0;
};

} // namespace rt
