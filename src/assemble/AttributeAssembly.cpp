#include "assemble/AssemblyState.h"
#include "assemble/CodeAssembly.h"
#include "attributes/AttributeInfo.h"
#include "attributes/LayoutWalk.h"

namespace assemble {
namespace {
using layout_walk::NoScope;

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

[[noreturn]] void failAtLast(const ClassAssembly& assembly, std::string what)
{
    const TextLine* line = assembly.lines.last();
    throw TextFault{line ? line->number : 0, 0, std::move(what)};
}

// The code: braced, the lines of its block; flat, its lines up to the next
// field's.
void code(ClassAssembly& assembly)
{
    const std::span<const TextLine> rest = assembly.lines.remaining();
    std::vector<std::uint8_t> bytes;
    if (assembly.braced) {
        std::size_t open = 0;
        while (open < rest.size() && trimmed(rest[open].text).empty())
            ++open;
        if (open == rest.size() || trimmed(rest[open].text) != "{")
            failAtLast(assembly, "expected the code's block, \"{\", after this line");
        std::size_t close = open + 1;
        while (close < rest.size() && trimmed(rest[close].text) != "}")
            ++close;
        if (close == rest.size())
            faultAt(rest[open], 0, "the code's block has no end, \"}\"");
        bytes = assembleCode(rest.subspan(open + 1, close - open - 1), true);
        assembly.lines.skip(close + 1);
    } else {
        const std::size_t lines = flatCodeLines(rest);
        bytes = assembleCode(rest.first(lines), false);
        assembly.lines.skip(lines);
    }
    assembly.out.insert(assembly.out.end(), bytes.begin(), bytes.end());
}

// An attribute's body, part by part as its layout gives them.
class BodyAssembler {
public:
    explicit BodyAssembler(ClassAssembly& assembly) : assembly_(assembly) {}

    std::uint32_t takeOf(const Part& part)
    {
        if (part.kind == PartKind::Attributes)
            return arrayCount(assembly_, "attributes", "attributes_count");
        if (!part.label.empty())
            return labelledValue(assembly_, part.label, part.width);
        LineCursor cursor(assembly_.lines.next("a value"));
        const std::uint32_t value = cursor.number(part.width);
        appendValue(assembly_.out, value, part.width);
        return value;
    }
    void field(const Part&, std::uint32_t) {}
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    void unknownTag(const Part& part, std::uint32_t value)
    {
        failAtLast(assembly_, "a " + std::string(part.label) + " of " + std::to_string(value) + " names no case");
    }
    void tooDeep() { failAtLast(assembly_, "values nested deeper than " + std::to_string(maxValueNesting)); }
    std::uint32_t rest() const { return 0; }
    void bytes(const Part& part, std::uint32_t)
    {
        if (part.says == Says::Instructions)
            code(assembly_);
        else
            rawLine(assembly_);
    }
    void records(const Layout&, std::uint32_t) {}
    NoScope record(const Part&, std::uint32_t) { return {}; }
    NoScope nest() { return {}; }
    NoScope block() { return {}; }
    void attributes(const Part&, std::uint32_t count) { assembleAttributes(assembly_, count); }

private:
    ClassAssembly& assembly_;
};

// The name's kind when the pool names one by it.
const LayoutKind* kindAt(const ClassAssembly& assembly, std::uint32_t name)
{
    return name < assembly.texts.size() && !assembly.texts[name].empty() ? layoutKindNamed(assembly.texts[name])
                                                                         : nullptr;
}

void assembleAttribute(ClassAssembly& assembly)
{
    const std::uint32_t name = labelledValue(assembly, "attribute_name", 2);
    const std::uint32_t length = labelledValue(assembly, "attribute_length", 4);
    // An empty body lists no line; one held raw lists its bytes.
    if (length == 0 || rawLine(assembly))
        return;
    const LayoutKind* kind = kindAt(assembly, name);
    if (!kind)
        failAtLast(assembly, "expected the attribute's bytes in hex on the next line");
    BodyAssembler body(assembly);
    layout_walk::Walk<BodyAssembler>(body).layout(*kind->layout, 0, 0, nullptr);
}
}  // namespace

namespace {
// A body held raw, on one line: hex pairs, spaced (braced) or not (flat).
bool isRawLine(std::string_view text)
{
    std::size_t digits = 0;
    for (const char c : text) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            ++digits;
        else if (c != ' ' && c != '\r')
            return false;
    }
    return digits > 0 && digits % 2 == 0;
}
}  // namespace

bool rawLine(ClassAssembly& assembly)
{
    const TextLine* line = assembly.lines.peek();
    if (!line || !isRawLine(line->text))
        return false;
    assembly.lines.next("");
    std::string bytes;
    LineCursor(*line).hexBytes(bytes);
    assembly.out.insert(assembly.out.end(), bytes.begin(), bytes.end());
    return true;
}

void assembleAttributes(ClassAssembly& assembly, std::uint32_t count)
{
    if (assembly.nesting >= maxCodeNesting + 1)
        failAtLast(assembly, "attributes nested deeper than " + std::to_string(maxCodeNesting + 1));
    ++assembly.nesting;
    for (std::uint32_t i = 0; i < count; ++i)
        assembleAttribute(assembly);
    --assembly.nesting;
}

}  // namespace assemble
