#include "classfile/ClassFile.h"

#include <string>

#include "attributes/AccessFlags.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Failure.h"

using CO = ClassOutput;

namespace {
bool takesTwoSlots(const ConstantPool& entry)
{
    return entry.getTag() == pool_tag::Long || entry.getTag() == pool_tag::Double;
}

// Each record is stored in its slot before it reads itself. A record takes
// at least 8 bytes of input, so room is made for no more than the input is
// known to hold.
template <class Record>
void readRecords(ClassInput& in, std::uint16_t count, ArenaArray<ArenaPtr<Record>>& into, const ConstantPoolArray* pool,
                 ModelArena& arena)
{
    into.clear();
    into.reserve(arena, in.countThatFits(count, 8));
    for (std::uint32_t i = 0; i < count; ++i) {
        into.push_back(arena, arena.make<Record>(pool));
        into.back()->read(in, arena);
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
    CO::toIndent();
    CO::printString(title);
    CO::newLine();
    separator();
}

void labelValue(const char* label)
{
    CO::toIndent();
    CO::printString(label);
    CO::toValue();
}

// The head line of an array block: "name [" count "]" (braced) or its count.
void arrayHead(const char* name, const char* countLabel, std::uint16_t count, const char* close)
{
    if (listingOptions.braced) {
        CO::toIndent();
        CO::printString(name);
        CO::printHex16(count);
        CO::printString(close);
    } else {
        labelValue(countLabel);
        CO::printHex16(count);
    }
    CO::newLine();
}

// The block of a class-level array: braced, its lines between braces one
// level in; flat, its lines at the class indent and an empty line after them.
struct ArrayBlock {
    BlockScope block{"}", FlatLines::AtIndent, Braces::Nested};
    ~ArrayBlock()
    {
        if (!listingOptions.braced)
            CO::newLine();
    }
};
}

void ClassFile::read(ClassInput& in)
{
    // Whatever an earlier read left ends before its memory goes.
    attributes.clear();
    methods.clear();
    fields.clear();
    constant_pool.clear();
    arena.release();

    magic = in.readU4();
    minor_version = in.readU2();
    major_version = in.readU2();
    constant_pool_size = in.readU2();
    constant_pool.resize(constant_pool_size > 0 ? constant_pool_size : 1);
    readConstantPool(in);
    accessFlagsOffset = in.bytesRead();
    access_flags = in.readU2();
    this_class = in.readU2();
    super_class = in.readU2();
    interfaces_count = in.readU2();
    interfaces.clear();
    for (std::uint32_t i = 0; i < interfaces_count; ++i)
        interfaces.push_back(in.readU2());
    fields_count = in.readU2();
    readRecords(in, fields_count, fields, &constant_pool, arena);
    methods_count = in.readU2();
    readRecords(in, methods_count, methods, &constant_pool, arena);
    attributesOffset = in.bytesRead();
    attributes_count = in.readU2();
    readAttributes(in, attributes_count, attributes, &constant_pool, arena);
}

namespace {
// The end of a read at a tag that names no entry. `offset` is the tag byte's.
[[noreturn]] void failUnknownTag(std::uint8_t tagByte, std::uint32_t index, std::uint32_t offset)
{
    throw FailureMessage{"unknown constant pool tag 0x" + text::upperHex(tagByte, 2) + " at index 0x" +
                         text::upperHex(index, 4) + ", where 1 to 12 or 15 to 20 was expected (at offset 0x" +
                         text::upperHex(offset, 4) + ")"};
}
}

void ClassFile::readConstantPool(ClassInput& in)
{
    constant_pool[0] = arena.make<ConstantPool>();
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const std::uint32_t offset = in.bytesRead();
        std::uint8_t tagByte = in.readU1();
        ArenaPtr<ConstantPool> entry = createConstant(in.reading(), tagByte, &constant_pool, &arena);
        if (!entry && in.current())
            failUnknownTag(tagByte, i, in.bytesRead() - 1);
        if (!entry)
            fatalStop("ClassFile::readConstantPool - illegal case\naddress " + text::lowerHex(in.bytesRead()) +
                          " - tag " + text::lowerHex(tagByte) + " - index " + text::lowerHex(i) + "\n",
                      1);
        entry->offset = offset;
        constant_pool[i] = std::move(entry);
        constant_pool[i]->read(in);
        if (tagByte == pool_tag::MethodHandle)
            static_cast<const ConstantMethodHandle&>(*constant_pool[i]).reportUnknownKind(i);
        if ((tagByte == pool_tag::Long || tagByte == pool_tag::Double) && i + 1 < constant_pool_size)
            constant_pool[++i] = arena.make<ConstantPool>();
        else if (tagByte == pool_tag::Long || tagByte == pool_tag::Double)
            ++i;
    }
}

void ClassFile::dump(CodeSink& sink) const
{
    sink.writeU4(magic);
    sink.writeU2(minor_version);
    sink.writeU2(major_version);
    sink.writeU2(constant_pool_size);
    dumpConstantPool(sink);
    sink.writeU2(access_flags);
    sink.writeU2(this_class);
    sink.writeU2(super_class);
    sink.writeU2(interfaces_count);
    for (std::uint16_t index : interfaces)
        sink.writeU2(index);
    sink.writeU2(fields_count);
    for (const auto& field : fields)
        field->dump(sink);
    sink.writeU2(methods_count);
    for (const auto& method : methods)
        method->dump(sink);
    sink.writeU2(attributes_count);
    dumpAttributes(sink, attributes);
}

