# Two entry points: `make run` (install, build, start) and `make test` (install, build, every test).
JOBS ?= $(shell nproc)
BUILD_TYPE ?= RelWithDebInfo

.PHONY: deps build run test test-plain test-sanitize bench deb clean

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)
	cmake --build build -j $(JOBS)

run: build
	./build/velmora

test: test-plain test-sanitize

test-plain: build
	bash scripts/with-pulse.sh ctest --test-dir build --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF
	cmake --build build-sanitize -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  bash scripts/with-pulse.sh ctest --test-dir build-sanitize --output-on-failure -j $(JOBS)

bench: build
	bash scripts/with-pulse.sh bash bench/run.sh build

# A Debian package of the program in build/ (install it with: sudo apt install ./build/velmora_*.deb).
deb: build
	cd build && cpack -G DEB

clean:
	rm -rf build build-sanitize
