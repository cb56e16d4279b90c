#include <optional>

#include "attributes/AccessFlags.h"
#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"
#include "classfile/PageLines.h"
#include "classfile/PageWalk.h"
#include "classfile/PoolWalk.h"
#include "constpool/PoolEntries.h"

using namespace layout_walk;

namespace {
constexpr std::uint32_t classMagic = 0xCAFEBABE;

void labelAtIndent(ClassOutput& out, std::string_view label)
{
    out.toIndent();
    out.printString(label);
    out.toValue();
}

// Listing: a line for each field in the form its part gives; the lines of
// a table in a block below its count.
class PageLister : public KeptBody {
public:
    PageLister(ClassOutput& out, const PageValues& values)
        : KeptBody(values.bytes), out_(out), values_(&values), pool_(values.model.pool)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        const auto index = static_cast<std::uint16_t>(value);
        switch (part.page) {
        case PageForm::Magic: magic(part, value); return;
        case PageForm::Version: version(part, index); return;
        case PageForm::ClassFlags: classFlags(part, index); return;
        case PageForm::ClassIndex: classIndex(part, index); return;
        case PageForm::Interface: interface(part, index); return;
        case PageForm::FieldFlags: memberLine(part, index, FlagContext::Field); return;
        case PageForm::MethodFlags: memberLine(part, index, FlagContext::Method); return;
        case PageForm::MemberText: memberLine(part, index, std::nullopt); return;
        case PageForm::Pool: poolSection(part, index); return;
        case PageForm::Plain:
        case PageForm::ClassAttributes:
        case PageForm::Interfaces:
        case PageForm::MemberAttributes:
        case PageForm::Fields:
        case PageForm::Methods:
            printLabelHex16(out_, part.label, index);
            out_.newLine();
            return;
        }
    }

    [[gnu::noinline]] void count(const Part& part, std::uint32_t count)
    {
        const auto value = static_cast<std::uint16_t>(count);
        switch (part.page) {
        case PageForm::Interfaces:
            page::framedTitle(out_, "Interfaces");
            page::arrayHead(out_, "interfaces [", "interfaces_count", value, "] = ");
            return;
        case PageForm::Fields:
            page::framedTitle(out_, "Fields");
            page::arrayHead(out_, "fields [", "fields_count", value, "] =");
            return;
        case PageForm::Methods:
            page::framedTitle(out_, "Methods");
            page::arrayHead(out_, "methods [", "methods_count", value, "] =");
            return;
        default:
            printLabelHex16(out_, part.label, value);
            out_.newLine();
            return;
        }
    }
    void tag(const Part&, std::uint32_t, const Case&) {}
    // A table's records: in the block of a class-level array, made out of
    // the way of the member records' lines.
    class TableBlock {
    public:
        [[gnu::noinline]] explicit TableBlock(ClassOutput& out) : block_(out) {}
        [[gnu::noinline]] ~TableBlock() = default;
        TableBlock(const TableBlock&) = delete;
        TableBlock& operator=(const TableBlock&) = delete;

    private:
        page::ArrayBlock block_;
    };
    TableBlock nest() { return TableBlock(out_); }
    TableBlock block() { return TableBlock(out_); }   // no table of the page asks for a block of its own

    // A member record: its own values, braced, and empty lines after it
    // (fields: one braced, two flat; methods: none braced, one flat).
    class MemberBlock {
    public:
        MemberBlock(PageLister& lister, const Part& table, const MemberInfo* member)
            : values_(lister.at_, lister.values_, member), gap_{&lister.out_, gapAfter(lister.out_, table.page)}
        {
            if (member)
                block_.emplace(lister.out_, "},", FlatLines::AtIndent);
        }
        MemberBlock(const MemberBlock&) = delete;
        MemberBlock& operator=(const MemberBlock&) = delete;

    private:
        static int gapAfter(const ClassOutput& out, PageForm table)
        {
            if (table == PageForm::Fields)
                return out.braced() ? 1 : 2;
            return table == PageForm::Methods && !out.braced() ? 1 : 0;
        }
        // The empty lines, written once the block is closed.
        struct Gap {
            ClassOutput* out;
            int lines;
            Gap(ClassOutput* out, int lines) : out(out), lines(lines) {}
            Gap(const Gap&) = delete;
            Gap& operator=(const Gap&) = delete;
            ~Gap()
            {
                for (int line = lines; line > 0; --line)
                    out->newLine();
            }
        };

        MemberValues values_;
        Gap gap_;
        std::optional<BlockScope> block_;
    };
    MemberBlock record(const Part& table, std::uint32_t index)
    {
        const ArenaArray<MemberInfo>* members = values_->model.members(table);
        return MemberBlock(*this, table, members ? &(*members)[index] : nullptr);
    }

