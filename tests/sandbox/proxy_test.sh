#!/bin/sh
# proxy_test.sh - runs onlineupload-sandbox with --proxy-port and reaches the emulated hosts by
# their real names through it with curl -x: HTTPS through CONNECT, plain HTTP in absolute form;
# hosts it does not emulate are refused, so nothing leaves the machine.
set -eu
program=$1
out=$(mktemp)
err=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out" "$err"' EXIT
"$program" --proxy-port 0 >"$out" 2>"$err" &
pid=$!
for _ in $(seq 1 100); do
  grep -q '^# proxy on ' "$out" 2>/dev/null && break
  sleep 0.1
done
ca=$(sed -n 's/^export ONLINEUPLOAD_CA_BUNDLE=//p' "$out")
proxy=$(sed -n 's/^# proxy on \(127\.0\.0\.1:[0-9]*\) .*/\1/p' "$out")
[ -f "$ca" ] && [ -n "$proxy" ] || { echo "proxy not printed"; cat "$out" "$err"; exit 1; }
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY no_proxy NO_PROXY ALL_PROXY all_proxy
status() { curl -s -o /dev/null -w '%{http_code}' --cacert "$ca" -x "http://$proxy" "$@"; }

code=$(status https://graph.facebook.com/nothing)
[ "$code" = 404 ] || { echo "https through CONNECT answered $code"; exit 1; }
curl -s --cacert "$ca" -x "http://$proxy" https://graph.facebook.com/nothing |
  grep -q '"fbtrace_id":"' || { echo "Graph API not reached through the proxy"; exit 1; }
app=$(sed -n 's/^# facebook: application id \([0-9]*\).*/\1/p' "$out")
curl -s --cacert "$ca" -x "http://$proxy" \
  "https://www.facebook.com/dialog/oauth?client_id=$app&redirect_uri=https://www.facebook.com/connect/login_success.html&scope=publish_stream" |
  grep -q 'Allow' || { echo "no consent page through the proxy"; exit 1; }
code=$(status http://www.facebook.com/no/such/path)
[ "$code" = 404 ] || { echo "plain http through the proxy answered $code"; exit 1; }
# The certificate is checked as without a proxy: the name is the real host's.
curl -s -o /dev/null -x "http://$proxy" https://graph.facebook.com/nothing &&
  { echo "the sandbox CA was not needed"; exit 1; }

for target in https://example.com/ http://example.com/ https://graph.facebook.com:8443/; do
  code=$(status "$target" || true)
  case $code in
    403|000) ;;
    *) echo "$target through the proxy answered $code, not a refusal"; exit 1 ;;
  esac
done
code=$(curl -s -o /dev/null -w '%{http_code}' "http://$proxy/relative" || true)
[ "$code" = 400 ] || { echo "an origin-form request to the proxy answered $code"; exit 1; }
# A request head is taken up to the listeners' 128 KiB, through the proxy as without it.
pad=$(mktemp)
trap 'kill "$pid" 2>/dev/null || true; rm -f "$out" "$err" "$pad"' EXIT
printf 'X-Pad: %s\n' "$(head -c 70000 /dev/zero | tr '\0' p)" >"$pad"
code=$(status -H "@$pad" http://www.facebook.com/no/such/path)
[ "$code" = 404 ] || { echo "a 70 KB request head through the proxy answered $code"; exit 1; }
printf 'X-Pad2: %s\n' "$(head -c 70000 /dev/zero | tr '\0' q)" >>"$pad"
code=$(status -H "@$pad" http://www.facebook.com/no/such/path || true)
[ "$code" = 431 ] || { echo "a 140 KB request head through the proxy answered $code"; exit 1; }
echo "proxy: emulated hosts reached by name, others refused, request heads up to 128 KiB"
