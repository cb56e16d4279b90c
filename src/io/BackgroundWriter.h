#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/uio.h>

// Writes `count` runs to `fd` whole, in as few calls as the kernel takes
// them; 0, or the errno of the write that failed. The runs are used up.
int writeRuns(int fd, iovec* runs, std::size_t count);

// Writes lists of runs to a file descriptor on a thread of its own, in the
// order given, while its caller goes on: where a process mostly hands the
// kernel bytes to copy, the copying and the rest of its work then go side
// by side. A few lists may wait, so that the thread goes from one to the
// next without waiting for its caller. The thread is made when the first
// list comes and ended by stop(), so that a process can fork with one.
class BackgroundWriter {
public:
    // The runs of one list; some may point into `own`, bytes kept for it.
    struct Writes {
        std::vector<iovec> runs;
        std::vector<char> own;
        std::uint64_t tag = 0;   // the caller's name for it
    };
    // The lists written since the last look: the tag of the newest, and the
    // errno of the first write that failed (after which nothing is written).
    struct Written {
        bool any = false;
        std::uint64_t tag = 0;
        int error = 0;
    };

    BackgroundWriter();
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Gives `writes` for `fd`, waiting while too many lists wait.
    void start(int fd, Writes writes);
    // What was written since the last look, without waiting; wait() waits
    // for every list given.
    Written taken();
    Written wait();
    bool idle();
    // Waits, and ends the thread.
    void stop();
    // Readable once a list is written, until taken() or wait() is asked.
    int signal() const { return signal_; }

private:
    void startThread();
    void serve();
    void writeNext(std::unique_lock<std::mutex>& lock);
    Written takeLocked();

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Writes> waiting_;
    int fd_ = -1;
    bool writing_ = false;
    bool stopping_ = false;
    bool alone_ = false;   // no thread could be made: the caller writes
    Written written_;
    int signal_ = -1;
};
