# Velorak: `make run` plays the game, `make test` builds and runs every test suite.
# Both install what the machine is missing first (scripts/setup.sh).

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all setup configure build test run asan tsan format clean

all: build

setup:
	@bash scripts/setup.sh

# One short line per stage that had work to do; a stage's whole output is in $(BUILD)/logs/ and
# shown only when it fails. Warnings are errors here (and so in CI).
CONFIGURE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORAK_WERROR=ON $(CMAKE_FLAGS)

configure: setup
	@cmake -S . -B $(BUILD) $(CONFIGURE_FLAGS) >/dev/null

build: setup
	@bash scripts/build.sh $(BUILD) $(JOBS) all $(CONFIGURE_FLAGS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Builds only what the game needs (with the reference server), then plays it against the game
# server on loopback, starting one when none runs (scripts/run.sh).
run: setup
	@bash scripts/build.sh $(BUILD) $(JOBS) game $(CONFIGURE_FLAGS)
	@bash scripts/run.sh $(BUILD)

# The suites once more under AddressSanitizer and UndefinedBehaviorSanitizer.
asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan \
	  CMAKE_FLAGS="-DVELORAK_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug"

# The threaded HTTP suites (request engine, transports, interfaces, the game server on both
# stores) under ThreadSanitizer: a small build of just those three test programs in build-tsan/.
TSAN_SUITES = ^((SHHttpRequestTest|SHUrlEncodingTest|BKNetTransformTest|BKNetWrapperTest|BKJsonParserTest)\.|server_)
tsan: setup
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELORAK_WERROR=ON \
	  -DVELORAK_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target support_tests net_tests server_tests >build-tsan/build.log 2>&1 \
	  || { tail -n 80 build-tsan/build.log; exit 1; }
	@cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 -R '$(TSAN_SUITES)'

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan
