#pragma once

#include <cstdint>

#include "run/SharedRing.h"
#include "run/WorkerPool.h"

// What goes between the parent and a worker of a WorkerPool, and the
// worker's side of it.
//
// To a worker: a batch (many jobs in one frame), or room (the parent has
// read some of the ring the worker waits on). From a worker, in one frame:
// the results of the jobs it has finished since its last frame, each with
// how many bytes of its listing the ring holds beyond those told before;
// how many bytes of the job under way are ready to be read; and whether it
// waits for room, having seen the parent's reading at `seen`. A worker tells
// its finished jobs at the end of each batch, when its ring wants reading,
// and at once after a job whose listing went out in part before its end (so
// that a job with bytes out is never run again).
namespace workerframe {
enum ToWorker : std::uint64_t { batch = 0, room = 1 };
}

// A worker's life: batches in, results out, until the parent closes its end.
[[noreturn]] void serveJobs(int socket, SharedRing& ring, const WorkerPool::Work& work);
