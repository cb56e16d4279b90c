#include "run/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "io/OutputStream.h"
#include "run/ClassMemory.h"
#include "run/SharedRing.h"
#include "run/WorkerProcess.h"
#include "run/WorkerServe.h"

namespace {
// A batch holds at most this many jobs, and past its first job at most this
// many bytes: enough that a frame each way costs little beside the work, few
// enough that the last batches end close together. Sending to a worker that
// sleeps costs the parent the waking of it, several microseconds on some
// machines, which is why batches grow fast: by a job for every rampJobs
// given.
constexpr std::size_t batchJobs = 64;
constexpr std::size_t rampJobs = 4;
constexpr std::size_t batchBytes = std::size_t{64} << 10;
// Jobs under way or waiting to be handed back, per worker, so that a slow
// job holds back a bounded amount of finished work.
constexpr std::size_t slotsPerWorker = 4 * batchJobs;
// The output a batch is made to hold, by the sizes of the outputs so far.
constexpr std::size_t batchOutput = std::size_t{512} << 10;
// The ring of each worker, which holds the output made ahead of its turn.
// Where the parent writes the output from the rings, their room comes back
// only once a megabyte or more is written, and a few such writes may be
// under way: there they are larger, so that a worker goes on with its next
// batches, or through a long listing, meanwhile.
constexpr std::size_t ringSize = std::size_t{1} << 20;
constexpr std::size_t keptRingSize = std::size_t{4} << 20;
}  // namespace

WorkerPool::WorkerPool(unsigned size, Work work, OutputStream* keptIn)
    : size_(size == 0 ? 1 : size), work_(std::move(work)), ringSize_(keptIn ? keptRingSize : ringSize),
      keptIn_(keptIn), parent_(::getpid())
{
    if (keptIn_) {
        keptIn_->onHeldWritten([this](std::uint64_t runsOut) { released(runsOut); });
        keptIn_->writeInBackground(true);
    }
}

WorkerPool::~WorkerPool()
{
    writeKept();
    if (keptIn_) {
        keptIn_->writeInBackground(false);
        keptIn_->onHeldWritten({});
    }
    endWorkers();
}

// Every worker is told first, so that they end side by side. The parent
// lets go of their rings first too, so that each worker frees the memory of
// its own as it ends, rather than the parent all of them after.
void WorkerPool::endWorkers()
{
    for (Worker& worker : workers_) {
        ::close(worker.socket);
        worker.ring.reset();
    }
    for (Worker& worker : workers_)
        endOf(worker.pid);
    workers_.clear();
}

bool WorkerPool::anyBusy() const
{
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return !w.tickets.empty(); });
}

WorkerPool::Worker* WorkerPool::startWorker(std::string& failure)
{
    std::shared_ptr<SharedRing> ring = SharedRing::make(ringSize_, failure);
    int ends[2];
    if (!ring)
        return nullptr;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        return nullptr;
    }
    // A process forks with one thread.
    if (keptIn_)
        keptIn_->pauseBackground();
    const pid_t pid = ::fork();
    if (pid < 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Ended when the parent ends, however it ends and wherever this
        // worker waits (SIGTERM, so that it can take its temporary files
        // away first); a parent already gone before that was asked leaves it
        // no one to work for.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent_)
            ::_exit(0);
        // The other workers' sockets and rings stay only in the parent, so
        // that each worker sees its own end when the parent closes it.
        ::close(ends[0]);
        for (Worker& other : workers_) {
            ::close(other.socket);
            other.ring->unmapInChild();
        }
        for (Slot& slot : slots_)
            for (std::size_t i = slot.written; i < slot.extents.size(); ++i)
                slot.extents[i].ring->unmapInChild();
        for (Kept& kept : kept_)
            kept.ring->unmapInChild();
        keepClassMemoryAlike();
        serveJobs(ends[1], *ring, work_);
    }
    ::close(ends[1]);
    workers_.push_back(Worker{pid, ends[0], std::move(ring), {}, 0, 0, false, 0});
    return &workers_.back();
}

