# Quorvel build entry points. `make run` and `make test` set up a fresh machine first.
BUILD ?= build
JOBS ?= 2
# BUILD_PGO=1: the release build is compiled from a profile of a short training run of an
# instrumented build in $(BUILD)-train; BUILD_PGO=0: a plain release build.
BUILD_PGO ?= 1
# PORTABLE=1: code for any x86-64 processor instead of the building machine's.
PORTABLE ?= 0

TRAIN = $(BUILD)-train
PROFILE = $(abspath $(TRAIN))/profile
ifeq ($(PORTABLE),1)
CONFIG = -DCMAKE_BUILD_TYPE=Release -DQUORVEL_NATIVE=OFF
else
CONFIG = -DCMAKE_BUILD_TYPE=Release -DQUORVEL_NATIVE=ON
endif

.PHONY: all build run test deps asan tsan bench clean

all: build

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

run: build
	@./$(BUILD)/quorvel

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

# The unit and end-to-end tests under the address and undefined-behaviour sanitizers.
asan: deps
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_BENCH=OFF
	cmake --build build-asan -j$(JOBS)
	cd build-asan && ctest --output-on-failure -j$(JOBS)

# The same under the thread sanitizer.
tsan: deps
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_TSAN=ON -DQUORVEL_BENCH=OFF
	cmake --build build-tsan -j$(JOBS)
	cd build-tsan && ctest --output-on-failure -j$(JOBS)

clean:
	rm -rf $(BUILD) $(TRAIN) build-asan build-tsan
