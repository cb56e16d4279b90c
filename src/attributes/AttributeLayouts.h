#pragma once

#include "attributes/Layout.h"

// The layouts of the attributes of the current reading that are listed by
// their layout, and the titles they are listed under.
namespace layouts {
extern const Layout stackMapTable;
extern const Layout record;
extern const Layout module;
extern const Layout annotations;            // RuntimeVisibleAnnotations and RuntimeInvisibleAnnotations
extern const Layout parameterAnnotations;   // the same for each parameter
extern const Layout typeAnnotations;        // RuntimeVisibleTypeAnnotations and RuntimeInvisibleTypeAnnotations
extern const Layout annotationDefault;
}  // namespace layouts
