#pragma once
#include <QString>
#include <stdexcept>

namespace rt {

// The one exception type of the runtime: a platform operation that can fail (loading a
// picture, changing directory, pointing a directory list at a drive) throws it, and the
// program catches it exactly where its behaviour traps an error.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& reason)
        : std::runtime_error(reason.toStdString()), reason_(reason) {}
    const QString& reason() const noexcept { return reason_; }

private:
    QString reason_;
};

} // namespace rt
