#include "attributes/Layout.h"

#include "attributes/LayoutWalk.h"
#include "io/CodeSink.h"

using namespace layout_walk;

namespace {
// Writing back: the values go to the sink in runs; the attributes the body
// holds write themselves back.
class Writer : public KeptBody, public SilentParts {
public:
    Writer(CodeSink& sink, const std::uint8_t* body, const std::uint8_t* end, const AttributeArray* lists,
           bool attributesInBody)
        : KeptBody(body, end, attributesInBody), sink_(sink), runStart_(body), lists_(lists)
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
    FieldValues(const std::uint8_t* body, const std::uint8_t* end, const AttributeArray* lists,
                bool attributesInBody)
        : KeptBody(body, end, attributesInBody), lists_(lists)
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
    ListFinder(const std::uint8_t* body, const std::uint8_t* end, const AttributeArray* lists, bool attributesInBody,
               std::size_t wanted)
        : KeptBody(body, end, attributesInBody), body_(body), lists_(lists), wanted_(wanted)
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

const AttributeArray* LayoutAttribute::attributeLists() const
{
    return kind->holdsAttributes ? static_cast<const NestingLayoutAttribute*>(this)->attributeLists.begin() : nullptr;
}

bool LayoutAttribute::attributesInBody() const
{
    return !kind->holdsAttributes || static_cast<const NestingLayoutAttribute*>(this)->attributesInBody;
}

void LayoutAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    if (const LengthRule rule = kind->layout->length; rule.known) {
        // Nothing but values: the body in one run.
        Writer writer(sink, body(), nullptr, nullptr, true);
        writer.pass(lengthByRule(rule, body()));
        writer.flush();
        return;
    }
    Writer writer(sink, body(), bodyEnd(), attributeLists(), attributesInBody());
    Walk<Writer>(writer).layout(*kind->layout, 0, 0, nullptr);
    writer.flush();
}

std::vector<std::uint32_t> LayoutAttribute::fieldValues() const
{
    FieldValues fields(body(), bodyEnd(), attributeLists(), attributesInBody());
    Walk<FieldValues>(fields).layout(*kind->layout, 0, 0, nullptr);
    return std::move(fields.values);
}

std::uint32_t LayoutAttribute::listOffset(std::size_t list) const
{
    ListFinder finder(body(), bodyEnd(), attributeLists(), attributesInBody(), list);
    Walk<ListFinder>(finder).layout(*kind->layout, 0, 0, nullptr);
    return finder.found;
}
