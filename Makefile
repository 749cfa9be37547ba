# Everyday entry points. Each one installs what is missing first, so a fresh Debian 12 machine needs nothing else.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GAME_ARGS ?=
FUZZ_SECONDS ?= 120

.PHONY: all deps build run test test-sanitize fuzz bench clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run-game $(BUILD_DIR) $(GAME_ARGS)

test: build
	@bash scripts/run-tests $(BUILD_DIR)

test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	@bash scripts/run-tests build-sanitize

# Every libFuzzer target for FUZZ_SECONDS, all at once, in a clang tree of its own (scripts/fuzz).
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz build build-fuzz
	@bash scripts/fuzz run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz
