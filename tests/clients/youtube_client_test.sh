#!/bin/sh
# youtube_client_test.sh CLI CLIENTS WORK - Google's own Node.js client (`googleapis`), pinned by
# CLIENTS/youtube/package-lock.json and installed with `npm ci` into WORK, against a sandbox
# process through its proxy and with its CA: the consent and code exchange with PKCE, a token
# refresh, channels.list, videoCategories.list, videos.insert with a media body of 3 MiB,
# playlists.insert and playlistItems.insert must all succeed, and the sandbox must hold the file
# and metadata sent. A client that cannot be installed fails.
cli=$1
clients=$2
install=$3/youtube-client
. "$(dirname "$0")/../cli/lib.sh"

install_pinned "$clients/youtube" "$install" googleapis

start_sandbox --proxy-port 0
proxy=$(sed -n 's/^# proxy on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$work/sandbox.out")
client=$(sed -n 's/^# youtube: client id \([^,]*\), secret \([^,]*\),.*/\1 \2/p' "$work/sandbox.out")
[ -n "$proxy" ] && [ -n "$client" ] || fail "the sandbox named no proxy or application"

head -c 3145728 /dev/urandom >"$work/clip.mp4"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY ALL_PROXY all_proxy
set +e
# shellcheck disable=SC2086
NODE_PATH="$install/node_modules" HTTPS_PROXY="http://$proxy" \
  NODE_EXTRA_CA_CERTS="$ONLINEUPLOAD_CA_BUNDLE" \
  node "$clients/youtube/googleapis_check.js" $client "$work/clip.mp4" >"$work/node.out" 2>"$work/node.err"
status=$?
set -e
[ "$status" = 0 ] || fail "the googleapis client failed: $(cat "$work/node.err")"
result=$(cat "$work/node.out")
field() { printf '%s\n' "$result" | sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p"; }
video=$(field video)
[ -n "$video" ] && [ "$(field itemVideo)" = "$video" ] || fail "no video in the playlist: $result"
stored=$(curl -s "${dashboard}videos.json" | tr "{" "\n" | grep -A1 "\"id\":\"$video\"") ||
  fail "the sandbox holds no video $video"
echo "$stored" | grep -qF '"title":"Client \"check\" ✓"' || fail "the title is not the one sent: $stored"
echo "$stored" | grep -qF '"tags":"a,b"' || fail "the tags are not the ones sent: $stored"
echo "$stored" | grep -qF '"privacy":"unlisted"' || fail "the privacy is not the one sent: $stored"
file=$(echo "$stored" | head -n 1 | sed -n 's/.*"file":"\([^"]*\)".*/\1/p')
cmp -s "$file" "$work/clip.mp4" || fail "the stored bytes differ from the file ($file)"
echo "googleapis: refresh, channels, categories, videos.insert, playlists and items all accepted"
