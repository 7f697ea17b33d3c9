# Two commands set up everything on a fresh Debian 12 machine:
#   make run   installs what is missing, builds, lays out the program folder
#              (build/bin) and starts the program
#   make test  installs what is missing, builds and runs every test
# and the checks CI runs beside them:
#   make check-format  every source file as clang-format leaves it
#   make check-asan    the tests again, built with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (in build-asan)
# and the Debian package:
#   make package        build/timingplaymusic_<version>_<arch>.deb
#   make check-package  validates the package, installs it on this machine
#                       and starts the installed program once, headless
BUILD_DIR ?= build
ASAN_BUILD_DIR ?= build-asan
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
SOURCES = $(shell git ls-files '*.h' '*.cpp')

.PHONY: all deps configure build run test check-format check-asan bench package check-package \
  clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS) -DTPM_BUILD_EXTRAS=ON

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/bin/TimingPlayMusic

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

check-format: deps
	clang-format --dry-run --Werror $(SOURCES)

check-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTPM_SANITIZE=ON
	cmake --build $(ASAN_BUILD_DIR)
	cd $(ASAN_BUILD_DIR) && ASAN_OPTIONS=detect_leaks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure

bench: build
	bash bench/run.sh $(BUILD_DIR)

package: build
	cd $(BUILD_DIR) && cpack -G DEB

check-package: package
	bash scripts/check-package.sh $(BUILD_DIR)

# Removes build products only; the program folder's Data (database and
# settings) is never removed.
clean:
	if [ -d $(BUILD_DIR) ]; then cmake --build $(BUILD_DIR) --target clean; fi
	if [ -d $(ASAN_BUILD_DIR) ]; then cmake --build $(ASAN_BUILD_DIR) --target clean; fi
