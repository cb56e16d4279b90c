// The worker pool: results in the order the jobs were given, whatever order
// the workers finish in, and a worker that dies costing only its own job.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include <unistd.h>

#include "run/WorkerPool.h"

namespace {
// Jobs are texts; a worker answers "done:" and the job, after a pause that
// makes the early jobs finish last, and dies on "die".
std::string answer(std::string_view job, const WorkerPool::Piece&)
{
    if (job == "die")
        ::raise(SIGKILL);
    if (job.starts_with("slow"))
        ::usleep(50'000);
    return "done:" + std::string(job);
}
}  // namespace

TEST(WorkerPool, HandsBackInTheOrderGivenAndLosesOnlyTheJobOfAWorkerThatDies)
{
    std::vector<std::string> seen;
    const auto record = [&](std::optional<std::string_view> result, const std::string& lost) {
        seen.push_back(result ? std::string(*result) : "lost: " + lost);
    };
    {
        WorkerPool pool(3, answer);
        pool.submit("slow1", {}, record);
        pool.then([&] { seen.push_back("note"); });
        for (const char* job : {"a", "die", "b", "slow2", "c", "d", "e"})
            pool.submit(job, {}, record);
        pool.finish();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"done:slow1", "note", "done:a",
                                              "lost: its worker was killed by signal 9 (Killed)", "done:b",
                                              "done:slow2", "done:c", "done:d", "done:e"}));
}

TEST(WorkerPool, ManyJobsOnOneWorkerAndOnMany)
{
    for (unsigned size : {1u, 4u}) {
        std::vector<std::string> seen;
        WorkerPool pool(size, answer);
        for (int i = 0; i < 200; ++i)
            pool.submit(std::to_string(i), {}, [&](std::optional<std::string_view> result, const std::string&) {
                seen.emplace_back(result.value_or("lost"));
            });
        pool.finish();
        ASSERT_EQ(seen.size(), 200u);
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(seen[static_cast<std::size_t>(i)], "done:" + std::to_string(i));
    }
}

TEST(WorkerPool, FramesCarryNumbersAndTextsAndAShortOneIsCaught)
{
    const std::string bytes = FrameWriter().number(7).text("abc").text("").number(~std::uint64_t{0}).take();
    FrameReader reader(bytes);
    EXPECT_EQ(reader.number(), 7u);
    EXPECT_EQ(reader.text(), "abc");
    EXPECT_EQ(reader.text(), "");
    EXPECT_EQ(reader.number(), ~std::uint64_t{0});
    EXPECT_THROW(reader.number(), std::runtime_error);
    FrameReader cut(std::string_view(bytes).substr(0, 12));
    cut.number();
    EXPECT_THROW(cut.text(), std::runtime_error);
}
