# Each target installs the Debian packages it needs first (scripts/deps.sh does nothing when all are there).
JOBS ?= $(shell nproc)
WERROR ?= $(or $(DLS_WERROR),OFF)
BUILD := build
ASAN_BUILD := build-asan
# ccache shares object files between rebuilds and between checkouts of the same tree.
CCACHE := $(shell command -v ccache 2>/dev/null)
LAUNCHER := $(if $(CCACHE),-DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE),)
export CCACHE_BASEDIR ?= $(abspath $(CURDIR)/..)
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
# Tests, benchmarks and pictures always get an X display of their own, even from a desktop
# session: they must never draw on or click in the user's screen.
OWN_DISPLAY := bash $(CURDIR)/tests/own-display.sh
SIM_LIB := $(BUILD)/libdlsusbsim.so

.PHONY: deps configure build demo test test-release test-asan fuzz bench screenshot guide-pictures tidy format format-check package clean

deps:
	@bash scripts/deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDLS_WERROR=$(WERROR) $(LAUNCHER) > /dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The real program, unchanged, with the simulated meter standing in for libusb-1.0. Builds only
# those two: the tests and benchmarks are left to make test and make bench.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target dls dlsusbsim
	DLS_SIM_SCENARIO=demo LD_PRELOAD=$(CURDIR)/$(SIM_LIB) $(BUILD)/dls

test: test-release test-asan fuzz

# Short libFuzzer runs over the workspace and journal readers, the meter's decoders and the files
# beside a workspace (clang,
# separate build).
fuzz: deps
	@if [ -f fuzz/CMakeLists.txt ]; then \
	  cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	        -DCMAKE_CXX_COMPILER=clang++ > /dev/null && \
	  cmake --build build-fuzz -j $(JOBS) && \
	  mkdir -p build-fuzz/corpus && \
	  build-fuzz/workspace_fuzz build-fuzz/corpus fuzz/corpus -max_total_time=20 -max_len=65536 \
	    -print_final_stats=1 && \
	  mkdir -p build-fuzz/journal_corpus && \
	  build-fuzz/journal_fuzz build-fuzz/journal_corpus fuzz/journal_corpus -max_total_time=10 \
	    -max_len=16384 -print_final_stats=1 && \
	  mkdir -p build-fuzz/meter-corpus && \
	  build-fuzz/meter_fuzz build-fuzz/meter-corpus -max_total_time=10 -max_len=4096 \
	    -print_final_stats=1 && \
	  mkdir -p build-fuzz/enduse-corpus && \
	  build-fuzz/enduse_file_fuzz build-fuzz/enduse-corpus -max_total_time=5 -max_len=4096 \
	    -print_final_stats=1 && \
	  mkdir -p build-fuzz/rules-corpus && \
	  build-fuzz/rules_fuzz build-fuzz/rules-corpus -max_total_time=5 -max_len=4096 \
	    -print_final_stats=1; \
	fi

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j 2

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDLS_SANITIZE=ON -DDLS_BENCH=OFF \
	      -DDLS_WERROR=$(WERROR) $(LAUNCHER) > /dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 \
	    LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --output-on-failure -j 2

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DDLS_WERROR=$(WERROR) > /dev/null
	cmake --build build-bench -j $(JOBS) --target dls_bench
	$(OWN_DISPLAY) build-bench/dls_bench --benchmark_counters_tabular=true

screenshot: build
	$(OWN_DISPLAY) $(BUILD)/tools/dls_screenshot $(BUILD)/screenshot.png
	@echo "saved $(BUILD)/screenshot.png"

# The user guide's pictures in docs/images, taken from the program itself.
guide-pictures: build
	mkdir -p docs/images
	$(OWN_DISPLAY) $(BUILD)/tools/dls_screenshot --guide docs/images

# A .deb of the program (tests and benchmarks off). Installs nothing: run make test or make demo
# once first for the build packages.
package:
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DDLS_TESTS=OFF -DDLS_BENCH=OFF \
	      -DDLS_WERROR=$(WERROR) > /dev/null
	cmake --build build-package -j $(JOBS) --target dls
	cd build-package && cpack -G DEB

# clang-tidy over the program's sources (checks in .clang-tidy; any finding fails). It needs only
# the compile commands, from a tree without GCC's precompiled headers, which clang cannot read.
tidy: deps
	cmake -S . -B build-tidy -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
	      > /dev/null
	run-clang-tidy -p build-tidy -j $(JOBS) -quiet '$(CURDIR)/src/'

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-bench build-fuzz build-package build-tidy
