#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace rt {

template <typename Signature>
class Callback;

// A handler slot of a control, used as a std::function is (assigned a callable, tested,
// called, copied), that costs one pointer while unset: most controls never get most of
// theirs, and a page of the grid holds a thousand controls.
template <typename R, typename... Args>
class Callback<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                      std::is_constructible_v<Function, F&&>>>
    Callback(F&& f) : function_(std::make_unique<Function>(std::forward<F>(f)))
    {
    }
    Callback(const Callback& other) : function_(other.function_ ? std::make_unique<Function>(*other.function_) : nullptr) {}
    Callback(Callback&&) noexcept = default;
    Callback& operator=(const Callback& other)
    {
        if (this != &other)
            function_ = other.function_ ? std::make_unique<Function>(*other.function_) : nullptr;
        return *this;
    }
    Callback& operator=(Callback&&) noexcept = default;
    ~Callback() = default;

    explicit operator bool() const { return function_ && *function_; }
    R operator()(Args... args) const { return (*function_)(std::forward<Args>(args)...); }

private:
    std::unique_ptr<Function> function_;
};

} // namespace rt
