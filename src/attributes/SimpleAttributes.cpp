/*
 * Reads, lists and writes back a counted run of two-byte class indexes. The constructor takes the
 * count before the indexes, and dump writes them in that same order, so the count and the array
 * must stay in step.
 */
#include "attributes/SimpleAttributes.h"

#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

ExceptionsAttribute::ExceptionsAttribute(ClassInput& in, AttributeHead head, ModelArena& arena)
    : AttributeInfo(head)
{
    number_of_exceptions = in.readU2();
    readEntries(in, number_of_exceptions, 2, exceptionIndexes, arena, [&] { return in.readU2(); });
}

void ExceptionsAttribute::print(ClassOutput& out, std::uint32_t offset) const
{
    printHeader(out, "// - Exceptions -");
    printLabelHex16(out, "number_of_exceptions", number_of_exceptions);
    out.newLine();
    const bool named = listingOptions.current();
    // The first index follows the two-byte count: for a body at 20, the indexes stand at 22, 24
    // and so on, and each name lookup is given its own index's place.
    std::uint32_t at = bodyOffset(offset) + 2;
    for (std::uint16_t index : exceptionIndexes) {
        out.toValue();
        out.printHex16(index);
        if (named)
            endWithComment(out, classNameAt(pool, index, at));
        else
            out.newLine();
        at += 2;
    }
}

void ExceptionsAttribute::dump(CodeSink& sink) const
{
    dumpHeader(sink);
    sink.writeU2(number_of_exceptions);
    for (std::uint16_t index : exceptionIndexes)
        sink.writeU2(index);
}
