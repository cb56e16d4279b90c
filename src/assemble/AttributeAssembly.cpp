#include <array>
#include <cstdint>
#include <string_view>

#include "assemble/AssemblyState.h"
#include "assemble/CodeAssembly.h"
#include "attributes/AttributeInfo.h"
#include "attributes/LayoutWalk.h"

namespace assemble {
namespace {
using layout_walk::NoScope;

// The code: braced, the lines of its block; flat, its lines up to the next
// field's.
void code(ClassAssembly& assembly)
{
    ListingLines& lines = assembly.lines;
    if (assembly.braced) {
        const TextLine* line = lines.peekLine();
        for (; line && isBlankLine(*line); line = lines.peekLine())
            lines.takeLine();
        if (!line || trimmed(line->text) != "{")
            failAtLast(assembly, "expected the code's block, \"{\", after this line");
        const TextLine open = lines.takeLine();
        appendCode(lines, true, assembly.out);
        if (!lines.peekLine())
            faultAt(open, 0, "the code's block has no end, \"}\"");
        lines.takeLine();
    } else {
        appendCode(lines, false, assembly.out);
    }
}

// An attribute's body, part by part as its layout gives them.
class BodyAssembler {
public:
    explicit BodyAssembler(ClassAssembly& assembly) : assembly_(assembly) {}

    std::uint32_t takeOf(const Part& part)
    {
        if (part.kind == PartKind::Attributes) {
            const std::uint32_t count = arrayCount(assembly_, "attributes", "attributes_count");
            openCount(assembly_, 2);
            return count;
        }
        std::uint32_t value = 0;
        if (!part.label.empty()) {
            value = labelledValue(assembly_, part.label, part.width);
        } else {
            LineCursor cursor(assembly_.lines.next("a value"));
            value = cursor.fieldValue(part.width);
            appendBigEndian(assembly_.out, value, part.width);
        }
        if (part.kind == PartKind::Table || part.kind == PartKind::List || part.kind == PartKind::Bytes)
            openCount(assembly_, part.width);
        return value;
    }
    bool recordFollows(const Part& table, std::uint32_t index, std::uint32_t count)
    {
        if (!assembly_.options.recount || table.width == 0)
            return index < count;
        return startsRecord(assembly_, *table.inner);
    }
    void recordsCounted(const Part& table, std::uint32_t count)
    {
        if (table.width != 0)
            closeCount(assembly_, count, table.width, "records");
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
        const std::size_t start = assembly_.out.size();
        if (part.says == Says::Instructions)
            code(assembly_);
        else
            rawLine(assembly_);
        if (part.width != 0)
            closeCount(assembly_, static_cast<std::uint32_t>(assembly_.out.size() - start), part.width, "bytes");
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
    const std::string_view text = textAt(assembly, name);
    return text.empty() ? nullptr : layoutKindNamed(text);
}

// Whether the attribute's body is listed part by part: as written, when its
// length is not 0; recounted, when the lines that follow start it.
bool partsFollow(ClassAssembly& assembly, std::uint32_t length, const LayoutKind* kind)
{
    if (!assembly.options.recount)
        return length != 0;
    return kind && !kind->layout->parts.empty() && startsRecord(assembly, *kind->layout);
}

void assembleAttribute(ClassAssembly& assembly)
{
    const std::uint32_t name = labelledValue(assembly, "attribute_name", 2);
    const std::uint32_t length = labelledValue(assembly, "attribute_length", 4);
    const std::size_t start = assembly.out.size();
    // An empty body lists no line; one held raw lists its bytes.
    const LayoutKind* kind = kindAt(assembly, name);
    const bool empty = !assembly.options.recount && length == 0;
    if (!empty && !rawLine(assembly) && partsFollow(assembly, length, kind)) {
        if (!kind)
            failAtLast(assembly, "expected the attribute's bytes in hex on the next line");
        BodyAssembler body(assembly);
        layout_walk::Walk<BodyAssembler>(body).layout(*kind->layout, 0, 0, nullptr);
    }
    if (assembly.options.recount)
        setValue(assembly, start - 4, static_cast<std::uint32_t>(assembly.out.size() - start), 4, "bytes");
}
}  // namespace

namespace {
// Each character's kind on a raw line: a digit of the listing's hex (1), a
// blank (2), or neither (0). By a table, as digits and letters come in no
// order a branch could foresee, and a raw line may hold a megabyte.
constexpr std::array<std::uint8_t, 256> rawKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    for (const char c : std::string_view("0123456789ABCDEF"))
        kinds[static_cast<std::uint8_t>(c)] = 1;
    for (const char c : {' ', '\t', '\r'})
        kinds[static_cast<std::uint8_t>(c)] = 2;
    return kinds;
}();

// A body held raw, on one line: hex pairs, spaced (braced) or not (flat).
bool isRawLine(std::string_view text)
{
    std::size_t digits = 0;
    for (const char c : text) {
        const std::uint8_t kind = rawKinds[static_cast<std::uint8_t>(c)];
        if (kind == 0)
            return false;
        digits += kind & 1;
    }
    return digits > 0 && digits % 2 == 0;
}
}  // namespace

bool rawLine(ClassAssembly& assembly)
{
    const TextLine* line = assembly.lines.peek();
    if (!line || !isRawLine(line->text))
        return false;
    LineCursor(assembly.lines.next("")).hexPairs(assembly.out);
    return true;
}

void assembleAttributes(ClassAssembly& assembly, std::uint32_t count)
{
    if (assembly.nesting >= maxCodeNesting + 1)
        failAtLast(assembly, "attributes nested deeper than " + std::to_string(maxCodeNesting + 1));
    ++assembly.nesting;
    std::uint32_t made = 0;
    for (; assembly.options.recount ? startsAttribute(assembly) : made < count; ++made)
        assembleAttribute(assembly);
    --assembly.nesting;
    closeCount(assembly, made, 2, "attributes");
}

}  // namespace assemble
