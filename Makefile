# Two commands set up everything on a fresh Debian 12 machine:
#   make run   installs what is missing, builds, lays out the program folder
#              (build/bin) and starts the program
#   make test  installs what is missing, builds and runs every test
BUILD_DIR ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build run test bench clean

all: build

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
	$(BUILD_DIR)/bin/TimingPlayMusic

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure

bench: build
	bash bench/run.sh $(BUILD_DIR)

# Removes build products only; the program folder's Data (database and
# settings) is never removed.
clean:
	if [ -d $(BUILD_DIR) ]; then cmake --build $(BUILD_DIR) --target clean; fi
