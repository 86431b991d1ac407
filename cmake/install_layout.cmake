# Where an installation puts things (GNUInstallDirs: lib/x86_64-linux-gnu under /usr, lib
# elsewhere) and how installed binaries find the libraries.
include(GNUInstallDirs)

# Installed binaries find the libraries through a path relative to themselves ($ORIGIN), so a
# tree installed under any prefix, or moved, still runs. Not when the library folder is one the
# system searches anyway, as in the Debian package: Debian wants no RPATH there.
set(VTDIC_INSTALL_LIBRARY_RPATH "")
set(VTDIC_INSTALL_TOOL_RPATH "")
if(NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  file(RELATIVE_PATH tool_to_libraries ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
  set(VTDIC_INSTALL_LIBRARY_RPATH "$ORIGIN")
  set(VTDIC_INSTALL_TOOL_RPATH "$ORIGIN/${tool_to_libraries}")
endif()
