#include "constpool/PoolEntries.h"

#include <cstring>

#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/TextFormat.h"

using CO = ClassOutput;

namespace {

// The second line of a two-line entry: its value and comment.
void printSecondLine(std::uint16_t index, const char* comment)
{
    CO::newLine();
    CO::toValue();
    CO::printHex16(index);
    CO::printString(comment);
}
}

void ConstantBytes::read()
{
    length = ClassInput::readU2();
    bytes = nullptr;
    textLength = 0;
    if (length == 0)
        return;
    std::uint8_t* room = store->allocateBytes(length);
    ClassInput::readInto(room, length);
    bytes = room;
    // The text ends at the first zero byte, if there is one.
    const void* zero = std::memchr(bytes, 0, length);
    textLength = zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) : length;
}

void ConstantBytes::dump() const
{
    CO::writeU2(length);
    CO::writeBytes(bytes, length);
}

void ConstantBytes::print(const char* keyword) const
{
    CO::printString(keyword);
    CO::toValue();
    CO::printString("\"");
    CO::printString(text());
    CO::printString("\"");
}

std::string ConstantUtf8::getVirtualConstant(int) const { return "Utf8: " + std::string(text()); }
std::string ConstantUtf8::getUtf8(int depth) const { return std::string(textAnswer(Lookup::Utf8, depth)); }
std::string_view ConstantUtf8::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::Utf8 ? text() : ConstantPool::textAnswer(which, depth);
}
void ConstantUtf8::dump() const { writeTag(); body.dump(); }

std::string ConstantUnicode::getVirtualConstant(int) const { return "Unicode: " + std::string(body.text()); }
std::string ConstantUnicode::getUnicode(int) const { return std::string(body.text()); }
void ConstantUnicode::dump() const { writeTag(); body.dump(); }

void ConstantInteger::read() { value = static_cast<std::int32_t>(ClassInput::readU4()); }
void ConstantInteger::print() const
{
    CO::printString("integer");
    CO::toValue();
    CO::printDec32(static_cast<std::uint32_t>(value));
}
std::string ConstantInteger::getVirtualConstant(int depth) const { return "Integer: " + getInteger(depth); }
std::string ConstantInteger::getInteger(int) const
{
    std::string s;
    text::appendSigned(s, value);
    return s;
}
void ConstantInteger::dump() const { writeTag(); CO::writeU4(static_cast<std::uint32_t>(value)); }

void ConstantFloat::read() { bits = ClassInput::readU4(); }
void ConstantFloat::print() const
{
    CO::printString("float");
    CO::toValue();
    CO::printFloat(bits);
}
std::string ConstantFloat::getVirtualConstant(int depth) const { return "Float: " + getFloat(depth); }
std::string ConstantFloat::getFloat(int) const { return text::fixed(floatFromBits(bits)); }
void ConstantFloat::dump() const { writeTag(); CO::writeU4(bits); }

void ConstantLong::read()
{
    high_bytes = ClassInput::readU4();
    low_bytes = ClassInput::readU4();
}
void ConstantLong::print() const
{
    CO::printString("long");
    CO::toValue();
    CO::printHex64(high_bytes, low_bytes);
}
std::string ConstantLong::getVirtualConstant(int depth) const { return "Long: " + getLong(depth); }
std::string ConstantLong::getLong(int) const
{
    std::string s;
    text::appendSigned(s, static_cast<std::int64_t>(static_cast<std::uint64_t>(high_bytes) << 32 | low_bytes));
    return s;
}
void ConstantLong::dump() const { writeTag(); CO::writeU4(high_bytes); CO::writeU4(low_bytes); }

void ConstantDouble::read()
{
    high_bytes = ClassInput::readU4();
    low_bytes = ClassInput::readU4();
}
void ConstantDouble::print() const
{
    CO::printString("double");
    CO::toValue();
    CO::printDouble(high_bytes, low_bytes);
}
std::string ConstantDouble::getVirtualConstant(int depth) const { return "Double: " + getDouble(depth); }
std::string ConstantDouble::getDouble(int) const { return text::fixed(doubleFromBits(high_bytes, low_bytes)); }
void ConstantDouble::dump() const { writeTag(); CO::writeU4(high_bytes); CO::writeU4(low_bytes); }

void ConstantClass::read() { name_index = ClassInput::readU2(); }
void ConstantClass::print() const
{
    CO::printString("class");
    CO::toValue();
    CO::printHex16(name_index);
}
std::string ConstantClass::getVirtualConstant(int depth) const { return "Class: " + getClassName(depth); }
std::string ConstantClass::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string_view ConstantClass::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::ClassName ? followText(name_index, Lookup::Utf8, depth)
                                      : ConstantPool::textAnswer(which, depth);
}
void ConstantClass::dump() const { writeTag(); CO::writeU2(name_index); }

