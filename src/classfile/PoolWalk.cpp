#include "classfile/PoolWalk.h"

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

}  // namespace pool_walk::detail
