#include <algorithm>
#include <array>
#include <cstring>

#include "attributes/LayoutWalk.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/Failure.h"

using namespace layout_walk;

namespace {
// The tags that the cases take, their runs merged: "0x00 to 0x7F or 0xF7 to 0xFF".
std::string knownTags(std::span<const Case> cases)
{
    std::string text;
    for (std::size_t i = 0; i < cases.size();) {
        const std::uint8_t first = cases[i].first;
        std::uint8_t last = cases[i].last;
        for (++i; i < cases.size() && cases[i].first == last + 1; ++i)
            last = cases[i].last;
        if (!text.empty())
            text += i < cases.size() ? ", " : " or ";
        text += "0x" + text::upperHex(first, 2);
        if (last != first)
            text += " to 0x" + text::upperHex(last, 2);
    }
    return text;
}

// The fewest bytes a layout takes: every count 0, the smallest case of each
// union. Layouts nest only as deep as their definitions do.
std::size_t fewestBytes(const Layout& layout)
{
    std::size_t bytes = 0;
    for (const Part& part : layout.parts)
        bytes += part.kind == PartKind::Nested ? fewestBytes(*part.inner) : part.width;
    return bytes;
}

// The values a reading takes, kept for an attribute whose body is not kept
// where the input holds it: the first few in the recording itself, more in
// room of the arena, made for as many bytes as the input is known to hold
// of what is expected and grown only with bytes really read.
class Recording {
public:
    static constexpr std::size_t smallBytes = 8;

    explicit Recording(ModelArena& arena) : arena_(arena) {}
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    void reserve(std::size_t total)
    {
        if (total <= capacity_)
            return;
        std::uint8_t* room = arena_.allocateBytes(total);
        if (size_ != 0)
            std::memcpy(room, data_, size_);
        data_ = room;
        capacity_ = total;
    }
    void append(std::uint32_t value, std::uint8_t width)
    {
        if (size_ + width > capacity_)
            reserve(std::max<std::size_t>(2 * capacity_, size_ + width));
        std::uint8_t* at = data_ + size_;
        size_ += width;
        switch (width) {
        case 1: at[0] = static_cast<std::uint8_t>(value); return;
        case 2: at[0] = static_cast<std::uint8_t>(value >> 8); at[1] = static_cast<std::uint8_t>(value); return;
        default:
            for (int i = 0; i < 4; ++i)
                at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
            return;
        }
    }
    // Room for `count` more bytes at the end, to be filled by the caller.
    std::uint8_t* extend(std::size_t count)
    {
        if (size_ + count > capacity_)
            reserve(std::max<std::size_t>(2 * capacity_, size_ + count));
        std::uint8_t* at = data_ + size_;
        size_ += count;
        return at;
    }
    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }
    // True while the values are held in the recording itself.
    bool small() const { return data_ == small_.data(); }
    const std::array<std::uint8_t, smallBytes>& smallValues() const { return small_; }

private:
    ModelArena& arena_;
    std::array<std::uint8_t, smallBytes> small_{};
    std::uint8_t* data_ = small_.data();
    std::size_t size_ = 0;
    std::size_t capacity_ = smallBytes;
};

