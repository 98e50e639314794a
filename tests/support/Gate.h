#pragma once
#include <condition_variable>
#include <mutex>

namespace testing_support {

// Holds every thread that passes until it is opened, as a server that stopped answering
// holds its callers.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        open_.wait(lock, [this] { return opened_; });
        --waiting_;
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        opened_ = true;
        open_.notify_all();
    }
    // How many threads are held now.
    int waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    bool opened_ = false;
    int waiting_ = 0;
};

} // namespace testing_support
