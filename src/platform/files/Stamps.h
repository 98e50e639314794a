#pragma once
#include <QtGlobal>

#include <algorithm>
#include <ctime>

#include <sys/stat.h>

// The times the kernel stamps entries with, in nanoseconds since the epoch.
namespace rt::stamps {

// When an entry last changed: the later of its content's stamp and its own.
inline qint64 changedNs(const struct stat& st)
{
    return std::max(qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                    qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

// The coarse clock the kernel stamps entries with, now: a stamp made from now on is never
// earlier, and one made in the same tick is equal.
inline qint64 kernelNowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace rt::stamps
