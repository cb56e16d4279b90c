#pragma once

#include <zip.h>

// libzip, loaded the first time an archive is opened rather than with the
// program: with the libraries it loads in turn it takes longer to load and
// relocate than the rest of tumbex-list, and makes every worker's fork
// dearer, and a run over folders of classes never needs it.
struct ZipLibrary {
    decltype(&::zip_discard) discard;
    decltype(&::zip_fclose) fclose;
    decltype(&::zip_error_init_with_code) error_init_with_code;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_code_zip) error_code_zip;
    decltype(&::zip_source_file_create) source_file_create;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_fopen_index) fopen_index;
    decltype(&::zip_fread) fread;
    decltype(&::zip_strerror) strerror;
    decltype(&::zip_file_strerror) file_strerror;
    decltype(&::zip_get_num_entries) get_num_entries;
    decltype(&::zip_stat_init) stat_init;
    decltype(&::zip_stat_index) stat_index;
    decltype(&::zip_name_locate) name_locate;
    decltype(&::zip_get_name) get_name;
};

// Loaded once. A libzip that cannot be loaded ends the program, as it would
// have ended before it began had the program been linked with it.
const ZipLibrary& zipLibrary();
