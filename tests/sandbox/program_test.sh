#!/bin/sh
# program_test.sh - runs onlineupload-sandbox as a user would and reaches it with curl using the
# two printed settings: every emulated host over HTTPS and HTTP, a consent page, a sign-in and a
# chunked upload as a standard client sends them, 404s, and a clean stop that removes the
# temporary data.
set -eu
program=$1
out=$(mktemp)
err=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out" "$err"' EXIT
"$program" >"$out" 2>"$err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^export ONLINEUPLOAD_CA_BUNDLE=' "$out" 2>/dev/null && break
  sleep 0.1
done
connect_to=$(sed -n 's/^export ONLINEUPLOAD_CONNECT_TO=//p' "$out")
ca=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$out")
data=$(sed -n 's/^# HTTPS on .*, data in //p' "$out")
[ -n "$connect_to" ] && [ -f "$ca" ] && [ -d "$data" ] || { echo "settings not printed"; cat "$out" "$err"; exit 1; }

options=""
for entry in $(echo "$connect_to" | tr ',' ' '); do options="$options --connect-to $entry"; done
status() { curl -s -o /dev/null -w '%{http_code}' --cacert "$ca" $options "$@"; }

hosts=$(echo "$connect_to" | tr ',' '\n' | cut -d: -f1 | sort -u)
for host in $hosts; do
  for scheme in https http; do
    code=$(status "$scheme://$host/no/such/path")
    [ "$code" = 404 ] || { echo "$scheme://$host/no/such/path answered $code"; exit 1; }
  done
done

app=$(sed -n 's/^# facebook: application id \([0-9]*\).*/\1/p' "$out")
page=$(curl -s --cacert "$ca" $options \
  "https://www.facebook.com/dialog/oauth?client_id=$app&redirect_uri=https://www.facebook.com/connect/login_success.html&scope=publish_stream,offline_access")
echo "$page" | grep -q 'Allow' && echo "$page" | grep -q 'Deny' || { echo "no consent page: $page"; exit 1; }

# What a standard client does: state handed back, Bearer token, the video as "source" in a chunked
# body, title in the query; an unknown Graph path answers in JSON.
secret=$(sed -n 's/^# facebook: application id .*, secret \([0-9a-f]*\).*/\1/p' "$out")
allow=$(curl -s --cacert "$ca" $options \
  "https://www.facebook.com/dialog/oauth?client_id=$app&redirect_uri=https://www.facebook.com/connect/login_success.html&scope=publish_stream&state=s42" |
  sed -n 's/.*id="allow-[0-9]*" href="\([^"]*\)".*/\1/p' | head -n 1 | sed 's/&amp;/\&/g')
landing=$(curl -s -o /dev/null -w '%{redirect_url}' --cacert "$ca" $options "https://www.facebook.com$allow")
echo "$landing" | grep -q '&state=s42#_=_$' || { echo "state not handed back: $landing"; exit 1; }
code=$(echo "$landing" | sed -n 's/.*?code=\([^&#]*\).*/\1/p')
answer=$(curl -s --cacert "$ca" $options -d "client_id=$app" \
  --data-urlencode "redirect_uri=https://www.facebook.com/connect/login_success.html" \
  -d "client_secret=$secret" -d "code=$code" https://graph.facebook.com/oauth/access_token)
token=$(echo "$answer" | sed -n 's/^access_token=\([^&]*\)&.*/\1/p')
[ -n "$token" ] || { echo "no token: $answer"; exit 1; }
video=$(mktemp)
printf 'curl video bytes' >"$video"
uploaded=$(curl -s --cacert "$ca" $options -H "Authorization: Bearer $token" -H 'Transfer-Encoding: chunked' \
  -F "source=@$video;type=video/mp4" "https://graph-video.facebook.com/me/videos?title=From%20curl")
rm -f "$video"
echo "$uploaded" | grep -q '^{"id":"[0-9]*"}$' || { echo "chunked upload refused: $uploaded"; exit 1; }
curl -s --cacert "$ca" $options https://graph.facebook.com/nothing | grep -q '"fbtrace_id":"' ||
  { echo "unknown Graph path not answered in JSON"; exit 1; }

http_port=$(echo "$connect_to" | tr ',' '\n' | grep ':80:' | head -n 1 | cut -d: -f4)
code=$(curl -s -o /dev/null -w '%{http_code}' -H 'Host: unknown.example' "http://127.0.0.1:$http_port/")
[ "$code" = 404 ] || { echo "unknown host answered $code"; exit 1; }
grep -q 'www.facebook.com/dialog/oauth' "$err" || { echo "requests are not logged"; cat "$err"; exit 1; }

kill -INT "$pid"
wait "$pid"
[ ! -e "$data" ] || { echo "data directory $data left behind"; exit 1; }
echo "sandbox program: $(echo "$hosts" | wc -l) hosts over HTTPS and HTTP, consent page, clean stop"
