# Quorvel build entry points. `make run` and `make test` set up a fresh machine first.
BUILD ?= build
JOBS ?= 2
# BUILD_PGO=1: the release build is compiled from a profile of a short training run of an
# instrumented build in $(BUILD)-train; BUILD_PGO=0: a plain release build.
BUILD_PGO ?= 1
# PORTABLE=1: code for any x86-64 processor instead of the building machine's.
PORTABLE ?= 0
# `make install` puts the engine in $(DESTDIR)$(PREFIX)/bin and its own files (the
# endgame libraries, the default book) in $(DESTDIR)$(PREFIX)/lib/quorvel.
PREFIX ?= /usr/local
DESTDIR ?=
# The opening book that Debian's gnuchess-book package ships, in the engine's format;
# the engine's default book name, dovaze.bin, links to it beside the engine.
BOOK_SOURCE ?= /usr/share/games/gnuchess/book.bin
# EXE=<path>: `make` also puts the optimised engine at that path, with its libraries
# beside it (how test farms build an engine).
EXE ?=

TRAIN = $(BUILD)-train
PROFILE = $(abspath $(TRAIN))/profile
ifeq ($(PORTABLE),1)
CONFIG = -DCMAKE_BUILD_TYPE=Release -DQUORVEL_NATIVE=OFF
else
CONFIG = -DCMAKE_BUILD_TYPE=Release -DQUORVEL_NATIVE=ON
endif
# CXX picks the compiler when it is given (on the command line or in the environment).
ifneq ($(origin CXX),default)
CONFIG += -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all build run test deps asan tsan stress bench clean install uninstall

all: build
ifneq ($(EXE),)
	@sh scripts/install.sh exe "$(BUILD)" "$(EXE)"
endif

deps:
	@sh scripts/install-deps.sh

build: deps
ifeq ($(BUILD_PGO),1)
	@cmake -S . -B $(TRAIN) $(CONFIG) -DQUORVEL_PGO=GENERATE -DQUORVEL_PROFILE_DIR=$(PROFILE) -DQUORVEL_BENCH=ON >/dev/null
	@cmake --build $(TRAIN) -j$(JOBS) --target quorvel search_bench >&2
	@sh scripts/pgo-train.sh $(TRAIN) $(PROFILE)
	@cmake -S . -B $(BUILD) $(CONFIG) -DQUORVEL_PGO=USE -DQUORVEL_PROFILE_DIR=$(PROFILE) >/dev/null
else
	@cmake -S . -B $(BUILD) $(CONFIG) -DQUORVEL_PGO=OFF >/dev/null
endif
	@cmake --build $(BUILD) -j$(JOBS) >&2
	@sh scripts/install.sh book "$(BUILD)" "$(BOOK_SOURCE)"

run: build
	@./$(BUILD)/quorvel

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The unit and end-to-end tests under the address and undefined-behaviour sanitizers.
# Every report (of a test program or of an engine a test started) ends its process and
# is written to build-asan/sanitizer/; any report fails the target.
ASAN_ENV = ASAN_OPTIONS=halt_on_error=1:exitcode=86:detect_leaks=1:log_path=$(CURDIR)/build-asan/sanitizer/report \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=87:log_path=$(CURDIR)/build-asan/sanitizer/report
TSAN_ENV = TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1:log_path=$(CURDIR)/build-tsan/sanitizer/report
STRESS_SECONDS ?= 150

asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF
	cmake --build build-asan -j$(JOBS)
	rm -rf build-asan/sanitizer && mkdir -p build-asan/sanitizer
	cd build-asan && $(ASAN_ENV) ctest --output-on-failure -j$(JOBS) -LE stress; \
	  status=$$?; sh ../scripts/sanitizer-check.sh sanitizer || status=1; exit $$status

# The same under the thread sanitizer.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TSAN=ON -DQUORVEL_BENCH=OFF
	cmake --build build-tsan -j$(JOBS)
	rm -rf build-tsan/sanitizer && mkdir -p build-tsan/sanitizer
	cd build-tsan && $(TSAN_ENV) ctest --output-on-failure -j$(JOBS) -LE stress; \
	  status=$$?; sh ../scripts/sanitizer-check.sh sanitizer || status=1; exit $$status

# Random and mutated command streams against both sanitizer builds of the engine,
# STRESS_SECONDS each (after `make asan` and `make tsan` have built them).
stress:
	rm -rf build-asan/sanitizer build-tsan/sanitizer
	mkdir -p build-asan/sanitizer build-tsan/sanitizer
	$(ASAN_ENV) build-asan/tests/stress_driver $(STRESS_SECONDS); \
	  status=$$?; sh scripts/sanitizer-check.sh build-asan/sanitizer || status=1; exit $$status
	$(TSAN_ENV) build-tsan/tests/stress_driver $(STRESS_SECONDS); \
	  status=$$?; sh scripts/sanitizer-check.sh build-tsan/sanitizer || status=1; exit $$status

# INSTALL_BUILT=1 installs the engine already built in $(BUILD) without building it again.
ifeq ($(INSTALL_BUILT),1)
install:
else
install: build
endif
	@sh scripts/install.sh install "$(BUILD)" "$(DESTDIR)$(PREFIX)" "$(BOOK_SOURCE)"

uninstall:
	@sh scripts/install.sh uninstall "$(BUILD)" "$(DESTDIR)$(PREFIX)"

clean:
	rm -rf $(BUILD) $(TRAIN) build-asan build-tsan
