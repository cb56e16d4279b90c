#pragma once

#include <cstdint>
#include <string>

#include "attributes/Layout.h"
#include "constpool/ConstantPool.h"
#include "core/ListingOptions.h"
#include "io/JsonWriter.h"

// What the comment after a layout's field tells (its part's `Says`), as
// every job that shows it takes it: the listing writes the text at the
// comment column, the JSON view puts it in a member of its own by its kind.
enum class CommentKind : std::uint8_t {
    None,       // no comment
    Resolved,   // what a pool index names
    Flags,      // the words of a flag field, space-separated
    Note,       // anything else: a decimal value, a frame's offset, "any"
};

struct FieldComment {
    CommentKind kind = CommentKind::None;
    std::string text;
    bool slashed = false;     // the listing writes "// " before it
    bool whenEmpty = true;    // an empty text still takes the comment column
};

// The comments of one body's fields, in walk order: a frame's offset is
// the last frame's plus its delta, so one of these follows one walk.
class FieldComments {
public:
    FieldComments(const ConstantPoolArray* pool, Reading reading) : pool_(pool), reading_(reading) {}

    // The comment of a field whose value stands at `at` in the file; the
    // lookups it makes report as the listing's do.
    FieldComment of(Says says, std::uint32_t value, std::uint32_t at);
    // The comment of a union's tag: its case's name, and the frame's offset
    // when the tag gives its delta.
    std::string ofTag(const Case& found, std::uint32_t value);

private:
    std::int64_t frameOffset(std::uint32_t delta)
    {
        lastFrame_ = lastFrame_ < 0 ? delta : lastFrame_ + delta + 1;
        return lastFrame_;
    }

    const ConstantPoolArray* pool_;
    Reading reading_;
    std::int64_t lastFrame_ = -1;
};

// A comment in the JSON view: "resolved", "flags" or "comment" by its kind,
// and "marked": true when it holds the listing's marker.
void writeComment(JsonWriter& json, const FieldComment& comment);
// "marked": true when the text holds the marker.
void writeMarked(JsonWriter& json, std::string_view text);
