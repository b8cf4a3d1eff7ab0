#!/bin/sh
# test.sh - installs what is needed, builds, and runs every test; then the test suites again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the upload thread under ThreadSanitizer, each
# fuzz target for a short bounded time, and the Windows DLL's tests under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DONLINEUPLOAD_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600 -LE install

# The upload thread and the transport once more under ThreadSanitizer, every service's uploader
# (releases during uploads among them), and the uploaders of every service at once against one
# sandbox.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DONLINEUPLOAD_SANITIZE=thread
cmake --build build-tsan -j "$jobs" --target net_tests services_tests concurrency_tests
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 -L net -R "UploadThread|Poster|Resumable"
TSAN_OPTIONS=halt_on_error=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 600 -L "concurrency|services"

# Each fuzz target briefly (a few seconds each; scripts/fuzz.sh with a longer bound by hand).
scripts/fuzz.sh 10

# The Windows DLL, cross-built with mingw-w64, and its tests under Wine (console programs only).
wine=$(command -v /usr/lib/wine/wine64 || command -v wine64 || command -v wine || true)
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 && [ -n "$wine" ]; then
  cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DONLINEUPLOAD_SANDBOX_PROGRAM="$PWD/build/sandbox/onlineupload-sandbox"
  cmake --build build-win32 -j "$jobs"
  # The flows with no proxy need unprivileged user and network namespaces; without them they are
  # skipped with a message. A test that fails is tried once more: Wine's reg import into a fresh
  # prefix failed once in about 140 runs, for no cause found.
  ctest --test-dir build-win32 --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2
else
  echo "test.sh: mingw-w64 or wine missing; the Windows DLL is not built" >&2
fi
