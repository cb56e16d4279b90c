#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextFormat.h"
#include "io/OutputStream.h"

// The writer of a JSON document, as it is walked: objects and arrays opened
// and closed in turn, the commas between their members written as they
// come, straight into the listing's stream, so that no document is held
// whole. Texts are escaped on the way (JsonWriter::string).
class JsonWriter {
public:
    explicit JsonWriter(OutputStream& out) : out_(&out) {}

    void beginObject() { open('{', '}'); }
    void endObject() { close(); }
    void beginArray() { open('[', ']'); }
    void endArray() { close(); }
    // A member's name, one of the program's own (printable ASCII, no quote
    // or backslash: written as it is); its value follows.
    // Inline, with the listing's copy of short texts: every item has several.
    void key(std::string_view name)
    {
        separate();
        char* room = out_->claim(name.size() + 3);
        room[0] = '"';
        char* end = text::copyText(room + 1, name);
        end[0] = '"';
        end[1] = ':';
        out_->advance(name.size() + 3);
        afterKey_ = true;
    }

    void number(std::int64_t value);
    void boolean(bool value);
    // A JSON string of the text: '"' and '\' escaped, control characters as
    // \n, \t, \r, \b, \f or \u00XX, valid UTF-8 as it is, and each byte that
    // is not part of valid UTF-8 as the four characters \xNN (the listing's
    // escape for it, its backslash escaped), so that any bytes make a valid
    // document.
    void string(std::string_view text);
    // A JSON string of one of the program's own texts (a label, a mnemonic,
    // a keyword: printable ASCII with no quote or backslash), as it is.
    void ownText(std::string_view text)
    {
        separate();
        char* room = out_->claim(text.size() + 2);
        room[0] = '"';
        text::copyText(room + 1, text)[0] = '"';
        out_->advance(text.size() + 2);
    }
    void memberOwn(std::string_view name, std::string_view text)
    {
        key(name);
        ownText(text);
    }
    // A JSON string of the bytes, two upper-case hexadecimal digits each.
    void hex(const std::uint8_t* bytes, std::size_t count);
    // The same of two runs of bytes, one after the other.
    void hexRun(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second);

    void member(std::string_view name, std::int64_t value)
    {
        key(name);
        number(value);
    }
    void member(std::string_view name, std::string_view text)
    {
        key(name);
        string(text);
    }
    void member(std::string_view name, const char* text) { member(name, std::string_view(text)); }
    void member(std::string_view name, std::uint32_t value) { member(name, static_cast<std::int64_t>(value)); }
    void member(std::string_view name, int value) { member(name, static_cast<std::int64_t>(value)); }
    void memberHex(std::string_view name, const std::uint8_t* bytes, std::size_t count)
    {
        key(name);
        hex(bytes, count);
    }
    // Opens the object of one item of the listing: its name (the field's
    // label), where it stands in the class, its length and its bytes in hex.
    void beginItem(std::string_view name, std::uint64_t offset, const std::uint8_t* bytes, std::size_t length)
    {
        beginObject();
        memberOwn("name", name);
        member("offset", static_cast<std::int64_t>(offset));
        member("length", static_cast<std::int64_t>(length));
        memberHex("hex", bytes, length);
    }
    // The same for an item whose bytes stand in the items it holds.
    void beginGroup(std::string_view name, std::uint64_t offset, std::size_t length)
    {
        beginObject();
        memberOwn("name", name);
        member("offset", static_cast<std::int64_t>(offset));
        member("length", static_cast<std::int64_t>(length));
    }
    void member(std::string_view name, bool value)
    {
        key(name);
        boolean(value);
    }
    // "flags": the words of a flag word (space-separated, as the listing
    // writes them), one string each.
    void flagWords(std::string_view words);

    // Closes whatever is still open and ends the document with its line
    // end; the next starts afresh.
    void endDocument();
    bool inDocument() const { return !open_.empty(); }

private:
    void separate()
    {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (open_.empty())
            return;
        if (!open_.back().empty)
            out_->put(',');
        open_.back().empty = false;
    }
    void open(char bracket, char closer)
    {
        separate();
        out_->put(bracket);
        open_.push_back({closer, true});
    }
    void close()
    {
        // A key whose value never came (the walk ended early) keeps the
        // document valid with a null.
        if (afterKey_) {
            out_->write("null", 4);
            afterKey_ = false;
        }
        out_->put(open_.back().closer);
        open_.pop_back();
    }
    void escapedRun(std::string_view text);
    void hexDigits(const std::uint8_t* bytes, std::size_t count);

    OutputStream* out_;
    struct Open {
        char closer;
        bool empty;   // nothing in it yet
    };
    std::vector<Open> open_;
    bool afterKey_ = false;
};
