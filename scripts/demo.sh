#!/bin/sh
# demo.sh - the one command for a fresh Debian 12 machine: installs the packages the build needs,
# builds the library and the onlineupload command, and runs `onlineupload demo` (arguments are
# passed on, e.g. --keep to leave the sandbox and its dashboard running).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-demo"

# As root the packages are installed; otherwise install-deps.sh names the missing ones and the
# command that installs them, which sudo runs where it can.
if [ "$(id -u)" -eq 0 ]; then
  "$root/scripts/install-deps.sh" --demo
elif ! missing=$("$root/scripts/install-deps.sh" --demo 2>&1); then
  if ! command -v sudo >/dev/null || ! sudo "$root/scripts/install-deps.sh" --demo; then
    echo "$missing" >&2
    echo "demo.sh: then run scripts/demo.sh again" >&2
    exit 1
  fi
fi
cmake -S "$root" -B "$build" -DONLINEUPLOAD_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target onlineupload_cli
echo
exec "$build/tools/cli/onlineupload" demo "$@"
