#include "run/WorkerPool.h"

// The bytes of the jobs a pool keeps until their turn, one after another,
// and the places in its order that are no jobs: actions and places held.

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

WorkerPool::Done WorkerPool::actionOf(std::function<void()> action)
{
    if (!action)
        return {};
    return [action = std::move(action)](std::optional<std::string_view>, const std::string&) { action(); };
}

void WorkerPool::then(std::function<void()> action)
{
    slots_.push_back(Slot{place({}), 0, {}, {}, {}, 0, actionOf(std::move(action)), true, false, {}});
    handBack();
}

std::uint64_t WorkerPool::hold()
{
    slots_.push_back(Slot{place({}), 0, {}, {}, {}, 0, {}, false, false, {}});
    ++held_;
    return firstTicket_ + slots_.size() - 1;
}

void WorkerPool::open(std::uint64_t held, std::function<void()> action)
{
    Slot& place = slot(held);
    place.done = actionOf(std::move(action));
    place.ready = true;
    --held_;
    handBack();
}
