#pragma once

#include <optional>
#include <string>
#include <vector>

// Classes given by name ("java.lang.String", "a/b/C", "a.b.C$D") rather
// than by file, found on a class path as a JVM finds them: in the first of
// its folders and archives that holds them.

// Whether an input names a class: it is no file, folder or entry path, nor
// "-", and it is a name ("a.b.C" or "a/b/C") rather than a missing file of
// a kind tumbex-list reads (".class", ".jar" and the like).
bool namesAClass(const std::string& input);

// The class path's entries: `given` (each split at ":"), else those of
// $CLASSPATH, else the current folder. An empty entry is the current
// folder; one that ends in "*" stands for every jar of its folder, in
// name order.
std::vector<std::string> classPathEntries(const std::vector<std::string>& given);

// The class path as a message tells it: as given, else as $CLASSPATH holds it.
std::string classPathText(const std::vector<std::string>& given);

// Where the class `name` is found first on `classPath`, as an input names
// it ("folder/a/B.class", "lib.jar!/a/B.class"); nothing when no entry
// holds it. In a modular file (".jmod") classes stand below "classes/"; in
// a multi-release jar, with a release, the entry a JVM of that release loads.
std::optional<std::string> findClass(const std::vector<std::string>& classPath, const std::string& name,
                                     std::optional<unsigned> release);

// Each input of `inputs` that names a class replaced by where it is found:
// in the system image of --system `system` (see systemImage), as javap
// finds the platform's classes first, else on the class path given (see
// classPathEntries); and each jrt: name by its entry path in the system
// image. Each is looked at only when an input needs it. Returns, by input,
// why the class it names is not found: empty where it is, or where the
// input names no class.
std::vector<std::string> findClassesNamed(std::vector<std::string>& inputs, const std::vector<std::string>& classPath,
                                          std::optional<unsigned> release, const std::string& system = {});
