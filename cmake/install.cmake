# What an installation holds (cmake --install, DESTDIR respected): the library and the imaging
# kernel with their sonames, every public header, each module beside the library (installed by
# vtdic_add_module), the vtdic tool, a pkg-config file, a CMake package and the examples; and the
# Debian package of that tree (cpack, see scripts/package.sh). The library needs no data files at
# run time: its dictionaries are built in.
include(CMakePackageConfigHelpers)

install(TARGETS VTDIC14S VTR14N EXPORT VTDIC14STargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET vtdic)
  set_target_properties(vtdic PROPERTIES INSTALL_RPATH "${VTDIC_INSTALL_TOOL_RPATH}")
  install(TARGETS vtdic RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Headers by folder, so a new header is installed without a change here: the library's and the
# kernel's (vtr/), whose bitmap and overlay records the imaging interface hands out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${PROJECT_SOURCE_DIR}/modules/kernel/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

# pkg-config: written at install time, so that the prefix given to cmake --install (or CPack's)
# is the one it names.
set(pc_file ${PROJECT_BINARY_DIR}/vtdic.pc)
install(CODE "
  set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
  set(libdir \"${CMAKE_INSTALL_LIBDIR}\")
  set(includedir \"${CMAKE_INSTALL_INCLUDEDIR}\")
  set(version \"${PROJECT_VERSION}\")
  configure_file(\"${PROJECT_SOURCE_DIR}/cmake/vtdic.pc.in\" \"${pc_file}\" @ONLY)")
install(FILES ${pc_file} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# CMake package: find_package(VTDIC14S CONFIG) gives VTDIC14S::VTDIC14S and VTDIC14S::VTR14N.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VTDIC14S)
install(EXPORT VTDIC14STargets NAMESPACE VTDIC14S:: DESTINATION ${package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/VTDIC14SConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/VTDIC14SConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VTDIC14SConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VTDIC14SConfig.cmake
              ${PROJECT_BINARY_DIR}/VTDIC14SConfigVersion.cmake
        DESTINATION ${package_dir})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: one package of the whole installed tree, its dependencies found by
# dpkg-shlibdeps from the binaries, a shlibs file and the ldconfig trigger for its libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vtdic)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "vtdic developers <vtdic@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "DICOM toolkit: library, imaging kernel, codec modules and tool")
string(JOIN "\n" CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "libVTDIC14S reads, builds, changes and writes DICOM data sets and files"
  "through C++ classes or a flat C interface; libVTR14N is its imaging kernel."
  "With the JPEG, JPEG 2000, image-processing and annotation modules, the"
  "vtdic command-line tool, headers, pkg-config and CMake files and examples.")
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pkg-config, cmake")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
include(CPack)
