# The door to the project: every target installs what it needs first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# WERROR=1 fails the build on any compiler warning, as CI builds it.
WERROR ?= 0
WERROR_FLAG = -DBRAKMOR_WERROR=$(if $(filter 1,$(WERROR)),ON,OFF)
PREFIX ?= /usr/local
FUZZ_BUILD ?= build-fuzz
# make run's build: the door alone, beside the full build that make test uses.
RUN_BUILD ?= build-run
# The package's maintainer; empty keeps debian/control's.
MAINTAINER ?=
FUZZ_SECONDS ?= 60

.PHONY: all deps configure build picture run test soak bench fuzz sanitize install deb clean

all: build

# The Debian packages of the target at hand: each target below names its
# group, and what it builds on installs with that group.
DEPS ?= build
run: DEPS = run
deb: DEPS = deb
test: DEPS = test
soak: DEPS = test
bench: DEPS = bench
fuzz: DEPS = fuzz

deps:
	scripts/install-deps.sh $(DEPS)

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(WERROR_FLAG) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The README's pictures of the game screen, drawn from a real visit.
picture: build
	mkdir -p docs
	$(BUILD)/tests/e2e/screen_picture docs

# A local visit (COM0) on the sample node, in build-run/node: only the door
# is built, in a build of its own with the tests switched off.
run: deps
	cmake -S . -B $(RUN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=OFF \
	  $(WERROR_FLAG) $(CMAKE_FLAGS)
	cmake --build $(RUN_BUILD) -j $(JOBS) --target brakmor
	scripts/run-local.sh $(RUN_BUILD)

# Every test with its fixed seeds; the soak runs are left to `make soak`.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE soak

# The seeded tests again with fresh seeds, each printed so that a failure
# can be replayed.
soak: build
	ctest --test-dir $(BUILD) --verbose -j $(JOBS) -L soak

# The same tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	$(MAKE) test BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS=-DBRAKMOR_SANITIZE=ON

bench: build
	cmake --build $(BUILD) --target bench -j $(JOBS)

# The program (stripped), its manual page and the samples under
# $(DESTDIR)$(PREFIX).
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# The Debian package, built by debian/rules from a copy of the tree, into
# $(BUILD)/package; MAINTAINER="Name <address>" names its maintainer.
deb: deps
	JOBS=$(JOBS) scripts/build-deb.sh $(BUILD)/package "$(MAINTAINER)"

# The libFuzzer targets, built by clang from the same libraries with
# AddressSanitizer and UndefinedBehaviorSanitizer, each run for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRAKMOR_FUZZ=ON -DBUILD_TESTING=OFF \
	  $(WERROR_FLAG)
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(RUN_BUILD) build-sanitize $(FUZZ_BUILD)