    // The attributes of a member record: braced "attributes [count] =", flat
    // the count; then the attributes in a block.
    void attributes(const Part& part, std::uint32_t count)
    {
        const auto value = static_cast<std::uint16_t>(count);
        if (part.page == PageForm::ClassAttributes) {
            classAttributes(part, value);
            return;
        }
        if (out_.braced()) {
            out_.toIndent();
            out_.printString("attributes [");
            out_.printHex16(value);
            out_.printString("] =");
        } else {
            printLabelHex16(out_, part.label, value);
        }
        out_.newLine();
        BlockScope block(out_, "},", FlatLines::AtIndent, Braces::Nested);
        printAttributeList(out_, *values_->model.attributes, offsetBehind(0));
    }

private:
    // Where the value of `width` bytes just taken stands in the file.
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return values_->offset + static_cast<std::uint32_t>(at_ - values_->bytes) - width;
    }

    // The forms of the header's fields, listed once a class, and of the
    // tables stand out of the way of the member records' lines, which the
    // walk lists many times: out of line, they leave the walk's step
    // lighter (a class of 120,000 records lists 2 to 5% faster).
    [[gnu::noinline]] void magic(const Part& part, std::uint32_t value)
    {
        labelAtIndent(out_, part.label);
        out_.printHex32(value);
        if (out_.current() && value != classMagic) {
            out_.toComment();
            out_.printString(marker);
        }
        out_.newLine();
    }

    [[gnu::noinline]] void version(const Part& part, std::uint16_t value)
    {
        labelAtIndent(out_, part.label);
        out_.printDec16(value);
        out_.newLine();
    }

    // Under a separator: the class's flags and their words; an empty line after.
    [[gnu::noinline]] void classFlags(const Part& part, std::uint16_t flags)
    {
        page::separator(out_);
        labelAtIndent(out_, part.label);
        out_.printHex16(flags);
        out_.toComment();
        out_.printString("// ");
        AccessFlags(flags, FlagContext::Class).printFlags(out_);
        out_.newLine();
        out_.newLine();
    }

    // Under a separator: a class index and the entry it names, none for 0;
    // an empty line after.
    [[gnu::noinline]] void classIndex(const Part& part, std::uint16_t index)
    {
        page::separator(out_);
        labelAtIndent(out_, part.label);
        out_.printHex16(index);
        out_.toComment();
        if (index != 0)
            classEntry(index);
        out_.newLine();
        out_.newLine();
    }

    // The pool's title and count, its size in decimal; its entries in the
    // block of a class-level array.
    [[gnu::noinline]] void poolSection(const Part& part, std::uint16_t slots)
    {
        page::framedTitle(out_, "Constant Pool");
        if (out_.braced()) {
            out_.toIndent();
            out_.printString("constant_pool [");
            out_.printDec16(slots);
            out_.printString("] = ");
        } else {
            labelAtIndent(out_, part.label);
            out_.printDec16(slots);
        }
        out_.newLine();
        page::ArrayBlock block(out_);
        pool_walk::listPool(out_, *pool_, slots);
    }

    // The class's attributes under their title, an empty line after each.
    [[gnu::noinline]] void classAttributes(const Part& part, std::uint16_t count)
    {
        const bool braced = out_.braced();
        page::framedTitle(out_, "Attributes for class");
        page::arrayHead(out_, "attributes [", part.label, count, "] =");
        if (!braced)
            out_.newLine();
        {
            BlockScope block(out_, "}", FlatLines::AtIndent, Braces::Nested);
            std::uint32_t offset = offsetBehind(0);
            for (const auto& attribute : *values_->model.attributes) {
                printAttribute(out_, *attribute, offset);
                offset += 6 + attribute->attribute_length;
                out_.newLine();
            }
        }
        if (!braced)
            out_.newLine();
    }

    // An interface: braced "{ index },", flat "interface [n]" and the index.
    void interface(const Part& part, std::uint16_t index)
    {
        out_.toIndent();
        if (out_.braced()) {
            out_.printString("{ ");
            out_.printHex16(index);
            out_.printString(" },");
        } else {
            out_.printString(part.label);
            out_.printString(" [");
            out_.printHex16(interfaces_++);
            out_.printString("]");
            out_.toValue();
            out_.printHex16(index);
        }
        out_.toComment();
        classEntry(index);
        out_.newLine();
    }

    // "// " and the Class entry at the index just taken, described.
    void classEntry(std::uint16_t index)
    {
        out_.printString("// ");
        LookupSite site(pool_, offsetBehind(2), index, "a Class entry");
        out_.printString(poolEntry(pool_, index).getVirtualConstant());
    }

    // A field of a member record: the words of its flags, or the text its
    // index names, after "// " in the braced style. The comment is looked up
    // once the label and value are out.
    void memberLine(const Part& part, std::uint16_t value, std::optional<FlagContext> flags)
    {
        printLabelHex16(out_, part.label, value);
        out_.toComment();
        if (out_.braced())
            out_.printString("// ");
        if (flags)
            out_.printString(AccessFlags(value, *flags).words(out_.reading()));
        else
            out_.printString(utf8At(pool_, value, offsetBehind(part.width)));
        out_.newLine();
    }

    ClassOutput& out_;
    const PageValues* values_;
    const ConstantPoolArray* pool_;
    std::uint16_t interfaces_ = 0;   // the interfaces listed so far
};
}  // namespace

void listPage(ClassOutput& out, const Layout& layout, const PageValues& values)
{
    PageLister lister(out, values);
    Walk<PageLister>(lister).layout(layout, 0, 0, nullptr);
}
