# SPDX-License-Identifier: MIT
# Install rules: the header, the archive, a pkg-config file, a CMake package
# exporting zo::zo, the two programs and the manual pages; all relocatable.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The manifest's first step ran before any install rule (install_begin.cmake).

# The target's own install interface names include/; only another header
# folder needs adding to what the package exports.
set(ZO_EXPORT_INCLUDES "")
if(NOT CMAKE_INSTALL_INCLUDEDIR STREQUAL "include")
    set(ZO_EXPORT_INCLUDES INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
# A shared build installs libzo.so.2 as zo::zo and the archive beside it as
# zo::zo_static; a static build has the archive alone, as zo::zo.
set(ZO_INSTALL_LIBS zo)
if(TARGET zo_shared)
    set_target_properties(zo PROPERTIES EXPORT_NAME zo_static)
    set_target_properties(zo_shared PROPERTIES EXPORT_NAME zo)
    list(APPEND ZO_INSTALL_LIBS zo_shared)
endif()
install(TARGETS ${ZO_INSTALL_LIBS} EXPORT zoTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        ${ZO_EXPORT_INCLUDES})
install(EXPORT zoTargets NAMESPACE zo:: DESTINATION ${ZO_CMAKE_DIR})
# The C++20 front end, the reader's headers it includes from beside itself
# (zo_spec.hpp holds them all), and zo_spec.hpp under its first name.
set(ZO_READER_HEADERS zo_rules.hpp zo_reader.hpp zo_walk.hpp zo_judge.hpp zo_plan.hpp zo_replay.hpp zo_text.h
                      zo_spec.hpp zo_spec.h)
list(TRANSFORM ZO_READER_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/util/)
install(FILES ${PROJECT_SOURCE_DIR}/util/zo.hpp ${ZO_READER_HEADERS}
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zoConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/zoConfig.cmake
                              INSTALL_DESTINATION ${ZO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION}
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zoConfig.cmake ${PROJECT_BINARY_DIR}/zoConfigVersion.cmake
        DESTINATION ${ZO_CMAKE_DIR})
# zo_check(<target>) comes with zo-check: it names the program from the
# package's own prefix, so the installed tree can be moved.
if(ZO_CHECK_BUILT)
    set(ZO_CHECK_INSTALLED "${CMAKE_INSTALL_BINDIR}/zo-check")
    if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
        set(ZO_CHECK_INSTALLED "\${PACKAGE_PREFIX_DIR}/${CMAKE_INSTALL_BINDIR}/zo-check")
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/zoCheck.cmake.in ${PROJECT_BINARY_DIR}/zoCheck.cmake
                   @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/zoCheck.cmake DESTINATION ${ZO_CMAKE_DIR})
endif()

