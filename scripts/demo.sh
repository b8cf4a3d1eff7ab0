#!/bin/sh
# demo.sh - the one command for a fresh Debian 12 machine: installs the packages the build needs,
# builds the library and the onlineupload command, and runs `onlineupload demo` (arguments are
# passed on, e.g. --keep to leave the sandbox and its dashboard running).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-demo"

if [ "$(id -u)" -eq 0 ]; then
  "$root/scripts/install-deps.sh" --demo
elif ! "$root/scripts/install-deps.sh" --demo 2>/dev/null; then
  command -v sudo >/dev/null || { echo "demo.sh: run it as root, or install sudo" >&2; exit 1; }
  sudo "$root/scripts/install-deps.sh" --demo
fi
cmake -S "$root" -B "$build" -DONLINEUPLOAD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target onlineupload_cli
echo
exec "$build/tools/cli/onlineupload" demo "$@"
