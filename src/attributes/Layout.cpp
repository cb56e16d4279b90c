#include "attributes/Layout.h"

#include "attributes/LayoutWalk.h"
#include "io/CodeSink.h"

using namespace layout_walk;

namespace {
// Writing back: the values go to the sink in runs; the attributes the body
// holds write themselves back.
class Writer : public KeptBody, public SilentParts {
public:
    Writer(CodeSink& sink, const std::uint8_t* body, const AttributeArray* lists)
        : KeptBody(body), sink_(sink), runStart_(body), lists_(lists)
    {
    }


    void attributes(const Part&, std::uint32_t)
    {
        flush();
        const AttributeArray& list = *lists_++;
        dumpAttributes(sink_, list);
        for (const auto& attribute : list)
            at_ += 6 + std::size_t{attribute->attribute_length};
        runStart_ = at_;
    }

    void skip(std::size_t bytes) { at_ += bytes; }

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
    FieldValues(const std::uint8_t* body, const AttributeArray* lists)
        : KeptBody(body), lists_(lists)
    {
    }

    void field(const Part&, std::uint32_t value) { values.push_back(value); }
    void records(const Layout& record, std::uint32_t count)
    {
        values.reserve(values.size() + count * record.parts.size());
    }

    void attributes(const Part&, std::uint32_t)
    {
        for (const auto& attribute : *lists_++)
            at_ += 6 + std::size_t{attribute->attribute_length};
    }

    std::vector<std::uint32_t> values;

private:
    const AttributeArray* lists_;
};
}  // namespace

const AttributeArray* LayoutAttribute::attributeLists() const
{
    return kind->holdsAttributes ? static_cast<const NestingLayoutAttribute*>(this)->attributeLists.begin() : nullptr;
}

void LayoutAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    if (const LengthRule rule = kind->layout->length; rule.known) {
        // Nothing but values: the body in one run.
        Writer writer(sink, body(), nullptr);
        writer.skip(lengthByRule(rule, body()));
        writer.flush();
        return;
    }
    Writer writer(sink, body(), attributeLists());
    Walk<Writer>(writer).layout(*kind->layout, 0, 0, nullptr);
    writer.flush();
}

std::vector<std::uint32_t> LayoutAttribute::fieldValues() const
{
    FieldValues fields(body(), attributeLists());
    Walk<FieldValues>(fields).layout(*kind->layout, 0, 0, nullptr);
    return std::move(fields.values);
}
