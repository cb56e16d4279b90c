#include "classfile/MemberInfo.h"

#include "classfile/PageWalk.h"
#include "io/ClassInput.h"

void MemberInfo::read(ClassInput& in, const Layout& layout, const ConstantPoolArray* pool, ModelArena& arena)
{
    offset = in.bytesRead();
    KeptBytes into(fixed);
    readPage(in, layout, into, &attributes, pool, arena);
}

void MemberInfo::print(ClassOutput& out, const Layout& layout, const ConstantPoolArray* pool) const
{
    listPage(out, layout, {fixed.data(), offset, &attributes}, pool);
}

void MemberInfo::dump(CodeSink& sink, const Layout& layout) const
{
    writePage(sink, layout, {fixed.data(), offset, &attributes});
}
