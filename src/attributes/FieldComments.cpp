/*
 * Turns the value of a layout's field into the comment shown after it, and writes such comments to
 * JSON. The kind of comment asked for decides whether the value is looked up in the constant pool,
 * spelled out as flag words or shown as a number. Frame offsets build on the frame before, so an
 * instance must see the deltas of one body once each and in order, whether they come through a
 * field or through a union's tag.
 */
#include "attributes/FieldComments.h"

#include "attributes/AccessFlags.h"
#include "attributes/AttributeInfo.h"
#include "constpool/PoolEntries.h"
#include "core/ModifiedUtf8.h"

namespace {
// The text of the Integer entry at `index` as a value of a narrower type, or
// the entry described when it is no Integer or its value does not fit.
std::string narrowValue(const ConstantPoolArray* pool, Says says, std::uint16_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() != pool_tag::Integer)
        return entry.getVirtualConstant();
    // The cast holds only because the tag was checked above.
    const std::int32_t value = static_cast<const ConstantInteger&>(entry).value();
    switch (says) {
    case Says::BooleanValue:
        // Only 0 and 1 are booleans; a 2 leaves the switch and is described as a plain entry, as
        // is an unfit value in the other cases.
        if (value == 0 || value == 1)
            return value ? "true" : "false";
        break;
    case Says::CharValue:
        // A char is unsigned, so 65535 fits and -1 does not, unlike the signed byte and short
        // below.
        if (value >= 0 && value <= 0xFFFF) {
            std::string quoted(1, '\'');
            quoted += utf8::escapedUnit(static_cast<std::uint16_t>(value));
            quoted += '\'';
            return quoted;
        }
        break;
    case Says::ByteValue:
        if (value >= -128 && value <= 127)
            return std::to_string(value);
        break;
    default:
        if (value >= -32768 && value <= 32767)
            return std::to_string(value);
        break;
    }
    return entry.getVirtualConstant();
}

FieldComment resolved(std::string text) { return {CommentKind::Resolved, std::move(text)}; }
FieldComment note(std::string text) { return {CommentKind::Note, std::move(text)}; }
FieldComment flags(std::uint16_t value, FlagContext context, Reading reading, bool whenEmpty)
{
    return {CommentKind::Flags, AccessFlags(value, context).words(reading), false, whenEmpty};
}
}  // namespace

FieldComment FieldComments::of(Says says, std::uint32_t value, std::uint32_t at)
{
    // Indices and flags use the low 16 bits; the decimal and frame cases work on the full value.
    const auto index = static_cast<std::uint16_t>(value);
    const bool none = index == 0;
    const bool current = reading_ == Reading::Current;
    // The lookup runs only when a case calls it, so an optional index of 0 or a comment limited to
    // the current reading never reaches the pool.
    const auto lookup = [&](IndexComment what) { return resolved(indexComment(pool_, what, index, at)); };
    switch (says) {
    case Says::Nothing: return {};
    case Says::ClassName: return lookup(IndexComment::ClassName);
    case Says::Utf8: return lookup(IndexComment::Utf8);
    case Says::Constant: return lookup(IndexComment::Constant);
    case Says::OptionalUtf8: return none ? FieldComment{} : lookup(IndexComment::Utf8);
    case Says::OptionalClassName: return none ? FieldComment{} : lookup(IndexComment::ClassName);
    case Says::OptionalConstant: return none ? FieldComment{} : lookup(IndexComment::Constant);
    case Says::SlashedUtf8: {
        FieldComment comment = lookup(IndexComment::Utf8);
        // The slashes are kept out of the text, so the JSON view, which does not read this flag,
        // shows the bare text.
        comment.slashed = true;
        return comment;
    }
    case Says::CurrentClassName: return current ? lookup(IndexComment::ClassName) : FieldComment{};
    case Says::Decimal: return note(std::to_string(value));
    case Says::CurrentDecimal: return current ? note(std::to_string(value)) : FieldComment{};
    case Says::ModuleFlags: return flags(index, FlagContext::Module, reading_, false);
    case Says::RequiresFlags: return flags(index, FlagContext::Requires, reading_, false);
    case Says::ExportsFlags: return flags(index, FlagContext::Exports, reading_, false);
    case Says::InnerClassFlags: return flags(index, FlagContext::InnerClass, reading_, true);
    case Says::ParameterFlags: return flags(index, FlagContext::Parameter, reading_, true);
    // This moves the frame position on: deltas 5 and then 3 give offsets 5 and 9, since each frame
    // after the first adds its delta plus one.
    case Says::FrameDelta: return note("offset " + std::to_string(frameOffset(value)));
    case Says::BooleanValue: case Says::CharValue: case Says::ByteValue: case Says::ShortValue: {
        // narrowValue is given no file offset, so the site carries it and must stay alive while
        // the entry is looked up.
        LookupSite site(pool_, at, index);
        return resolved(narrowValue(pool_, says, index));
    }
    case Says::CaughtClass:
        if (!current)
            return {};
        // "any" is a note rather than a resolved name, so in JSON it goes under "comment".
        return none ? note("any") : lookup(IndexComment::ClassName);
    case Says::RawBytes: case Says::Instructions: case Says::TextLines: return {};
    }
    return {};
}

std::string FieldComments::ofTag(const Case& found, std::uint32_t value)
{
    if (!found.impliesDelta)
        return std::string(found.name);
    // The tag itself holds the delta once the base is taken off: tag 70 with base 64 is a delta of
    // 6, which after a frame at 9 gives offset 16. A case without a delta returns earlier and
    // leaves the position alone.
    return std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base));
}

void writeMarked(JsonWriter& json, std::string_view text)
{
    if (text.find(marker) != std::string_view::npos)
        json.member("marked", true);
}

void writeComment(JsonWriter& json, const FieldComment& comment)
{
    switch (comment.kind) {
    // Returning here also skips the marker check, so a field without a comment adds no member at
    // all.
    case CommentKind::None: return;
    case CommentKind::Resolved: json.member("resolved", comment.text); break;
    case CommentKind::Flags: json.flagWords(comment.text); break;
    case CommentKind::Note: json.member("comment", comment.text); break;
    }
    writeMarked(json, comment.text);
}
