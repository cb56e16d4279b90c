#include "run/WorkerPool.h"

#include <algorithm>
#include <memory>

#include <unistd.h>

#include "run/SharedRing.h"
#include "run/WorkerProcess.h"

// What the pool does when a worker dies: the jobs it loses and those it
// hands on.

void WorkerPool::loseAll(std::deque<std::uint64_t>& tickets, const std::string& why)
{
    for (const std::uint64_t ticket : tickets) {
        Slot& lost = slot(ticket);
        lost.ready = true;
        lost.lost = std::make_unique<std::string>(why);
    }
    tickets.clear();
}

// The job a worker was doing when it died is lost, after the output it
// made: the one it had begun last, unless it had finished that one, and
// then the first it had not (it died before it could begin it). The others
// it had go to a new worker, before anything else, in the order they were
// given.
void WorkerPool::workerDied(std::size_t at, const std::string& why)
{
    Worker& dead = workers_[at];
    // What it told before it died stands, even when its death was found
    // by a send before its last frames were read.
    while (why.empty() && receiveFrame(dead.socket, frame_)) {
        FrameReader reader(frame_);
        takeResults(dead, reader);
    }
    ::close(dead.socket);
    const std::string ended = endOf(dead.pid);
    std::deque<std::uint64_t> again = std::move(dead.tickets);
    const SharedRing& ring = *dead.ring;
    const std::uint64_t begun = ring.begun();
    const std::uint64_t finished = dead.finished;
    if (!again.empty() && begun > finished) {
        // Its output told, and then the rest of it from the ring.
        const std::uint64_t from = std::max(dead.told, ring.start());
        const std::size_t doing = static_cast<std::size_t>(std::min<std::uint64_t>(begun - finished, again.size()));
        if (ring.written() > from)
            slot(again[doing - 1]).extents.push_back(Extent{dead.ring, from, ring.written() - from});
    }
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
    if (again.empty())
        return;
    const std::size_t lostAt = std::min<std::uint64_t>(begun > finished ? begun - finished - 1 : 0,
                                                       again.size() - 1);
    std::deque<std::uint64_t> lost{again[lostAt]};
    loseAll(lost, why.empty() ? ended : why);
    again.erase(again.begin() + static_cast<std::ptrdiff_t>(lostAt));
    std::string failure;
    Worker* fresh = again.empty() ? nullptr : startWorker(failure);
    if (!fresh) {
        loseAll(again, failure);
        return;
    }
    while (!again.empty()) {
        if (!sendBatch(*fresh, again)) {
            // It died at once too: what it had goes on as above, the rest
            // waits for the next worker free.
            workerDied(workers_.size() - 1, {});
            pending_.insert(pending_.begin(), again.begin(), again.end());
            break;
        }
    }
}
