#pragma once

#include <functional>
#include <optional>
#include <string>

#include "run/ClassChoice.h"
#include "run/ClassSources.h"

// Runtime images as inputs: an image file (a JDK's lib/modules), an entry
// path into one ("modules!/java.base", "modules!/java.base/java/lang/String.class"),
// and jrt: names ("jrt:/java.base/java/lang/String.class") of the system
// image, the one whose classes a class name is looked for in first.

// Calls `each` for the classes of the image `file` below `below` (empty for
// every class, a module, a folder in one, or a class by its path), by
// module, then folder, then name, as forEachClass() does; `input` names them in
// messages. The globs apply to the path below `below`; a class named by its
// path is always taken.
void listImage(const std::string& file, const std::string& below, const std::string& input,
               const std::function<void(const ClassSource&)>& each, const SourceMessage& message, Contents contents,
               const ClassChoice& choice);

// The system image's file: JDK/lib/modules of --system JDK (`given`), else
// of $JAVA_HOME, else of the java found on $PATH; nothing for "none" or when
// none is found. A `given` JDK without one is told in `reason`.
std::optional<std::string> systemImage(const std::string& given, std::string& reason);

// Whether an input is a jrt: name, and the entry path it stands for in the
// system image `image` ("jrt:/" for every class).
bool isJrtName(const std::string& input);
std::string entryPathOfJrt(const std::string& image, const std::string& input);
