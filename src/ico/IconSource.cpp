#include "ico/IconReaderInternal.h"

#include <QCoreApplication>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <sys/mman.h>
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

namespace {

// A thread's whole-file buffer, mapped on its own so that its pages can be given back while
// the thread keeps it. `state` says whether a read of the thread's holds it.
enum BufferState { Idle, Reading, Releasing };
struct ReadBuffer {
    uchar* data = nullptr;
    std::atomic<int> state{Idle};
    std::atomic<bool> touched{false};  // read into since its pages were last given back
    int depth = 0;                     // the owning thread's uses, nested
};

struct Buffers {
    std::mutex mutex;
    std::vector<ReadBuffer*> all;
};
// Never destroyed: a thread may end after the program's statics are gone.
Buffers& buffers()
{
    static Buffers* b = new Buffers;
    return *b;
}

class ThreadBuffer {
public:
    ThreadBuffer()
    {
        void* p = ::mmap(nullptr, size_t(WholeFileBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        buffer.data = static_cast<uchar*>(p);
        std::lock_guard lock(buffers().mutex);
        buffers().all.push_back(&buffer);
    }
    ~ThreadBuffer()
    {
        {
            std::lock_guard lock(buffers().mutex);
            auto& all = buffers().all;
            all.erase(std::remove(all.begin(), all.end(), &buffer), all.end());
        }
        ::munmap(buffer.data, size_t(WholeFileBytes));
    }
    ThreadBuffer(const ThreadBuffer&) = delete;
    ThreadBuffer& operator=(const ThreadBuffer&) = delete;
    ReadBuffer buffer;
};

ReadBuffer& threadBuffer()
{
    thread_local ThreadBuffer own;
    return own.buffer;
}

} // namespace

BufferInUse::BufferInUse()
{
    ReadBuffer& b = threadBuffer();
    if (b.depth++ > 0)
        return;
    // Only while its pages are being given back, for a few microseconds.
    for (int idle = Idle; !b.state.compare_exchange_weak(idle, Reading, std::memory_order_acquire); idle = Idle)
        std::this_thread::yield();
    b.touched.store(true, std::memory_order_relaxed);
}

BufferInUse::~BufferInUse()
{
    ReadBuffer& b = threadBuffer();
    if (--b.depth == 0)
        b.state.store(Idle, std::memory_order_release);
}

uchar* FileSource::wholeFileBuffer()
{
    ReadBuffer& b = threadBuffer();
    Q_ASSERT(b.depth > 0);
    return b.data;
}

} // namespace rt::ico::detail

namespace rt::ico {

void releaseReadBuffers()
{
    using namespace detail;
    std::lock_guard lock(buffers().mutex);
    for (ReadBuffer* b : buffers().all) {
        if (!b->touched.load(std::memory_order_relaxed))
            continue;
        int idle = Idle;
        if (!b->state.compare_exchange_strong(idle, Releasing, std::memory_order_acquire))
            continue;  // a read holds it: pictures are still coming
        ::madvise(b->data, size_t(WholeFileBytes), MADV_DONTNEED);
        b->touched.store(false, std::memory_order_relaxed);
        b->state.store(Idle, std::memory_order_release);
    }
}

} // namespace rt::ico

namespace rt::ico::detail {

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
