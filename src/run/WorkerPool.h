#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "run/WorkerFrames.h"
#include "run/WorkerProcess.h"

class OutputStream;
class SharedRing;

// Jobs done by forked worker processes, their results handed back in the
// order the jobs were given, whatever order the workers finish them in.
// Workers are started as they are needed, up to the pool's size. Jobs go to
// them in batches, many in one frame over a worker's own socket, and the
// results of a batch come back in one frame, so that the parent's part, the
// part that does not run side by side, stays small. A job's output comes
// back in pieces as it is made, through a ring of memory that the parent
// shares with the worker and writes out from, in its job's turn; a worker
// whose ring is full waits for the parent, so that memory stays bounded
// whatever the size of the outputs. A worker that dies loses only the job it
// was doing: that job is handed back as lost, with why, and the jobs it had
// not finished go to a new worker that takes its place. A worker ends when
// the parent does. The parent must be single-threaded when it forks.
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

    // With `keptIn`, the pieces write to it with writeHeld(): the bytes
    // given to them stay in the ring, whose room goes back to the worker
    // only once `keptIn` has written them; before the pool waits for a
    // worker, and before it ends, it has `keptIn` write them.
    WorkerPool(unsigned size, Work work, OutputStream* keptIn = nullptr);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Gives `job` to the workers, with the jobs before it if they make a
    // batch, waiting for room when too many are under way. Results that are
    // due meanwhile are handed back. In the job's turn, `piece` has each
    // piece of its output, and then `done` its result.
    void submit(std::string_view job, Piece piece, Done done);
    // Runs `action` in order: once every job given before it is handed back.
    void then(std::function<void()> action);
    // A place in the order, kept for an action known only later: nothing
    // given after it is handed back until open() gives its action, and
    // meanwhile submit() never waits: the jobs given wait for the workers.
    std::uint64_t hold();
    void open(std::uint64_t held, std::function<void()> action);
    // Gives out the jobs that wait and takes what is in, without waiting.
    void poll();

    // Waits for every job, hands back every result, and ends the workers.
    void finish();

private:
    struct Worker {
        pid_t pid = -1;
        int socket = -1;
        std::shared_ptr<SharedRing> ring;
        std::deque<std::uint64_t> tickets;   // given to it, in order, results not yet in
        std::uint64_t finished = 0;          // jobs whose results are in
        std::uint64_t told = 0;              // ring bytes told by it
        bool waiting = false;                // for room, having seen the parent's reading at `seen`
        std::uint64_t seen = 0;
    };
    // Bytes of a job's output in a worker's ring.
    struct Extent {
        std::shared_ptr<SharedRing> ring;
        std::uint64_t at;
        std::uint64_t size;
    };
    struct Slot {
        // Where the job's bytes are in jobs_, kept until its turn, to give
        // it again.
        std::uint64_t jobAt = 0;
        std::size_t jobSize = 0;
        std::string result;
        Piece piece;
        std::vector<Extent> extents;   // come before the job's turn, from `written` on
        std::size_t written = 0;
        Done done;   // or the action of then() or open(), which takes no result
        bool ready = false;
        bool hasResult = false;
        std::unique_ptr<std::string> lost;   // why, for the few jobs that are lost
    };

    bool anyBusy() const;
    void endWorkers();
    Worker* takerOf(std::string& failure);
    Worker* startWorker(std::string& failure);
    void dispatch(bool all);
    std::size_t batchTarget() const;
    bool sendBatch(Worker& worker, std::deque<std::uint64_t>& from);
    void collect(bool wait);
    void takeFrame(std::size_t worker);
    void takeResults(Worker& worker, FrameReader& frame);
    void workerDied(std::size_t worker, const std::string& why);
    void loseAll(std::deque<std::uint64_t>& tickets, const std::string& why);
    void writeOut(Slot& slot);
    void giveRoom(const std::shared_ptr<SharedRing>& ring, std::uint64_t end);
    void tellRoom(const std::shared_ptr<SharedRing>& ring);
    void released(std::uint64_t runsOut);
    void writeKept();
    int writeWhileWaiting(bool wait);
    void handBack();
    static Done actionOf(std::function<void()> action);
    Slot& slot(std::uint64_t ticket) { return slots_[ticket - firstTicket_]; }
    std::uint64_t place(std::string_view job);
    std::string_view jobOf(const Slot& slot) const;
    void dropJobsBefore(std::uint64_t at);

    unsigned size_;
    Work work_;
    std::size_t ringSize_;
    std::vector<Worker> workers_;
    std::deque<Slot> slots_;
    // The bytes of the jobs of slots_, one after another from jobsAt_ on:
    // one run for them all rather than a string for each.
    std::string jobs_;
    std::uint64_t jobsAt_ = 0;
    std::deque<std::uint64_t> pending_;   // jobs given to no worker yet
    std::uint64_t firstTicket_ = 0;       // the ticket of slots_.front()
    std::uint64_t given_ = 0;             // jobs given to workers
    std::uint64_t finished_ = 0;          // of them, those whose results are in
    std::uint64_t toldBytes_ = 0;         // the bytes of output of those, and of others under way
    std::size_t held_ = 0;                // places held and not yet opened
    bool allIn_ = false;                  // finish() has begun: no job is given after those pending
    std::size_t lookedAt_ = 0;            // jobs left waiting for a worker by the last dispatch
    std::string frame_;                   // the last frame received, its room kept for the next
    FrameWriter batch_;                   // the last batch sent, its room kept for the next
    OutputStream* keptIn_;                // where the pieces' bytes are held
    // Ring room not yet given back: up to `end`, once the stream has written `run` of the runs it holds.
    struct Kept {
        std::shared_ptr<SharedRing> ring;
        std::uint64_t end;
        std::uint64_t run;
    };
    std::deque<Kept> kept_;
    pid_t parent_;
};

