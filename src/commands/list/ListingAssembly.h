#pragma once

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assemble/ListingLines.h"

namespace listing {

// The bytes of a listing handed from the thread that lists to the thread
// that assembles, through room of a fixed size: the lister waits while it
// is full, the assembler while it is empty.
class ListingPipe final : public assemble::TextSource {
public:
    ListingPipe();
    // The lister's side; once the assembler has stopped, bytes are dropped.
    void write(const char* data, std::size_t size);
    void close();
    // The assembler's side.
    std::size_t read(char* room, std::size_t size) override;
    void stopReading();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<char> ring_;
    std::size_t first_ = 0, held_ = 0;
    bool closed_ = false, stopped_ = false;
};

// One class's listing assembled as it is made, and the class it gives
// compared with the class listed. A listing handed over whole is assembled
// where it stands; a small one fed in runs is held and assembled once it
// ends; a larger one goes, as it is made, to a thread of its own, so that
// no listing is held whole.
class ListingAssembly {
public:
    explicit ListingAssembly(std::span<const std::uint8_t> expected) : expected_(expected) {}
    ~ListingAssembly();
    ListingAssembly(const ListingAssembly&) = delete;
    ListingAssembly& operator=(const ListingAssembly&) = delete;

    // Never throws.
    void feed(const char* data, std::size_t size);
    // Whether no byte of the listing has been fed yet.
    bool fedNothing() const { return held_.empty() && !pipe_ && !feedFailed_ && !whole_; }
    // The whole listing, where it stands, when nothing of it was fed: it is
    // assembled at once, with no copy, and the same bytes fed after are
    // passed over. Never throws: finish tells what it threw.
    void assembleWhole(std::string_view listing);
    // The listing has ended: empty when it assembles back into the class
    // listed, else why not ("differs", or "LINE:COLUMN: what"). Running out
    // of memory throws std::bad_alloc, on whichever thread it happened.
    std::string finish();

private:
    void take(const char* data, std::size_t size);
    std::string assembleFrom(assemble::ListingLines& lines) const;
    static void* assembleFromPipe(void* self);
    void join();

    std::span<const std::uint8_t> expected_;
    std::string held_;
    std::unique_ptr<ListingPipe> pipe_;
    pthread_t assembler_{};
    bool running_ = false;
    // What the thread or assembleWhole found.
    std::string outcome_;
    bool outOfMemory_ = false;
    bool feedFailed_ = false;
    bool whole_ = false;   // assembled by assembleWhole
};

}  // namespace listing
