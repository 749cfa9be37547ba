# Everyday entry points. Each one installs what is missing first, so a fresh Debian 12 machine needs nothing else.
# JOBS is how many compilers and test processes run at once (default: every core), e.g. make test JOBS=2.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
GAME_ARGS ?=
FUZZ_SECONDS ?= 120

WEB_TREE ?= build-web-tree
WEB_ROOT ?= build-web
WEB_LISTEN ?= 127.0.0.1:8765
WEB_SERVER_ARGS ?=

.PHONY: all deps deps-run build build-run configure run test test-sanitize fuzz bench package clean test-web web web-run

all: build

# What playing needs, and what everything else needs too (scripts/install-deps).
deps-run:
	@bash scripts/install-deps run

deps:
	@bash scripts/install-deps test

# Line tables and function names only (-g1): backtraces still name file and line, and a first build is a
# quarter faster than with full debug information.
CONFIGURE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"

$(BUILD_DIR)/build.ninja: | deps-run
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CONFIGURE_FLAGS)

# Configured again after deps, so a tree first made by `make run` picks up the test libraries.
configure: deps
	@if [ -f $(BUILD_DIR)/build.ninja ]; then cmake -S . -B $(BUILD_DIR); \
	else cmake -S . -B $(BUILD_DIR) -G Ninja $(CONFIGURE_FLAGS); fi

# Only the game, its leaderboard service and their assets.
build-run: deps-run $(BUILD_DIR)/build.ninja
	cmake --build $(BUILD_DIR) -j $(JOBS) --target play

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build-run
	@bash scripts/run-game $(BUILD_DIR) $(GAME_ARGS)

test: build
	@JOBS=$(JOBS) bash scripts/run-tests $(BUILD_DIR)

test-sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUIB_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	@JOBS=$(JOBS) bash scripts/run-tests build-sanitize

# Every libFuzzer target for FUZZ_SECONDS, all at once, in a clang tree of its own (scripts/fuzz).
fuzz: deps
	@JOBS=$(JOBS) bash scripts/fuzz build build-fuzz
	@bash scripts/fuzz run build-fuzz $(FUZZ_SECONDS)

# The Debian packages quib-tavlin and quib-tavlin-server in $(BUILD_DIR) (cmake/Packaging.cmake).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The web tree: emscripten and Chromium from Debian, the libraries built once into ~/.cache/quib-tavlin-web
# (scripts/web/build-deps), the platform-independent suites under node and the browser tests in headless
# Chromium against the native ranking-server.
test-web: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ranking-server quib-art-pack quib-tavlin
	@JOBS=$(JOBS) QUIB_NATIVE_BUILD=$(abspath $(BUILD_DIR)) bash scripts/web/build $(WEB_TREE)
	ctest --test-dir $(WEB_TREE) -L web -j $(JOBS) --output-on-failure

# The game's page in WEB_ROOT: index.html with the start image inside, the module, packed art, manifest,
# icons and the service worker (scripts/web/make-web). The art packer is a host tool of the native tree.
web: configure
	@JOBS=$(JOBS) QUIB_NATIVE_BUILD=$(abspath $(BUILD_DIR)) bash scripts/web/make-web $(WEB_TREE) $(WEB_ROOT)

# WEB_ROOT and the leaderboard from one origin; WEB_SERVER_ARGS="--tls-cert C --tls-key K" for a phone.
web-run: web
	cmake --build $(BUILD_DIR) -j $(JOBS) --target ranking-server
	$(BUILD_DIR)/server/ranking-server --web-root $(WEB_ROOT) --listen $(WEB_LISTEN) \
	  --db $(BUILD_DIR)/web-ranking.sqlite3 $(WEB_SERVER_ARGS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz $(WEB_TREE) $(WEB_ROOT)
