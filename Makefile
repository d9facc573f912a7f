# make run   set up, build, start the demo portal and open Quorvel against it (TLS=1: over https)
# make test  set up, build and run the whole suite: plainly, with ASan + UBSan, and the
#            thread tests with TSan
# make bench the benchmarks: the login exchange (proxy against a plain socket client on loopback),
#            start to login dialog shown (against a bare Qt dialog and one with the login dialog's
#            widgets, warm and cold, with the longest event-loop stall while it is up), login reply
#            to portal painted
#            and peak memory (against Chromium); the last two under Xvfb. Where this build
#            makes the OpenGL share context late (Qt's private API), a build that has Qt make it
#            at the start (build-early/) takes its turns in the start-up benchmark too
# make package  the Debian package, build/quorvel_<version>_amd64.deb, built by Debian's own tools
#            (debian/, packaging/build-deb.sh) in a tree of its own
# make test-no-xcb  the program built without xcb-xkb (its lock keys' do-nothing watcher) in
#            build-no-xcb/, and the tests of the status bar and the frame there
# make test-early  the program with the OpenGL share context made by Qt at the start (its public
#            API, as where Qt's private headers are not installed) in build-early/, and the
#            tests of the start-up and the whole program there
# make check-clang  the program built with clang in build-clang/, warnings as errors as always;
#            no tests there
# make check-format  every tracked source and header checked against .clang-format
# make fuzz  the libFuzzer harnesses (tests/fuzz), built with clang in build-fuzz/, FUZZ_SECONDS
#            each (default 60), seeded from the tests' literal inputs
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
CTEST = ctest --output-on-failure -j$(JOBS)

.PHONY: all setup build run test test-plain test-asan test-tsan test-no-xcb test-early bench package fuzz \
	check-clang check-format clean

all: build

setup:
	@tools/setup.sh

build: setup
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS)

run: build
	TLS=$(TLS) tools/run.sh

package: setup
	packaging/build-deb.sh build

test-plain: build
	cd build && $(CTEST)

test-asan: setup
	cmake -S . -B build-asan -DQUORVEL_SANITIZE=address $(CMAKE_FLAGS)
	cmake --build build-asan -j$(JOBS)
	cd build-asan && $(CTEST) -LE no-asan

test-tsan: setup
	cmake -S . -B build-tsan -DQUORVEL_SANITIZE=thread $(CMAKE_FLAGS)
	cmake --build build-tsan -j$(JOBS) --target tsan_tests
	cd build-tsan && $(CTEST) -L tsan

test-no-xcb: setup
	cmake -S . -B build-no-xcb -DQUORVEL_WITH_XCB=OFF $(CMAKE_FLAGS)
	cmake --build build-no-xcb -j$(JOBS) --target Quorvel tst_lockkeys tst_statusbar tst_mainframe
	cd build-no-xcb && $(CTEST) -R '^tst_(lockkeys|statusbar|mainframe)$$'

test-early: setup
	cmake -S . -B build-early -DQUORVEL_SHARE_CONTEXT=early $(CMAKE_FLAGS)
	cmake --build build-early -j$(JOBS) --target tst_browserenginestartup tst_startup tst_loginquit tst_endtoend
	cd build-early && $(CTEST) -R '^tst_(browserenginestartup|startup|loginquit|endtoend)$$'

check-clang: setup
	cmake -S . -B build-clang -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	    -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	cmake --build build-clang -j$(JOBS)

check-format: setup
	git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The plain run goes last so that the suite's closing summary is the whole suite's.
test: test-asan test-tsan test-early test-plain

BENCH_XVFB = tests/support/x-server.sh
BUILT_LATE = grep -qx 'QUORVEL_SHARE_CONTEXT_BUILT:INTERNAL=late' build/CMakeCache.txt

bench: setup
	tools/setup.sh tools/bench/debian-packages.txt
	cmake -S . -B build $(CMAKE_FLAGS)
	cmake --build build -j$(JOBS) --target login_bench startup_bench portal_bench
	if $(BUILT_LATE); then \
	    cmake -S . -B build-early -DQUORVEL_SHARE_CONTEXT=early $(CMAKE_FLAGS) && \
	    cmake --build build-early -j$(JOBS) --target Quorvel; fi
	build/tools/bench/login_bench
	$(BENCH_XVFB) build/tools/bench/startup_bench $$($(BUILT_LATE) && echo --quorvel-early $(CURDIR)/build-early/bin)
	$(BENCH_XVFB) build/tools/bench/portal_bench

FUZZ_SECONDS ?= 60

fuzz: setup
	tools/setup.sh tests/fuzz/debian-packages.txt
	tests/fuzz/run.sh $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-asan build-tsan build-no-xcb build-early build-clang build-fuzz
