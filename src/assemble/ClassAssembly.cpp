#include "assemble/ClassAssembly.h"

#include "assemble/AssemblyState.h"
#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"

namespace assemble {

std::uint32_t labelledValue(ClassAssembly& assembly, std::string_view label, std::uint8_t width)
{
    // Some labels end in a space, which sets their values a column further.
    while (label.ends_with(' '))
        label.remove_suffix(1);
    LineCursor cursor(assembly.lines.next(label));
    cursor.skipBlanks();
    const std::size_t start = cursor.at();
    if (!cursor.takeWord(label))
        cursor.faultAtColumn(start, "expected " + std::string(label));
    const std::uint32_t value = cursor.fieldValue(width);
    appendBigEndian(assembly.out, value, width);
    return value;
}

std::uint32_t arrayCount(ClassAssembly& assembly, std::string_view bracedName, std::string_view label)
{
    LineCursor cursor(assembly.lines.next(label));
    cursor.skipBlanks();
    const std::size_t start = cursor.at();
    const std::string_view name = cursor.word();
    std::uint32_t count = 0;
    if (name == label) {
        count = cursor.fieldValue(2);
    } else if (name == bracedName && (cursor.skipBlanks(), cursor.take("["))) {
        count = cursor.fieldValue(2);
        cursor.expect("]", "\"]\" after the count");
    } else {
        cursor.faultAtColumn(start, "expected " + std::string(label));
    }
    appendBigEndian(assembly.out, count, 2);
    return count;
}

namespace {
using layout_walk::NoScope;

// The class page's parts, each from the line its form gives.
class PageAssembler {
public:
    explicit PageAssembler(ClassAssembly& assembly) : assembly_(assembly) {}

    std::uint32_t takeOf(const Part& part)
    {
        switch (part.page) {
        case PageForm::Pool: return counted(poolCount());
        case PageForm::Interfaces: return counted(arrayCount(assembly_, "interfaces", part.label));
        case PageForm::Fields: return counted(arrayCount(assembly_, "fields", part.label));
        case PageForm::Methods: return counted(arrayCount(assembly_, "methods", part.label));
        case PageForm::MemberAttributes:
        case PageForm::ClassAttributes: return counted(arrayCount(assembly_, "attributes", part.label));
        case PageForm::Interface: return interface(part);
        case PageForm::ClassIndex: {
            const std::uint32_t index = labelledValue(assembly_, part.label, part.width);
            if (part.label == "this_class")
                assembly_.thisClass = index;
            return index;
        }
        default: return labelledValue(assembly_, part.label, part.width);
        }
    }
    void field(const Part& part, std::uint32_t value)
    {
        if (part.page == PageForm::Pool)
            assemblePool(assembly_, value);
    }
    void count(const Part&, std::uint32_t) {}
    void tag(const Part&, std::uint32_t, const Case&) {}
    void unknownTag(const Part&, std::uint32_t) {}
    void tooDeep() {}
    std::uint32_t rest() const { return 0; }
    void bytes(const Part&, std::uint32_t) {}
    void records(const Layout&, std::uint32_t) {}
    NoScope record(const Part&, std::uint32_t) { return {}; }
    NoScope nest() { return {}; }
    NoScope block() { return {}; }
    void attributes(const Part&, std::uint32_t count) { assembleAttributes(assembly_, count); }
    bool recordFollows(const Part& table, std::uint32_t index, std::uint32_t count)
    {
        if (!assembly_.options.recount)
            return index < count;
        if (table.page != PageForm::Interfaces)
            return startsRecord(assembly_, *table.inner);
        const TextLine* line = assembly_.lines.peek();
        if (!line)
            return false;
        LineCursor cursor(*line);
        if (!assembly_.braced)
            return cursor.word() == "interface";
        cursor.skipBlanks();
        if (!cursor.take("{"))
            return false;
        cursor.skipBlanks();
        return cursor.take("0x");
    }
    void recordsCounted(const Part&, std::uint32_t count) { closeCount(assembly_, count, 2, "records"); }

private:
    // A count as written, left open to be set with --recount.
    std::uint32_t counted(std::uint32_t count)
    {
        openCount(assembly_, 2);
        return count;
    }

    // Braced "constant_pool [count] = ", flat "constant_pool_size  count":
    // the style of the whole listing.
    std::uint32_t poolCount()
    {
        const TextLine* line = assembly_.lines.peek();
        if (line) {
            LineCursor cursor(*line);
            assembly_.braced = cursor.word() == "constant_pool";
        }
        return arrayCount(assembly_, "constant_pool", "constant_pool_size");
    }

    // Braced "{ index },", flat "interface [n]  index".
    std::uint32_t interface(const Part& part)
    {
        LineCursor cursor(assembly_.lines.next("an interface"));
        cursor.skipBlanks();
        if (assembly_.braced) {
            cursor.expect("{", "\"{\" and an interface's index");
        } else {
            const std::size_t start = cursor.at();
            if (cursor.word() != part.label)
                cursor.faultAtColumn(start, "expected " + std::string(part.label));
            cursor.skipBlanks();
            cursor.expect("[", "\"[\" and the interface's place");
            cursor.fieldValue(2);
            cursor.expect("]", "\"]\" after the interface's place");
        }
        const std::uint32_t index = cursor.fieldValue(2);
        appendBigEndian(assembly_.out, index, 2);
        return index;
    }

    ClassAssembly& assembly_;
};

constexpr std::string_view endLine = "/* --- END --- */";
}  // namespace

namespace {
std::string classNameOf(const ClassAssembly& assembly)
{
    const std::uint32_t index = assembly.thisClass;
    if (index >= assembly.classNames.size())
        return {};
    return std::string(textAt(assembly, assembly.classNames[index]));
}
}  // namespace

AssembledClass assembleClass(ListingLines& lines, const AssemblyOptions& options)
{
    AssembledClass made;
    std::vector<std::uint8_t>& bytes = made.bytes;
    bytes.reserve(options.expectedSize);
    ClassAssembly assembly(lines, bytes, options);
    PageAssembler page(assembly);
    for (const layouts::Section& section : layouts::page)
        layout_walk::Walk<PageAssembler>(page).layout(*section.layout, 0, 0, nullptr);
    made.name = classNameOf(assembly);
    // Bytes after the class end its listing, which then has no end line.
    if (rawLine(assembly))
        return made;
    LineCursor end(lines.next("the end line, \"" + std::string(endLine) + "\""));
    end.skipBlanks();
    if (!end.take(endLine))
        end.fault("expected the end line, \"" + std::string(endLine) + "\"");
    return made;
}

}  // namespace assemble
