# A thin front for the CMake presets. Packagers use CMake directly.
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 600

.PHONY: all build deps test run asan fuzz install package bench clean windows windows-test

all: build

deps:
	@tools/install-deps

build: deps
	@test -f build/CMakeCache.txt || cmake --preset default
	cmake --build --preset default -j "$$(nproc)"

test: build
	ctest --preset default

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

fuzz: deps
	@test -f build-fuzz/CMakeCache.txt || cmake --preset fuzz
	cmake --build --preset fuzz -j "$$(nproc)"
	fuzz/run build-fuzz/fuzz $(FUZZ_SECONDS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install build --prefix "$(PREFIX)" --strip

# The Debian package, and the zip for Windows beside it.
package: build windows-package
	cd build && cpack -G DEB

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

windows-package: windows
	cd build-windows && cpack -G ZIP
	cp build-windows/meridax-*-windows-x64.zip build/

bench: build
	bench/run

clean:
	rm -rf build build-asan build-fuzz build-windows
