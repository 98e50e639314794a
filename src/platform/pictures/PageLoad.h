#pragma once
#include "ico/IconReader.h"
#include "platform/base/Error.h"

#include <QString>

#include <chrono>

#include <memory>
#include <vector>

namespace rt {

// A page of pictures read ahead. While it lives,
// the pictures of its files are read and decoded ahead, on a thread per core, in page
// order; LoadPicture of one of them returns that file's own result as soon as it is
// ready, exactly what loading it alone would give.
// Ending it cancels the reads that have not started (a page left before it finished). The
// grid paces the page's way to the screen with a FramePacer beside it.
class PageLoad {
public:
    // `listedRegular` (empty, or one for each file): the directory's listing said the file
    // is a regular one, which spares the reader its look before opening it.
    explicit PageLoad(const std::vector<QString>& files, const std::vector<bool>& listedRegular = {});
    ~PageLoad();
    PageLoad(const PageLoad&) = delete;
    PageLoad& operator=(const PageLoad&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

namespace page {
// A file whose content changed less than this long ago may still be being written.
inline constexpr int StillMs = 1000;
// How long a cell waits for its picture from a file system that may not answer.
inline constexpr std::chrono::milliseconds PictureWait{2000};
// The picture of one file for a cell: the open page's result for it when there is one,
// else read now on a worker; waits for it with the windows repainting (see work::waitFor),
// at most PictureWait, and not at all once a picture of the same page did not come in time.
// When the read failed, `failure` says what the file was found to be then: one that did
// not come in time is NoAnswer, "the file system does not answer".
ico::Decoded decoded(const QString& path, ErrorKind* failure = nullptr);
// Whether the pictures read from now on keep a fingerprint of their files' bytes
// (Picture::content): for a page read before its directory's watches are in place, whose
// files are looked at again once they are. Off until asked. User-interface thread only.
void fingerprintReads(bool on);
// Pictures read from a network or FUSE volume are kept for the page that showed them, so
// that loading that page again reads nothing; the file list drops them whenever it reads
// its directory again.
void forgetKeptPictures();
// Whether the user-interface thread may read `file` itself: only on a file system of this
// machine's own disks or memory, never on a network or FUSE one.
bool readsMayRunHere(const QString& file);
} // namespace page

} // namespace rt
