#include "attributes/AccessFlags.h"
#include "attributes/LayoutWalk.h"
#include "constpool/PoolEntries.h"
#include "core/ModifiedUtf8.h"
#include "io/ClassOutput.h"

using namespace layout_walk;

namespace {
// "label  value" at the indent, or the value alone at the value column for
// a field with no label; the line is left open for a comment.
void printLabelValue(ClassOutput& out, std::string_view label, std::uint8_t width, std::uint32_t value)
{
    if (label.empty())
        out.toValue();
    else {
        out.toIndent();
        out.printString(label);
        out.toValue();
    }
    switch (width) {
    case 1: out.printHex8(static_cast<std::uint8_t>(value)); return;
    case 2: out.printHex16(static_cast<std::uint16_t>(value)); return;
    default: out.printHex32(value); return;
    }
}

void endWithWords(ClassOutput& out, std::uint16_t flags, FlagContext context)
{
    const std::string words = AccessFlags(flags, context).words(out.reading());
    if (words.empty())
        out.newLine();
    else
        endWithComment(out, words);
}

// The text of the Integer entry at `index` as a value of a narrower type, or
// the entry described when it is no Integer or its value does not fit.
std::string narrowValue(const ConstantPoolArray* pool, Says says, std::uint16_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() != pool_tag::Integer)
        return entry.getVirtualConstant();
    const std::int32_t value = static_cast<const ConstantInteger&>(entry).value;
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
    Lister(ClassOutput& out, const ConstantPoolArray* pool, const std::uint8_t* body, std::uint32_t bodyOffset,
           const AttributeArray* lists)
        : KeptBody(body), out_(out), pool_(pool), body_(body), bodyOffset_(bodyOffset), lists_(lists)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        printLabelValue(out_, part.label, part.width, value);
        comment(part.says, value, offsetBehind(part.width));
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        printLabelValue(out_, part.label, part.width, count);
        out_.newLine();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        printLabelValue(out_, part.label, part.width, value);
        if (!found.impliesDelta) {
            endWithComment(out_, found.name);
            return;
        }
        endWithComment(out_, std::string(found.name) + ", offset " + std::to_string(frameOffset(value - found.base)));
    }

    IndentScope nest() { return IndentScope(out_); }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        printNestedAttributes(out_, static_cast<std::uint16_t>(count), list, offsetBehind(2));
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

    void lookup(IndexComment what, std::uint16_t index, std::uint32_t at)
    {
        endWithComment(out_, indexComment(pool_, what, index, at));
    }

    // The comment of a field whose value stands at `at`.
    void comment(Says says, std::uint32_t value, std::uint32_t at)
    {
        const auto index = static_cast<std::uint16_t>(value);
        const bool none = index == 0;
        switch (says) {
        case Says::Nothing: out_.newLine(); return;
        case Says::ClassName: lookup(IndexComment::ClassName, index, at); return;
        case Says::Utf8: lookup(IndexComment::Utf8, index, at); return;
        case Says::Constant: lookup(IndexComment::Constant, index, at); return;
        case Says::OptionalUtf8: none ? out_.newLine() : lookup(IndexComment::Utf8, index, at); return;
        case Says::OptionalClassName: none ? out_.newLine() : lookup(IndexComment::ClassName, index, at); return;
        case Says::OptionalConstant: none ? out_.newLine() : lookup(IndexComment::Constant, index, at); return;
        case Says::SlashedUtf8:
            endWithComment(out_, "// " + indexComment(pool_, IndexComment::Utf8, index, at));
            return;
        case Says::CurrentClassName:
            out_.current() ? lookup(IndexComment::ClassName, index, at) : out_.newLine();
            return;
        case Says::Decimal: endWithComment(out_, std::to_string(value)); return;
        case Says::CurrentDecimal:
            out_.current() ? endWithComment(out_, std::to_string(value)) : out_.newLine();
            return;
        case Says::ModuleFlags: endWithWords(out_, index, FlagContext::Module); return;
        case Says::RequiresFlags: endWithWords(out_, index, FlagContext::Requires); return;
        case Says::ExportsFlags: endWithWords(out_, index, FlagContext::Exports); return;
        case Says::InnerClassFlags:
            endWithComment(out_, AccessFlags(index, FlagContext::InnerClass).words(out_.reading()));
            return;
        case Says::ParameterFlags:
            endWithComment(out_, AccessFlags(index, FlagContext::Parameter).words(out_.reading()));
            return;
        case Says::FrameDelta: endWithComment(out_, "offset " + std::to_string(frameOffset(value))); return;
        case Says::BooleanValue: case Says::CharValue: case Says::ByteValue: case Says::ShortValue: {
            LookupSite site(pool_, at, index);
            endWithComment(out_, narrowValue(pool_, says, index));
            return;
        }
        }
    }

    ClassOutput& out_;
    const ConstantPoolArray* pool_;
    const std::uint8_t* body_;
    std::uint32_t bodyOffset_;
    const AttributeArray* lists_;
    std::int64_t lastFrame_ = -1;
};
}  // namespace

void LayoutAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printHeader(out, kind->title);
    Lister lister(out, pool, body(), bodyOffset(offset), attributeLists());
    Walk<Lister>(lister).layout(*kind->layout, 0, 0, nullptr);
}