// The worker to give the next batch to: an idle one, else a new one while
// there may be more, else the least busy one that may take more.
WorkerPool::Worker* WorkerPool::takerOf(std::string& failure)
{
    Worker* least = nullptr;
    for (Worker& worker : workers_) {
        if (worker.tickets.empty())
            return &worker;
        // Another batch while it has less than two: its results come back
        // a batch at a time, so that with one under way and the next one
        // there, it goes on without waiting for the parent (nor sleeps, to
        // be woken by the send).
        if (worker.tickets.size() < 2 * batchTarget() &&
            (!least || worker.tickets.size() < least->tickets.size()))
            least = &worker;
    }
    if (workers_.size() < size_ && failure.empty()) {
        // As many again as there are: each fork makes the parent copy the
        // pages it writes next, so few bursts cost less than a fork at a time.
        const std::size_t at = workers_.size();
        const std::size_t wanted = std::min<std::size_t>(size_, std::max<std::size_t>(1, 2 * at));
        while (workers_.size() < wanted && failure.empty() && startWorker(failure)) {
        }
        if (workers_.size() > at)
            return &workers_[at];
    }
    return least;
}

// Batches grow from one job, so that the first jobs of a run spread over
// all the workers, to batchJobs; where the jobs have output, to what fits
// in batchOutput, so that a worker can make its next batches' whole output
// while the parent writes out the others'.
std::size_t WorkerPool::batchTarget() const
{
    std::size_t target = std::clamp<std::size_t>(given_ / rampJobs, 1, batchJobs);
    if (toldBytes_ > 0)
        target = std::min(target, std::max<std::size_t>(1, batchOutput * finished_ / toldBytes_));
    // Once every job is in, the last ones are shared out in smaller batches,
    // so that the workers end close together.
    if (allIn_)
        target = std::min(target, std::max<std::size_t>(1, (pending_.size() + 2 * size_ - 1) / (2 * size_)));
    return target;
}

bool WorkerPool::sendBatch(Worker& worker, std::deque<std::uint64_t>& from)
{
    std::size_t jobs = 0;
    std::size_t bytes = 0;
    const std::size_t most = batchTarget();
    while (jobs < from.size() && jobs < most) {
        const std::size_t size = slot(from[jobs]).jobSize;
        if (jobs > 0 && bytes + size > batchBytes)
            break;
        bytes += size;
        ++jobs;
    }
    given_ += jobs;
    // Each job with its length, after the frame's kind and count, in the
    // room of the batches before: a new block of that size each time would
    // make the allocator sweep up every small block freed since.
    batch_.clear();
    batch_.number(workerframe::batch).number(jobs);
    for (std::size_t i = 0; i < jobs; ++i) {
        batch_.text(jobOf(slot(from.front())));
        worker.tickets.push_back(from.front());
        from.pop_front();
    }
    return sendFrame(worker.socket, batch_.bytes());
}

// Gives the jobs not yet given to workers that may take them: a batch that
// is not full only to an idle worker, unless `all`.
void WorkerPool::dispatch(bool all)
{
    std::string failure;
    while (!pending_.empty()) {
        Worker* worker = takerOf(failure);
        if (!worker)
            break;
        if (!all && pending_.size() < batchTarget())
            break;
        if (!sendBatch(*worker, pending_))
            workerDied(static_cast<std::size_t>(worker - workers_.data()), {});
    }
    if (workers_.empty())
        loseAll(pending_, failure.empty() ? std::string("no worker could take it") : failure);
    lookedAt_ = pending_.size();
}

void WorkerPool::submit(std::string_view job, Piece piece, Done done)
{
    slots_.push_back(Slot{place(job), job.size(), {}, std::move(piece), {}, 0, std::move(done), false, false, {}});
    pending_.push_back(firstTicket_ + slots_.size() - 1);
    if (pending_.size() < batchTarget())
        return;
    // Behind a place held, workers may wait for room that only its opening
    // gives: the jobs wait for them instead, looked at again a batch later.
    if (held_ > 0 && pending_.size() < lookedAt_ + batchTarget())
        return;
    dispatch(false);
    collect(false);
    handBack();
    if (held_ > 0)
        return;
    // No more than a batch waits for a worker, and no more than the
    // window waits to be handed back.
    while (pending_.size() >= batchTarget() || slots_.size() > slotsPerWorker * size_) {
        if (!anyBusy()) {
            dispatch(true);
            if (!anyBusy())
                break;   // nothing runs that could free a worker: no worker could be started
        }
        collect(true);
        handBack();
        dispatch(false);
    }
}

