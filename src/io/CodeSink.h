#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "io/OutputStream.h"

class Console;

// Where the class is written back: big-endian values onto the code file's
// stream, handed to every write-back, with the console of the run.
class CodeSink {
public:
    CodeSink(OutputStream& code, Console& console) : codeFile_(&code), console_(&console) {}
    CodeSink(const CodeSink&) = delete;
    CodeSink& operator=(const CodeSink&) = delete;

    void writeU1(std::uint32_t value) { codeFile_->put(static_cast<char>(value & 0xFF)); }
    void writeU2(std::uint32_t value)
    {
        writeU1(value >> 8);
        writeU1(value);
    }
    void writeU4(std::uint32_t value)
    {
        writeU2(value >> 16);
        writeU2(value);
    }
    void writeBytes(const std::vector<std::uint8_t>& bytes) { writeBytes(bytes.data(), bytes.size()); }
    void writeBytes(const std::uint8_t* bytes, std::size_t count)
    {
        codeFile_->write(reinterpret_cast<const char*>(bytes), count);
    }

    Console& console() const { return *console_; }

private:
    OutputStream* codeFile_;
    Console* console_;
};
