#include "constpool/ConstantPool.h"

#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"
#include "io/TextFormat.h"

namespace {
const char* const lookupNames[] = {
    "getVirtualConstant", "getClassName", "getName", "getSignature", "getString", "getInteger",
    "getFloat", "getLong", "getDouble", "getUtf8", "getUnicode",
};
const char* const tagNames[] = {
    "None", "Utf8", "Unicode", "Integer", "Float", "Long", "Double",
    "Class", "String", "Fieldref", "Methodref", "InterfaceMethodref", "NameAndType",
};
}

const char* lookupName(Lookup which)
{
    return lookupNames[static_cast<int>(which)];
}

const ConstantPool& poolEntry(const ConstantPoolArray* pool, std::uint32_t index)
{
    static const ConstantPool empty;
    if (!pool || index >= pool->size() || !(*pool)[index])
        return empty;
    return *(*pool)[index];
}

void reportIllegalLookup(const char* operation)
{
    if (!Console::pending(Report::IllegalLookup))
        return;
    std::string report = "ConstantPool - illegal impl (or obfuscated code) - looking for ";
    report += operation;
    report += " in empty ConstantPool entry\naddress - ";
    report += text::lowerHex(ClassInput::bytesRead());
    report += "\nSearch for '? <--' in output to find location\n\n";
    Console::reportOnce(Report::IllegalLookup, report);
}

std::string ConstantPool::baseAnswer(Lookup which)
{
    reportIllegalLookup(lookupName(which));
    return std::string(marker);
}

std::string_view ConstantPool::baseText(Lookup which)
{
    reportIllegalLookup(lookupName(which));
    return marker;
}

std::string_view ConstantPool::followText(std::uint16_t index, Lookup which, int depth) const
{
    if (depth >= maxChainSteps)
        return baseText(which);
    return poolEntry(pool, index).textAnswer(which, depth + 1);
}

std::string_view ConstantPool::textAnswer(Lookup which, int) const
{
    return baseText(which);
}

void ConstantPool::writeTag() const
{
    ClassOutput::writeU1(static_cast<std::uint32_t>(tag));
}

void ConstantPool::read()
{
    fatalStop("ConstantPool::read - internal error\n", 1);
}

void ConstantPool::scan()
{
    fatalStop("ConstantPool::scan - internal error\n", 1);
}

void ConstantPool::dump() const
{
    fatalStop("ConstantPool::dump - internal error\n", 1);
}

void ConstantPool::print() const
{
    ClassOutput::printString(tag >= 0 && tag <= 12 ? tagNames[tag] : "");
}

std::string ConstantPool::getVirtualConstant(int) const { return baseAnswer(Lookup::VirtualConstant); }
std::string ConstantPool::getClassName(int) const { return baseAnswer(Lookup::ClassName); }
std::string ConstantPool::getName(int) const { return baseAnswer(Lookup::Name); }
std::string ConstantPool::getSignature(int) const { return baseAnswer(Lookup::Signature); }
std::string ConstantPool::getString(int) const { return baseAnswer(Lookup::String); }
std::string ConstantPool::getInteger(int) const { return baseAnswer(Lookup::Integer); }
std::string ConstantPool::getFloat(int) const { return baseAnswer(Lookup::Float); }
std::string ConstantPool::getLong(int) const { return baseAnswer(Lookup::Long); }
std::string ConstantPool::getDouble(int) const { return baseAnswer(Lookup::Double); }
std::string ConstantPool::getUtf8(int) const { return baseAnswer(Lookup::Utf8); }
std::string ConstantPool::getUnicode(int) const { return baseAnswer(Lookup::Unicode); }