void ConstantString::read() { string_index = ClassInput::readU2(); }
void ConstantString::print() const
{
    CO::printString("string");
    CO::toValue();
    CO::printHex16(string_index);
}
std::string ConstantString::getVirtualConstant(int depth) const { return "String: " + getString(depth); }
std::string ConstantString::getString(int depth) const { return std::string(textAnswer(Lookup::String, depth)); }
std::string_view ConstantString::textAnswer(Lookup which, int depth) const
{
    return which == Lookup::String ? followText(string_index, Lookup::Utf8, depth)
                                   : ConstantPool::textAnswer(which, depth);
}
void ConstantString::dump() const { writeTag(); CO::writeU2(string_index); }

void ConstantRef::read()
{
    class_index = ClassInput::readU2();
    name_and_type_index = ClassInput::readU2();
}
std::string ConstantRef::getClassName(int depth) const
{
    return std::string(textAnswer(Lookup::ClassName, depth));
}
std::string ConstantRef::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantRef::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantRef::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::ClassName: return followText(class_index, Lookup::ClassName, depth);
    case Lookup::Name: return followText(name_and_type_index, Lookup::Name, depth);
    case Lookup::Signature: return followText(name_and_type_index, Lookup::Signature, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantRef::dump() const { writeTag(); CO::writeU2(class_index); CO::writeU2(name_and_type_index); }

void ConstantRef::printRef(const char* keyword) const
{
    CO::printString(keyword);
    CO::toValue();
    CO::printHex16(class_index);
    CO::printString(" /* class */");
    printSecondLine(name_and_type_index, " /* name and type */");
}

std::string ConstantRef::describe(const char* prefix, int depth) const
{
    std::string className = getClassName(depth);
    std::string name = getName(depth);
    return prefix + className + "." + name;
}

void ConstantNameAndType::read()
{
    name_index = ClassInput::readU2();
    signature_index = ClassInput::readU2();
}
void ConstantNameAndType::print() const
{
    CO::printString("nameandtype");
    CO::toValue();
    CO::printHex16(name_index);
    CO::printString(" /* name */");
    printSecondLine(signature_index, " /* signature */");
}
std::string ConstantNameAndType::getVirtualConstant(int depth) const
{
    std::string name = getName(depth);
    std::string signature = getSignature(depth);
    return "NameAndType: " + name + ", " + signature;
}
std::string ConstantNameAndType::getName(int depth) const { return std::string(textAnswer(Lookup::Name, depth)); }
std::string ConstantNameAndType::getSignature(int depth) const
{
    return std::string(textAnswer(Lookup::Signature, depth));
}
std::string_view ConstantNameAndType::textAnswer(Lookup which, int depth) const
{
    switch (which) {
    case Lookup::Name: return followText(name_index, Lookup::Utf8, depth);
    case Lookup::Signature: return followText(signature_index, Lookup::Utf8, depth);
    default: return ConstantPool::textAnswer(which, depth);
    }
}
void ConstantNameAndType::dump() const { writeTag(); CO::writeU2(name_index); CO::writeU2(signature_index); }

std::string_view utf8Text(const ConstantPoolArray* pool, std::uint32_t index)
{
    const ConstantPool& entry = poolEntry(pool, index);
    if (entry.getTag() == 1)
        return static_cast<const ConstantUtf8&>(entry).text();
    entry.getUtf8();
    return marker;
}

ArenaPtr<ConstantPool> createConstant(std::uint8_t tagByte, const ConstantPoolArray* pool, ModelArena* store)
{
    switch (tagByte) {
    case 0:
    case 1: return store->make<ConstantUtf8>(pool, store);
    case 2: return store->make<ConstantUnicode>(pool, store);
    case 3: return store->make<ConstantInteger>(pool);
    case 4: return store->make<ConstantFloat>(pool);
    case 5: return store->make<ConstantLong>(pool);
    case 6: return store->make<ConstantDouble>(pool);
    case 7: return store->make<ConstantClass>(pool);
    case 8: return store->make<ConstantString>(pool);
    case 9: return store->make<ConstantFieldRef>(pool);
    case 10: return store->make<ConstantMethodRef>(pool);
    case 11: return store->make<ConstantInterfaceMethodRef>(pool);
    case 12: return store->make<ConstantNameAndType>(pool);
    default: return nullptr;
    }
}
