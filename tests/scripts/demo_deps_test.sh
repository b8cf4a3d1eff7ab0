#!/bin/sh
# demo_deps_test.sh DEMO_SCRIPT - scripts/demo.sh run by a user who is not root, with a build
# package missing: without sudo, and with a sudo that refuses, it names the missing package and
# the one command that installs it, and builds nothing; with nothing missing it goes on to build.
# The system's tools are stand-ins on PATH (id says uid 1000, dpkg-query lacks libcli11-dev).
set -eu
demo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# stand_ins DIR MISSING [sudo]: a PATH directory of stand-ins; MISSING is the package dpkg lacks.
stand_ins() {
  mkdir -p "$1"
  for tool in dirname grep cat; do ln -s "$(command -v "$tool")" "$1/$tool"; done
  printf '#!/bin/sh\necho 1000\n' >"$1/id"
  printf '#!/bin/sh\n[ "$3" = "%s" ] && exit 1\necho "install ok installed"\n' "$2" >"$1/dpkg-query"
  printf '#!/bin/sh\necho "cmake $*" >>"%s/cmake.log"\nexit 1\n' "$1" >"$1/cmake"
  if [ "${3:-}" = sudo ]; then
    printf '#!/bin/sh\necho "user is not in the sudoers file" >&2\nexit 1\n' >"$1/sudo"
  fi
  chmod +x "$1"/*
}

# check NAME MISSING SUDO EXPECTED-COMMAND (empty: nothing is missing, the build starts)
check() {
  bin="$work/$1"
  stand_ins "$bin" "$2" "$3"
  set +e
  PATH="$bin" /bin/sh "$demo" >"$bin/out" 2>"$bin/err" </dev/null
  status=$?
  set -e
  if [ -z "$4" ]; then
    [ -s "$bin/cmake.log" ] || fail "$1: nothing missing, but no build: $(cat "$bin/err")"
    return
  fi
  [ "$status" = 1 ] || fail "$1: exit $status"
  grep -qx "Missing packages: $2" "$bin/err" || fail "$1: no missing package named: $(cat "$bin/err")"
  grep -qxF "Run: $4" "$bin/err" || fail "$1: not the command to run: $(cat "$bin/err")"
  [ ! -e "$bin/cmake.log" ] || fail "$1: it built although a package is missing"
}

check no-sudo libcli11-dev "" "su -c 'apt-get update && apt-get install -y libcli11-dev'"
check sudo-refuses libcli11-dev sudo "sudo apt-get update && sudo apt-get install -y libcli11-dev"
check nothing-missing none "" ""
echo "demo.sh without root: the missing package and the one command to install it, no build"
