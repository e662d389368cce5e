# A thin front for the CMake presets. Packagers use CMake directly.
PREFIX ?= /usr/local
DESTDIR ?=
# Seconds of fuzzing for each target: `make fuzz FUZZ_SECONDS=600` hunts longer.
FUZZ_SECONDS ?= 60

# The build's own makes do not announce every folder they enter.
MAKEFLAGS += --no-print-directory

# The time written into the packages: the last commit's, unless
# SOURCE_DATE_EPOCH is given, so that a commit builds the same bytes anywhere.
ifeq ($(origin SOURCE_DATE_EPOCH),undefined)
SOURCE_DATE_EPOCH := $(shell git -C "$(CURDIR)" log -1 --format=%ct 2>/dev/null)
endif
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all build configure deps test run asan fuzz install uninstall package bench clean \
        windows windows-test windows-package

all: build

deps:
	@tools/install-deps

configure: deps
	@test -f build/CMakeCache.txt || cmake --preset default

build: configure
	cmake --build --preset default -j "$$(nproc)"

# Each test's line and result, CTest's summary, and the whole output of any
# test that fails.
test: build
	ctest --preset default --output-on-failure

# The first run builds only the viewer and its data file, with a line of
# progress; the build's own output is shown only when it fails.
run:
	@tools/install-deps --quiet
	@mkdir -p build
	@if [ ! -f build/CMakeCache.txt ]; then \
	  echo "Setting up the build in build/ ..."; \
	  cmake --preset default >build/run.log 2>&1 || { cat build/run.log; exit 1; }; \
	fi
	@echo "Building meridax ..."
	@cmake --build --preset default -j "$$(nproc)" --target meridax meridax_data >build/run.log 2>&1 || \
	  { cat build/run.log; exit 1; }
	@build/meridax/meridax

asan: deps
	@test -f build-asan/CMakeCache.txt || cmake --preset asan
	cmake --build --preset asan -j "$$(nproc)"
	ctest --preset asan

fuzz:
	@tools/install-deps fuzz
	@test -f build-fuzz/CMakeCache.txt || cmake --preset fuzz
	cmake --build --preset fuzz -j "$$(nproc)"
	fuzz/run build-fuzz/fuzz $(FUZZ_SECONDS)

# Builds what is installed, no test program, and installs the programs, the
# data file, the default source, the man pages and the docs.
install: configure
	cmake --build --preset default -j "$$(nproc)" --target meridax caldat meridax_data docs
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# Removes what `make install` put under PREFIX (and DESTDIR); needs no build.
uninstall:
	DESTDIR="$(DESTDIR)" sh tools/uninstall "$(PREFIX)"

# The Debian package; it needs nothing of the Windows tool chain. The .deb's
# own members take their modes from the umask.
package: build
	cd build && umask 022 && cpack -G DEB

# 64-bit Windows, cross-built with MinGW-w64; the data file is compiled by the
# caldat of this machine, and the tests run under Wine.
windows: build
	@tools/install-deps windows
	@test -f build-windows/CMakeCache.txt || \
	  cmake --preset windows -DMERIDAX_HOST_CALDAT="$(CURDIR)/build/caldat/caldat"
	cmake --build --preset windows -j "$$(nproc)"

# A test that Wine fails to start gets a second run; a real fault fails both.
windows-test: windows
	ctest --preset windows --repeat until-pass:2
	tools/windows-e2e build-windows build

# The zip for Windows. Zip entries hold local times: UTC makes them the same
# on every machine.
windows-package: windows
	cd build-windows && umask 022 && TZ=UTC0 cpack -G ZIP
	cp build-windows/meridax-*-windows-x64.zip build/

# In a build folder of its own, build-bench/, so build/ keeps its settings.
bench: deps
	bench/run

clean:
	rm -rf build build-asan build-fuzz build-windows build-bench
