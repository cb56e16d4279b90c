# Installs the man page and describes the Debian package that `cpack -G DEB`
# builds from the install tree.

set(TUMBEX_MAN_PAGES Tumbex.1 tumbex-list.1 tumbex-asm.1)
set(TUMBEX_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man1)

# Debian ships man pages gzipped; -n leaves name and time out of the gzip
# header so the package is the same from one build to the next.
find_program(TUMBEX_GZIP gzip)
set(manBuildDir ${CMAKE_CURRENT_BINARY_DIR}/man)
set(compressedPages)
foreach(page ${TUMBEX_MAN_PAGES})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/man/${page})
  if(TUMBEX_GZIP)
    add_custom_command(
      OUTPUT ${manBuildDir}/${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${manBuildDir}
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${manBuildDir}/${page}
      COMMAND ${TUMBEX_GZIP} -9 -n -f ${manBuildDir}/${page}
      DEPENDS ${source}
      COMMENT "Compressing the man page ${page}"
      VERBATIM)
    list(APPEND compressedPages ${manBuildDir}/${page}.gz)
    install(FILES ${manBuildDir}/${page}.gz DESTINATION ${TUMBEX_MAN_DIR})
  else()
    install(FILES ${source} DESTINATION ${TUMBEX_MAN_DIR})
  endif()
endforeach()
if(compressedPages)
  add_custom_target(tumbex_man ALL DEPENDS ${compressedPages})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tumbex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tumbex maintainers")
set(TUMBEX_MAINTAINER "Tumbex maintainers <maintainers@users.noreply.c-seed-3e48d041.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${TUMBEX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TUMBEX_MAINTAINER})

# The documents Debian asks of a package: its copyright (the licence) and,
# as a native package, its changelog, gzipped like the man pages.
set(TUMBEX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/tumbex)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright DESTINATION ${TUMBEX_DOC_DIR})
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog @ONLY)
if(TUMBEX_GZIP)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz
    COMMAND ${TUMBEX_GZIP} -9 -n -k -f ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(tumbex_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz DESTINATION ${TUMBEX_DOC_DIR})
else()
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog DESTINATION ${TUMBEX_DOC_DIR})
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The long description, already wrapped for the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tumbex reads one compiled Java class file, parses all of it and writes an"
  "annotated, column-aligned listing of the header, the constant pool, the"
  "fields, the methods with their bytecode and every attribute, in a braced"
  "or a flat style. It writes the class back to Plim.plim, byte for byte the"
  "input when the input is well formed. It handles the early class-file"
  "format of the first Java virtual machine release."
  "."
  "tumbex-list is the everyday command on the same engine: it lists class"
  "files as current compilers write them (up to Java SE 25), with"
  "conventional options, messages on standard error and no file written"
  "unless asked."
  "."
  "tumbex-asm assembles a listing that tumbex-list wrote back into its"
  "class file, taking every field from the text.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

find_program(TUMBEX_DPKG dpkg)
if(TUMBEX_DPKG)
  execute_process(COMMAND ${TUMBEX_DPKG} --print-architecture
                  OUTPUT_VARIABLE debianArchitecture
                  OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE dpkgResult)
  if(dpkgResult EQUAL 0 AND debianArchitecture)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debianArchitecture})
  endif()
endif()

# dpkg-shlibdeps (from dpkg-dev) derives exact versioned dependencies from
# the binary; without it the libraries every C++ program links are named.
# tumbex-list loads libzip only when it first opens an archive, which the
# binary does not show: its package (libzip.so.4 is in libzip4) is named.
string(REGEX REPLACE "^lib(.*)\\.so\\.([0-9]+)$" "lib\\1\\2" libzipPackage "${TUMBEX_LIBZIP_SONAME}")
find_program(TUMBEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TUMBEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${libzipPackage}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libssl3, ${libzipPackage}")
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/Plim\\\\.plim$")

include(CPack)
