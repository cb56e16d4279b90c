/*
 * Waits for a child process and puts its end into words, and counts the cores this process may
 * use.
 */
#include "run/WorkerProcess.h"

#include <cerrno>
#include <cstring>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

std::string endOf(pid_t pid)
{
    int status = 0;
    pid_t waited;
    do {
        // Blocks until the child has ended, and reaps it, so its pid may be used anew afterwards.
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited < 0)
        return "its worker was lost";
    if (WIFSIGNALED(status))
        return "its worker was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    return "its worker ended with status " + std::to_string(WEXITSTATUS(status));
}

unsigned coreCount()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    // The affinity mask can hold fewer cores than are online.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0)
        return static_cast<unsigned>(CPU_COUNT(&cores));
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}
