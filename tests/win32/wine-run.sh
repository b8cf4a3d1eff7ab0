#!/bin/sh
# wine-run.sh PREFIX WINE PROGRAM [ARGS...] - runs a Windows console program under Wine in the
# test run's prefix, with the proxy taken from the prefix's settings only.
set -eu
# ONLINEUPLOAD_WINEDEBUG (e.g. +wininet) turns Wine's own tracing on for a look at a failure.
export WINEPREFIX=$1 WINEDEBUG=${ONLINEUPLOAD_WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
wine=$2
shift 2
unset DISPLAY WAYLAND_DISPLAY http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY
exec "$wine" "$@"
