#include "attributes/Layout.h"

#include "attributes/AttributeLayouts.h"
#include "attributes/LayoutWalk.h"
#include "io/CodeSink.h"

using namespace layout_walk;

namespace {
// Writing back: the values go to the sink in runs; the attributes the body
// holds write themselves back.
class Writer : public KeptBody, public SilentParts {
public:
    Writer(CodeSink& sink, const WalkedBody& walked)
        : KeptBody(walked.body, walked.end, walked.attributesInBody), sink_(sink), runStart_(walked.body),
          lists_(walked.lists)
    {
    }

    void attributes(const Part&, std::uint32_t)
    {
        flush();
        const AttributeArray& list = *lists_++;
        dumpAttributes(sink_, list);
        skip(list);
        runStart_ = at_;
    }

    void pass(std::size_t bytes) { at_ += bytes; }

    // Writes the values taken since the last run ended; a short run byte by
    // byte, as most bodies are short.
    void flush()
    {
        const auto size = static_cast<std::size_t>(at_ - runStart_);
        if (size > shortRun)
            sink_.writeBytes(runStart_, size);
        else
            for (const std::uint8_t* byte = runStart_; byte != at_; ++byte)
                sink_.writeU1(*byte);
    }

private:
    static constexpr std::size_t shortRun = 16;

    CodeSink& sink_;
    const std::uint8_t* runStart_;
    const AttributeArray* lists_;
};

// The values of the fields, in order: what other parts of the model take
// from an attribute (the local variables' ranges for the code listing).
class FieldValues : public KeptBody, public SilentParts {
public:
    explicit FieldValues(const WalkedBody& walked)
        : KeptBody(walked.body, walked.end, walked.attributesInBody), lists_(walked.lists)
    {
    }

    void field(const Part&, std::uint32_t value) { values.push_back(value); }
    void records(const Layout& record, std::uint32_t count)
    {
        values.reserve(values.size() + count * record.parts.size());
    }

    void attributes(const Part&, std::uint32_t) { skip(*lists_++); }

    std::vector<std::uint32_t> values;

private:
    const AttributeArray* lists_;
};

// Where a list of attributes the body holds starts: just after its count.
class ListFinder : public KeptBody, public SilentParts {
public:
    ListFinder(const WalkedBody& walked, std::size_t wanted)
        : KeptBody(walked.body, walked.end, walked.attributesInBody), body_(walked.body), lists_(walked.lists),
          wanted_(wanted)
    {
    }

    void attributes(const Part&, std::uint32_t)
    {
        if (seen_++ == wanted_)
            found = static_cast<std::uint32_t>(at_ - body_);
        skip(*lists_++);
    }

    std::uint32_t found = 0;

private:
    const std::uint8_t* body_;
    const AttributeArray* lists_;
    std::size_t wanted_;
    std::size_t seen_ = 0;
};
}  // namespace

// Only for a kind that holds attributes.
const AttributeArray* LayoutAttribute::listsHeld() const
{
    return static_cast<const NestingLayoutAttribute*>(this)->attributeLists.begin();
}

bool LayoutAttribute::listsInBody() const
{
    return static_cast<const NestingLayoutAttribute*>(this)->attributesInBody;
}

namespace {
// In one write: every attribute starts with it.
void dumpHeader(CodeSink& sink, const AttributeInfo& attribute)
{
    const std::uint16_t name = attribute.attribute_name;
    const std::uint32_t length = attribute.attribute_length;
    const std::uint8_t header[6] = {
        static_cast<std::uint8_t>(name >> 8),    static_cast<std::uint8_t>(name),
        static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
        static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
    };
    sink.writeBytes(header, sizeof header);
}
}  // namespace

void dumpAttribute(CodeSink& sink, const AttributeInfo& attribute)
{
    dumpHeader(sink, attribute);
    const WalkedBody walked = walkedBody(attribute);
    if (const LengthRule rule = walked.layout.length; rule.known || rule.wholeRun) {
        // Nothing but values, or a run of bytes: the body in one run.
        Writer writer(sink, walked);
        writer.pass(rule.wholeRun ? attribute.attribute_length : LayoutAttribute::lengthByRule(rule, walked.body));
        writer.flush();
        return;
    }
    Writer writer(sink, walked);
    Walk<Writer>(writer).layout(walked.layout, 0, 0, nullptr);
    writer.flush();
}

std::vector<std::uint32_t> fieldValues(const WalkedBody& walked)
{
    FieldValues fields(walked);
    Walk<FieldValues>(fields).layout(walked.layout, 0, 0, nullptr);
    return std::move(fields.values);
}

std::uint32_t listOffset(const WalkedBody& walked, std::size_t list)
{
    ListFinder finder(walked, list);
    Walk<ListFinder>(finder).layout(walked.layout, 0, 0, nullptr);
    return finder.found;
}
