#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/OutputStream.h"

// The process-wide writer. Text side: the listing and its current column,
// through which names, values and comments are placed at fixed columns.
// Code side: big-endian values written back to the code file.
class ClassOutput {
public:
    ClassOutput() { setListing(nullptr); setCode(nullptr); column_ = 0; }
    explicit ClassOutput(OutputStream* listing) { setListing(listing); setCode(nullptr); column_ = 0; }

    static void setListing(OutputStream* listing);
    static void setCode(OutputStream* code);
    static void reset() { setListing(nullptr); setCode(nullptr); column_ = 0; }

    // Text side. Each adds the characters it writes to the column.
    static void printString(std::string_view text)
    {
        listingFile_->write(text);
        column_ += static_cast<std::int64_t>(text.size());
    }
    static void printDec8(std::uint8_t value);
    static void printDec16(std::uint16_t value);
    static void printDec32(std::uint32_t value);   // as signed
    static void printHex8(std::uint8_t value);      // 0x%02X
    static void printHex16(std::uint16_t value);    // 0x%04X
    static void printHex32(std::uint32_t value);    // 0x%08X
    static void printRawHex8(std::uint8_t value);   // %02X
    static void printRawHex16(std::uint16_t value); // %04X
    static void printRawHex32(std::uint32_t value); // %08X
    static void printHex64(std::uint32_t high, std::uint32_t low);
    // Every byte as "%02X", followed by a space when `spaced`.
    static void printHexBytes(const std::uint8_t* bytes, std::size_t count, bool spaced);
    static void printFloat(std::uint32_t bits);
    static void printDouble(std::uint32_t high, std::uint32_t low);
    // Room for `size` characters of text written in place (at most
    // OutputStream::claimLimit); commitText keeps and counts the first `used`.
    static char* claimText(std::size_t size) { return listingFile_->claim(size); }
    static void commitText(std::size_t used)
    {
        listingFile_->advance(used);
        column_ += static_cast<std::int64_t>(used);
    }
    // The same for text whose last character is the newline that ends its line.
    static void commitLine(std::size_t used)
    {
        listingFile_->advance(used);
        column_ = 0;
    }
    // Spaces up to the target column, and always at least one.
    static void padTo(int target)
    {
        const std::int64_t count = column_ < target ? target - column_ : 1;
        listingFile_->putSpaces(static_cast<std::size_t>(count));
        column_ += count;
    }
    static void newLine()
    {
        listingFile_->put('\n');
        column_ = 0;
    }
    static std::int64_t column() { return column_; }

    // Code side.
    static void writeU1(std::uint32_t value) { codeFile_->put(static_cast<char>(value & 0xFF)); }
    static void writeU2(std::uint32_t value)
    {
        writeU1(value >> 8);
        writeU1(value);
    }
    static void writeU4(std::uint32_t value)
    {
        writeU2(value >> 16);
        writeU2(value);
    }
    static void writeBytes(const std::vector<std::uint8_t>& bytes) { writeBytes(bytes.data(), bytes.size()); }
    static void writeBytes(const std::uint8_t* bytes, std::size_t count);

private:
    static void printHexDigits(std::uint64_t value, int digits, bool prefix);
    static void printDecimal(std::int64_t value);
    static inline OutputStream* listingFile_ = nullptr;
    static inline OutputStream* codeFile_ = nullptr;
    static inline std::int64_t column_ = 0;
};

double floatFromBits(std::uint32_t bits);
double doubleFromBits(std::uint32_t high, std::uint32_t low);
