#!/bin/sh
# install-deps.sh - installs the Debian packages the build and the tests need (idempotent):
# tinyproxy-bin for the proxy tests, clang and libclang-rt-14-dev (libFuzzer) for scripts/fuzz.sh,
# mingw-w64, wine64 and googletest for the Windows DLL and its tests under Wine (iproute2 for
# their private network namespace), chromium for the dashboard test and with libnss3-tools (certutil)
# for the browser sign-in test, python3 for scripts/bench.sh and linux-perf for its --profile,
# python3-requests-oauthlib for the standard OAuth 2.0 client test of today's Dailymotion,
# Node.js with npm for the tests of the services' Node.js clients (Debian's, unless npm is there).
# --demo: only what building the library and running `onlineupload demo` needs.
set -eu
BUILD_PACKAGES="cmake g++ make pkg-config libcurl4-openssl-dev libssl-dev libpugixml-dev \
libcli11-dev nlohmann-json3-dev"
TEST_PACKAGES="libgtest-dev libgmock-dev curl openssl tinyproxy-bin clang \
libclang-rt-14-dev mingw-w64 wine64 googletest iproute2 chromium libnss3-tools python3 linux-perf \
python3-requests-oauthlib"
command -v npm >/dev/null 2>&1 || TEST_PACKAGES="$TEST_PACKAGES nodejs npm"
PACKAGES="$BUILD_PACKAGES $TEST_PACKAGES"
[ "${1:-}" = "--demo" ] && PACKAGES="$BUILD_PACKAGES"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages:$missing" >&2
  if command -v sudo >/dev/null; then
    echo "Run: sudo apt-get update && sudo apt-get install -y$missing" >&2
  else
    echo "Run: su -c 'apt-get update && apt-get install -y$missing'" >&2
  fi
  exit 1
fi
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
