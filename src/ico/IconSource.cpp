#include "ico/IconReaderInternal.h"

#include <QCoreApplication>
#include <cerrno>

#include <unistd.h>

// The icon reader's bytes: a buffer in memory, or an open file read whole when small and by
// the ranges needed when large.
namespace rt::ico::detail {
namespace {

// Reads exactly `len` bytes at `off` of `fd` into `to`; a file that shrinks is a failure.
QString readExactly(int fd, qint64 off, qint64 len, uchar* to)
{
    qint64 done = 0;
    while (done < len) {
        const ssize_t got = ::pread(fd, to + done, static_cast<size_t>(len - done), static_cast<off_t>(off + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QCoreApplication::translate("IconReader", "cannot read the file: %1").arg(qt_error_string(errno));
        }
        if (got == 0)
            return QCoreApplication::translate("IconReader", "the file became shorter while it was read");
        done += got;
    }
    return {};
}

} // namespace

const uchar* MemorySource::read(qint64 off, qint64 len, QString& err)
{
    if (outside(off, len)) {
        err = QCoreApplication::translate("IconReader", "read outside the data");
        return nullptr;
    }
    return data_ + off;
}

uchar* FileSource::wholeFileBuffer()
{
    thread_local const std::unique_ptr<uchar[]> small(new uchar[WholeFileBytes]);
    return small.get();
}

FileSource::FileSource(int fd, qint64 size) : Source(size), fd_(fd)
{
    if (size <= WholeFileBytes) {
        data_ = wholeFileBuffer();
        fetch(0, size);
    }
}

FileSource::FileSource(int fd, qint64 size, qint64 held) : Source(size), fd_(fd), data_(wholeFileBuffer()), held_(held)
{
}

FileSource::~FileSource()
{
    if (fd_ >= 0)
        ::close(fd_);
}

const uchar* FileSource::read(qint64 off, qint64 len, QString& err)
{
    if (outside(off, len)) {
        err = QCoreApplication::translate("IconReader", "read outside the file");
        return nullptr;
    }
    if (!holds(off, len) && !fetch(off, len)) {
        err = error_;
        return nullptr;
    }
    return data_ + (off - at_);
}

void FileSource::prefetch(qint64 off, qint64 len)
{
    if (!outside(off, len) && !holds(off, len))
        fetch(off, len);
}

bool FileSource::fetch(qint64 off, qint64 len)
{
    // A small file is held whole from the start, so only large files come here again, and
    // they read into a buffer of their own (their start may be in the thread's).
    if (size() > WholeFileBytes) {
        if (len > ownCapacity_) {
            own_.reset(new uchar[size_t(len)]);
            ownCapacity_ = len;
        }
        data_ = own_.get();
    }
    at_ = off;
    held_ = 0;
    error_ = readExactly(fd_, off, len, data_);
    if (!error_.isEmpty())
        return false;
    held_ = len;
    return true;
}

} // namespace rt::ico::detail
