#pragma once

#include <string>

#include <sys/types.h>

// The processes of a WorkerPool as the system sees them.

// How a worker ended, once it has: waits for it, and tells a signal by
// its number and name.
std::string endOf(pid_t pid);

// The number of cores this process may run on.
unsigned coreCount();
