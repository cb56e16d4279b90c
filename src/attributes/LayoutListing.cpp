#include <optional>

#include "attributes/AccessFlags.h"
#include "attributes/LayoutWalk.h"
#include "constpool/PoolEntries.h"
#include "core/ModifiedUtf8.h"
#include "io/ClassOutput.h"

using namespace layout_walk;

namespace {
// "label  value" at the indent, or the value alone at the value column for
// a field with no label; the line is left open for a comment.
void labelValue(ListingLine& line, std::string_view label, std::uint8_t width, std::uint32_t value)
{
    if (!label.empty()) {
        line.toIndent();
        line.text(label);
    }
    line.toValue();
    if (width == 2) {   // "0x" and four digits, as an index
        line.index(value);
        return;
    }
    line.text("0x");
    width == 1 ? line.hex(value, 2) : line.hex(value, 8);
}

void endWith(ListingLine& line, std::string_view comment)
{
    line.toComment();
    line.text(comment);
    line.newLine();
}

void endWithWords(ListingLine& line, std::uint16_t flags, FlagContext context, Reading reading)
{
    const std::string words = AccessFlags(flags, context).words(reading);
    if (words.empty())
        line.newLine();
    else
        endWith(line, words);
}

// The text of the Integer entry at `index` as a value of a narrower type, or
// the entry described when it is no Integer or its value does not fit.
std::string narrowValue(const ConstantPoolArray* pool, Says says, std::uint16_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() != pool_tag::Integer)
        return entry.getVirtualConstant();
    const std::int32_t value = static_cast<const ConstantInteger&>(entry).value();
    switch (says) {
    case Says::BooleanValue:
        if (value == 0 || value == 1)
            return value ? "true" : "false";
        break;
    case Says::CharValue:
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

// Listing: a line for each part.
class Lister : public KeptBody {
public:
    // `bodyOffset`: where the body stands in the file.
    // The lines go straight into the listing's buffer through `line`,
    // open from the attribute's header on.
    Lister(ClassOutput& out, std::optional<ListingLine>& line, const ConstantPoolArray* pool,
           const std::uint8_t* body, std::uint32_t bodyOffset, const AttributeArray* lists)
        : KeptBody(body), out_(out), open_(line), line_(&*line), pool_(pool), body_(body), bodyOffset_(bodyOffset),
          lists_(lists)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, value);
        comment(line, part.says, value, offsetBehind(part.width));
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, count);
        line.newLine();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        ListingLine& line = *line_;
        labelValue(line, part.label, part.width, value);
        if (!found.impliesDelta) {
            endWith(line, found.name);
            return;
        }
        endWith(line, std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base)));
    }

    IndentScope nest() { return IndentScope(out_); }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        open_.reset();   // the attributes list themselves
        printNestedAttributes(out_, static_cast<std::uint16_t>(count), list, offsetBehind(2));
        line_ = &open_.emplace(out_);
        for (const auto& attribute : list)
            at_ += 6 + std::size_t{attribute->attribute_length};
    }

private:
    // Each frame's offset is the last one's plus its delta plus one; the
    // first frame's is its delta.
    std::int64_t frameOffset(std::uint32_t delta)
    {
        lastFrame_ = lastFrame_ < 0 ? delta : lastFrame_ + delta + 1;
        return lastFrame_;
    }

    // Where the value of `width` bytes just taken stands in the file.
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return bodyOffset_ + static_cast<std::uint32_t>(at_ - body_) - width;
    }

    void lookup(ListingLine& line, IndexComment what, std::uint16_t index, std::uint32_t at)
    {
        endWith(line, indexComment(pool_, what, index, at));
    }

    // Ends the line of a field whose value stands at `at` with its comment.
    void comment(ListingLine& line, Says says, std::uint32_t value, std::uint32_t at)
    {
        const auto index = static_cast<std::uint16_t>(value);
        const bool none = index == 0;
        const Reading reading = out_.reading();
        switch (says) {
        case Says::Nothing: line.newLine(); return;
        case Says::ClassName: lookup(line, IndexComment::ClassName, index, at); return;
        case Says::Utf8: lookup(line, IndexComment::Utf8, index, at); return;
        case Says::Constant: lookup(line, IndexComment::Constant, index, at); return;
        case Says::OptionalUtf8: none ? line.newLine() : lookup(line, IndexComment::Utf8, index, at); return;
        case Says::OptionalClassName:
            none ? line.newLine() : lookup(line, IndexComment::ClassName, index, at);
            return;
        case Says::OptionalConstant:
            none ? line.newLine() : lookup(line, IndexComment::Constant, index, at);
            return;
        case Says::SlashedUtf8: endWith(line, "// " + indexComment(pool_, IndexComment::Utf8, index, at)); return;
        case Says::CurrentClassName:
            out_.current() ? lookup(line, IndexComment::ClassName, index, at) : line.newLine();
            return;
        case Says::Decimal: endWith(line, std::to_string(value)); return;
        case Says::CurrentDecimal: out_.current() ? endWith(line, std::to_string(value)) : line.newLine(); return;
        case Says::ModuleFlags: endWithWords(line, index, FlagContext::Module, reading); return;
        case Says::RequiresFlags: endWithWords(line, index, FlagContext::Requires, reading); return;
        case Says::ExportsFlags: endWithWords(line, index, FlagContext::Exports, reading); return;
        case Says::InnerClassFlags:
            endWith(line, AccessFlags(index, FlagContext::InnerClass).words(reading));
            return;
        case Says::ParameterFlags: endWith(line, AccessFlags(index, FlagContext::Parameter).words(reading)); return;
        case Says::FrameDelta: endWith(line, "offset " + std::to_string(frameOffset(value))); return;
        case Says::BooleanValue: case Says::CharValue: case Says::ByteValue: case Says::ShortValue: {
            LookupSite site(pool_, at, index);
            endWith(line, narrowValue(pool_, says, index));
            return;
        }
        }
    }

    ClassOutput& out_;
    std::optional<ListingLine>& open_;
    ListingLine* line_;
    const ConstantPoolArray* pool_;
    const std::uint8_t* body_;
    std::uint32_t bodyOffset_;
    const AttributeArray* lists_;
    std::int64_t lastFrame_ = -1;
};
}  // namespace

void LayoutAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    std::optional<ListingLine> line(std::in_place, out);
    printHeader(*line, kind->title);
    Lister lister(out, line, pool, body(), bodyOffset(offset), attributeLists());
    Walk<Lister>(lister).layout(*kind->layout, 0, 0, nullptr);
}
