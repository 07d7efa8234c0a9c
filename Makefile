# What a newcomer types: make run, make test.
SHELL := /bin/bash
JOBS ?= 2

.PHONY: deps configure build test test-dev test-asan test-win test-fuzz test-under-load fuzz run clean install uninstall screenshots screenshots-win bench windows dist-win deb

deps:
	@bash tools/install-deps.sh

configure: deps
	cmake --preset dev

build: configure
	cmake --build --preset dev -j $(JOBS)

# Every suite: the dev build, the same under ASan + UBSan, the Windows half under Wine,
# and a short run of each fuzzer.
test: test-dev test-asan test-win test-fuzz

test-dev: build
	ctest --preset dev --output-on-failure -j 1

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan --output-on-failure -j 1

test-win: deps
	cmake --preset win-cross
	cmake --build --preset win-cross -j $(JOBS)
	ctest --preset win-cross --output-on-failure -j 1; rc=$$?; \
	  bash tools/wine-run.sh --prefix build/win-cross/wine/prefix --shutdown; exit $$rc

test-fuzz: deps
	bash tools/run-fuzz.sh 20

# The desktop suites with stress-ng keeping two CPUs busy beside them (LABELS to choose others).
LABELS ?= e2e reliability
test-under-load: build
	bash tools/run-under-load.sh $(LABELS)

fuzz: deps
	bash tools/run-fuzz.sh 300

# The Windows program, cross-built: build/win-cross/bin/quillet.exe with readme.txt and the example
# engines.ini beside it.
windows: deps
	cmake --preset win-cross
	cmake --build --preset win-cross -j $(JOBS) --target quillet

# What a Windows user downloads: the portable folder zipped (build/quillet-<version>-win64.zip),
# the installer (build/quillet-<version>-win64-setup.exe) and the winget manifests naming it
# (build/quillet-<version>-winget/).
dist-win: windows
	cmake --build --preset win-cross -j $(JOBS) --target quillet_portable_zip quillet_installer
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/win-cross/CMakeCache.txt); \
	  cp build/win-cross/quillet-$$version-win64.zip build/win-cross/quillet-$$version-win64-setup.exe build/ && \
	  rm -rf build/quillet-$$version-winget && cp -r build/win-cross/quillet-$$version-winget build/ && \
	  echo "build/quillet-$$version-win64.zip" && echo "build/quillet-$$version-win64-setup.exe" && \
	  echo "build/quillet-$$version-winget/"

run: build
	bash tools/run-bar.sh build/dev/bin/quillet

clean:
	rm -rf build

# Keeping the bar: the release build installed into a folder of the user's own, the AppDir
# (PREFIX), with its desktop entry, icons and metainfo in the user's XDG data folder (DATADIR,
# default $XDG_DATA_HOME or ~/.local/share). Set on the command line only: make install PREFIX=...
PREFIX = $(HOME)/.local/opt/quillet
DATADIR =

install: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	bash packaging/install.sh build/release "$(PREFIX)" "$(DATADIR)"

# The Debian package of the release build, checked by lintian: build/quillet_<version>_amd64.deb.
# Install it with: sudo apt install ./build/quillet_<version>_amd64.deb
deb: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	bash packaging/deb/build-deb.sh build/release build
	@version=$$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt); \
	  lintian --fail-on error build/quillet_$${version}_$$(dpkg --print-architecture).deb

# Removes what install placed, never settings.ini, engines.ini or history.dat.
uninstall:
	bash packaging/uninstall.sh "$(PREFIX)"

# The README's pictures of the bar and its engine menu, made on a private Xvfb.
screenshots: build
	bash tools/screenshots.sh build/dev/bin/quillet docs/screenshots

# The same of quillet.exe under Wine, with Wine's own fonts.
screenshots-win: windows
	cmake --build --preset win-cross -j $(JOBS) --target quillet_e2e_win_window quillet_e2e_win_probe
	python3 tools/screenshots-win.py --exe build/win-cross/bin/quillet.exe \
	  --window build/win-cross/tests/e2e/win/quillet_e2e_win_window.exe \
	  --probe build/win-cross/tests/e2e/win/quillet_e2e_win_probe.exe \
	  --prefix build/win-cross/wine/e2e-prefix docs/screenshots

# Start-up, summon, typing, dispatch, memory and idle cost of the bar beside its peers, and the
# core benchmarks, from the release build on a private Xvfb (bench/README.md). A few minutes.
bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cmake --preset win-cross
	cmake --build --preset win-cross -j $(JOBS) --target quillet quillet_bench_win32_window
	python3 bench/run_bench.py --build build/release --win-build build/win-cross --markdown build/release/bench-latest.md
