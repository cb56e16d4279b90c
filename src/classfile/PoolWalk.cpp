#include "classfile/PoolWalk.h"

#include "io/Failure.h"

namespace pool_walk::detail {

void listNumber(ClassOutput& out, Form form, const ConstantIndexed& entry)
{
    out.toValue();
    switch (form) {
    case Form::Float:
        if (out.current())
            out.printString(static_cast<const ConstantFloat&>(entry).getFloat());
        else
            out.printFloat(entry.fields[0]);
        break;
    case Form::Double:
        if (out.current())
            out.printString(static_cast<const ConstantDouble&>(entry).getDouble());
        else
            out.printDouble(entry.fields[0], entry.fields[1]);
        break;
    default: break;
    }
}

void stopReadingEmpty(ClassInput& in) { fatalStop(in.console(), "ConstantPool::read - internal error\n", 1); }

void listEmpty(ClassOutput& out, const ConstantPool& entry) { out.printString(earlyTagName(entry.getTag())); }

void stopWritingEmpty(CodeSink& sink) { fatalStop(sink.console(), "ConstantPool::dump - internal error\n", 1); }

}  // namespace pool_walk::detail
