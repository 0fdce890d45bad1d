#!/usr/bin/env bash
# The test command: builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test through CTest. Any
# sanitizer report fails the run. Then the fuzz targets, then the Windows
# build and its tests under Wine. This is what CI runs.
#
#   scripts/test.sh            the whole suite (CI)
#   scripts/test.sh --quick    the quick lane: the Linux build and every test
#                              but those labelled slow; no fuzzing, no Windows
#   scripts/test.sh --quick -L cli
#                              the quick lane of one label (any further
#                              arguments go to ctest: -L LABEL, -R REGEX)
# The labels (unit, mel, e2e, python, cli, windows, fuzz, slow) are listed
# at the end of tests/CMakeLists.txt.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
fi

BUILD="${ZX_TEST_BUILD:-$ZX_ROOT/build-asan}"
zx_install_packages
zx_configure "$BUILD" -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON -DZX_BUILD_TESTS=ON
cmake --build "$BUILD" -j "$(zx_jobs)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
cd "$BUILD"
if [ "$quick" = 1 ]; then
  exec ctest --output-on-failure -j "$(zx_jobs)" --timeout 300 -LE slow "$@"
fi
ctest --output-on-failure -j "$(zx_jobs)" --timeout 300

# Then every fuzz target for 20 seconds: a crash, leak, time-out or
# out-of-memory fails the run.
cd "$ZX_ROOT"
bash scripts/fuzz.sh "${ZX_FUZZ_SECONDS:-20}"

# Then the Windows build: cross-built with mingw-w64, its tests run under
# Wine (scripts/windows.sh). ZX_WINDOWS=0 leaves it out.
if [ "${ZX_WINDOWS:-1}" != "0" ]; then
  bash scripts/windows.sh "${ZX_WINDOWS_BUILD:-$ZX_ROOT/build-windows}"
fi
