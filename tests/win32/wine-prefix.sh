#!/bin/sh
# wine-prefix.sh setup|teardown PREFIX WINE - one fresh Wine prefix for a test run: created
# before the first Windows test, its wineserver kept running while the tests use it, stopped at
# the end. No display is needed: the tests are console programs.
set -eu
action=$1
prefix=$2
wine=$3
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
wineserver=$(dirname "$wine")/wineserver
[ -x "$wineserver" ] || wineserver=wineserver
case $action in
  setup)
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$prefix"
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
    ;;
  teardown)
    "$wineserver" -k 2>/dev/null || true
    ;;
esac
