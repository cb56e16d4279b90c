#include "run/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>

#include <poll.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Jobs waiting to be handed back, at most this many per worker, so that a
// slow job holds back a bounded amount of finished work.
constexpr std::size_t slotsPerWorker = 8;
// The bytes of output held for jobs whose turn has not come, per worker,
// beyond which only the worker with the next job is read.
constexpr std::size_t heldBytesPerWorker = std::size_t{4} << 20;

// What a frame from a worker holds: a piece of a job's output, or its result.
enum FrameKind : std::uint64_t { pieceFrame = 0, resultFrame = 1 };

// The numbers of frames, and a frame's own length: eight bytes, lowest first.
constexpr std::size_t numberSize = 8;

void putNumber(char* at, std::uint64_t value)
{
    for (std::size_t i = 0; i < numberSize; ++i)
        at[i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t getNumber(const char* at)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < numberSize; ++i)
        value |= std::uint64_t{static_cast<unsigned char>(at[i])} << (8 * i);
    return value;
}

bool sendAll(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int socket, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A frame is its length as a number, then its bytes. A worker sends the
// pieces of a job's output and then its result without waiting, so a frame
// is read to its end and not a byte beyond it; one small frame goes in one call.
constexpr std::size_t oneCall = 1 << 16;

bool sendFrame(int socket, std::string_view bytes)
{
    char start[oneCall];
    putNumber(start, bytes.size());
    const std::size_t along = std::min(bytes.size(), oneCall - numberSize);
    std::memcpy(start + numberSize, bytes.data(), along);
    return sendAll(socket, start, numberSize + along) &&
           sendAll(socket, bytes.data() + along, bytes.size() - along);
}

bool receiveFrame(int socket, std::string& bytes)
{
    char length[numberSize];
    if (!receiveAll(socket, length, numberSize))
        return false;
    bytes.resize(getNumber(length));
    return receiveAll(socket, bytes.data(), bytes.size());
}

// A worker's life: jobs in, pieces and results out, until the parent closes
// its end.
[[noreturn]] void serve(int socket, const WorkerPool::Work& work)
{
    const WorkerPool::Piece piece = [socket](std::string_view bytes) {
        if (!sendFrame(socket, FrameWriter().number(pieceFrame).text(bytes).take()))
            ::_exit(0);   // the parent is gone
    };
    std::string job;
    while (receiveFrame(socket, job)) {
        if (!sendFrame(socket, FrameWriter().number(resultFrame).text(work(job, piece)).take()))
            break;
    }
    // No exit handlers and no flushing: the buffers copied from the parent
    // are the parent's to write.
    ::_exit(0);
}

// How a worker ended, once it has.
std::string endOf(pid_t pid)
{
    int status = 0;
    pid_t waited;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return "its worker was lost";
    if (WIFSIGNALED(status))
        return "its worker was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    return "its worker ended with status " + std::to_string(WEXITSTATUS(status));
}
}  // namespace

WorkerPool::WorkerPool(unsigned size, Work work)
    : size_(size == 0 ? 1 : size), work_(std::move(work)), parent_(::getpid())
{
}

WorkerPool::~WorkerPool()
{
    for (Worker& worker : workers_) {
        ::close(worker.socket);
        endOf(worker.pid);
    }
}

bool WorkerPool::anyBusy() const
{
    return std::any_of(workers_.begin(), workers_.end(), [](const Worker& w) { return w.ticket.has_value(); });
}

WorkerPool::Worker* WorkerPool::idleWorker()
{
    for (Worker& worker : workers_)
        if (!worker.ticket)
            return &worker;
    return nullptr;
}

WorkerPool::Worker* WorkerPool::startWorker(std::string& failure)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        return nullptr;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        failure = std::string("cannot start a worker: ") + std::strerror(errno);
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        // Ended when the parent ends, however it ends and wherever this
        // worker waits (SIGTERM, so that it can take its temporary files
        // away first); a parent already gone before that was asked leaves it
        // no one to work for.
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent_)
            ::_exit(0);
        // The other workers' sockets stay open only in the parent, so that
        // each worker sees its own end when the parent closes it.
        ::close(ends[0]);
        for (const Worker& other : workers_)
            ::close(other.socket);
        serve(ends[1], work_);
    }
    ::close(ends[1]);
    workers_.push_back(Worker{pid, ends[0], std::nullopt});
    return &workers_.back();
}