void WorkerPool::poll()
{
    dispatch(false);
    collect(false);
    handBack();
}

void WorkerPool::collect(bool wait)
{
    std::vector<pollfd> busy;
    std::vector<std::size_t> which;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        if (!workers_[i].tickets.empty()) {
            busy.push_back(pollfd{workers_[i].socket, POLLIN, 0});
            which.push_back(i);
        }
    }
    if (busy.empty())
        return;
    const int written = writeWhileWaiting(wait);
    if (written >= 0)
        busy.push_back(pollfd{written, POLLIN, 0});
    int ready;
    do {
        ready = ::poll(busy.data(), busy.size(), wait ? -1 : 0);
    } while (ready < 0 && errno == EINTR);
    if (written >= 0) {
        if (busy.back().revents != 0)
            keptIn_->writeEnded();
        busy.pop_back();
    }
    // Taken from the last, so that a dead worker's leaving (and a new one
    // coming at the end) moves none still to be looked at.
    for (std::size_t i = busy.size(); i-- > 0;)
        if (busy[i].revents != 0)
            takeFrame(which[i]);
}

void WorkerPool::takeFrame(std::size_t at)
{
    Worker& worker = workers_[at];
    bool received = false;
    std::string why;
    try {
        received = receiveFrame(worker.socket, frame_);
    } catch (const std::bad_alloc&) {
        // The job is lost with its worker, which would wait on the frame.
        ::kill(worker.pid, SIGKILL);
        why = "not enough memory";
    }
    if (!received) {
        workerDied(at, why);
        return;
    }
    FrameReader reader(frame_);
    takeResults(worker, reader);
}

void WorkerPool::takeResults(Worker& worker, FrameReader& frame)
{
    for (std::uint64_t count = frame.number(); count > 0 && !worker.tickets.empty(); --count) {
        const std::uint64_t bytes = frame.number();
        Slot& done = slot(worker.tickets.front());
        worker.tickets.pop_front();
        ++worker.finished;
        if (bytes > 0)
            done.extents.push_back(Extent{worker.ring, worker.told, bytes});
        worker.told += bytes;
        toldBytes_ += bytes;
        ++finished_;
        done.ready = true;
        done.hasResult = true;
        // Most results are short enough to be held in the string itself.
        done.result.assign(frame.text());
    }
    const std::uint64_t underWay = frame.number();
    if (underWay > 0 && !worker.tickets.empty()) {
        slot(worker.tickets.front()).extents.push_back(Extent{worker.ring, worker.told, underWay});
        worker.told += underWay;
        toldBytes_ += underWay;
    }
    const bool waiting = frame.number() != 0;
    const std::uint64_t seen = frame.number();
    if (waiting) {
        worker.waiting = true;
        worker.seen = seen;
        tellRoom(worker.ring);
    }
}

// What a slot hands back is taken out of it first, so that the slot is gone
// whatever its `done` does (a failed write ends the run with a throw).
void WorkerPool::handBack()
{
    const std::string none;
    while (!slots_.empty()) {
        Slot& next = slots_.front();
        writeOut(next);
        if (!next.ready)
            break;
        const Done done = std::move(next.done);
        const std::string result = std::move(next.result);
        const bool hasResult = next.hasResult;
        const std::unique_ptr<std::string> lost = std::move(next.lost);
        slots_.pop_front();
        ++firstTicket_;
        dropJobsBefore(slots_.empty() ? jobsAt_ + jobs_.size() : slots_.front().jobAt);
        if (!done)
            continue;
        if (hasResult)
            done(std::string_view(result), lost ? *lost : none);
        else
            done(std::nullopt, lost ? *lost : none);
    }
}

void WorkerPool::finish()
{
    allIn_ = true;
    for (;;) {
        dispatch(true);
        if (!anyBusy())
            break;
        collect(true);
        handBack();
    }
    handBack();
    writeKept();
    endWorkers();
}
