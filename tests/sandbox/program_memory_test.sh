#!/bin/sh
# program_memory_test.sh - a 512 MiB upload with curl into the onlineupload-sandbox program, signed
# in as a browser and a client would: the video is stored whole, and the program's peak resident
# memory stays under 64 MiB (the body goes to disk, not memory).
set -eu
program=$1
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
"$program" >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^export ONLINEUPLOAD_CA_BUNDLE=' "$work/out" 2>/dev/null && break
  sleep 0.1
done
connect_to=$(sed -n 's/^export ONLINEUPLOAD_CONNECT_TO=//p' "$work/out")
ca=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$work/out")
data=$(sed -n 's/^# HTTPS on .*, data in //p' "$work/out")
app=$(sed -n 's/^# facebook: application id \([0-9]*\),.*/\1/p' "$work/out")
secret=$(sed -n 's/^# facebook: application id .*, secret \([0-9a-f]*\)$/\1/p' "$work/out")
[ -n "$connect_to" ] && [ -f "$ca" ] && [ -n "$app" ] && [ -n "$secret" ] ||
  { echo "settings not printed"; cat "$work/out" "$work/err"; exit 1; }
options=""
for entry in $(echo "$connect_to" | tr ',' ' '); do options="$options --connect-to $entry"; done
get() { curl -sS --cacert "$ca" $options "$@"; }

# Sign in: the consent page's first Allow link, the code in the address it leads to, the token.
redirect="https://www.facebook.com/connect/login_success.html"
page=$(get "https://www.facebook.com/dialog/oauth?client_id=$app&redirect_uri=$redirect&scope=publish_stream")
allow=$(echo "$page" | sed -n 's/.*id="allow-[0-9]*" href="\([^"]*\)".*/\1/p' | head -n 1 | sed 's/&amp;/\&/g')
[ -n "$allow" ] || { echo "no Allow link: $page"; exit 1; }
landing=$(get -o /dev/null -w '%{redirect_url}' "https://www.facebook.com$allow")
code=$(echo "$landing" | sed -n 's/.*[?&]code=\([^&#]*\).*/\1/p')
[ -n "$code" ] || { echo "no code in $landing"; exit 1; }
answer=$(get "https://graph.facebook.com/oauth/access_token?client_id=$app&redirect_uri=$redirect&client_secret=$secret&code=$code")
token=$(echo "$answer" | sed -n 's/^access_token=\([^&]*\).*/\1/p')
[ -n "$token" ] || { echo "no token: $answer"; exit 1; }

truncate -s 512M "$work/film.mp4"
printf 'start' | dd of="$work/film.mp4" conv=notrunc status=none
printf 'end' | dd of="$work/film.mp4" bs=1 seek=536870909 conv=notrunc status=none
result=$(get -F "title=film" -F "file=@$work/film.mp4;type=video/mp4" \
  "https://graph-video.facebook.com/me/videos?access_token=$token")
echo "$result" | grep -q '"id":"[0-9]*"' || { echo "upload refused: $result"; exit 1; }

peak=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status")
stored=$(find "$data/videos/facebook" -name '*.bin')
cmp -s "$stored" "$work/film.mp4" || { echo "the stored video differs from the file"; exit 1; }
[ "$peak" -lt 65536 ] || { echo "peak resident memory $peak kB during a 512 MiB upload"; exit 1; }
left=$(find "$data/incoming" -type f | wc -l)
[ "$left" -eq 0 ] || { echo "$left body files left in $data/incoming"; exit 1; }

kill -INT "$pid"
wait "$pid"
echo "sandbox program: 512 MiB stored intact with a peak of $((peak / 1024)) MiB resident"
