#pragma once
#include <QRect>
#include <QtGlobal>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rt {

class WindowlessControl;

// The windowless children of a surface by the square tiles of pixels their places touch,
// each tile's list in creation order, so that a paint or a click looks only at the children
// there (a grid page has up to about a thousand cells, and each cell paints on its own).
class WindowlessIndex {
public:
    void add(WindowlessControl* control);
    void remove(WindowlessControl* control);
    // The control's place in pixels of the client area changed.
    void moved(WindowlessControl* control, const QRect& rectPx);
    // The controls whose places touch `rectPx`, in creation order.
    std::vector<WindowlessControl*> in(const QRect& rectPx) const;

private:
    struct Place {
        quint64 order = 0;
        QRect rect;
    };
    using TileList = std::vector<std::pair<quint64, WindowlessControl*>>;
    void index(WindowlessControl* control, const Place& place);
    void unindex(WindowlessControl* control, const Place& place);

    std::unordered_map<const WindowlessControl*, Place> places_;
    std::unordered_map<quint64, TileList> tiles_;
    quint64 nextOrder_ = 0;
};

} // namespace rt
