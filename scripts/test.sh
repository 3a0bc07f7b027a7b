#!/usr/bin/env bash
# Installs what is missing, builds Korvelin with warnings as errors and the address and
# undefined-behaviour sanitizers, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-test"
"$root/scripts/deps.sh"
# Shared libraries and line tables only, compressed: the sanitizers still report file and line,
# and the build takes about a gigabyte instead of six (with static libraries every test program
# carries its own instrumented copy of everything it links).
# Each test program is compiled as one unit (the Qt and gtest headers are read once, not once a
# file), the benchmarks are left to the Release build that runs them, and lld links.
linker=""
if command -v ld.lld >/dev/null; then
    linker="-fuse-ld=lld"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVELIN_WERROR=ON -DKORVELIN_SANITIZE=ON \
    -DKORVELIN_SHARED_LIBS=ON -DKORVELIN_UNITY_TESTS=ON -DKORVELIN_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_DEBUG="-g1 -gz" -DCMAKE_C_FLAGS_DEBUG="-g1 -gz" \
    -DCMAKE_EXE_LINKER_FLAGS="-gz $linker" -DCMAKE_SHARED_LINKER_FLAGS="-gz $linker"
cmake --build "$build" --parallel "$(nproc)"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
