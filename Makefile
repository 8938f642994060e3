# Entry points for people and CI. `make test` builds and runs every test in
# an optimised build, an AddressSanitizer/UBSan build and a ThreadSanitizer
# build of the concurrency tests; `make demo` builds, installs and shows the suite
# (into ~/.vst, the first folder of $VST_PATH, or $(PREFIX)/lib/vst with
# `make demo PREFIX=/usr/local`; the LV2 bundles likewise into ~/.lv2, the first
# folder of $LV2_PATH, or $(PREFIX)/lib/lv2, and the VST 3 bundles into ~/.vst3,
# the first folder of $VST3_PATH, or $(PREFIX)/lib/vst3); `make fuzz` runs the hostile host for as long
# as asked.
JOBS ?= $(shell nproc)
BUILD ?= build

.PHONY: all deps test test-release test-asan test-tsan test-hostile fuzz bench bench-peers demo clean

all: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)

deps:
	@bash cmake/install-deps.sh

test: deps test-release test-asan test-tsan

test-release:
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-asan:
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address
	cmake --build $(BUILD)/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/asan --output-on-failure -j $(JOBS)

test-tsan:
	cmake -S . -B $(BUILD)/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=thread
	cmake --build $(BUILD)/tsan -j $(JOBS)
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(BUILD)/tsan -L concurrency --output-on-failure

# The hostile host alone, as `make test` runs it: a fixed seed, bounded calls.
test-hostile: deps
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address
	cmake --build $(BUILD)/asan -j $(JOBS) --target hostile
	ctest --test-dir $(BUILD)/asan -L hostile -R hostile_brief --output-on-failure

# The hostile host for as long as asked (FUZZ_SECONDS), a new seed each round
# of FUZZ_CALLS random calls a plug-in, under AddressSanitizer/UBSan; the first
# failing round prints the command that replays it. FUZZ_OPTIONS adds options
# (`--plugin Vesk`, `--load-cycles 50`).
FUZZ_SECONDS ?= 600
FUZZ_CALLS ?= 200000
FUZZ_OPTIONS ?=
fuzz: deps
	cmake -S . -B $(BUILD)/asan -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address
	cmake --build $(BUILD)/asan -j $(JOBS) --target hostile
	bash tools/hostile/fuzz.sh $(BUILD)/asan/tools/hostile/hostile $(FUZZ_SECONDS) $(FUZZ_CALLS) $(FUZZ_OPTIONS)

bench: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)
	@for b in $(BUILD)/release/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done

# Ours beside Debian's comparable plug-ins (bench/support/peers.txt), timed
# with `vsthost bench` in one run, interleaved: PEERS_ROUNDS rounds of every
# configuration, each 3 runs of PEERS_SECONDS. Installs the peers' packages
# (cmake/peer-packages.txt) when missing. A second table times every
# configuration in small blocks too: PEERS_SMALL_BLOCKS frames (default
# "16 32 64"; set it empty for none), beside 512.
PEERS_ROUNDS ?= 5
PEERS_SECONDS ?= 0.4
bench-peers: deps
	@bash cmake/install-deps.sh cmake/peer-packages.txt
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)
	bash bench/support/bench_peers.sh $(BUILD)/release $(PEERS_ROUNDS) $(PEERS_SECONDS)

demo: deps
	cmake -S . -B $(BUILD)/release -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)
	PREFIX="$(PREFIX)" bash tools/vsthost/demo.sh $(BUILD)/release
	PREFIX="$(PREFIX)" bash tools/lv2/install.sh $(BUILD)/release
	PREFIX="$(PREFIX)" bash tools/vst3/install.sh $(BUILD)/release

clean:
	rm -rf $(BUILD)
