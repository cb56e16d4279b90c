#include "classfile/MemberInfo.h"

#include "attributes/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using CO = ClassOutput;

void FieldInfo::read(ClassInput& in, ModelArena& arena)
{
    offset = in.bytesRead();
    access_flags = in.readU2();
    name_index = in.readU2();
    signature_index = in.readU2();
    attribute_count = in.readU2();
    readAttributes(in, attribute_count, attributes, pool, arena);
}

void FieldInfo::dump(CodeSink& sink) const
{
    sink.writeU2(access_flags);
    sink.writeU2(name_index);
    sink.writeU2(signature_index);
    sink.writeU2(attribute_count);
    dumpAttributes(sink, attributes);
}

void FieldInfo::print(ClassOutput& out) const
{
    const bool braced = out.braced();
    // The comment is looked up once the label and value are out.
    auto line = [&](const char* label, std::uint16_t value, auto comment) {
        printLabelHex16(out, label, value);
        out.toComment();
        if (braced)
            out.printString("// ");
        out.printString(comment());
        out.newLine();
    };

    line("access_flags", access_flags, [&] { return AccessFlags(access_flags, flagContext).words(out.reading()); });
    line("name_index", name_index, [&] { return utf8At(pool, name_index, offset + 2); });
    line("signature_index", signature_index, [&] { return utf8At(pool, signature_index, offset + 4); });

    if (braced) {
        out.toIndent();
        out.printString("attributes [");
        out.printHex16(attribute_count);
        out.printString("] =");
    } else {
        printLabelHex16(out, "attribute_count", attribute_count);
    }
    out.newLine();
    BlockScope block(out, "},", FlatLines::AtIndent, Braces::Nested);
    printAttributeList(out, attributes, offset + 8);
}
