#!/bin/sh
# readme_example_test.sh CLI LIBDIR INCLUDEDIR README - the README's example host compiles against
# the public header and the shared library, and publishes a video on the sandbox after the
# README's curl steps through the consent page.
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
connect=$(echo "$ONLINEUPLOAD_CONNECT_TO" | tr ',' '\n' | sed 's/^/--connect-to /')
browse() { curl -s --cacert "$ONLINEUPLOAD_CA_BUNDLE" $connect "$@"; }
page=$(browse "https://www.facebook.com/dialog/oauth?client_id=18402763915&redirect_uri=https://www.facebook.com/connect/login_success.html&scope=publish_stream,offline_access")
link=$(echo "$page" | grep -o 'href="/_sandbox/consent[^"]*allow=1[^"]*"' | head -n 1 |
  sed 's/^href="//;s/"$//;s/&amp;/\&/g')
[ -n "$link" ] || fail "the README's curl line gives no consent page: $page"
answer=$(browse -o /dev/null -w '%{redirect_url}' "https://www.facebook.com$link")
case $answer in *login_success.html?code=*) ;; *) fail "the Allow link led to $answer" ;; esac
head -c 200000 /dev/urandom >"$work/clip.mp4"
before=$(video_count facebook)
LD_LIBRARY_PATH="$libdir" "$work/myhost" "$answer" "$work/clip.mp4" 2>/dev/null ||
  fail "the example host failed"
[ "$(video_count facebook)" = $((before + 1)) ] || fail "the example host published nothing"
echo "README example host: compiled, signed in with the consent page's answer, published"
