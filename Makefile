# Octopad developer commands. `make run` and `make test` install what is missing first.
.PHONY: run test soak soak-rewind deps build-release build-debug check-sanitize check-tsan check-format fuzz bench clean

JOBS ?= $(shell nproc)

deps:
	./scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-debug: deps
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)

# Builds and starts the application; options go in ARGS, e.g. make run ARGS="--size 960x540".
run: build-release
	build/release/app/octopad $(ARGS)

test: build-debug
	ctest --preset debug

# Long random play of every built-in game (SOAK_FRAMES frames each, outside `make test`).
SOAK_FRAMES ?= 200000
soak: build-debug
	OCTOPAD_GAME_SOAK_FRAMES=$(SOAK_FRAMES) build/debug/tests/games_tests --gtest_filter='Games/RandomPlayTest.*'

# The rewind ring over ten minutes of headless play: its memory stays under its bound.
REWIND_SOAK_FRAMES ?= 36000
soak-rewind: build-debug
	OCTOPAD_REWIND_SOAK_FRAMES=$(REWIND_SOAK_FRAMES) build/debug/tests/emulator_tests --gtest_filter='RewindRingSoak.*'

check-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize

check-format: deps
	./scripts/check-format

check-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -L 'common|engine|app'

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	./scripts/run-fuzzers $(FUZZ_SECONDS)

bench: build-release
	./scripts/run-bench

clean:
	rm -rf build
