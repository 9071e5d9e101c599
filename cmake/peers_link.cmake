# SPDX-License-Identifier: MIT
# zo_peers_link(<out>): ON when a program of this build links Google
# Benchmark and {fmt} as found: libraries built against another C++ runtime
# (libstdc++ under -stdlib=libc++) or another target are found but do not link.
# A success is kept for the compiler and flags it was tried with.
include(CheckCXXSourceCompiles)

function(zo_peers_link out)
    string(MD5 key "${CMAKE_CXX_COMPILER};${CMAKE_CXX_FLAGS};${CMAKE_EXE_LINKER_FLAGS};${benchmark_DIR};${fmt_DIR}")
    if(NOT ZO_PEERS_LINK_KEY STREQUAL key)
        unset(ZO_PEERS_LINK CACHE)
    endif()
    set(CMAKE_REQUIRED_LIBRARIES benchmark::benchmark fmt::fmt)
    set(CMAKE_REQUIRED_QUIET ON)
    check_cxx_source_compiles([=[
#include <benchmark/benchmark.h>
#include <fmt/format.h>
static void run(benchmark::State &state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fmt::format("{}", 42));
}
BENCHMARK(run);
BENCHMARK_MAIN();
]=] ZO_PEERS_LINK)
    if(ZO_PEERS_LINK)
        set(ZO_PEERS_LINK_KEY "${key}" CACHE INTERNAL "What ZO_PEERS_LINK was tried with")
        set(${out} ON PARENT_SCOPE)
    else()
        # Not kept: a package installed since is tried again.
        unset(ZO_PEERS_LINK CACHE)
        set(${out} OFF PARENT_SCOPE)
        message(STATUS "Benchmarks not built: Google Benchmark and {fmt} are installed "
                       "but do not link with this compiler and flags")
    endif()
endfunction()
