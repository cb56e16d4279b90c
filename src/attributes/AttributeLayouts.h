#pragma once

#include "attributes/Layout.h"

// The layouts of the attributes that are read, listed and written back by
// their layout.
namespace layouts {
extern const Layout sourceFile;
extern const Layout constantValue;
extern const Layout signature;
extern const Layout nestHost;
extern const Layout moduleMainClass;
extern const Layout enclosingMethod;
extern const Layout mark;                   // Deprecated and Synthetic: no fields at all
extern const Layout exceptions;
extern const Layout lineNumberTable;
extern const Layout innerClasses;
extern const Layout nestMembers;            // NestMembers and PermittedSubclasses
extern const Layout modulePackages;
extern const Layout methodParameters;
extern const Layout bootstrapMethods;
extern const Layout localVariableTable;
extern const Layout localVariableTypeTable;

// The fields of an entry of either local variable table, in the order its
// layout walks them.
enum class LocalVariableField : std::uint8_t { StartPc, Length, NameIndex, SignatureIndex, Slot, Count };
extern const Layout stackMapTable;
extern const Layout record;
extern const Layout module;
extern const Layout annotations;            // RuntimeVisibleAnnotations and RuntimeInvisibleAnnotations
extern const Layout parameterAnnotations;   // the same for each parameter
extern const Layout typeAnnotations;        // RuntimeVisibleTypeAnnotations and RuntimeInvisibleTypeAnnotations
extern const Layout annotationDefault;
extern const Layout code;
extern const Layout sourceDebugExtension;   // free-form bytes, the whole body
}  // namespace layouts
