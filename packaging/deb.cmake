# SPDX-License-Identifier: MIT
# The Debian packages, made by `cpack -G DEB` in a build tree: grammar (the programs
# and their man pages) and libgrammar-dev (the library, its header and package files).
set(GRAMMAR_MAINTAINER "grammar maintainers <maintainers@users.noreply.c-seed-3bd3a70d.example>"
  CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME grammar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${GRAMMAR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SOURCE grammar)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ${GRAMMAR_PACKAGE_program})
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
# CPack puts the project's description before each, as the summary line.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "The program reads a small context-free grammar from the file grammatik.txt in
the current folder, lists it and writes 24 random sentences expanded from its
category <sentence>.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${GRAMMAR_PACKAGE_development})
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# The header and the archive need the development files of the C++ standard library
# that built the archive: its headers, and the libstdc++ its objects call into.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  string(REGEX MATCH "^[0-9]+" GRAMMAR_GCC_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libstdc++-${GRAMMAR_GCC_MAJOR}-dev")
else()
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "libstdc++-dev")
endif()
# Each of the two ways in, the CMake package and the pkg-config module, wants its tool.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake, pkgconf | pkg-config")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "The static C++17 library behind the program grammar: the grammar readers, the
listing, the sentence generator and the diagnosis of grammars that fail, with
the headers grammar.h and grammar_diagnosis.h, the CMake package
grammar::grammar and the pkg-config module grammar.")

include(CPack)
