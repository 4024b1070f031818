# The two set-up commands of the README, and a few more for developers.
#   make play   install what is missing, build the game and its data, start it
#   make test   the same set-up, then every test
#   make bench  build and run the benchmarks
#   make fuzz   build and run the fuzzers for a bounded time

BUILD   ?= build
ASAN    ?= build-asan
JOBS    ?= $(shell nproc 2>/dev/null || echo 4)
FUZZ    ?= build-fuzz
FUZZ_SECONDS ?= 180
CMAKE_FLAGS ?=

.PHONY: all deps build play test test-asan bench fuzz clean

all: build

deps:
	@sh tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

play: build
	cd $(BUILD) && ./tiltorama

test: build
	sh tests/run.sh $(BUILD)

# The leak checker skips thread-local storage: with the software GL driver's
# threads it now and then misreads a thread's TLS block and crashes at exit.
# The same settings hold for the tools the build runs (level shots, demos).
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1 \
    LSAN_OPTIONS=use_tls=0:suppressions=$(CURDIR)/tests/lsan.supp \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan: deps
	cmake -S . -B $(ASAN) -DTILTORAMA_SANITIZE=ON -DTILTORAMA_BENCH=OFF $(CMAKE_FLAGS)
	$(SANITIZE_ENV) cmake --build $(ASAN) -j $(JOBS)
	$(SANITIZE_ENV) sh tests/run.sh $(ASAN)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@set -e; for b in $(BUILD)/bench/bench_*; do \
	    [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_color=false; done

fuzz: build
	@sh tools/install-deps.sh --fuzz
	cmake -S . -B $(FUZZ) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DTILTORAMA_FUZZ=ON $(CMAKE_FLAGS)
	cmake --build $(FUZZ) -j $(JOBS)
	sh tests/fuzz/run.sh $(FUZZ) $(BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ)
