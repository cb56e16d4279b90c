#include "classfile/MemberInfo.h"

#include "classfile/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"

using CO = ClassOutput;

void FieldInfo::read()
{
    access_flags = ClassInput::readU2();
    name_index = ClassInput::readU2();
    signature_index = ClassInput::readU2();
    attribute_count = ClassInput::readU2();
    readAttributes(attribute_count, attributes, pool);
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
    const int indent = braced ? 10 : 4;
    const char* commentLead = braced ? "// " : "";
    auto line = [&](const char* label, std::uint16_t value) {
        printLabelHex16(indent, label, value);
        CO::padTo(44);
        CO::printString(commentLead);
    };

    line("access_flags", access_flags);
    AccessFlags(access_flags, AccessFlags::memberContext).printFlags();
    CO::newLine();
    line("name_index", name_index);
    CO::printString(utf8Text(pool, name_index));
    CO::newLine();
    line("signature_index", signature_index);
    CO::printString(utf8Text(pool, signature_index));
    CO::newLine();

    if (braced) {
        CO::padTo(indent);
        CO::printString("attributes [");
        CO::printHex16(attribute_count);
        CO::printString("] =");
        CO::newLine();
        CO::padTo(12);
        CO::printString("{");
        CO::newLine();
        for (const auto& attribute : attributes)
            attribute->print(14);
        CO::padTo(12);
        CO::printString("},");
        CO::newLine();
    } else {
        printLabelHex16(indent, "attribute_count", attribute_count);
        CO::newLine();
        for (const auto& attribute : attributes)
            attribute->print(4);
    }
}
