/*
 * Turns the pool entries that carry their own value into the strings of the listing. Text entries
 * answer from what keep() recorded, so their text is empty until it has run. Numbers are built
 * anew on each call from the raw 32-bit words in fields. The reading decides where a text ends,
 * whether it is escaped and how floating-point values are printed.
 */
#include "constpool/PoolEntries.h"

#include <cstring>

#include "core/ModifiedUtf8.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

// The entries that hold their value: texts and numbers.

void ConstantBytes::keep(const std::uint8_t* read, std::uint16_t count, bool current)
{
    length = count;
    bytes = read;
    textStart = reinterpret_cast<const char*>(read);
    textLength = 0;
    // An empty entry may come with a null read, and returning here keeps it away from memchr.
    if (length == 0)
        return;
    if (current) {
        const std::span<const std::uint8_t> all(bytes, length);
        textLength = length;
        if (utf8::isPlain(all))
            return;
        const std::string shown = utf8::escaped(all);
        char* kept = reinterpret_cast<char*>(store->allocateBytes(shown.size()));
        std::memcpy(kept, shown.data(), shown.size());
        textStart = kept;
        textLength = static_cast<std::uint32_t>(shown.size());
        return;
    }
    // The text ends at the first zero byte, if there is one.
    const void* zero = std::memchr(bytes, 0, length);
    // The bytes 41 42 00 43 give a textLength of 2 while length stays 4.
    textLength = zero ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - bytes) : length;
}

std::string ConstantUtf8::getVirtualConstant(int) const { return "Utf8: " + std::string(text()); }
std::string ConstantUtf8::getUtf8(int depth) const { return std::string(textAnswer(Lookup::Utf8, depth)); }
std::string_view ConstantUtf8::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::Utf8 ? text() : ConstantPool::textAnswer(which, depth);
}

std::string ConstantUnicode::getVirtualConstant(int) const { return "Unicode: " + std::string(body.text()); }
std::string ConstantUnicode::getUnicode(int) const { return std::string(body.text()); }

std::string ConstantInteger::getVirtualConstant(int depth) const { return "Integer: " + getInteger(depth); }
std::string ConstantInteger::getInteger(int) const
{
    std::string s;
    text::appendSigned(s, value());
    return s;
}

std::string ConstantFloat::getVirtualConstant(int depth) const { return "Float: " + getFloat(depth); }
std::string ConstantFloat::getFloat(int) const
{
    return currentReading() ? text::exactFloat(bits()) : text::fixed(floatFromBits(bits()));
}

std::string ConstantLong::getVirtualConstant(int depth) const { return "Long: " + getLong(depth); }
std::string ConstantLong::getLong(int) const
{
    std::string s;
    // The high word is widened before the shift, and the low word stays unsigned so that its top
    // bit is not spread upwards: FFFFFFFF and FFFFFFFE give -2.
    text::appendSigned(s, static_cast<std::int64_t>(static_cast<std::uint64_t>(high_bytes()) << 32 | low_bytes()));
    return s;
}

std::string ConstantDouble::getVirtualConstant(int depth) const { return "Double: " + getDouble(depth); }
std::string ConstantDouble::getDouble(int) const
{
    if (currentReading())
        return text::exactDouble(static_cast<std::uint64_t>(high_bytes()) << 32 | low_bytes());
    return text::fixed(doubleFromBits(high_bytes(), low_bytes()));
}