void WorkerPool::submit(std::string job, Piece piece, Done done)
{
    slots_.push_back(Slot{std::move(piece), {}, std::move(done), {}, false, std::nullopt, {}});
    const std::uint64_t ticket = firstTicket_ + slots_.size() - 1;
    collect(false);
    handBack();
    std::string failure;
    Worker* worker = nullptr;
    for (;;) {
        if (slots_.size() <= slotsPerWorker * size_) {
            worker = idleWorker();
            if (!worker && workers_.size() < size_ && failure.empty())
                worker = startWorker(failure);
            if (worker)
                break;
        }
        if (!anyBusy())
            break;   // nothing runs that could free a worker: no worker could be started
        collect(true);
        handBack();
    }
    if (worker && sendFrame(worker->socket, job)) {
        worker->ticket = ticket;
    } else {
        Slot& lost = slot(ticket);
        lost.ready = true;
        if (worker) {
            // It died while it was idle.
            const std::size_t at = static_cast<std::size_t>(worker - workers_.data());
            ::close(worker->socket);
            lost.lost = endOf(worker->pid);
            workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
        } else {
            lost.lost = failure.empty() ? std::string("no worker could take it") : failure;
        }
    }
    handBack();
}

void WorkerPool::then(std::function<void()> action)
{
    slots_.push_back(Slot{{}, {}, {}, std::move(action), true, std::nullopt, {}});
    handBack();
}

void WorkerPool::collect(bool wait)
{
    std::vector<pollfd> busy;
    std::vector<std::size_t> which;
    // With much held already, only the next job's worker is read; the
    // others wait in their sends.
    const bool nextOnly = heldBytes_ > heldBytesPerWorker * size_;
    for (std::size_t i = 0; i < workers_.size(); ++i) {
        if (workers_[i].ticket && (!nextOnly || *workers_[i].ticket == firstTicket_)) {
            busy.push_back(pollfd{workers_[i].socket, POLLIN, 0});
            which.push_back(i);
        }
    }
    if (busy.empty() && nextOnly) {
        for (std::size_t i = 0; i < workers_.size(); ++i) {
            if (workers_[i].ticket) {
                busy.push_back(pollfd{workers_[i].socket, POLLIN, 0});
                which.push_back(i);
            }
        }
    }
    if (busy.empty())
        return;
    int ready;
    do {
        ready = ::poll(busy.data(), busy.size(), wait ? -1 : 0);
    } while (ready < 0 && errno == EINTR);
    // Taken from the last, so that removing a dead worker moves none still
    // to be looked at.
    for (std::size_t i = busy.size(); i-- > 0;)
        if (busy[i].revents != 0)
            takeResult(which[i]);
}

void WorkerPool::takeResult(std::size_t at)
{
    Worker& worker = workers_[at];
    Slot& done = slot(*worker.ticket);
    std::string frame;
    bool received = false;
    try {
        received = receiveFrame(worker.socket, frame);
    } catch (const std::bad_alloc&) {
        // The job is lost with its worker, which would wait on the frame.
        ::kill(worker.pid, SIGKILL);
        done.lost = "not enough memory";
    }
    if (received) {
        FrameReader reader(frame);
        const std::uint64_t kind = reader.number();
        const std::string_view bytes = reader.text();
        if (kind == pieceFrame) {
            heldBytes_ += bytes.size();
            done.pieces.emplace_back(bytes);
            handBack();
            return;
        }
        done.ready = true;
        done.result = std::string(bytes);
        worker.ticket.reset();
        return;
    }
    done.ready = true;
    ::close(worker.socket);
    const std::string ended = endOf(worker.pid);
    if (done.lost.empty())
        done.lost = ended;
    workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(at));
}

void WorkerPool::handBack()
{
    while (!slots_.empty()) {
        // The pieces of the job whose turn it is go out as they come.
        Slot& next = slots_.front();
        while (!next.pieces.empty()) {
            const std::string piece = std::move(next.pieces.front());
            next.pieces.pop_front();
            heldBytes_ -= piece.size();
            next.piece(piece);
        }
        if (!next.ready)
            break;
        Slot front = std::move(slots_.front());
        slots_.pop_front();
        ++firstTicket_;
        if (front.action)
            front.action();
        else if (front.result)
            front.done(std::string_view(*front.result), front.lost);
        else
            front.done(std::nullopt, front.lost);
    }
}

void WorkerPool::finish()
{
    while (anyBusy())
        collect(true);
    handBack();
    for (Worker& worker : workers_) {
        ::close(worker.socket);
        endOf(worker.pid);
    }
    workers_.clear();
}

FrameWriter& FrameWriter::number(std::uint64_t value)
{
    char at[numberSize];
    putNumber(at, value);
    bytes_.append(at, numberSize);
    return *this;
}

FrameWriter& FrameWriter::text(std::string_view value)
{
    number(value.size());
    bytes_ += value;
    return *this;
}

std::string_view FrameReader::take(std::size_t size)
{
    if (size > bytes_.size())
        throw std::runtime_error("a frame ends early");
    const std::string_view part = bytes_.substr(0, size);
    bytes_.remove_prefix(size);
    return part;
}

std::uint64_t FrameReader::number()
{
    return getNumber(take(numberSize).data());
}

std::string_view FrameReader::text()
{
    const std::uint64_t size = number();
    if (size > bytes_.size())
        throw std::runtime_error("a frame ends early");
    return take(static_cast<std::size_t>(size));
}

unsigned coreCount()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}
