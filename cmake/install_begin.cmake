# SPDX-License-Identifier: MIT
# The first step of the prefix's manifest (install_manifest.cmake), included
# before any folder adds install rules, so that it sees the prefix as it was.
include(GNUInstallDirs)

set(ZO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zo)
set(ZO_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(ZO_MANIFEST ${CMAKE_INSTALL_DATADIR}/zo/install_manifest.txt)

# The folders zo installs into, with every parent below the prefix: those an
# install makes are the ones make uninstall may take away again.
set(ZO_DIRS "")
foreach(dir ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_INCLUDEDIR} ${ZO_CMAKE_DIR} ${ZO_PC_DIR}
            ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man3 ${CMAKE_INSTALL_DOCDIR}
            ${CMAKE_INSTALL_DATADIR}/zo ${CMAKE_INSTALL_LIBDIR}/zo-check)
    while(dir AND NOT IS_ABSOLUTE "${dir}" AND NOT dir STREQUAL ".")
        list(APPEND ZO_DIRS ${dir})
        get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
endforeach()
list(REMOVE_DUPLICATES ZO_DIRS)
install(CODE "set(ZO_MANIFEST_STEP begin)
set(ZO_MANIFEST \"${ZO_MANIFEST}\")
set(ZO_DIRS \"${ZO_DIRS}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_manifest.cmake)
