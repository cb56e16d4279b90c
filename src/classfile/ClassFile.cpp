#include "classfile/ClassFile.h"

#include <string>

#include "classfile/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "driver/ListingOptions.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Failure.h"
#include "io/TextFormat.h"

using CO = ClassOutput;

namespace {
std::string lowerHex(std::uint32_t value)
{
    std::string s = text::hex(value, 1);
    for (char& c : s)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool takesTwoSlots(const ConstantPool& entry)
{
    return entry.getTag() == 5 || entry.getTag() == 6;
}

template <class Record>
void readRecords(std::uint16_t count, std::vector<std::unique_ptr<Record>>& into, const ConstantPoolArray* pool)
{
    into.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        into.push_back(std::make_unique<Record>(pool));
        into.back()->read();
    }
}

void separator()
{
    CO::printString("//////////////////////////////////////////////////////////////////////////");
    CO::newLine();
}

void framedTitle(const char* title)
{
    separator();
    CO::printString("// ");
    CO::padTo(4);
    CO::printString(title);
    CO::newLine();
    separator();
}

void labelValue(const char* label)
{
    CO::padTo(4);
    CO::printString(label);
    CO::padTo(26);
}

// "name [" count "]" and the opening brace of a braced array block.
void bracedHead(const char* name, std::uint16_t count, const char* close)
{
    CO::padTo(4);
    CO::printString(name);
    CO::printHex16(count);
    CO::printString(close);
    CO::newLine();
    CO::padTo(6);
    CO::printString("{");
    CO::newLine();
}

void bracedTail()
{
    CO::padTo(6);
    CO::printString("}");
    CO::newLine();
}

// The end of an array block: "}" (braced) or an empty line (flat), then an empty line.
void blockTail(bool braced)
{
    if (braced)
        bracedTail();
    else
        CO::newLine();
    CO::newLine();
}

void flatCount(const char* label, std::uint16_t count)
{
    labelValue(label);
    CO::printHex16(count);
    CO::newLine();
}
}

void ClassFile::read()
{
    magic = ClassInput::readU4();
    minor_version = ClassInput::readU2();
    major_version = ClassInput::readU2();
    constant_pool_size = ClassInput::readU2();
    constant_pool.clear();
    constant_pool_bytes.clear();
    constant_pool.resize(constant_pool_size > 0 ? constant_pool_size : 1);
    readConstantPool();
    access_flags = ClassInput::readU2();
    this_class = ClassInput::readU2();
    super_class = ClassInput::readU2();
    interfaces_count = ClassInput::readU2();
    interfaces.clear();
    for (std::uint32_t i = 0; i < interfaces_count; ++i)
        interfaces.push_back(ClassInput::readU2());
    fields_count = ClassInput::readU2();
    readRecords(fields_count, fields, &constant_pool);
    methods_count = ClassInput::readU2();
    readRecords(methods_count, methods, &constant_pool);
    attributes_count = ClassInput::readU2();
    readAttributes(attributes_count, attributes, &constant_pool);
}

void ClassFile::readConstantPool()
{
    constant_pool[0] = std::make_unique<ConstantPool>();
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        std::uint8_t tagByte = ClassInput::readU1();
        std::unique_ptr<ConstantPool> entry = createConstant(tagByte, &constant_pool, &constant_pool_bytes);
        if (!entry)
            fatalStop("ClassFile::readConstantPool - illegal case\naddress " + lowerHex(ClassInput::bytesRead()) +
                          " - tag " + lowerHex(tagByte) + " - index " + lowerHex(i) + "\n",
                      1);
        constant_pool[i] = std::move(entry);
        constant_pool[i]->read();
        if ((tagByte == 5 || tagByte == 6) && i + 1 < constant_pool_size)
            constant_pool[++i] = std::make_unique<ConstantPool>();
        else if (tagByte == 5 || tagByte == 6)
            ++i;
    }
}

void ClassFile::dump() const
{
    CO::writeU4(magic);
    CO::writeU2(minor_version);
    CO::writeU2(major_version);
    CO::writeU2(constant_pool_size);
    dumpConstantPool();
    CO::writeU2(access_flags);
    CO::writeU2(this_class);
    CO::writeU2(super_class);
    CO::writeU2(interfaces_count);
    for (std::uint16_t index : interfaces)
        CO::writeU2(index);
    CO::writeU2(fields_count);
    for (const auto& field : fields)
        field->dump();
    CO::writeU2(methods_count);
    for (const auto& method : methods)
        method->dump();
    CO::writeU2(attributes_count);
    dumpAttributes(attributes);
}