void ClassFile::dumpConstantPool(CodeSink& sink) const
{
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        entry.dump(sink);
        if (takesTwoSlots(entry))
            ++i;
    }
}

void ClassFile::printConstantPool() const
{
    const bool braced = listingOptions.braced;
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        CO::toIndent();
        if (braced) {
            CO::printString("// index: ");
            CO::printHex16(static_cast<std::uint16_t>(i));
            CO::newLine();
            CO::toIndent();
            CO::printString("{");
            entry.print();
            CO::printString("},");
        } else {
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

void ClassFile::printClassIndex(const char* label, std::uint16_t index, std::uint32_t offset) const
{
    separator();
    labelValue(label);
    CO::printHex16(index);
    CO::toComment();
    if (index != 0) {
        CO::printString("// ");
        LookupSite site(&constant_pool, offset, index, "a Class entry");
        CO::printString(poolEntry(&constant_pool, index).getVirtualConstant());
    }
    CO::newLine();
    CO::newLine();
}

void ClassFile::printInterfaces() const
{
    const bool braced = listingOptions.braced;
    arrayHead("interfaces [", "interfaces_count", interfaces_count, "] = ");
    ArrayBlock block;
    for (std::size_t i = 0; i < interfaces.size(); ++i) {
        CO::toIndent();
        if (braced) {
            CO::printString("{ ");
            CO::printHex16(interfaces[i]);
            CO::printString(" },");
        } else {
            CO::printString("interface [");
            CO::printHex16(static_cast<std::uint16_t>(i));
            CO::printString("]");
            CO::toValue();
            CO::printHex16(interfaces[i]);
        }
        CO::toComment();
        CO::printString("// ");
        LookupSite site(&constant_pool, accessFlagsOffset + 8 + 2 * static_cast<std::uint32_t>(i), interfaces[i],
                        "a Class entry");
        CO::printString(poolEntry(&constant_pool, interfaces[i]).getVirtualConstant());
        CO::newLine();
    }
}

namespace {
// Fields or methods: each record braced, and empty lines after it.
template <class Record>
void printRecords(const char* head, const char* countLabel, std::uint16_t count,
                  const ArenaArray<ArenaPtr<Record>>& records, int flatGap, int bracedGap)
{
    const bool braced = listingOptions.braced;
    arrayHead(head, countLabel, count, "] =");
    ArrayBlock block;
    for (const auto& record : records) {
        {
            BlockScope recordBlock("},", FlatLines::AtIndent);
            record->print();
        }
        for (int gap = braced ? bracedGap : flatGap; gap > 0; --gap)
            CO::newLine();
    }
}
}

void ClassFile::printPoolSection() const
{
    framedTitle("Constant Pool");
    if (listingOptions.braced) {
        CO::toIndent();
        CO::printString("constant_pool [");
        CO::printDec16(constant_pool_size);
        CO::printString("] = ");
    } else {
        labelValue("constant_pool_size");
        CO::printDec16(constant_pool_size);
    }
    CO::newLine();
    {
        ArrayBlock block;
        printConstantPool();
    }
    CO::newLine();
}

void ClassFile::printClassAttributes() const
{
    const bool braced = listingOptions.braced;
    framedTitle("Attributes for class");
    arrayHead("attributes [", "attributes_count", attributes_count, "] =");
    if (!braced)
        CO::newLine();
    {
        BlockScope block("}", FlatLines::AtIndent, Braces::Nested);
        std::uint32_t offset = attributesOffset + 2;
        for (const auto& attribute : attributes) {
            attribute->print(offset);
            offset += 6 + attribute->attribute_length;
            CO::newLine();
        }
    }
    if (!braced)
        CO::newLine();
}

void ClassFile::print() const
{
    labelValue("magic");
    CO::printHex32(magic);
    if (listingOptions.current() && magic != 0xCAFEBABE) {
        CO::toComment();
        CO::printString(marker);
    }
    CO::newLine();
    labelValue("minor_version");
    CO::printDec16(minor_version);
    CO::newLine();
    labelValue("major_version");
    CO::printDec16(major_version);
    CO::newLine();
    CO::newLine();

    printPoolSection();

    separator();
    labelValue("access_flags");
    CO::printHex16(access_flags);
    CO::toComment();
    CO::printString("// ");
    AccessFlags(access_flags, FlagContext::Class).printFlags();
    CO::newLine();
    CO::newLine();

    printClassIndex("this_class", this_class, accessFlagsOffset + 2);
    printClassIndex("super_class", super_class, accessFlagsOffset + 4);

    framedTitle("Interfaces");
    printInterfaces();
    CO::newLine();

    framedTitle("Fields");
    printRecords("fields [", "fields_count", fields_count, fields, 2, 1);
    CO::newLine();
    framedTitle("Methods");
    printRecords("methods [", "methods_count", methods_count, methods, 1, 0);
    CO::newLine();

    printClassAttributes();
}
