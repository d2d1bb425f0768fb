# Quorvel build entry points. `make run` and `make test` set up a fresh machine first.
BUILD ?= build
JOBS ?= 2

.PHONY: all build run test deps asan tsan bench clean

all: build

deps:
	@sh scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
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
	rm -rf $(BUILD) build-asan build-tsan
