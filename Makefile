# The two commands of the README, `make run` and `make check`, and a few more.
# JOBS=N sets how many compile and test jobs run at once (default: every core).
BUILD ?= build
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
# The Clang build that also holds the fuzzer, and how long `make fuzz` runs it.
CLANG_BUILD  ?= build-clang
FUZZ_SECONDS ?= 60

SHELL := bash
.SHELLFLAGS := -o pipefail -c
.DEFAULT_GOAL := build
.PHONY: deps test-deps configure-run configure build run check sanitize tsan clang fuzz deb deb-clean deps-count clean

# What building and running need; and that with the test bench (scripts/install-deps.sh).
deps:
	@bash scripts/install-deps.sh run
test-deps:
	@bash scripts/install-deps.sh test

# The build for `make check` and the like: tests and benchmarks, warnings are errors. A new
# build directory otherwise has neither (CMake's defaults, as for a user's build).
DEV_FLAGS = -DZINTARA_TESTS=ON -DZINTARA_BENCH=ON -DZINTARA_WERROR=ON

# `make run` keeps whatever the build directory was configured with, so that running after
# `make check` rebuilds nothing; a new one builds the programs only.
configure-run: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

configure: test-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the two programs and the help file: no tests, fuzzer or benchmarks. An up-to-date
# build prints nothing before the program starts.
run: configure-run
	@cmake --build $(BUILD) -j $(JOBS) --target zintara zintara-help \
	  | { grep -v -e '] Built target ' -e '] Automatic MOC for target ' -e '^Consolidate compiler' \
	      -e 'make\[[0-9]*\]: Entering directory' -e 'make\[[0-9]*\]: Leaving directory' || true; }
	@$(BUILD)/bin/zintara

check: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit ctest-junit.xml

# The same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@$(MAKE) check BUILD=build-asan CMAKE_FLAGS="-DZINTARA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The whole tree, fuzzer included, compiled with Clang; warnings are errors there too.
clang: test-deps
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZINTARA_FUZZ=ON $(DEV_FLAGS) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)

# Fuzzes the icon reader for FUZZ_SECONDS. New inputs go to $(CLANG_BUILD)/fuzz-corpus and
# crashing inputs to $(CLANG_BUILD)/fuzz-artifacts; the seeds in fuzz/corpus are only read.
fuzz: test-deps
	@cmake -S . -B $(CLANG_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZINTARA_FUZZ=ON $(DEV_FLAGS) >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS) --target icon_reader_fuzz
	@mkdir -p $(CLANG_BUILD)/fuzz-corpus $(CLANG_BUILD)/fuzz-artifacts
	$(CLANG_BUILD)/fuzz/icon_reader_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(CLANG_BUILD)/fuzz-artifacts/ $(CLANG_BUILD)/fuzz-corpus fuzz/corpus/icon_reader

# The Debian package, built in a copy of the tree under build-deb/ (dpkg-buildpackage
# writes its results beside the tree), then checked with lintian.
deb:
	@JOBS=$(JOBS) bash scripts/build-deb.sh

# The same package built in a fresh Debian 12 chroot with only build-essential and the
# Build-Depends, as a distribution's builder would, in build-deb-clean/ (needs mmdebstrap).
deb-clean:
	@JOBS=$(JOBS) bash scripts/build-deb-clean.sh

# How many packages `make run` and `make check` install on a fresh Debian 12 system.
deps-count:
	@bash scripts/count-deps.sh

# The threads that read and decode pictures, sort names and look at entries, the directory
# watch and the waits for workers, under ThreadSanitizer (clang), in build-tsan.
# The test that runs icotool is left out: clang 14's ThreadSanitizer stops at a fork of a
# threaded process.
TSAN_TESTS = page_load_test grid_loading_test watch_test live_refresh_test directory_watch_test \
  directory_reader_test workers_test bounded_calls_test stalled_volumes_test
tsan: test-deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTARA_TSAN=ON $(DEV_FLAGS) -DZINTARA_BENCH=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	@mkdir -p build-tsan/logs
	@QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  SKIP='*RealIconsOfEveryKind*' LOG_DIR=build-tsan/logs \
	  bash scripts/run-each-test.sh $(addprefix build-tsan/tests/,$(TSAN_TESTS))

clean:
	rm -rf build build-asan build-clang build-deb build-deb-clean build-tsan
