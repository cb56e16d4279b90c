#pragma once

#include <string_view>

class OutputStream;

// The console: banner, usage, open failures, phase errors and reports.
// When the listing goes to standard output, the console is the listing's
// own stream, so both keep the order in which they were written.
class Console {
public:
    static void setStream(OutputStream* stream);
    static void write(std::string_view text);
    static bool flush();
    static void reset();
};
