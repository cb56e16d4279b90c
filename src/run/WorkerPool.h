#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Jobs done by forked worker processes, their results handed back in the
// order the jobs were given, whatever order the workers finish them in.
// Workers are started as they are needed, up to the pool's size, and each
// takes one job at a time over its own socket. A job's output comes back in
// pieces as it is made, and a piece is held in the parent only until its
// job's turn: past a few MiB held, the parent reads only the worker whose
// job is next, and the others wait, so that memory stays bounded whatever
// the size of the outputs. A worker that dies loses only the job it had: that
// job is handed back as lost, with why, and a new worker takes its place. A
// worker ends when the parent does. The parent must be single-threaded when
// it forks.
class WorkerPool {
public:
    // Pieces of a job's output, in order.
    using Piece = std::function<void(std::string_view bytes)>;
    // Runs in a worker: the bytes of a job in, the pieces of its output to
    // `piece` as they are made, the bytes of its result out.
    using Work = std::function<std::string(std::string_view job, const Piece& piece)>;
    // Runs in the parent, in order: the job's result, or none when it was
    // lost, and then `lost` says why.
    using Done = std::function<void(std::optional<std::string_view> result, const std::string& lost)>;

    WorkerPool(unsigned size, Work work);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Gives `job` to a worker, waiting for one to be free. Results that are
    // due meanwhile are handed back. In the job's turn, `piece` has each
    // piece of its output, and then `done` its result.
    void submit(std::string job, Piece piece, Done done);
    // Runs `action` in order: once every job given before it is handed back.
    void then(std::function<void()> action);
    // Waits for every job, hands back every result, and ends the workers.
    void finish();

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
        std::optional<std::uint64_t> ticket;   // the job it has, if any
    };
    struct Slot {
        Piece piece;
        std::deque<std::string> pieces;   // come before the job's turn
        Done done;
        std::function<void()> action;
        bool ready = false;
        std::optional<std::string> result;
        std::string lost;
    };

    bool anyBusy() const;
    Worker* idleWorker();
    Worker* startWorker(std::string& failure);
    void collect(bool wait);
    void takeResult(std::size_t worker);
    void handBack();
    Slot& slot(std::uint64_t ticket) { return slots_[ticket - firstTicket_]; }

    unsigned size_;
    Work work_;
    std::vector<Worker> workers_;
    std::deque<Slot> slots_;
    std::uint64_t firstTicket_ = 0;   // the ticket of slots_.front()
    std::size_t heldBytes_ = 0;       // of the pieces in slots_
    pid_t parent_;
};

// The bytes of a job or a result: numbers and texts one after another.
class FrameWriter {
public:
    FrameWriter& number(std::uint64_t value);
    FrameWriter& text(std::string_view value);
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

class FrameReader {
public:
    explicit FrameReader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t number();
    std::string_view text();

private:
    std::string_view take(std::size_t size);
    std::string_view bytes_;
};

// The number of cores this process may run on.
unsigned coreCount();
