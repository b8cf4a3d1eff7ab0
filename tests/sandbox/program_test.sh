#!/bin/sh
# program_test.sh - runs onlineupload-sandbox as a user would and reaches it with curl using the
# two printed settings: every emulated host over HTTPS and HTTP, a consent page, a sign-in and a
# chunked upload as a standard client sends them (Facebook and YouTube), 404s, the request log, a
# clean stop that removes the temporary data, the serving limits and the cut as options.
set -eu
program=$1
out=$(mktemp)
err=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out" "$err"' EXIT
# Starts the program with the options given and waits for the end of what it prints.
start() {
  "$program" "$@" >"$out" 2>"$err" &
  pid=$!
  for _ in $(seq 1 100); do
    grep -q '^# stop with Ctrl-C' "$out" 2>/dev/null && break
    sleep 0.1
  done
}
start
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

# YouTube with curl alone: consent, the approval page's title, the code exchange, a chunked
# direct upload.
client=$(sed -n 's/^# youtube: client id \([^,]*\), secret \([^,]*\), developer key \(.*\)$/\1/p' "$out")
secret=$(sed -n 's/^# youtube: client id \([^,]*\), secret \([^,]*\), developer key \(.*\)$/\2/p' "$out")
key=$(sed -n 's/^# youtube: client id \([^,]*\), secret \([^,]*\), developer key \(.*\)$/\3/p' "$out")
consent=$(curl -s --cacert "$ca" $options \
  "https://accounts.google.com/o/oauth2/auth?client_id=$client&redirect_uri=urn:ietf:wg:oauth:2.0:oob&response_type=code&scope=https://gdata.youtube.com")
allow=$(echo "$consent" | sed -n 's/.*id="allow-[^"]*" href="\([^"]*\)".*/\1/p' | head -n 1 | sed 's/&amp;/\&/g')
title=$(curl -s -L --cacert "$ca" $options "https://accounts.google.com$allow" | sed -n 's/.*<title>\(.*\)<\/title>.*/\1/p')
code=${title#Success code=}
[ "$code" != "$title" ] || { echo "no YouTube approval title: $title"; exit 1; }
token=$(curl -s --cacert "$ca" $options https://accounts.google.com/o/oauth2/token \
  --data-urlencode "code=$code" --data-urlencode "client_id=$client" --data-urlencode "client_secret=$secret" \
  --data-urlencode "redirect_uri=urn:ietf:wg:oauth:2.0:oob" --data-urlencode "grant_type=authorization_code" |
  sed -n 's/.*"access_token" : "\([^"]*\)".*/\1/p')
[ -n "$token" ] || { echo "no YouTube access token"; exit 1; }
printf '<entry xmlns="http://www.w3.org/2005/Atom" xmlns:media="http://search.yahoo.com/mrss/"><media:group><media:title>curl</media:title><media:category scheme="http://gdata.youtube.com/schemas/2007/categories.cat">Music</media:category></media:group></entry>' >"$out.xml"
printf 'video' >"$out.mp4"
code=$(curl -s -o /dev/null -w '%{http_code}' --cacert "$ca" $options -H "Authorization: Bearer $token" \
  -H "X-GData-Key: key=$key" -H "Slug: clip.mp4" -H 'Transfer-Encoding: chunked' -F "xml=@$out.xml;type=application/atom+xml" \
  -F "clip.mp4=@$out.mp4;type=video/mp4" https://uploads.gdata.youtube.com/feeds/api/users/default/uploads)
rm -f "$out.xml" "$out.mp4"
[ "$code" = 201 ] || { echo "YouTube upload with curl answered $code"; exit 1; }

http_port=$(echo "$connect_to" | tr ',' '\n' | grep ':80:' | head -n 1 | cut -d: -f4)
code=$(curl -s -o /dev/null -w '%{http_code}' -H 'Host: unknown.example' "http://127.0.0.1:$http_port/")
[ "$code" = 404 ] || { echo "unknown host answered $code"; exit 1; }
grep -q 'www.facebook.com/dialog/oauth' "$err" || { echo "requests are not logged"; cat "$err"; exit 1; }
curl -s -o /dev/null "http://127.0.0.1:$http_port/"
# The line is written once the answer has gone, so it may follow curl's exit by a moment.
for _ in $(seq 1 50); do
  grep -q "^GET http://127.0.0.1:$http_port/ 200$" "$err" && break
  sleep 0.1
done
grep -q "^GET http://127.0.0.1:$http_port/ 200$" "$err" ||
  { echo "the log line does not name the port addressed"; cat "$err"; exit 1; }

key=$(sed -n 's/^# dailymotion: API key \([0-9a-f]*\),.*/\1/p' "$out")
page=$(curl -s --cacert "$ca" $options \
  "https://api.dailymotion.com/oauth/authorize?response_type=code&client_id=$key&redirect_uri=http://www.dailymotion.com/en&scope=read+write&display=popup")
echo "$page" | grep -q 'Allow' || { echo "no Dailymotion consent page for key '$key': $page"; exit 1; }

kill -INT "$pid"
wait "$pid"
[ ! -e "$data" ] || { echo "data directory $data left behind"; exit 1; }

# The serving limits are options: with --max-connections 2 taken by two silent connections a
# client with a request is still answered (one of them gives its place up), and --idle-timeout 1
# closes the other after about a second.
start --idle-timeout 1 --max-connections 2
http_port=$(sed -n 's/^# HTTPS on .*, HTTP on 127.0.0.1:\([0-9]*\),.*/\1/p' "$out")
python3 - "$http_port" <<'EOF_PY' || { echo "an idle connection was not closed after --idle-timeout 1"; exit 1; }
import socket, subprocess, sys, time
port = int(sys.argv[1])
idle = [socket.create_connection(("127.0.0.1", port)) for _ in range(2)]
start = time.time()
answered = subprocess.run(["curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "10",
                           "http://127.0.0.1:%d/" % port], capture_output=True, text=True).stdout
closed = True
for connection in idle:
    connection.settimeout(10)
    closed = closed and connection.recv(1) == b""
elapsed = time.time() - start
sys.exit(0 if answered == "200" and closed and 0.8 < elapsed < 5 else 1)
EOF_PY
kill -INT "$pid"
wait "$pid"

# --cut-upload: the first request for the path loses its connection, the next is answered.
start --cut-upload /cut/here:0
http_port=$(sed -n 's/^# HTTPS on .*, HTTP on 127.0.0.1:\([0-9]*\),.*/\1/p' "$out")
first=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http_port/cut/here" || true)
second=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$http_port/cut/here" || true)
[ "$first" = 000 ] && [ "$second" = 404 ] ||
  { echo "--cut-upload: first answer $first, second $second"; exit 1; }
kill -INT "$pid"
wait "$pid"
echo "sandbox program: $(echo "$hosts" | wc -l) hosts over HTTPS and HTTP, consent page, YouTube sign-in and upload with curl, clean stop"
