#include "run/WorkerServe.h"

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "run/WorkerFrames.h"

namespace {
class Server {
public:
    Server(int socket, SharedRing& ring, const WorkerPool::Work& work) : socket_(socket), ring_(ring), work_(work) {}
    [[noreturn]] void run();

private:
    std::string nextFrame();
    bool parentLeft();
    void runJob(std::string_view job);
    void put(std::string_view bytes);
    void tell(bool waiting, std::uint64_t seen);
    void waitForRoom();

    int socket_;
    SharedRing& ring_;
    const WorkerPool::Work& work_;
    std::deque<std::string> batches_;   // come while it waited for room
    FrameWriter finished_;              // the results not yet told
    std::uint64_t finishedCount_ = 0;
    std::uint64_t written_ = 0;   // bytes put in the ring
    std::uint64_t told_ = 0;      // of them, those told to the parent
    std::uint64_t begun_ = 0;     // jobs begun
    bool partTold_ = false;       // bytes of the job under way were told
    std::chrono::steady_clock::time_point lookedForParent_{};
};

// Told past this many bytes held, even with room left, so that the parent
// can write a long listing while the rest of it is made.
std::size_t tellEvery(const SharedRing& ring)
{
    return ring.size() / 4;
}

// Waits in poll() rather than in a blocking receive: the parent's every
// receive wakes whoever sleeps on this socket to say there is room to send,
// and a receive would wake for it, where poll() sleeps on until bytes come.
void awaitBytes(int socket)
{
    pollfd in{socket, POLLIN, 0};
    while (::poll(&in, 1, -1) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void gone()
{
    // No exit handlers and no flushing: the buffers copied from the parent
    // are the parent's to write.
    ::_exit(0);
}

std::string Server::nextFrame()
{
    if (!batches_.empty()) {
        std::string frame = std::move(batches_.front());
        batches_.pop_front();
        return frame;
    }
    std::string frame;
    awaitBytes(socket_);
    if (!receiveFrame(socket_, frame))
        gone();   // the parent is done, or gone
    return frame;
}

// The parent has closed its end, having ended the run early (a write that
// failed): the rest of the batch is not wanted, and the parent waits for
// this worker to end. Looked for once a millisecond at most: a poll before
// every job would cost a small class a good part of its time.
bool Server::parentLeft()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lookedForParent_ < std::chrono::milliseconds(1))
        return false;
    lookedForParent_ = now;
    pollfd end{socket_, POLLRDHUP, 0};
    return ::poll(&end, 1, 0) > 0 && (end.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

void Server::run()
{
    const WorkerPool::Piece piece = [this](std::string_view bytes) { put(bytes); };
    for (;;) {
        const std::string frame = nextFrame();
        FrameReader reader(frame);
        if (reader.number() != workerframe::batch)
            continue;   // room it no longer waits for
        for (std::uint64_t jobs = reader.number(); jobs > 0; --jobs) {
            if (parentLeft())
                gone();
            const std::string_view job = reader.text();
            ring_.begin(++begun_, written_);
            std::string result = work_(job, piece);
            finished_.number(written_ - told_).text(result);
            ++finishedCount_;
            told_ = written_;
            if (partTold_)
                tell(false, 0);
            partTold_ = false;
        }
        if (finishedCount_ > 0)
            tell(false, 0);
    }
}

void Server::tell(bool waiting, std::uint64_t seen)
{
    FrameWriter head;
    head.number(finishedCount_);
    FrameWriter tail;
    tail.number(written_ - told_).number(waiting ? 1 : 0).number(seen);
    partTold_ = partTold_ || written_ > told_;
    told_ = written_;
    finishedCount_ = 0;
    if (!sendFrame(socket_, head.take() + finished_.take() + tail.take()))
        gone();
}

void Server::put(std::string_view bytes)
{
    while (!bytes.empty()) {
        const std::size_t room = ring_.room(written_);
        if (room == 0) {
            waitForRoom();
            continue;
        }
        const std::size_t size = std::min(room, bytes.size());
        ring_.put(written_, bytes.data(), size);
        written_ += size;
        ring_.wrote(written_);
        bytes.remove_prefix(size);
        if (written_ - told_ >= tellEvery(ring_))
            tell(false, 0);
    }
}

void Server::waitForRoom()
{
    const std::uint64_t seen = ring_.consumed();
    if (ring_.room(written_) > 0)
        return;
    tell(true, seen);
    for (;;) {
        std::string frame;
        awaitBytes(socket_);
        if (!receiveFrame(socket_, frame))
            gone();
        if (FrameReader(frame).number() == workerframe::room)
            return;
        batches_.push_back(std::move(frame));
    }
}
}  // namespace

void serveJobs(int socket, SharedRing& ring, const WorkerPool::Work& work)
{
    Server(socket, ring, work).run();
}
