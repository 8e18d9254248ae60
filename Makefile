# The commands of the README:
#   make demo   install what is missing, build, make a self-extractor from a sample folder and run it
#   make test   install what is missing, build both trees and run every test
#   make bench  the extraction benchmark (not part of make test: several minutes of timings)
#   make install [PREFIX=/usr/local] [DESTDIR=...]   mksfx, its stub, manual page and README
#   make uninstall                                  removes what make install put there
#   make package        build/package: the .deb of mksfx and the Windows zip (reproducible)
#   make package-check  builds them and checks them as users would use them (CI runs it)
BUILD   := build
NATIVE  := $(BUILD)/native
WIN32   := $(BUILD)/win32
JOBS    ?= $(shell nproc)
PREFIX  ?= /usr/local
PACKAGE := $(BUILD)/package

.PHONY: all deps native win32 test test-native test-win32 demo bench install uninstall package package-check clean

all: win32

deps:
	@scripts/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) -DCMAKE_BUILD_TYPE=Release -DSFX_WIN32_BUILD_DIR=$(abspath $(WIN32))
	cmake --build $(NATIVE) -j$(JOBS)

# The win32 tree runs the native resource generator, so it comes second.
win32: native
	cmake -S . -B $(WIN32) -DCMAKE_BUILD_TYPE=Release \
	      -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-i686.cmake) \
	      -DSFX_NATIVE_BUILD_DIR=$(abspath $(NATIVE))
	cmake --build $(WIN32) -j$(JOBS)

test: win32
	$(MAKE) --no-print-directory test-native test-win32

# Both trees hold tests that run programs under Wine; one session (prefix, display, wineserver) serves all.
test-native:
	tests/win32/wine-session.sh ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS)

test-win32:
	tests/win32/wine-session.sh ctest --test-dir $(WIN32) --output-on-failure

demo: win32
	scripts/demo.sh

# One Wine session for the whole benchmark; NSIS is installed for it alone, CI never needs it.
# A quick run: make bench BENCH_ARGS='--scale small --cases tree'
bench: win32
	@scripts/install-deps.sh --bench
	tests/win32/wine-session.sh python3 tests/bench/extraction_bench.py $(BENCH_ARGS)

# cmake --install records every file it writes in install_manifest.txt; uninstall removes those
# and the project's own folders when they are left empty.
install: win32
	DESTDIR="$(DESTDIR)" cmake --install $(NATIVE) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" scripts/package/uninstall.sh $(NATIVE)/install_manifest.txt

package: win32
	scripts/package/build.sh $(PACKAGE)

package-check: package
	tests/win32/wine-session.sh scripts/package/check.sh $(PACKAGE)

clean:
	rm -rf $(BUILD)
