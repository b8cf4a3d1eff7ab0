#!/bin/sh
# googleapis_test.sh PROGRAM WORKDIR - installs Google's Node.js client as pinned by the lock file
# (npm ci into WORKDIR), starts the sandbox program with its proxy and runs googleapis_check.js
# through it with the sandbox's CA; then checks that the sandbox holds the video it was sent.
# Without node, npm or the packages the test fails: it never passes silently.
set -eu
program=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed"; exit 1; }
mkdir -p "$work"
cp "$here/package.json" "$here/package-lock.json" "$here/googleapis_check.js" "$work/"
if ! cmp -s "$here/package-lock.json" "$work/node_modules/.installed-lock" 2>/dev/null; then
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error) || { echo "npm ci failed"; exit 1; }
  cp "$here/package-lock.json" "$work/node_modules/.installed-lock"
fi

data=$(mktemp -d)
out="$data/banner"
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$data"' EXIT
"$program" --proxy-port 0 --data-dir "$data/store" >"$out" 2>"$data/err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^# proxy on ' "$out" 2>/dev/null && break
  sleep 0.1
done
ca=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$out")
proxy=$(sed -n 's/^# proxy on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$out")
client=$(sed -n 's/^# youtube: client id \([^,]*\), secret \([^,]*\),.*/\1 \2/p' "$out")
[ -f "$ca" ] && [ -n "$proxy" ] && [ -n "$client" ] || { echo "sandbox not started"; cat "$out" "$data/err"; exit 1; }

head -c 3145728 /dev/urandom >"$data/clip.mp4"
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY ALL_PROXY all_proxy
# shellcheck disable=SC2086
result=$(cd "$work" && HTTPS_PROXY="http://$proxy" NODE_EXTRA_CA_CERTS="$ca" \
  node googleapis_check.js $client "$data/clip.mp4") || { echo "the client failed"; exit 1; }
echo "$result"
field() { printf '%s\n' "$result" | sed -n "s/.*\"$1\":\"\([^\"]*\)\".*/\1/p"; }
video=$(field video)
[ -n "$video" ] && [ "$(field itemVideo)" = "$video" ] || { echo "no video in the playlist"; exit 1; }
[ "$(field privacy)" = unlisted ] || { echo "privacy not kept"; exit 1; }
stored="$data/store/videos/youtube/$video.bin"
[ -f "$stored" ] || stored=$(find "$data/store/videos/youtube" -name "*$video*.bin" | head -n 1)
cmp -s "$stored" "$data/clip.mp4" || { echo "the stored video differs from the one sent"; exit 1; }
meta=${stored%.bin}.meta
grep -q '^title=Client%20%22check%22%20%E2%9C%93$' "$meta" &&
  grep -q '^meta.tags=a%2Cb$' "$meta" && grep -q '^meta.privacy=unlisted$' "$meta" ||
  { echo "the stored metadata is not what was sent"; cat "$meta"; exit 1; }
echo "googleapis: refresh, channels, categories, videos.insert, playlists and items all accepted"
