#!/usr/bin/env bash
# Builds Tarvolin with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/ and runs
# the tests there, headless, with leak detection on. Any report fails its test.
#
#   scripts/sanitize.sh                 # every test
#   scripts/sanitize.sh -R tst_pattern  # further arguments go to ctest
#
# TARVOLIN_SANITIZE_TARGETS (space-separated build targets) limits what is built, for a quick
# run of a few tests; TARVOLIN_ASAN_BUILD_DIR moves the build folder.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TARVOLIN_ASAN_BUILD_DIR:-$root/build-asan}"
"$root/scripts/setup.sh"

sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f "$build/build.ninja" ]; then
    # g++, as Qt itself is built with it; the benchmarks are no use under a sanitizer.
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
        "${launcher[@]}" -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
        -DTARVOLIN_BUILD_BENCHMARKS=OFF
fi
targets=()
for target in ${TARVOLIN_SANITIZE_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Only leaks inside system libraries are suppressed; see the file for each one.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
