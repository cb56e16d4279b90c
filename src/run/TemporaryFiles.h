#pragma once

#include <csignal>

// The temporary files of this process that are not yet in place, kept where
// a signal handler can find them, so that a run ended by a signal (Ctrl-C, a
// kill, or for a worker the end of its parent) takes them away. The table is
// the one piece of process-wide state here: a signal handler has no other.
namespace listing {

class TemporaryFiles {
public:
    // Keeps the file `name` in the folder open as `folder`; returns its
    // place, or -1 when the table is full or the name too long for it.
    static int keep(int folder, const char* name);
    // Forgets the file at `place` (placed or taken away); -1 does nothing.
    static void forget(int place);
    // From now on SIGINT, SIGTERM and SIGHUP, unless ignored, take away this
    // process's kept files and then end it as they would have.
    static void removeOnSignals();

    // Holds those signals back while it lives, so that a file made and kept
    // under it is never left by a signal that comes between the two.
    class SignalsHeld {
    public:
        SignalsHeld();
        ~SignalsHeld();
        SignalsHeld(const SignalsHeld&) = delete;
        SignalsHeld& operator=(const SignalsHeld&) = delete;

    private:
        sigset_t before_;
    };
};

}  // namespace listing
