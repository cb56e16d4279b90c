/*
 * Writes JSON values straight to the output stream, keeping only the stack of open brackets and
 * whether a key awaits its value. Each value first calls separate(), which puts the comma unless
 * the value follows a key or comes first in its bracket. Texts are scanned for bytes that need
 * escaping, and clean ones short enough go out in one claim. Bytes go out as hex digits in bounded
 * steps.
 */
#include "io/JsonWriter.h"

#include <array>

#include "core/TextFormat.h"

namespace {
// The length of the valid UTF-8 sequence at the start of `rest` (2 to 4
// bytes), or 0 when it begins none: no overlong form, no surrogate, nothing
// past U+10FFFF.
std::size_t sequenceLength(std::string_view rest)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(rest[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    // C0 and C1 are left out as leads, since they could only begin overlong forms. The second
    // byte's range is narrowed for four leads: ED A0 80 would be the surrogate U+D800, and is
    // refused because A0 is above 9F.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size is tested first, so a sequence cut off by the end of the text is never read past
    // it.
    if (rest.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}

// The bytes written as they are: printable ASCII but '"' and '\'.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte)
        plain[static_cast<std::size_t>(byte)] = byte != '"' && byte != '\\';
    return plain;
}();
// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
bool plain(char c) { return plainBytes[static_cast<std::uint8_t>(c)]; }
}  // namespace

void JsonWriter::number(std::int64_t value)
{
    separate();
    // Room is claimed for the longest number, but only the characters written are counted.
    out_->advance(text::writeSigned(out_->claim(text::maxDecimal), value));
}

void JsonWriter::boolean(bool value)
{
    separate();
    out_->write(value ? std::string_view("true") : std::string_view("false"));
}

void JsonWriter::string(std::string_view text)
{
    separate();
    // Most texts are names and descriptors, that need no escape: one move.
    std::size_t plainRun = 0;
    while (plainRun < text.size() && plain(text[plainRun]))
        ++plainRun;
    // The 2 is for the quotes; a text too long for one claim takes the general path below, even if
    // it needs no escape.
    if (plainRun == text.size() && text.size() + 2 <= OutputStream::claimLimit) {
        char* room = out_->claim(text.size() + 2);
        room[0] = '"';
        text::copyText(room + 1, text)[0] = '"';
        out_->advance(text.size() + 2);
        return;
    }
    out_->put('"');
    out_->write(text.data(), plainRun);
    // Starts at the first byte that needs a closer look, so the plain run is not scanned twice; an
    // empty rest writes nothing.
    escapedRun(text.substr(plainRun));
    out_->put('"');
}

void JsonWriter::escapedRun(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t run = at;
        while (run < text.size() && plain(text[run]))
            ++run;
        out_->write(text.data() + at, run - at);
        if (run == text.size())
            return;
        const char c = text[run];
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte >= 0x80) {
            if (const std::size_t length = sequenceLength(text.substr(run)); length > 0) {
                out_->write(text.data() + run, length);
                at = run + length;
                continue;
            }
            // Two backslashes and an x: byte 0x80 stands in the document as \\x80, which a JSON
            // parser reads back as \x80.
            out_->write("\\\\x", 3);
            out_->write(text::hexPair(byte), 2);
        } else if (c == '"' || c == '\\') {
            const char escape[2] = {'\\', c};
            out_->write(escape, 2);
        } else if (c == '\n') {
            out_->write("\\n", 2);
        } else if (c == '\t') {
            out_->write("\\t", 2);
        } else if (c == '\r') {
            out_->write("\\r", 2);
        } else if (c == '\b') {
            out_->write("\\b", 2);
        } else if (c == '\f') {
            out_->write("\\f", 2);
        } else {
            out_->write("\\u00", 4);
            out_->write(text::hexPair(byte), 2);
        }
        // Steps over one byte only, so after a broken sequence such as C3 41 the 41 is judged anew
        // and written as A.
        at = run + 1;
    }
}

void JsonWriter::hexDigits(const std::uint8_t* bytes, std::size_t count)
{
    // Keeps each claim to at most 8192 characters: 5000 bytes go out as 4096 and then 904.
    constexpr std::size_t step = 4096;
    while (count > 0) {
        const std::size_t take = count < step ? count : step;
        char* room = out_->claim(2 * take);
        out_->advance(static_cast<std::size_t>(text::writeHexBytes(room, bytes, take) - room));
        bytes += take;
        count -= take;
    }
}

void JsonWriter::hex(const std::uint8_t* bytes, std::size_t count)
{
    separate();
    out_->put('"');
    hexDigits(bytes, count);
    out_->put('"');
}

void JsonWriter::hexRun(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second)
{
    separate();
    out_->put('"');
    hexDigits(first.data(), first.size());
    hexDigits(second.data(), second.size());
    out_->put('"');
}

void JsonWriter::flagWords(std::string_view words)
{
    key("flags");
    beginArray();
    // Doubled, leading or trailing spaces give no empty strings, and empty text gives an empty
    // array.
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const std::string_view word = words.substr(0, space);
        if (!word.empty())
            string(word);
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    endArray();
}

void JsonWriter::endDocument()
{
    // Innermost first, as the stack holds them; close() also supplies the value of a key left
    // waiting.
    while (!open_.empty())
        close();
    out_->put('\n');
    // Matters for a key written with no bracket open, where the loop above never runs to clear it.
    afterKey_ = false;
}