void ClassFile::dumpConstantPool() const
{
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        entry.dump();
        if (takesTwoSlots(entry))
            ++i;
    }
}

void ClassFile::printConstantPool() const
{
    const bool braced = listingOptions.braced;
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        if (braced) {
            CO::padTo(8);
            CO::printString("// index: ");
            CO::printHex16(static_cast<std::uint16_t>(i));
            CO::newLine();
            CO::padTo(8);
            CO::printString("{");
            entry.print();
            CO::printString("},");
        } else {
            CO::padTo(4);
            CO::printString("[");
            CO::printHex16(static_cast<std::uint16_t>(i));
            CO::printString("]  ");
            entry.print();
        }
        if (takesTwoSlots(entry))
            ++i;
        CO::newLine();
        if (braced && i + 1 < constant_pool_size)
            CO::newLine();
    }
}

void ClassFile::print() const
{
    const bool braced = listingOptions.braced;
    auto classIndexBlock = [&](const char* label, std::uint16_t index) {
        separator();
        labelValue(label);
        CO::printHex16(index);
        CO::padTo(44);
        if (index != 0) {
            CO::printString("// ");
            CO::printString(poolEntry(&constant_pool, index).getVirtualConstant());
        }
        CO::newLine();
        CO::newLine();
    };

    labelValue("magic");
    CO::printHex32(magic);
    CO::newLine();
    labelValue("minor_version");
    CO::printDec16(minor_version);
    CO::newLine();
    labelValue("major_version");
    CO::printDec16(major_version);
    CO::newLine();
    CO::newLine();

    framedTitle("Constant Pool");
    if (braced) {
        CO::padTo(4);
        CO::printString("constant_pool [");
        CO::printDec16(constant_pool_size);
        CO::printString("] = ");
        CO::newLine();
        CO::padTo(6);
        CO::printString("{");
        CO::newLine();
    } else {
        labelValue("constant_pool_size");
        CO::printDec16(constant_pool_size);
        CO::newLine();
    }
    printConstantPool();
    blockTail(braced);

    separator();
    labelValue("access_flags");
    CO::printHex16(access_flags);
    CO::padTo(44);
    CO::printString("// ");
    AccessFlags(access_flags, AccessFlags::classContext).printFlags();
    CO::newLine();
    CO::newLine();

    classIndexBlock("this_class", this_class);
    classIndexBlock("super_class", super_class);

    framedTitle("Interfaces");
    if (braced)
        bracedHead("interfaces [", interfaces_count, "] = ");
    else
        flatCount("interfaces_count", interfaces_count);
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        if (braced) {
            CO::padTo(8);
            CO::printString("{ ");
            CO::printHex16(interfaces[i]);
            CO::printString(" },");
        } else {
            CO::padTo(4);
            CO::printString("interface [");
            CO::printHex16(static_cast<std::uint16_t>(i));
            CO::printString("]");
            CO::padTo(26);
            CO::printHex16(interfaces[i]);
        }
        CO::padTo(44);
        CO::printString("// ");
        CO::printString(poolEntry(&constant_pool, interfaces[i]).getVirtualConstant());
        CO::newLine();
    }
    blockTail(braced);

    auto records = [&](const char* head, const char* countLabel, std::uint16_t count, const auto& list,
                       int flatGap, int bracedGap) {
        if (braced)
            bracedHead(head, count, "] =");
        else
            flatCount(countLabel, count);
        for (const auto& record : list) {
            if (braced) {
                CO::padTo(8);
                CO::printString("{");
                CO::newLine();
            }
            record->print();
            if (braced) {
                CO::padTo(8);
                CO::printString("},");
                CO::newLine();
            }
            for (int gap = braced ? bracedGap : flatGap; gap > 0; --gap)
                CO::newLine();
        }
        blockTail(braced);
    };

    framedTitle("Fields");
    records("fields [", "fields_count", fields_count, fields, 2, 1);
    framedTitle("Methods");
    records("methods [", "methods_count", methods_count, methods, 1, 0);

    framedTitle("Attributes for class");
    if (braced) {
        bracedHead("attributes [", attributes_count, "] =");
        for (const auto& attribute : attributes) {
            attribute->print(8);
            CO::newLine();
        }
        bracedTail();
    } else {
        flatCount("attributes_count", attributes_count);
        CO::newLine();
        for (const auto& attribute : attributes) {
            attribute->print(4);
            CO::newLine();
        }
        CO::newLine();
    }
}
