#include "io/ClassOutput.h"

#include <bit>

#include "io/OutputStream.h"
#include "io/TextFormat.h"

namespace {
OutputStream& discard()
{
    static OutputStream nothing;
    return nothing;
}
}

double floatFromBits(std::uint32_t bits)
{
    return static_cast<double>(std::bit_cast<float>(bits));
}

double doubleFromBits(std::uint32_t high, std::uint32_t low)
{
    return std::bit_cast<double>(static_cast<std::uint64_t>(high) << 32 | low);
}

void ClassOutput::setListing(OutputStream* listing)
{
    listingFile_ = listing ? listing : &discard();
}

void ClassOutput::setCode(OutputStream* code)
{
    codeFile_ = code ? code : &discard();
}

void ClassOutput::printString(std::string_view text)
{
    listingFile_->write(text);
    column_ += static_cast<std::int64_t>(text.size());
}

void ClassOutput::printHexDigits(std::uint64_t value, int digits, bool prefix)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    char buf[18];
    int n = 0;
    if (prefix) {
        buf[n++] = '0';
        buf[n++] = 'x';
    }
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        buf[n++] = hexDigits[(value >> shift) & 0xF];
    listingFile_->write(buf, static_cast<std::size_t>(n));
    column_ += n;
}

void ClassOutput::printDec8(std::uint8_t value)
{
    std::string s;
    text::appendUnsigned(s, value);
    printString(s);
}

void ClassOutput::printDec16(std::uint16_t value)
{
    std::string s;
    text::appendUnsigned(s, value);
    printString(s);
}

void ClassOutput::printDec32(std::uint32_t value)
{
    std::string s;
    text::appendSigned(s, static_cast<std::int32_t>(value));
    printString(s);
}

void ClassOutput::printHex8(std::uint8_t value) { printHexDigits(value, 2, true); }
void ClassOutput::printHex16(std::uint16_t value) { printHexDigits(value, 4, true); }
void ClassOutput::printHex32(std::uint32_t value) { printHexDigits(value, 8, true); }
void ClassOutput::printRawHex8(std::uint8_t value) { printHexDigits(value, 2, false); }
void ClassOutput::printRawHex16(std::uint16_t value) { printHexDigits(value, 4, false); }
void ClassOutput::printRawHex32(std::uint32_t value) { printHexDigits(value, 8, false); }

void ClassOutput::printHex64(std::uint32_t high, std::uint32_t low)
{
    printHex32(high);
    printRawHex32(low);
}

void ClassOutput::printFloat(std::uint32_t bits)
{
    printString(text::fixed(floatFromBits(bits)));
}

void ClassOutput::printDouble(std::uint32_t high, std::uint32_t low)
{
    printString(text::fixed(doubleFromBits(high, low)));
}

void ClassOutput::padTo(int target)
{
    std::int64_t count = column_ < target ? target - column_ : 1;
    listingFile_->putSpaces(static_cast<std::size_t>(count));
    column_ += count;
}

void ClassOutput::newLine()
{
    listingFile_->put('\n');
    column_ = 0;
}

void ClassOutput::writeU1(std::uint32_t value)
{
    codeFile_->put(static_cast<char>(value & 0xFF));
}

void ClassOutput::writeU2(std::uint32_t value)
{
    writeU1(value >> 8);
    writeU1(value);
}

void ClassOutput::writeU4(std::uint32_t value)
{
    writeU2(value >> 16);
    writeU2(value);
}

void ClassOutput::writeBytes(const std::vector<std::uint8_t>& bytes)
{
    codeFile_->write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
