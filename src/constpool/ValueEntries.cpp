#include "constpool/PoolEntries.h"

#include <cstring>

#include "core/ModifiedUtf8.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

// Here, beside the value entries that write their tags with it, so that it
// is inlined in each.
void ConstantPool::writeTag(CodeSink& sink) const
{
    sink.writeU1(static_cast<std::uint32_t>(tag));
}

// The entries that hold their value: texts and numbers.

void ConstantBytes::read(ClassInput& in)
{
    length = in.readU2();
    bytes = nullptr;
    textStart = nullptr;
    textLength = 0;
    if (length == 0)
        return;
    std::uint8_t* room = store->allocateBytes(length);
    in.readInto(room, length);
    bytes = room;
    textStart = reinterpret_cast<const char*>(bytes);
    if (in.current()) {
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
    textLength = zero ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(zero) - bytes) : length;
}

void ConstantBytes::dump(CodeSink& sink) const
{
    sink.writeU2(length);
    sink.writeBytes(bytes, length);
}

void ConstantBytes::print(ClassOutput& out, const char* keyword) const
{
    out.printString(keyword);
    out.toValue();
    out.printString("\"");
    out.printString(text());
    out.printString("\"");
}

std::string ConstantUtf8::getVirtualConstant(int) const { return "Utf8: " + std::string(text()); }
std::string ConstantUtf8::getUtf8(int depth) const { return std::string(textAnswer(Lookup::Utf8, depth)); }
std::string_view ConstantUtf8::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::Utf8 ? text() : ConstantPool::textAnswer(which, depth);
}
void ConstantUtf8::dump(CodeSink& sink) const { writeTag(sink); body.dump(sink); }

std::string ConstantUnicode::getVirtualConstant(int) const { return "Unicode: " + std::string(body.text()); }
std::string ConstantUnicode::getUnicode(int) const { return std::string(body.text()); }
void ConstantUnicode::dump(CodeSink& sink) const { writeTag(sink); body.dump(sink); }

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
