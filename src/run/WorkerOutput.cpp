#include "run/WorkerPool.h"

#include "io/OutputStream.h"
#include "run/SharedRing.h"
#include "run/WorkerServe.h"

// How the pool writes out its jobs' output from the workers' rings, and
// gives the room back.

// The output of the job whose turn it is goes out as it comes, and the
// ring it was in is given back to its worker.
void WorkerPool::writeOut(Slot& next)
{
    while (next.written < next.extents.size()) {
        Extent extent = std::move(next.extents[next.written++]);
        const std::uint64_t end = extent.at + extent.size;
        if (!keptIn_) {
            if (next.piece)
                extent.ring->read(extent.at, static_cast<std::size_t>(extent.size), next.piece);
            giveRoom(extent.ring, end);
            continue;
        }
        // Each run kept only once the piece has taken it: a write the piece
        // makes before it holds the run (a full buffer, or too many runs
        // for one call) gives back all that is kept, and must not give back
        // this run unwritten. Its room comes back at the next write.
        std::uint64_t at = extent.at;
        extent.ring->read(at, static_cast<std::size_t>(extent.size), [&](std::string_view run) {
            at += run.size();
            if (next.piece)
                next.piece(run);
            kept_.push_back(Kept{extent.ring, at, keptIn_->heldRuns()});
        });
    }
}

void WorkerPool::giveRoom(const std::shared_ptr<SharedRing>& ring, std::uint64_t end)
{
    ring->consume(end);
    tellRoom(ring);
}

// A worker that waits for room in `ring` is told when there is some.
void WorkerPool::tellRoom(const std::shared_ptr<SharedRing>& ring)
{
    for (Worker& worker : workers_) {
        if (worker.ring == ring && worker.waiting && ring->consumed() > worker.seen) {
            worker.waiting = false;
            // A worker gone by now is found by the next poll.
            sendFrame(worker.socket, FrameWriter().number(workerframe::room).take());
        }
    }
}

void WorkerPool::released(std::uint64_t runsOut)
{
    while (!kept_.empty() && kept_.front().run <= runsOut) {
        const Kept kept = std::move(kept_.front());
        kept_.pop_front();
        giveRoom(kept.ring, kept.end);
    }
}

// Before the pool waits for its workers, which may wait for the room the
// bytes kept hold, those bytes begin to be written. Their writes are made
// on a thread of the stream's own while the pool takes in the next (the
// parent's work is mostly handing the kernel listings to write); the end
// of a write is one more thing for the pool to wait for, its file
// descriptor returned (-1: none).
int WorkerPool::writeWhileWaiting(bool wait)
{
    if (!keptIn_)
        return -1;
    if (wait)
        keptIn_->writeSoon();
    return keptIn_->backgroundSignal();
}

void WorkerPool::writeKept()
{
    if (kept_.empty())
        return;
    keptIn_->flush();
    released(keptIn_->heldRuns());
}