# zo.pc names the prefix relative to its own folder (${pcfiledir}), so the
# installed tree can be moved; only an absolute install dir is written as is.
function(zo_pc_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
    endif()
endfunction()
file(RELATIVE_PATH ZO_PC_PREFIX /prefix/${ZO_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" ZO_PC_PREFIX "${ZO_PC_PREFIX}")
zo_pc_path(ZO_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
zo_pc_path(ZO_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/zo.pc.in ${PROJECT_BINARY_DIR}/zo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zo.pc DESTINATION ${ZO_PC_DIR})

# The programs are optional parts of the tree; each comes with its page.
foreach(program server client)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
        install(FILES ${PROJECT_SOURCE_DIR}/man/${program}.1
                DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/man/zo_printf.3 ${PROJECT_SOURCE_DIR}/man/zo.3
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
# man zo_dprintf and the rest of the family open zo_printf(3).
set(ZO_PRINTF_LINKS zo_vprintf zo_dprintf zo_vdprintf zo_asprintf zo_vasprintf zo_snprintf
                    zo_vsnprintf zo_usage)
foreach(name ${ZO_PRINTF_LINKS})
    file(WRITE ${PROJECT_BINARY_DIR}/man/${name}.3 ".so man3/zo_printf.3\n")
    install(FILES ${PROJECT_BINARY_DIR}/man/${name}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/man/zo.hpp.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
# man zo_atoi and every other function zo.h declares open zo(3), read from
# the header so that a new declaration gets its link.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/util/zo.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/util/zo.h ZO_DECLARED REGEX "[ *]zo_[a-z_]+\\(")
set(ZO_LINKS "")
foreach(line ${ZO_DECLARED})
    string(REGEX MATCH "[ *]zo_[a-z_]+\\(" name "${line}")
    string(REGEX REPLACE "^[ *]|\\($" "" name "${name}")
    if(name AND NOT name STREQUAL zo_printf AND NOT name IN_LIST ZO_PRINTF_LINKS)
        list(APPEND ZO_LINKS ${name})
    endif()
endforeach()
list(REMOVE_DUPLICATES ZO_LINKS)
foreach(name ${ZO_LINKS})
    file(WRITE ${PROJECT_BINARY_DIR}/man/${name}.3 ".so man3/zo.3\n")
    install(FILES ${PROJECT_BINARY_DIR}/man/${name}.3 DESTINATION ${CMAKE_INSTALL_MANDIR}/man3)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Last of all, the prefix's own manifest for make uninstall.
install(CODE "set(ZO_MANIFEST_STEP end)")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_manifest.cmake)

# Checks of the installed tree, run by ctest: one fixture installs into a
# folder of the build tree and moves it, the others consume it from there.
if(ZO_TESTS)
    set(ZO_INSTALL_CHECK ${PROJECT_SOURCE_DIR}/tests/install/check_install.sh)
    set(ZO_INSTALL_WORK ${PROJECT_BINARY_DIR}/install-check)
    set(ZO_CONSUMER_FLAGS "")
    if(ZO_SANITIZE)
        set(ZO_CONSUMER_FLAGS "-fsanitize=address,undefined")
    endif()
    set(ZO_PROGRAMS_BUILT OFF)
    if(TARGET server AND TARGET client)
        set(ZO_PROGRAMS_BUILT ON)
    endif()
    set(ZO_INSTALL_CHECKS layout pkgconfig cmake cxx20 man example uninstall plugin shared)
    if(ZO_PROGRAMS_BUILT)
        list(APPEND ZO_INSTALL_CHECKS programs)
    endif()
    if(ZO_CHECK_BUILT)
        list(APPEND ZO_INSTALL_CHECKS zocheck)
    endif()
    string(REPLACE ";" " " ZO_MAN_LINKS "${ZO_PRINTF_LINKS}")
    find_program(ZO_CLANGXX NAMES clang++-14 clang++)
    # The consumers are built for this build's target: its C flags (-m32) and
    # its toolchain file.
    set(ZO_INSTALL_CHECK_ENV "ZO_TARGET_FLAGS=${CMAKE_C_FLAGS}" "ZO_TOOLCHAIN=${CMAKE_TOOLCHAIN_FILE}"
        CMAKE=${CMAKE_COMMAND} CC=${CMAKE_C_COMPILER}
        CXX=${CMAKE_CXX_COMPILER} ZO_CLANGXX=${ZO_CLANGXX} ZO_CONSUMER_FLAGS=${ZO_CONSUMER_FLAGS}
        ZO_PROGRAMS_BUILT=${ZO_PROGRAMS_BUILT} ZO_CHECK_BUILT=${ZO_CHECK_BUILT}
        ZO_VERSION=${PROJECT_VERSION} ZO_SANITIZE=${ZO_SANITIZE}
        ZO_BINDIR=${CMAKE_INSTALL_BINDIR} ZO_LIBDIR=${CMAKE_INSTALL_LIBDIR}
        ZO_INCLUDEDIR=${CMAKE_INSTALL_INCLUDEDIR} ZO_MANDIR=${CMAKE_INSTALL_MANDIR} "ZO_MAN_LINKS=${ZO_MAN_LINKS}" NO_COLOR=)
    foreach(check setup ${ZO_INSTALL_CHECKS} cleanup)
        add_test(NAME install_${check}
                 COMMAND bash ${ZO_INSTALL_CHECK} ${check} ${PROJECT_BINARY_DIR}
                         ${ZO_INSTALL_WORK} ${PROJECT_SOURCE_DIR}/tests/install)
        set_tests_properties(install_${check} PROPERTIES TIMEOUT 180
                             ENVIRONMENT "${ZO_INSTALL_CHECK_ENV}")
    endforeach()
    set_tests_properties(install_setup PROPERTIES FIXTURES_SETUP zo_installed)
    # Each install of the build folder rewrites its install_manifest.txt.
    set_tests_properties(install_setup install_uninstall PROPERTIES RESOURCE_LOCK zo_build_install)
    set_tests_properties(install_cleanup PROPERTIES FIXTURES_CLEANUP zo_installed)
    foreach(check ${ZO_INSTALL_CHECKS})
        set_tests_properties(install_${check} PROPERTIES FIXTURES_REQUIRED zo_installed)
    endforeach()
    # A whole second build of the library and the programs, on two cores.
    set_tests_properties(install_shared PROPERTIES TIMEOUT 900 PROCESSORS 2)
endif()
