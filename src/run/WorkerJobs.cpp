#include "run/WorkerPool.h"

// The bytes of the jobs a pool keeps until their turn, one after another.

std::uint64_t WorkerPool::place(std::string_view job)
{
    const std::uint64_t at = jobsAt_ + jobs_.size();
    jobs_ += job;
    return at;
}

std::string_view WorkerPool::jobOf(const Slot& slot) const
{
    return std::string_view(jobs_).substr(static_cast<std::size_t>(slot.jobAt - jobsAt_), slot.jobSize);
}

// The room of the jobs handed back goes once it is half of what is held.
void WorkerPool::dropJobsBefore(std::uint64_t at)
{
    const auto gone = static_cast<std::size_t>(at - jobsAt_);
    if (gone == jobs_.size()) {
        jobs_.clear();
    } else if (gone > 4096 && gone > jobs_.size() / 2) {
        jobs_.erase(0, gone);
    } else {
        return;
    }
    jobsAt_ = at;
}
