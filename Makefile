# What a newcomer types: make run, make test.
SHELL := /bin/bash
JOBS ?= 2

.PHONY: deps configure build test test-dev test-asan run clean

deps:
	@bash tools/install-deps.sh

configure: deps
	cmake --preset dev

build: configure
	cmake --build --preset dev -j $(JOBS)

test-dev: build
	ctest --preset dev --output-on-failure -j 1

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan --output-on-failure -j 1

test: test-dev test-asan

run: build
	bash tools/run-bar.sh build/dev/bin/quillet

clean:
	rm -rf build
