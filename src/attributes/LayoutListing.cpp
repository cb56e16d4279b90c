#include <optional>

#include "attributes/FieldComments.h"
#include "attributes/LayoutWalk.h"
#include "attributes/RunListing.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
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

// Listing: a line for each part.
class Lister : public KeptBody {
public:
    // `bodyOffset`: where the body stands in the file.
    // The lines go straight into the listing's buffer through `line`,
    // open from the attribute's header on.
    Lister(ClassOutput& out, std::optional<ListingLine>& line, const ConstantPoolArray* pool,
           const WalkedBody& walked, std::uint32_t bodyOffset)
        : KeptBody(walked.body, walked.end, walked.attributesInBody), out_(out), open_(line), line_(&*line),
          walked_(walked), pool_(pool), bodyOffset_(bodyOffset), lists_(walked.lists), comments_(pool, out.reading())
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
        endWith(line, comments_.ofTag(found, value));
    }

    IndentScope nest() { return IndentScope(out_); }

    // Lines the writer itself lists (attributes, instructions, a block's
    // braces): the open line is closed while the gap lasts.
    class LineGap {
    public:
        explicit LineGap(Lister& lister) : lister_(lister) { lister.open_.reset(); }
        ~LineGap() { lister_.line_ = &lister_.open_.emplace(lister_.out_); }
        LineGap(const LineGap&) = delete;
        LineGap& operator=(const LineGap&) = delete;

    private:
        Lister& lister_;
    };

    // A table's records in a block of their own, its braces one level in.
    class RecordsBlock {
    public:
        explicit RecordsBlock(Lister& lister) : gap_(lister), lister_(lister), block_(openBlock(lister.out_))
        {
            lister.line_ = &lister.open_.emplace(lister.out_);
        }
        ~RecordsBlock() { lister_.open_.reset(); }
        RecordsBlock(const RecordsBlock&) = delete;
        RecordsBlock& operator=(const RecordsBlock&) = delete;

    private:
        LineGap gap_;
        Lister& lister_;
        BlockScope block_;
    };
    RecordsBlock block() { return RecordsBlock(*this); }

    void attributes(const Part&, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        {
            LineGap gap(*this);
            printNestedAttributes(out_, static_cast<std::uint16_t>(count), list, offsetBehind(2));
        }
        skip(list);
    }

    void bytes(const Part& part, std::uint32_t count)
    {
        const std::span<const std::uint8_t> run(at_, count);
        const std::uint32_t runOffset = offsetBehind(0);
        at_ += count;
        LineGap gap(*this);
        if (part.says == Says::Instructions) {
            instructions(run, runOffset);
            return;
        }
        printRawBody(out_, run);
        if (part.says == Says::TextLines)
            printTextLines(out_, run);
    }

private:
    static BlockScope openBlock(ClassOutput& out) { return BlockScope(out, "}", FlatLines::Nested, Braces::Nested); }

    // The code, in a block, its locals named by the last LocalVariableTable
    // of the attributes that follow it.
    void instructions(std::span<const std::uint8_t> code, std::uint32_t codeOffset)
    {
        BlockScope block = openBlock(out_);
        std::optional<LocalNames> names;
        nameLocals(names, out_, pool_, walked_, lists_, bodyOffset_);
        CodeListing(out_, code, pool_, names ? &*names : nullptr, codeOffset).list();
    }

    // Where the value of `width` bytes just taken stands in the file.
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return bodyOffset_ + static_cast<std::uint32_t>(at_ - walked_.body) - width;
    }

    // Ends the line of a field whose value stands at `at` with its comment.
    void comment(ListingLine& line, Says says, std::uint32_t value, std::uint32_t at)
    {
        const FieldComment comment = comments_.of(says, value, at);
        if (comment.kind == CommentKind::None || (comment.text.empty() && !comment.whenEmpty)) {
            line.newLine();
            return;
        }
        line.toComment();
        if (comment.slashed)
            line.text("// ");
        line.text(comment.text);
        line.newLine();
    }

    ClassOutput& out_;
    std::optional<ListingLine>& open_;
    ListingLine* line_;
    const WalkedBody& walked_;
    const ConstantPoolArray* pool_;
    std::uint32_t bodyOffset_;
    const AttributeArray* lists_;
    FieldComments comments_;
};
}  // namespace

namespace {
// The first line of every attribute up to its comment, and from the end of
// the comment on: its name index, then its length.
void startHeader(ListingLine& line, const AttributeInfo& attribute)
{
    lineLabelHex(line, "attribute_name", attribute.attribute_name, 4);
    line.toComment();
}

void endHeader(ListingLine& line, const AttributeInfo& attribute)
{
    line.newLine();
    lineLabelHex(line, "attribute_length", attribute.attribute_length, 8);
    line.newLine();
}

// The header, titled by what the attribute is: its kind's title; for one
// held raw, its name (`name`), as a generic attribute or, when it is damaged,
// with the marker.
void printHeader(ListingLine& line, const AttributeInfo& attribute, std::string_view name)
{
    startHeader(line, attribute);
    if (attribute.form == AttributeForm::Layout) {
        line.text(static_cast<const LayoutAttribute&>(attribute).kind->title);
    } else if (attribute.form == AttributeForm::Raw && static_cast<const RawAttribute&>(attribute).damaged) {
        line.text("// - ");
        line.text(name);
        line.text(" - ");
        line.text(marker);
    } else {
        line.text("// - Generic attribute: '");
        line.text(name);
        line.text("' -");
    }
    endHeader(line, attribute);
}
}  // namespace

void printAttribute(ClassOutput& out, const AttributeInfo& attribute, std::uint32_t offset)
{
    // The name of one held raw is looked up before its lines start, so that
    // what the lookup reports comes before them.
    const std::string_view name =
        attribute.form == AttributeForm::Layout ? std::string_view() : utf8Text(attribute.pool, attribute.attribute_name);
    std::optional<ListingLine> line(std::in_place, out);
    printHeader(*line, attribute, name);
    const WalkedBody walked = walkedBody(attribute);
    Lister lister(out, line, attribute.pool, walked, bodyOffset(offset));
    Walk<Lister>(lister).layout(walked.layout, 0, 0, nullptr);
}
