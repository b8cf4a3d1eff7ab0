#!/bin/sh
# readme_example_test.sh CLI LIBDIR INCLUDEDIR README - the README's example host compiles against
# the public header and the shared library, and publishes a video on the sandbox after the
# README's curl steps (run as written) through the consent page.
cli=$1
libdir=$2
includedir=$3
readme=$4
. "$(dirname "$0")/lib.sh"
compiler=${CXX:-c++}
awk '/^```cpp$/ { keep = 1; next } /^```$/ { keep = 0 } keep' "$readme" >"$work/myhost.cpp"
[ -s "$work/myhost.cpp" ] || fail "no example host in $readme"
"$compiler" -std=c++17 -Wall -Wextra -Werror -I"$includedir" "$work/myhost.cpp" \
  -L"$libdir" -lonlineupload -o "$work/myhost" 2>"$work/compile.err" ||
  fail "the example does not compile: $(cat "$work/compile.err")"

start_sandbox
# The README's curl steps, as written, in the shell that runs the host next.
readme_block "$readme" "## Signing in against the sandbox, step by step" 1 >"$work/curl-steps.sh"
grep -q '^answer=' "$work/curl-steps.sh" || fail "the README's curl steps give no answer"
cd "$work"
. "$work/curl-steps.sh" >/dev/null
[ -n "$link" ] || fail "the README's curl steps find no Allow link: $(cat "$work/consent.html")"
case $answer in *login_success.html?code=*) ;; *) fail "the Allow link led to $answer" ;; esac
head -c 200000 /dev/urandom >"$work/clip.mp4"
before=$(video_count facebook)
LD_LIBRARY_PATH="$libdir" "$work/myhost" "$answer" "$work/clip.mp4" 2>/dev/null ||
  fail "the example host failed"
[ "$(video_count facebook)" = $((before + 1)) ] || fail "the example host published nothing"
echo "README example host: compiled, signed in with the consent page's answer, published"
