# SPDX-License-Identifier: MIT
# Front door over CMake: make (the library, the programs and zo-check), make
# demo, make test, make test-matrix (ROWS=... for some), make test-sanitize, make fuzz, make bench, make
# bench-server, make bench-check, make install, make uninstall, make clean.
# Each command first checks that the packages it needs are installed
# (scripts/needs.sh) and names any missing. SHARED=1 (or 0) turns the shared
# library libzo.so.2 on (or off) for the build folder; install and uninstall
# honour PREFIX and DESTDIR.
BUILD ?= build
PREFIX ?= /usr/local
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

SANITIZE_BUILD ?= build-sanitize
MEMCHECK_BUILD ?= build-rel
FUZZ_SECONDS ?= 180

NEEDS := bash scripts/needs.sh
# zo-check is built only where Clang's libraries are and fit the build
# (ZO_CHECK): without it, make test says that its tests did not run, and which
# packages would bring it when they are what is missing.
CHECKER_PACKAGES := $(shell bash scripts/needs.sh --checker)
checker_note = if [ -f $(1)/zo-check-not-built.txt ]; then \
	why=$$(cat $(1)/zo-check-not-built.txt); \
	echo "make test: zo-check's tests were not run: zo-check was not built ($${why\#*: })$$(case $$why in missing:*) echo "; install with: sudo apt-get install $(CHECKER_PACKAGES)";; esac)" >&2; fi
# Configured on every command (a tenth of a second when nothing changed), so
# that a package installed since the last run is found: $(call configure,dir,options).
# SHARED is passed on only when given, so a folder keeps what it was set to.
SHARED_FLAG := $(if $(SHARED),-DBUILD_SHARED_LIBS=$(if $(filter 1 ON on yes,$(SHARED)),ON,OFF))
configure = cmake -S . -B $(1) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(SHARED_FLAG) $(2) --log-level=WARNING >/dev/null

.PHONY: all build test test-matrix test-sanitize fuzz demo bench bench-server bench-check install uninstall clean

all: build

build:
	@$(NEEDS) build make
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target zo_libs server client zo_tools

test:
	@$(NEEDS) test
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS)
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS) --timeout 300
	@$(call checker_note,$(BUILD))

# The suite in each configuration of scripts/matrix.sh (clang, libc++, -m32,
# Debug, Release, aarch64 and s390x under qemu-user), in build-matrix/.
MATRIX_BUILD ?= build-matrix
test-matrix:
	@$(NEEDS) test-matrix
	MATRIX_BUILD=$(abspath $(MATRIX_BUILD)) JOBS=$(JOBS) bash scripts/matrix.sh $(ROWS)

# The whole suite under ASan + UBSan (LeakSanitizer checks every test process
# at exit), then the unit tests under valgrind memcheck: zero bytes lost.
test-sanitize:
	@$(NEEDS) test-sanitize
	@$(call configure,$(SANITIZE_BUILD),-DZO_SANITIZE=ON)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure --no-tests=error -j $(JOBS) --timeout 600
	@$(call configure,$(MEMCHECK_BUILD),-DZO_MEMCHECK=ON)
	cmake --build $(MEMCHECK_BUILD) -j $(JOBS)
	ctest --test-dir $(MEMCHECK_BUILD) --output-on-failure --no-tests=error -R memcheck --timeout 600

# Each fuzz target for FUZZ_SECONDS (built with clang in build-fuzz).
fuzz:
	@$(NEEDS) fuzz
	JOBS=$(JOBS) fuzz/run.sh $(FUZZ_SECONDS)

demo:
	@$(NEEDS) build "make demo"
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target zo_libs server client
	@bash scripts/demo.sh $(BUILD)/bin

# The summary on the terminal, then the peak heap and the compile cost of
# checked calls; the raw rows, full tables, chart data and SVG charts in
# $(BENCH_OUT).
BENCH_OUT = $(BUILD)/bench-results
bench:
	@$(NEEDS) bench
	@$(call configure,$(BUILD),-DZO_BENCH=AUTO)
	@mkdir -p $(BENCH_OUT)
	@cmake --build $(BUILD) -j $(JOBS) --target zo_bench zo_heap >$(BENCH_OUT)/build.log 2>&1 || \
	    { cat $(BENCH_OUT)/build.log; exit 1; }
	@$(BUILD)/bin/zo_bench --zo_out=$(BENCH_OUT)
	@$(BUILD)/bin/zo_heap >$(BENCH_OUT)/zo_heap.txt; status=$$?; tail -n 1 $(BENCH_OUT)/zo_heap.txt; \
	    echo "peak heap per workload: $(BENCH_OUT)/zo_heap.txt"; exit $$status
	@echo; bash bench/callsites.sh >$(BENCH_OUT)/callsites.txt; status=$$?; \
	    cat $(BENCH_OUT)/callsites.txt; exit $$status
	@bash bench/charts.sh $(BENCH_OUT)

bench-server:
	@$(NEEDS) bench-server
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target server zo_loadgen zo_minlog
	bench/bench_server.sh $(BUILD)/bin

# zo-check against clang-14 -fsyntax-only and gcc -O0 -c of the same units.
bench-check:
	@$(NEEDS) build "make bench-check"
	@$(call configure,$(BUILD))
	cmake --build $(BUILD) -j $(JOBS) --target zo_tools
	bench/check_speed.sh $(BUILD)

# make install installs what its own command asks for: the shared library
# only with SHARED=1, whatever the build folder was set to before.
install:
	@$(NEEDS) build "make install"
	@$(call configure,$(BUILD),$(if $(SHARED),,-DBUILD_SHARED_LIBS=OFF))
	cmake --build $(BUILD) -j $(JOBS) --target zo_libs server client zo_tools
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# Removes what make install put under $(DESTDIR)$(PREFIX), from the manifest
# that install left there, whatever was installed since.
uninstall:
	@DESTDIR="$(DESTDIR)" bash scripts/uninstall.sh "$(PREFIX)"

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(MEMCHECK_BUILD) $(MATRIX_BUILD) build-fuzz
