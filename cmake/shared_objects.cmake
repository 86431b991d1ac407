# How the project's shared objects are made: the two libraries applications link
# (libVTDIC14S.so and the kernel libVTR14N.so) and the modules the library loads by name.

# A shared object resolves every symbol it uses at link time, so a missing dependency fails the
# build instead of the first dlopen. Not in the fuzzing configuration: clang links its sanitizer
# runtimes only into executables.
function(vtdic_links_complete target)
  if(NOT VTDIC_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# A library applications link: soname with the ABI version (lib<name>.so.0), file named by the
# project version, exported symbols limited by the version script `map` on top of hidden
# visibility (template code of the standard library is exported by default otherwise), the
# libraries beside it found through its own folder once installed.
function(vtdic_public_library target map)
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION}
    SOVERSION ${VTDIC_ABI_VERSION}
    INSTALL_RPATH "${VTDIC_INSTALL_LIBRARY_RPATH}"
    LINK_DEPENDS ${map})
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  vtdic_links_complete(${target})
endfunction()

# vtdic_add_module(<name> [SOURCES <file>...] [LINK <target>...])
#
# A module the library loads by name: lib<name>.so, built into the output folder beside the
# library and installed into the library's folder, where the loader looks for it. The module is
# a plugin, so it has no soname; its exported symbols are its entry points, marked in its
# sources (the exported-symbol test checks them), without the standard library's template code
# (module_exports.map). Every module folder calls this once.
function(vtdic_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LINK")
  add_library(${name} MODULE ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINK} vtdic_build_options)
  set(map ${PROJECT_SOURCE_DIR}/cmake/module_exports.map)
  set_target_properties(${name} PROPERTIES INSTALL_RPATH "${VTDIC_INSTALL_LIBRARY_RPATH}"
                                           LINK_DEPENDS ${map})
  target_link_options(${name} PRIVATE -Wl,--version-script=${map})
  vtdic_links_complete(${name})
  if(NOT VTDIC_FUZZ)
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY VTDIC_MODULES ${name})
endfunction()

# Fails the configuration for a shared object in a module folder that did not come from
# vtdic_add_module: it would be neither installed nor checked.
function(vtdic_check_module_folder folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(modules GLOBAL PROPERTY VTDIC_MODULES)
  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${folder})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$" AND NOT target IN_LIST modules)
      message(FATAL_ERROR "${shown} builds ${target} with add_library(); make it with "
                          "vtdic_add_module(${target} SOURCES ... LINK ...) so that it is "
                          "installed beside the library and its exports are checked")
    endif()
  endforeach()
endfunction()
