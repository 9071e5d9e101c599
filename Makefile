# Front door over CMake: make, make test, make test-sanitize, make fuzz, make demo,
# make bench, make bench-server, make install, make clean.
BUILD ?= build
PREFIX ?= /usr/local
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

SANITIZE_BUILD ?= build-sanitize
MEMCHECK_BUILD ?= build-rel
FUZZ_SECONDS ?= 180

.PHONY: all build test test-sanitize fuzz demo bench bench-server install clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

# The whole suite under ASan + UBSan (LeakSanitizer checks every test process
# at exit), then the unit tests under valgrind memcheck: zero bytes lost.
test-sanitize:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) --timeout 600
	cmake -S . -B $(MEMCHECK_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZO_MEMCHECK=ON
	cmake --build $(MEMCHECK_BUILD) -j $(JOBS)
	ctest --test-dir $(MEMCHECK_BUILD) --output-on-failure -R memcheck --timeout 600

# Each fuzz target for FUZZ_SECONDS (built with clang in build-fuzz).
fuzz:
	JOBS=$(JOBS) fuzz/run.sh $(FUZZ_SECONDS)

demo: build
	@bash scripts/demo.sh $(BUILD)/bin

bench: build
	$(BUILD)/bin/zo_bench
	$(BUILD)/bin/zo_heap

bench-server: build
	bench/bench_server.sh $(BUILD)/bin

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(MEMCHECK_BUILD) build-fuzz
