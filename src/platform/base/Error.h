#pragma once
#include <QString>
#include <stdexcept>

namespace rt {

// The one exception type of the runtime: a platform operation that can fail (loading a
// picture, changing directory, pointing a directory list at a drive) throws it, and the
// program catches it exactly where its behaviour traps an error.
// What a failed read of a file found the file to be: Failed for a file that is there and
// cannot be used; Vanished when it was gone by the time it was read (removed since the
// directory was listed); Unsettled when it was written within the last moment and may
// still be growing; NoAnswer when its file system did not answer in time (a stalled
// network or FUSE server: nothing is known to be wrong with the file).
enum class ErrorKind { Failed, Vanished, Unsettled, NoAnswer };

class Error : public std::runtime_error {
public:
    explicit Error(const QString& reason, ErrorKind kind = ErrorKind::Failed)
        : std::runtime_error(reason.toStdString()), reason_(reason), kind_(kind) {}
    const QString& reason() const noexcept { return reason_; }
    ErrorKind kind() const noexcept { return kind_; }

private:
    QString reason_;
    ErrorKind kind_;
};

} // namespace rt
