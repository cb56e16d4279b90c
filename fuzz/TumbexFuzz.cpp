// One fuzz input is one class file: all three phases run on it in memory,
// first in the braced style and then in the flat style. runInMemory resets
// the process-wide state around each run and catches the fatal stops, so
// one process goes through any number of inputs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "driver/Driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    runInMemory(input, true);
    runInMemory(input, false);
    return 0;
}
