#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

// A one-line display of how far a long run has come, on a terminal: classes
// done of all, classes per second and failures so far. It shows only once
// the run has taken a second, is redrawn a few times a second, and is
// cleared before any message and at the end.
class Progress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // Shows nothing when `terminal` is null.
    Progress(std::FILE* terminal, std::uint64_t total, Clock clock = std::chrono::steady_clock::now);
    ~Progress() { clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // One more class done.
    void advance(bool failed);
    // Takes the line away, before a message is written; the next class draws it again.
    void clear();

    // The line, e.g. "1200 of 26588 classes, 8000 classes/s, 2 failed".
    static std::string line(std::uint64_t done, std::uint64_t total, double seconds, std::uint64_t failed);

private:
    std::FILE* terminal_;
    std::uint64_t total_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_;
    std::uint64_t done_ = 0;
    std::uint64_t failed_ = 0;
    bool shown_ = false;
};
