#include "run/TemporaryFiles.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace listing {

namespace {
// A slot is filled before it is marked used, and a handler reads only the
// used ones: what it sees is whole. After a fork the child has its parent's
// slots too, which it leaves alone: each slot names its process.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    pid_t owner = 0;
    int folder = -1;
    char name[256] = {};
};

std::array<Slot, 64> slots;

extern "C" void removeAndEnd(int signal)
{
    const pid_t self = ::getpid();
    for (Slot& slot : slots)
        if (slot.used && slot.owner == self)
            ::unlinkat(slot.folder, slot.name, 0);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace

int TemporaryFiles::keep(int folder, const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length >= sizeof Slot::name)
        return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (slot.used)
            continue;
        slot.owner = ::getpid();
        slot.folder = folder;
        std::memcpy(slot.name, name, length + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.used = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void TemporaryFiles::forget(int place)
{
    if (place >= 0 && static_cast<std::size_t>(place) < slots.size())
        slots[static_cast<std::size_t>(place)].used = 0;
}

void TemporaryFiles::removeOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN)
            continue;
        struct sigaction handled {};
        handled.sa_handler = removeAndEnd;
        sigemptyset(&handled.sa_mask);
        ::sigaction(signal, &handled, nullptr);
    }
}

TemporaryFiles::SignalsHeld::SignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

TemporaryFiles::SignalsHeld::~SignalsHeld()
{
    ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace listing
