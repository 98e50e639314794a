#pragma once
#include <cstdint>

namespace rt {

// A top-level window of the forms runtime. (The full interface grows with the runtime.)
class Form {
public:
    virtual ~Form() = default;
    // The window's handle, as the help engine is given it.
    virtual std::intptr_t hWnd() const = 0;
};

} // namespace rt
