/*
 * Loads libzip with dlopen and fills a table of pointers to its functions with dlsym. The first
 * call of zipLibrary() does the work, and every later call hands out the same table. A library or
 * function that cannot be found ends the program with status 127, so callers need not test a
 * pointer for null.
 */
#include "run/ZipLibrary.h"

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

namespace {
[[noreturn]] void cannotLoad()
{
    // Read once into a variable: dlerror() clears its message as it returns it, and may return
    // null.
    const char* why = ::dlerror();
    std::fprintf(stderr, "tumbex-list: cannot load %s: %s\n", TUMBEX_LIBZIP_SONAME, why ? why : "unknown error");
    std::exit(127);
}

template <class Function>
void bind(void* library, Function& function, const char* name)
{
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function)
        cannotLoad();
}

ZipLibrary load()
{
    // RTLD_NOW makes unresolved symbols fail here, not at a later call. The handle stays open
    // because the pointers need the library.
    void* library = ::dlopen(TUMBEX_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        cannotLoad();
    ZipLibrary zip{};
    bind(library, zip.discard, "zip_discard");
    bind(library, zip.fclose, "zip_fclose");
    bind(library, zip.error_init_with_code, "zip_error_init_with_code");
    bind(library, zip.error_strerror, "zip_error_strerror");
    bind(library, zip.error_fini, "zip_error_fini");
    bind(library, zip.error_init, "zip_error_init");
    bind(library, zip.error_code_zip, "zip_error_code_zip");
    bind(library, zip.source_file_create, "zip_source_file_create");
    bind(library, zip.source_buffer_create, "zip_source_buffer_create");
    bind(library, zip.source_free, "zip_source_free");
    bind(library, zip.open_from_source, "zip_open_from_source");
    bind(library, zip.fopen_index, "zip_fopen_index");
    bind(library, zip.fread, "zip_fread");
    bind(library, zip.strerror, "zip_strerror");
    bind(library, zip.file_strerror, "zip_file_strerror");
    bind(library, zip.get_num_entries, "zip_get_num_entries");
    bind(library, zip.stat_init, "zip_stat_init");
    bind(library, zip.stat_index, "zip_stat_index");
    bind(library, zip.name_locate, "zip_name_locate");
    bind(library, zip.get_name, "zip_get_name");
    return zip;
}
}  // namespace

const ZipLibrary& zipLibrary()
{
    static const ZipLibrary library = load();
    return library;
}
