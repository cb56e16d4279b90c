#pragma once

#include <cstdint>
#include <span>

#include "attributes/Layout.h"

// The walk over a layout that every job of a layout attribute shares
// (reading, listing, writing back), and what the jobs that work over a kept
// body have in common.
namespace layout_walk {
inline const Case* caseFor(std::span<const Case> cases, std::uint32_t tag)
{
    for (const Case& c : cases)
        if (tag >= c.first && tag <= c.last)
            return &c;
    return nullptr;
}

// Walks a layout over a body, part by part, with `visit` taking each value
// and doing its work: reading checks the body and makes the attributes it
// holds; listing writes a line for each part; writing back writes the
// values. Every job sees the same parts in the same order.
template <class Visit>
class Walk {
public:
    explicit Walk(Visit& visit) : visit_(visit) {}

    void layout(const Layout& layout, int depth, std::uint32_t tag, const Case* tagCase)
    {
        if (depth > maxValueNesting)
            visit_.tooDeep();
        for (const Part& part : layout.parts)
            this->part(part, depth, tag, tagCase);
    }

private:
    // The value of a part's field, count or tag: a job that takes values by
    // what they are (an assembler, which finds each by its label) is given
    // the part, the others its width.
    std::uint32_t take(const Part& part)
    {
        if constexpr (requires { visit_.takeOf(part); })
            return visit_.takeOf(part);
        else
            return visit_.take(part.width);
    }

    // Inline in the loop over the parts: most layouts are a part or two.
    [[gnu::always_inline]] void part(const Part& part, int depth, std::uint32_t tag, const Case* tagCase)
    {
        switch (part.kind) {
        case PartKind::Field:
            visit_.field(part, take(part));
            return;
        case PartKind::Table:
        case PartKind::List: {
            const std::uint32_t count = part.width != 0 ? take(part)
                                        : tagCase != nullptr ? tag - tagCase->base
                                                             : 0;
            visit_.count(part, count);
            // A table's records stand deeper than its count line; those of a
            // list, and those whose count the tag gave, stand with the
            // fields around them.
            if (part.width == 0 || part.kind == PartKind::List) {
                records(part, count, depth, tag, tagCase);
                return;
            }
            if (part.block) {
                [[maybe_unused]] auto inside = visit_.block();
                records(part, count, depth, tag, tagCase);
                return;
            }
            [[maybe_unused]] auto inside = visit_.nest();
            records(part, count, depth, tag, tagCase);
            return;
        }
        case PartKind::Union: {
            const std::uint32_t value = take(part);
            const Case* found = caseFor(part.cases, value);
            if (!found) {
                visit_.unknownTag(part, value);
                return;
            }
            visit_.tag(part, value, *found);
            if (found->layout) {
                [[maybe_unused]] auto inside = visit_.nest();
                layout(*found->layout, depth + 1, value, found);
            }
            return;
        }
        case PartKind::Nested:
            layout(*part.inner, depth, tag, tagCase);
            return;
        case PartKind::Attributes:
            visit_.attributes(part, take(part));
            return;
        case PartKind::Bytes: {
            const std::uint32_t count = part.width != 0 ? take(part) : visit_.rest();
            visit_.count(part, count);
            visit_.bytes(part, count);
            return;
        }
        }
    }

    // Each record of a table or list in the scope `record` opens for it:
    // the listing's block around a member record, say, or the values the
    // record's walk takes.
    // A job that counts the records as it finds them (an assembler that
    // recounts) says where they end, and is told how many there were.
    void records(const Part& table, std::uint32_t count, int depth, std::uint32_t tag, const Case* tagCase)
    {
        const Layout& inner = *table.inner;
        visit_.records(inner, count);
        std::uint32_t i = 0;
        for (; recordFollows(table, i, count); ++i) {
            [[maybe_unused]] auto scope = visit_.record(table, i);
            layout(inner, depth, tag, tagCase);
        }
        if constexpr (requires { visit_.recordsCounted(table, i); })
            visit_.recordsCounted(table, i);
    }

    bool recordFollows(const Part& table, std::uint32_t index, std::uint32_t count)
    {
        if constexpr (requires { visit_.recordFollows(table, index, count); })
            return visit_.recordFollows(table, index, count);
        else
            return index < count;
    }

    Visit& visit_;
};

struct NoScope {};

// The hooks of a job that does nothing at a field, a count, a tag or a
// nest: the jobs that only take or give values.
struct SilentParts {
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    NoScope nest() { return {}; }
    NoScope block() { return {}; }
};

// The jobs that walk a kept body, which followed its layout when it was
// read: the values come from the body, and nothing is checked again. A run
// of bytes is passed over; one that is the rest of the body runs to `end`.
// `attributesInBody`: whether the bytes of the attributes the body holds
// stand in it (not when the early reading kept its values apart from them).
class KeptBody {
public:
    explicit KeptBody(const std::uint8_t* body, const std::uint8_t* end = nullptr, bool attributesInBody = true)
        : at_(body), end_(end), attributesInBody_(attributesInBody)
    {
    }

    std::uint32_t take(std::uint8_t width)
    {
        const std::uint8_t* at = at_;
        at_ += width;
        switch (width) {
        case 1: return at[0];
        case 2: return static_cast<std::uint32_t>(at[0] << 8 | at[1]);
        default: return static_cast<std::uint32_t>(at[0]) << 24 | at[1] << 16 | at[2] << 8 | at[3];
        }
    }
    void records(const Layout&, std::uint32_t) {}
    NoScope record(const Part&, std::uint32_t) { return {}; }
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}
    std::uint32_t rest() const { return static_cast<std::uint32_t>(end_ - at_); }
    void bytes(const Part&, std::uint32_t count) { at_ += count; }

protected:
    // Past the attributes of `list`, when their bytes stand in the body.
    void skip(const AttributeArray& list)
    {
        if (!attributesInBody_)
            return;
        for (const auto& attribute : list)
            at_ += 6 + std::size_t{attribute->attribute_length};
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    bool attributesInBody_;
};
}  // namespace layout_walk
