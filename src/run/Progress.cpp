/*
 * Counts finished classes and rewrites one status line in place; advance() leaves in shown_
 * whether a line is up, and clear() goes by that.
 */
#include "run/Progress.h"

namespace {
using namespace std::chrono_literals;
constexpr auto quietStart = 1s;        // a shorter run shows nothing
constexpr auto redrawEvery = 250ms;
constexpr const char* clearLine = "\r\033[K";
}

Progress::Progress(std::FILE* terminal, std::uint64_t total, Clock clock)
    : terminal_(terminal), total_(total), clock_(std::move(clock)), start_(clock_()), drawn_(start_)
{
}

std::string Progress::line(std::uint64_t done, std::uint64_t total, double seconds, std::uint64_t failed)
{
    // With no time passed the rate is told as 0 instead of dividing by zero; 1200 classes in 2
    // seconds give 600.
    const auto perSecond = seconds > 0 ? static_cast<std::uint64_t>(static_cast<double>(done) / seconds) : 0;
    return std::to_string(done) + " of " + std::to_string(total) + " classes, " + std::to_string(perSecond) +
           " classes/s, " + std::to_string(failed) + " failed";
}

void Progress::advance(bool failed)
{
    ++done_;
    failed_ += failed ? 1 : 0;
    if (!terminal_)
        return;
    const auto now = clock_();
    // A class that comes too soon for a redraw is already counted above, so the next line drawn
    // includes it.
    if (now - start_ < quietStart || now - drawn_ < redrawEvery)
        return;
    const std::chrono::duration<double> seconds = now - start_;
    std::fprintf(terminal_, "%stumbex-list: %s", clearLine, line(done_, total_, seconds.count(), failed_).c_str());
    std::fflush(terminal_);
    drawn_ = now;
    shown_ = true;
}

void Progress::clear()
{
    if (!shown_)
        return;
    std::fputs(clearLine, terminal_);
    std::fflush(terminal_);
    shown_ = false;
}
