# make run    installs what is missing, builds and starts the program in build/workspace
# make check  installs what is missing, builds with warnings as errors and runs every test
BUILD ?= build
PREFIX ?= /usr/local
CMAKE_EXTRA ?=
JOBS ?= $(shell nproc)
# The program works in its current folder; make run keeps its files out of the checkout.
WORKSPACE ?= $(BUILD)/workspace

.PHONY: all deps configure build run check bench install clean format

all: build

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_EXTRA) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@mkdir -p $(WORKSPACE)
	cd $(WORKSPACE) && "$(abspath $(BUILD))/veltrana"

check: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_INSTALL_PREFIX=$(PREFIX) -DVELTRANA_WERROR=ON $(CMAKE_EXTRA) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
