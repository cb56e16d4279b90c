// The worker pool: results in the order the jobs were given, whatever order
// the workers finish in, and a worker that dies costing only its own job.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "io/OutputStream.h"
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

// The pool keeps the bytes of the jobs not yet handed back, long ones here,
// whose room it takes back as their results are handed back: every job,
// given late or again to the worker that takes the place of one that died,
// is the job that was submitted.
TEST(WorkerPool, LongJobsGivenLateOrGivenAgainAreTheJobsSubmitted)
{
    for (unsigned size : {1u, 3u}) {
        SCOPED_TRACE(size);
        std::vector<std::string> jobs;
        std::vector<std::string> seen;
        WorkerPool pool(size, answer);
        for (std::size_t i = 0; i < 400; ++i) {
            const std::string padding(200 + i % 50, static_cast<char>('a' + i % 26));
            jobs.push_back(i == 300 ? std::string("die") : padding + std::to_string(i));
            pool.submit(jobs.back(), {}, [&seen](std::optional<std::string_view> result, const std::string&) {
                seen.push_back(result ? std::string(*result) : "lost");
            });
        }
        pool.finish();
        ASSERT_EQ(seen.size(), jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i)
            EXPECT_EQ(seen[i], i == 300 ? "lost" : "done:" + jobs[i]) << i;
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

namespace {
// Job "N" makes output of its own, 300,000 bytes for every fifth N and up
// to 96 for the others, in runs of at most 4 KiB, each byte telling the job
// and its place; "N:HOW" ends its worker after half of that output, by
// SIGKILL, SIGABRT (the sanitizers take SIGSEGV for their own) or exit
// status 3.
std::string outputOf(std::size_t job, std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + (job * 7 + i) % 26);
    return bytes;
}

std::string answerWithOutput(std::string_view job, const WorkerPool::Piece& piece)
{
    const std::size_t colon = job.find(':');
    const std::size_t number = std::stoul(std::string(job.substr(0, colon)));
    const std::string bytes = outputOf(number, number % 5 == 0 ? 300'000 : number % 97);
    const std::string_view how = colon == std::string_view::npos ? "" : job.substr(colon + 1);
    const std::size_t until = how.empty() ? bytes.size() : bytes.size() / 2;
    for (std::size_t at = 0; at < until; at += 4096)
        piece(std::string_view(bytes).substr(at, std::min<std::size_t>(4096, until - at)));
    if (how == "kill")
        ::raise(SIGKILL);
    if (how == "abort")
        ::raise(SIGABRT);
    if (how == "exit")
        ::_exit(3);
    return "done:" + std::to_string(number);
}
}  // namespace

// Jobs go to workers many at a time, and their output through memory shared
// with the parent. A worker that dies in the middle of a batch, even on two
// jobs in a row, loses only the job it was doing, after the output that job
// made: the rest of its batch goes to a new worker, and every other job's
// output and result come back whole, in the order given, on one worker or many.
TEST(WorkerPool, AWorkerThatDiesInsideABatchLosesOnlyItsJobAndTheRestGoesOn)
{
    const std::map<std::size_t, std::string> crashes{{150, "kill"}, {151, "abort"}, {152, "kill"},
                                                    {400, "exit"}, {599, "kill"}};
    const std::map<std::string, std::string> reasons{
        {"kill", "its worker was killed by signal 9 (Killed)"},
        {"abort", "its worker was killed by signal 6 (Aborted)"},
        {"exit", "its worker ended with status 3"}};
    for (unsigned size : {1u, 3u}) {
        SCOPED_TRACE(size);
        std::vector<std::string> outputs(600);
        std::vector<std::string> seen;
        WorkerPool pool(size, answerWithOutput);
        for (std::size_t i = 0; i < 600; ++i) {
            const auto crash = crashes.find(i);
            const std::string job = std::to_string(i) + (crash == crashes.end() ? "" : ":" + crash->second);
            pool.submit(
                job, [&outputs, i](std::string_view bytes) { outputs[i] += bytes; },
                [&seen](std::optional<std::string_view> result, const std::string& lost) {
                    seen.push_back(result ? std::string(*result) : "lost: " + lost);
                });
        }
        pool.finish();
        ASSERT_EQ(seen.size(), 600u);
        for (std::size_t i = 0; i < 600; ++i) {
            const auto crash = crashes.find(i);
            const std::string whole = outputOf(i, i % 5 == 0 ? 300'000 : i % 97);
            if (crash == crashes.end()) {
                EXPECT_EQ(seen[i], "done:" + std::to_string(i));
                EXPECT_TRUE(outputs[i] == whole) << i << ": " << outputs[i].size() << " bytes";
            } else {
                EXPECT_EQ(seen[i], "lost: " + reasons.at(crash->second));
                EXPECT_TRUE(outputs[i] == whole.substr(0, whole.size() / 2)) << i << ": " << outputs[i].size() << " bytes";
            }
        }
    }
}

// Pieces that a file's stream holds are written from the rings themselves,
// their room given back only once they are out: the file has every job's
// output whole and in order, with what the stream was given between them,
// across the rings' wraps, a listing longer than a ring (its worker waits
// for room that only the writing of what is held gives) and a worker that
// dies.
TEST(WorkerPool, PiecesHeldByAFileStreamAreWrittenWholeAndInOrder)
{
    const std::string longOutput = outputOf(1, 9'000'000);
    const auto work = [&longOutput](std::string_view job, const WorkerPool::Piece& piece) {
        if (job != "long")
            return answerWithOutput(job, piece);
        for (std::size_t at = 0; at < longOutput.size(); at += 4096)
            piece(std::string_view(longOutput).substr(at, 4096));
        return std::string("done:long");
    };
    for (unsigned size : {1u, 3u}) {
        SCOPED_TRACE(size);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::string whole;
        {
            OutputStream out(file, false);
            WorkerPool pool(size, work, &out);
            const auto write = [&out](std::string_view bytes) { out.writeHeld(bytes.data(), bytes.size()); };
            for (std::size_t i = 0; i < 300; ++i) {
                const std::string output = outputOf(i, i % 5 == 0 ? 300'000 : i % 97);
                whole += (i == 150 ? output.substr(0, output.size() / 2) : output) + "|" + std::to_string(i);
                pool.submit(std::to_string(i) + (i == 150 ? ":kill" : ""), write,
                            [&out, i](std::optional<std::string_view>, const std::string&) {
                                out.write("|" + std::to_string(i));
                            });
                if (i == 100) {
                    whole += longOutput;
                    pool.submit("long", write, [](std::optional<std::string_view>, const std::string&) {});
                }
            }
            pool.finish();
            EXPECT_TRUE(out.flush());
        }
        std::string written(whole.size() + 1, '\0');
        std::rewind(file);
        written.resize(std::fread(written.data(), 1, written.size(), file));
        std::fclose(file);
        EXPECT_TRUE(written == whole) << written.size() << " bytes of " << whole.size();
    }
}

// A place held in the order keeps its turn however long it waits: the jobs
// given behind it go on, with more output than the rings hold and a worker
// that dies among them, and nothing of theirs comes out before its action.
TEST(WorkerPool, APlaceHeldKeepsItsTurnWhileTheJobsBehindItFillTheRings)
{
    for (unsigned size : {1u, 3u}) {
        SCOPED_TRACE(size);
        std::string stream;
        std::vector<std::string> seen;
        const auto record = [&seen](std::optional<std::string_view> result, const std::string& lost) {
            seen.push_back(result ? std::string(*result) : "lost: " + lost);
        };
        const auto write = [&stream](std::string_view bytes) { stream += bytes; };
        WorkerPool pool(size, answerWithOutput);
        pool.submit("1", write, record);
        const std::uint64_t held = pool.hold();
        for (std::size_t i = 2; i < 60; ++i)
            pool.submit(std::to_string(i) + (i == 33 ? ":kill" : ""), write, record);
        EXPECT_LE(stream.size(), outputOf(1, 1).size());
        pool.open(held, [&] { seen.push_back("held at " + std::to_string(stream.size())); });
        pool.finish();
        std::vector<std::string> expected{"done:1", "held at " + std::to_string(outputOf(1, 1).size())};
        std::string whole = outputOf(1, 1);
        for (std::size_t i = 2; i < 60; ++i) {
            const std::string output = outputOf(i, i % 5 == 0 ? 300'000 : i % 97);
            whole += i == 33 ? output.substr(0, output.size() / 2) : output;
            expected.push_back(i == 33 ? "lost: its worker was killed by signal 9 (Killed)" : "done:" + std::to_string(i));
        }
        EXPECT_EQ(seen, expected);
        EXPECT_TRUE(stream == whole) << stream.size() << " bytes of " << whole.size();
    }
}
