#include "classfile/MemberInfo.h"

#include "attributes/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"

using CO = ClassOutput;

void FieldInfo::read(ModelArena& arena)
{
    offset = ClassInput::bytesRead();
    access_flags = ClassInput::readU2();
    name_index = ClassInput::readU2();
    signature_index = ClassInput::readU2();
    attribute_count = ClassInput::readU2();
    readAttributes(attribute_count, attributes, pool, arena);
}

void FieldInfo::dump() const
{
    CO::writeU2(access_flags);
    CO::writeU2(name_index);
    CO::writeU2(signature_index);
    CO::writeU2(attribute_count);
    dumpAttributes(attributes);
}

void FieldInfo::print() const
{
    const bool braced = listingOptions.braced;
    // The comment is looked up once the label and value are out.
    auto line = [&](const char* label, std::uint16_t value, auto comment) {
        printLabelHex16(label, value);
        CO::toComment();
        if (braced)
            CO::printString("// ");
        CO::printString(comment());
        CO::newLine();
    };

    line("access_flags", access_flags, [&] { return AccessFlags(access_flags, flagContext).words(); });
    line("name_index", name_index, [&] { return utf8At(pool, name_index, offset + 2); });
    line("signature_index", signature_index, [&] { return utf8At(pool, signature_index, offset + 4); });

    if (braced) {
        CO::toIndent();
        CO::printString("attributes [");
        CO::printHex16(attribute_count);
        CO::printString("] =");
    } else {
        printLabelHex16("attribute_count", attribute_count);
    }
    CO::newLine();
    BlockScope block("},", FlatLines::AtIndent, Braces::Nested);
    printAttributeList(attributes, offset + 8);
}
