# Entry points: `make run` (the app against the stand-in), `make test` (build and every test) and
# `make install` (the install folder that updates itself, with its menu entry).
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= $(HOME)/.local/lib/lumetto

.PHONY: all setup configure build run test install clean

all: build

setup:
	./scripts/setup

configure: setup
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

clean:
	rm -rf $(BUILD)
