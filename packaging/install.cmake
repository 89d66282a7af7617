# SPDX-License-Identifier: MIT
# Install rules beside the programs': the library as the CMake package grammar::grammar
# and the pkg-config module grammar.pc, and each Debian package's copyright and changelog.
include(CMakePackageConfigHelpers)

# Debian wants man pages and changelogs compressed at the highest level, without name
# or time stamp; OUT is set to the compressed copy, made in the build tree by `all`.
find_program(GRAMMAR_GZIP gzip REQUIRED)
function(grammar_gzip source out)
  get_filename_component(base ${source} NAME)
  set(copy ${PROJECT_BINARY_DIR}/gz/${base})
  add_custom_command(OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${GRAMMAR_GZIP} -9nf ${copy}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(grammar_gzip_${base} ALL DEPENDS ${copy}.gz)
  set(${out} ${copy}.gz PARENT_SCOPE)
endfunction()

set(GRAMMAR_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/grammar)
install(TARGETS grammar_core EXPORT grammar-targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT grammar-targets
  NAMESPACE grammar::
  DESTINATION ${GRAMMAR_CMAKE_DIR}
  COMPONENT development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/grammar-config.cmake.in
  ${PROJECT_BINARY_DIR}/grammar-config.cmake
  INSTALL_DESTINATION ${GRAMMAR_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/grammar-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/grammar-config.cmake ${PROJECT_BINARY_DIR}/grammar-config-version.cmake
  DESTINATION ${GRAMMAR_CMAKE_DIR}
  COMPONENT development)

# The prefix is found from the file's own folder, so that the module is right wherever
# the tree is installed (`cmake --install --prefix`, a Debian package, an unpacked one).
file(RELATIVE_PATH GRAMMAR_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" GRAMMAR_PC_PREFIX "${GRAMMAR_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/grammar.pc.in ${PROJECT_BINARY_DIR}/grammar.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/grammar.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# Each install component becomes a Debian package of its own, with its own doc folder.
set(GRAMMAR_PACKAGE_program grammar)
set(GRAMMAR_PACKAGE_development libgrammar-dev)
grammar_gzip(${CMAKE_CURRENT_LIST_DIR}/changelog changelog)
foreach(component program development)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${GRAMMAR_PACKAGE_${component}}
    COMPONENT ${component})
endforeach()
