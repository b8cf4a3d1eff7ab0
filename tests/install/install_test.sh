#!/bin/sh
# install_test.sh - installs the library and the programs into a scratch prefix: the installed
# programs start without LD_LIBRARY_PATH (also after the tree is moved), the CMake package names
# its include directory once, and a host builds against it with find_package and with pkg-config.
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/prefix"  # a runtime path pointing into the build or the prefix fails
for program in onlineupload onlineupload-sandbox; do
  [ -x "$work/prefix/bin/$program" ] || fail "$program is not installed in bin/"
  env -u LD_LIBRARY_PATH "$work/prefix/bin/$program" --help >"$work/help" 2>&1 ||
    fail "the installed $program does not start: $(cat "$work/help")"
  grep -q "$program" "$work/help" || fail "the installed $program --help says: $(cat "$work/help")"
done

targets=$(ls "$work"/prefix/lib*/cmake/onlineupload/onlineuploadTargets.cmake)
includes=$(sed -n 's/.*INTERFACE_INCLUDE_DIRECTORIES "\(.*\)"/\1/p' "$targets")
[ "$includes" = '${_IMPORT_PREFIX}/include' ] ||
  fail "the installed target's include directories are $includes"

cmake -S "$source/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib:${LD_LIBRARY_PATH:-}" "$work/consumer/consumer"
# The README's pkg-config line with the runtime path it tells a host to add.
libdir=$(ls -d "$work"/prefix/lib*/pkgconfig | head -n 1)
flags=$(PKG_CONFIG_PATH="$libdir" pkg-config --cflags --libs onlineupload)
c++ -std=c++17 "$source/consumer/main.cpp" $flags -Wl,-rpath,"$(dirname "$libdir")" \
  -o "$work/pkgconfig-consumer"
env -u LD_LIBRARY_PATH "$work/pkgconfig-consumer"