// Reading: the values come from the input, within the attribute's window
// when it has one, and are kept when `recording` is given. The body ends
// `length` bytes from where the reading starts.
class Reader : public SilentParts {
public:
    Reader(ClassInput& in, std::uint32_t length, const ConstantPoolArray* pool, ModelArena& arena, int nesting,
           ArenaArray<AttributeArray>* lists, Recording* recording)
        : in_(in), pool_(pool), arena_(arena), nesting_(nesting), lists_(lists), recording_(recording),
          end_(std::uint64_t{in.bytesRead()} + length)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        std::uint32_t value = 0;
        switch (width) {
        case 1: value = in_.readU1(); break;
        case 2: value = in_.readU2(); break;
        default: value = in_.readU4(); break;
        }
        if (recording_)
            recording_->append(value, width);
        return value;
    }
    NoScope record(const Part&, std::uint32_t) { return {}; }

    // Room for as many records as the input is known to hold.
    void records(const Layout& record, std::uint32_t count)
    {
        if (!recording_ || count == 0)
            return;
        const std::size_t bytes = std::max<std::size_t>(fewestBytes(record), 1);
        recording_->reserve(recording_->size() + in_.countThatFits(count, bytes) * bytes);
    }

    std::uint32_t rest() const
    {
        return in_.bytesRead() < end_ ? static_cast<std::uint32_t>(end_ - in_.bytesRead()) : 0;
    }
    // A run of bytes: left where a window holds it, or kept in the recording.
    void bytes(const Part&, std::uint32_t count)
    {
        if (recording_) {
            in_.readRun(count, [&] { return recording_->extend(count); });
            return;
        }
        in_.readInPlace(count, []() -> std::uint8_t* {
            throw FailureMessage{"internal error - a run of bytes is read with nowhere to keep it"};
        });
    }

    void attributes(const Part&, std::uint32_t count)
    {
        if (!lists_)
            throw FailureMessage{"internal error - a layout that holds attributes is read with no room for them"};
        if (lists_->size() == ArenaArray<AttributeArray>::maxSize)
            throw LayoutFault{"holds more lists of attributes than can be kept", in_.bytesRead() - 2};
        AttributeArray list;
        readAttributes(in_, static_cast<std::uint16_t>(count), list, pool_, arena_, nesting_ + 1);
        lists_->push_back(arena_, std::move(list));
    }

    [[noreturn]] void unknownTag(const Part& part, std::uint32_t value)
    {
        throw LayoutFault{"holds an unknown " + std::string(part.label) + " 0x" + text::upperHex(value, 2) +
                              ", where " + knownTags(part.cases) + " was expected",
                          in_.bytesRead() - part.width};
    }
    [[noreturn]] void tooDeep()
    {
        throw LayoutFault{"nests deeper than " + std::to_string(maxValueNesting) + " levels", in_.bytesRead()};
    }

private:
    ClassInput& in_;
    const ConstantPoolArray* pool_;
    ModelArena& arena_;
    int nesting_;
    ArenaArray<AttributeArray>* lists_;
    Recording* recording_;
    std::uint64_t end_;
};
}  // namespace

// Such a body holds nothing to check: only fields, or one count of records
// of fields. Its bytes are the values the walk would take, in order.
[[gnu::always_inline]] inline bool LayoutAttribute::readByRule(ClassInput& in, LengthRule rule, ModelArena& arena)
{
    const std::uint8_t* count = in.peek(rule.countBytes);
    if (!count)
        return false;
    const std::size_t bytes = lengthByRule(rule, count);
    const std::uint8_t* here = in.takeBuffered(static_cast<std::uint32_t>(bytes));
    if (!here)
        return false;
    if (bytes <= insideBytes) {
        // Copied as one word when the bytes after it are in memory too.
        if (in.peek(static_cast<std::uint32_t>(insideBytes - bytes))) {
            std::memcpy(inside_.data(), here, insideBytes);
        } else {
            inside_ = {};
            for (std::size_t i = 0; i < bytes; ++i)
                inside_[i] = here[i];
        }
        kindFlag_ = true;   // held inside
        return true;
    }
    std::uint8_t* room = arena.allocateBytes(bytes);
    std::memcpy(room, here, bytes);
    kept_ = room;
    return true;
}

void LayoutAttribute::read(ClassInput& in, const std::uint8_t* body, ModelArena& arena, int nesting,
                           ArenaArray<AttributeArray>* lists)
{
    const Layout& layout = *kind->layout;
    if (!body && !lists && layout.length.known && readByRule(in, layout.length, arena))
        return;
    if (body) {
        kept_ = body;
        Reader reader(in, attribute_length, pool, arena, nesting, lists, nullptr);
        Walk<Reader>(reader).layout(layout, 0, 0, nullptr);
        return;
    }
    // The current reading reads a body within its length, so room for it
    // is made at once; the early reading reads the fields whatever the
    // length says, and room is made for the records of each table, or at
    // once for a body that holds attributes (Code: its bytecode).
    Recording recording(arena);
    if ((in.current() || lists) && attribute_length > Recording::smallBytes)
        recording.reserve(std::min<std::uint64_t>(attribute_length, in.knownToHold()));
    Reader reader(in, attribute_length, pool, arena, nesting, lists, &recording);
    Walk<Reader>(reader).layout(layout, 0, 0, nullptr);
    static_assert(Recording::smallBytes == insideBytes);
    if (recording.small()) {
        kindFlag_ = true;   // held inside
        inside_ = recording.smallValues();
    } else {
        kept_ = recording.data();
    }
}
