# SPDX-License-Identifier: MIT
# The differential of ZO_COMPILE, built by the tests (a fixed seed) and by the
# fuzz build (a new seed each run): fuzz_compiled_gen, linked with GEN_LIBS
# (fuzz_gen, fuzz_args, fuzz_scan, fuzz_model and zo.hpp's planner), writes
# CASES cases in PARTS files, which build TARGET with fuzz_compiled.cpp,
# linked with LIBS (the library). The seed is SEED, or the number in
# SEED_FILE, whose change writes the cases again.
#   zo_compiled_differential(TARGET GEN_LIBS ... LIBS ... CASES n PARTS n
#                            SEED n | SEED_FILE path)
set(ZO_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(zo_compiled_differential target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "CASES;PARTS;SEED;SEED_FILE" "GEN_LIBS;LIBS")
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-cases)
    set(sources ${dir}/fuzz_compiled_parts.cpp)
    math(EXPR last "${arg_PARTS} - 1")
    foreach(part RANGE ${last})
        list(APPEND sources ${dir}/fuzz_compiled_part_${part}.cpp)
    endforeach()
    if(arg_SEED_FILE)
        set(seed @${arg_SEED_FILE})
    else()
        set(seed ${arg_SEED})
    endif()

    add_executable(${target}_gen ${ZO_FUZZ_DIR}/fuzz_compiled_gen.cpp)
    target_link_libraries(${target}_gen PRIVATE ${arg_GEN_LIBS})
    add_custom_command(OUTPUT ${sources}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                       COMMAND ${target}_gen ${arg_CASES} ${seed} ${arg_PARTS} ${dir}
                       DEPENDS ${target}_gen ${arg_SEED_FILE}
                       COMMENT "Writing ${arg_CASES} cases of ZO_COMPILE's differential")
    # Debug information of thousands of instances would take a third of
    # their compile time, and nobody steps through them.
    set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -g0)
    add_executable(${target} ${ZO_FUZZ_DIR}/fuzz_compiled.cpp ${sources})
    set_target_properties(${target} PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
    target_include_directories(${target} PRIVATE ${ZO_FUZZ_DIR})
    target_link_libraries(${target} PRIVATE ${arg_LIBS})
endfunction()
